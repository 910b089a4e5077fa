/*
 * Formats caught errors for the start-up log and installs the process-wide hooks that feed it. The
 * message handler prints every toolkit message to stderr and also logs critical and fatal ones
 * with a stack trace. The terminate handler logs the pending exception, or notes there was none,
 * then aborts. errorText puts the demangled type before the message for errors derived from
 * std::exception.
 */
#include "app/error_logging.h"

#include "app/stack_trace.h"
#include "app/startup_log.h"
#include "core/state/exception_message.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace virav::startup {
namespace {

QString messageLabel(QtMsgType type)
{
    return type == QtFatalMsg ? QStringLiteral("QtFatalMsg") : QStringLiteral("QtCriticalMsg");
}

void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The toolkit's usual presentation first: the formatted line on the console.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    std::fflush(stderr);
    if (type == QtCriticalMsg || type == QtFatalMsg)
        logStartup(errorEntry(messageLabel(type), message, captureStackTrace(1)));
}

[[noreturn]] void logTermination()
{
    const std::exception_ptr error = std::current_exception();
    const QString text = error ? errorText(error) : QStringLiteral("terminate called without an active exception");
    // Skipping one frame leaves this handler out, so the trace begins at whatever called it.
    logStartup(errorEntry(QStringLiteral("Uncaught error"), text, captureStackTrace(1)));
    std::abort();
}

QString typeName(const std::type_info& type)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle allocates with malloc, hence free as the deleter; on failure the status is
    // nonzero and the mangled name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && demangled)
        return QString::fromLatin1(demangled.get());
#endif
    return QString::fromLatin1(type.name());
}

}  // namespace

QString errorEntry(const QString& label, const QString& text, const QString& stackTrace)
{
    return label + QStringLiteral(": ") + text + QLatin1Char('\n') + stackTrace;
}

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Only std::exception types get a type prefix; anything else thrown yields the message
        // alone.
        return typeName(typeid(e)) + QStringLiteral(": ") + state::exceptionMessage(error);
    } catch (...) {
        return state::exceptionMessage(error);
    }
}

void installErrorLogging()
{
    qInstallMessageHandler(&logMessage);
    std::set_terminate(&logTermination);
}

}  // namespace virav::startup
