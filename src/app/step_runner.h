#pragma once

#include "app/startup_log.h"
#include "core/state/hand_over.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace virav::startup {

inline constexpr std::chrono::milliseconds kStepTimeout{20'000};
// How long a step may go on past its time-out while it reports that it is still at work that
// takes as long as the data it has (a schema upgrade of a large file).
inline constexpr std::chrono::milliseconds kLongWorkLimit{10 * 60'000};

// A start-up step that did not finish within its time.
class StepTimeoutError : public std::runtime_error {
public:
    StepTimeoutError(const QString& stepName, std::chrono::milliseconds timeout);

    const QString& message() const { return message_; }
    const QString& stepName() const { return stepName_; }
    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    QString message_;
    QString stepName_;
    std::chrono::milliseconds timeout_;
};

// "20s", or "1500ms" for a time-out that is not whole seconds.
QString durationText(std::chrono::milliseconds duration);

// Runs the named start-up steps: "BEGIN <name>" before, "END <name>" after an operation that
// finished in time. A failure or a time-out reaches the caller unchanged and leaves the BEGIN
// without its END. A timed-out operation is not cancelled: it goes on in the background and its
// late result is dropped.
//
// A step may say that it is busy with long work (keepWaiting): when its time is up while that
// holds, it gets another period, logged once as "WAIT <name> (...)", for at most longWorkLimit
// past its time-out; the time-out error then names the whole wait. A long upgrade that would
// succeed must not be reported as a failure.
class StepRunner {
public:
    using BusyCheck = std::function<bool()>;

    // Continuations and the timer run on the context's thread (the UI thread) and die with it.
    explicit StepRunner(QObject* context, std::chrono::milliseconds timeout = kStepTimeout,
                        std::chrono::milliseconds longWorkLimit = kLongWorkLimit);

    // `timeout`, when given, replaces the runner's time-out for this step.
    template <class T>
    QFuture<T> step(const QString& name, const std::function<QFuture<T>()>& operation,
                    const BusyCheck& keepWaiting = {},
                    std::optional<std::chrono::milliseconds> timeout = std::nullopt) const;

    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    QObject* context_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds longWorkLimit_;
};

namespace detail {

// The one outcome of a step: whichever of the operation and the timer comes first settles it.
template <class T>
struct StepOutcome {
    QPromise<T> promise;
    QPointer<QTimer> timer;
    bool settled = false;

    bool settle()
    {
        if (settled)
            return false;
        settled = true;
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        return true;
    }

    void fail(std::exception_ptr error)
    {
        promise.setException(std::move(error));
        promise.finish();
    }
};

}  // namespace detail

template <class T>
QFuture<T> StepRunner::step(const QString& name, const std::function<QFuture<T>()>& operation,
                            const BusyCheck& keepWaiting, std::optional<std::chrono::milliseconds> timeout) const
{
    const std::chrono::milliseconds period = timeout.value_or(timeout_);
    logStartup(QStringLiteral("BEGIN ") + name);
    auto outcome = std::make_shared<detail::StepOutcome<T>>();
    outcome->promise.start();
    QFuture<T> result = outcome->promise.future();

    auto* timer = new QTimer(context_);  // owned by the context
    timer->setSingleShot(true);
    outcome->timer = timer;
    auto waited = std::make_shared<std::chrono::milliseconds>(0);
    QObject::connect(
        timer, &QTimer::timeout, context_,
        [outcome, name, timeout = period, limit = longWorkLimit_, keepWaiting, waited, timer] {
            if (outcome->settled)
                return;
            *waited += timeout;
            if (keepWaiting && *waited <= limit && keepWaiting()) {
                if (*waited == timeout)
                    logStartup(QStringLiteral("WAIT %1 (still at work after %2)").arg(name, durationText(timeout)));
                timer->start(timeout);
                return;
            }
            if (outcome->settle())
                outcome->fail(std::make_exception_ptr(StepTimeoutError(name, *waited)));
        });
    timer->start(period);

    QFuture<T> running;
    try {
        running = operation();
    } catch (...) {
        if (outcome->settle())
            outcome->fail(std::current_exception());
        return result;
    }

    handOver(running).then(context_, [outcome, name](QFuture<T> done) {
        if (!outcome->settle())
            return;  // timed out before; the late result is dropped
        try {
            done.waitForFinished();  // rethrows the operation's error
            if (done.isCanceled())
                throw std::runtime_error(QStringLiteral("Startup step \"%1\" was cancelled").arg(name).toStdString());
            logStartup(QStringLiteral("END ") + name);
            if constexpr (!std::is_void_v<T>)
                outcome->promise.addResult(done.result());
            outcome->promise.finish();
        } catch (...) {
            outcome->fail(std::current_exception());
        }
    });
    return result;
}

}  // namespace virav::startup
