#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace virav::bench {

// The longest gap between two ticks of a 5 ms timer on the UI thread: how long the window was
// blocked, unable to answer the user.
class UiHeartbeat : public QObject {
public:
    UiHeartbeat()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            stepLongest_ = std::max(stepLongest_, now - last_);
            if (now - last_ > longest_) {
                longest_ = now - last_;
                longestEndedAt_ = now;
            }
            last_ = now;
        });
    }

    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        longestEndedAt_ = 0;
        stepLongest_ = 0;
        timer_.start();
    }

    bool isActive() const { return timer_.isActive(); }
    qint64 longestMs() const { return longest_; }
    // When the longest block ended, in milliseconds since start().
    qint64 longestEndedAtMs() const { return longestEndedAt_; }
    // The longest gap since the previous call, for one step of a run.
    qint64 takeStepLongestMs()
    {
        const qint64 longest = std::max(stepLongest_, clock_.elapsed() - last_);
        stepLongest_ = 0;
        return longest;
    }

    // The time since the last tick was the benchmark's own work on this thread (a floor measured
    // between steps), not the window's: it counts as no gap.
    void forgetGap() { last_ = clock_.elapsed(); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 longestEndedAt_ = 0;
    qint64 stepLongest_ = 0;
};

}  // namespace virav::bench
