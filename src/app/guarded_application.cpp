#include "app/guarded_application.h"

#include "app/error_logging.h"
#include "app/stack_trace.h"
#include "app/startup_log.h"

#include <cstdio>

namespace virav {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The trace is that of the dispatch that delivered the event: the throwing frames are
        // already unwound, but it tells which kind of event and receiver failed.
        const QString entry = startup::errorEntry(QStringLiteral("QApplication::notify"),
                                                  startup::errorText(std::current_exception()), captureStackTrace());
        std::fprintf(stderr, "%s\n", qPrintable(entry));
        std::fflush(stderr);
        startup::logStartup(entry);
        return false;
    }
}

}  // namespace virav
