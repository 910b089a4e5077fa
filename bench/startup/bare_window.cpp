// The floors of the start-up benchmark: a process that shows one Qt Widgets window and does nothing
// else. Plain, the window is empty; with --text it shows one line of text, so that the process
// loads the font database and draws glyphs, as any first window with words on it must. At the
// first paint of the window prints "shown <ms to that paint> <ms from launch to main> <ms to the
// frame drawn>", the first and last from main, and quits.

#include "startup/first_paint_watch.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

using namespace virav::bench;

int main(int argc, char** argv)
{
    const auto start = SteadyClock::now();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1280, 800);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Welcome back. Sign in to continue."), &window), 0,
                          Qt::AlignCenter);
    }
    FirstPaintWatch watcher(start);
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
