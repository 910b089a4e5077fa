#pragma once

// Shared by the start-up benchmark's child and its bare floor, so that both report the same moments
// the same way. Qt Core and the standard library only: the floor links nothing of the application.

#include "support/bench_timing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace virav::bench {

// The parent's steady clock at the launch, in nanoseconds, for the child to tell its time to main.
inline constexpr auto kLaunchedAtVariable = "VIRAV_BENCH_LAUNCHED_AT";

// The time from the parent's launch of this process to its main, from the steady clock the parent
// passed on (the same clock in every process); 0 when not launched by the parent.
inline double launchToMain(SteadyClock::time_point start)
{
    bool ok = false;
    const qint64 launched = qgetenv(kLaunchedAtVariable).toLongLong(&ok);
    if (!ok)
        return 0;
    return std::chrono::duration<double, std::milli>(start.time_since_epoch() - std::chrono::nanoseconds(launched))
        .count();
}

// At the first paint of the watched window prints "shown <ms to that paint> <ms from launch to
// main> <ms to the frame drawn>", the first and last from main, and quits. The paint pass that
// the first paint event begins draws every widget before the event loop turns again.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(SteadyClock::time_point start) : start_(start) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const double painted = millisecondsSince(start_);
            QTimer::singleShot(0, qApp, [this, painted] {
                std::printf("shown %.2f %.2f %.2f\n", painted, launchToMain(start_), millisecondsSince(start_));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SteadyClock::time_point start_;
    bool done_ = false;
};

}  // namespace virav::bench
