/*
 * Shows a window whose central label reports the database's state: a placeholder first, then the
 * file and schema version once a query on the database returns, or the error text if it fails.
 * Both continuations take this window as context, so they run on its thread.
 */
#include "app/main_window.h"

#include "data/database/app_database.h"

#include <QLabel>

namespace virav {

MainWindow::MainWindow(AppDatabase& database, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("ViRAV"));
    resize(960, 640);
    showStatus(QStringLiteral("Opening the database…"));
    const QString path = database.filePath();
    database.run([](SqlConnection& connection) { return connection.userVersion(); })
        .then(this,
              [this, path](int version) {
                  showStatus(QStringLiteral("Database %1 (schema version %2) is open.").arg(path).arg(version));
              })
        .onFailed(this, [this](const DatabaseError& error) { showStatus(QStringLiteral("Error: ") + error.message()); });
}

void MainWindow::showStatus(const QString& text)
{
    // Each call makes a new label; setCentralWidget deletes the central widget it replaces.
    auto* label = new QLabel(text, this);  // owned by the window
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setCentralWidget(label);
}

}  // namespace virav
