/*
 * Holds the non-template parts of StepRunner: the time-out error and the formatting of durations.
 * durationText gives whole seconds as seconds and anything else as milliseconds, so 20000 ms reads
 * "20s" and 1500 ms reads "1500ms".
 */
#include "app/step_runner.h"

namespace virav::startup {
namespace {

QString timeoutMessage(const QString& stepName, std::chrono::milliseconds timeout)
{
    return QStringLiteral("Startup step \"%1\" timed out after %2").arg(stepName, durationText(timeout));
}

}  // namespace

QString durationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return QStringLiteral("%1s").arg(duration.count() / 1000);
    return QStringLiteral("%1ms").arg(duration.count());
}

// The message is built twice: once as the std::string behind what() and once kept as a QString for
// message().
StepTimeoutError::StepTimeoutError(const QString& stepName, std::chrono::milliseconds timeout)
    : std::runtime_error(timeoutMessage(stepName, timeout).toStdString()),
      message_(timeoutMessage(stepName, timeout)),
      stepName_(stepName),
      timeout_(timeout)
{}

StepRunner::StepRunner(QObject* context, std::chrono::milliseconds timeout, std::chrono::milliseconds longWorkLimit)
    : context_(context),
      timeout_(timeout),
      longWorkLimit_(longWorkLimit)
{}

}  // namespace virav::startup
