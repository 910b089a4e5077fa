#include "app/main_window.h"
#include "core/platform/app_paths.h"
#include "data/database/app_database.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(virav::platform::kApplicationName));

    // Declared before the window and destroyed after it: its worker is stopped and joined on exit.
    virav::AppDatabase database;
    virav::MainWindow window(database);
    window.show();
    return QApplication::exec();
}
