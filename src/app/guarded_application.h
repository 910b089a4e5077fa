#pragma once

#include <QApplication>

namespace virav {

// The application object. An exception that escapes an event handler is logged to the start-up
// log (and the console) and the event counts as unhandled; the application goes on running.
class GuardedApplication : public QApplication {
    Q_OBJECT

public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace virav
