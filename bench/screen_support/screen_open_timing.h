#pragma once

#include "support/bench_timing.h"
#include "support/event_waits.h"
#include "support/ui_heartbeat.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace virav::bench {

// The window answers the user within this, always, even while a screen opens.
inline constexpr qint64 kLongestBlockAimMs = 50;

// A provider's value that has arrived and is not being read afresh.
bool settled(const auto& value)
{
    return value.hasValue() && !value.isLoading();
}

// One timed step on a screen: the milliseconds until its data was shown and painted, and the
// longest the window was blocked meanwhile.
struct ScreenStep {
    double ms = 0;
    qint64 blockedMs = 0;
};

// The timed steps of one row: their times and the longest block of any of them.
class ScreenSteps {
public:
    void add(const ScreenStep& step)
    {
        samples_.push_back(step.ms);
        longestBlockMs_ = std::max(longestBlockMs_, step.blockedMs);
    }

    Stats times() const { return stats(samples_); }
    qint64 longestBlockMs() const { return longestBlockMs_; }

private:
    std::vector<double> samples_;
    qint64 longestBlockMs_ = 0;
};

// Runs step runs times and gathers what each measured.
template <class Step>
ScreenSteps repeatSteps(int runs, Step step)
{
    ScreenSteps steps;
    for (int i = 0; i < runs; ++i)
        steps.add(step());
    return steps;
}

// Times screens as the user sees them: from a step's start (a screen's construction, a click)
// until its data is on the widgets and the window has painted a frame of it, with the longest the
// UI thread was blocked meanwhile. The heartbeat runs from construction on; what this thread did
// between steps is the benchmark's own work and counts as no block.
class ScreenOpenTiming {
public:
    explicit ScreenOpenTiming(QSize windowSize) : windowSize_(windowSize) { heartbeat_.start(); }

    // Times act(), which returns the window to paint, until shown() holds.
    template <class Act, class Shown>
    ScreenStep time(const char* what, Act act, Shown shown)
    {
        heartbeat_.takeStepLongestMs();
        heartbeat_.forgetGap();
        QElapsedTimer timer;
        timer.start();
        QWidget& window = act();
        waitUntil(shown, what);
        window.repaint();
        return {double(timer.nsecsElapsed()) / 1e6, heartbeat_.takeStepLongestMs()};
    }

    // Constructs the screen from args, shows it at the window size and times it until
    // shown(screen) holds; the screen is deleted again afterwards, outside the time.
    template <class Screen, class Shown, class... Args>
    ScreenStep open(const char* what, Shown shown, Args&&... args)
    {
        std::unique_ptr<Screen> screen;
        const ScreenStep opening = time(
            what,
            [&]() -> QWidget& {
                screen = std::make_unique<Screen>(std::forward<Args>(args)...);
                screen->resize(windowSize_);
                screen->show();
                return *screen;
            },
            [&] { return shown(*screen); });
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return opening;
    }

    QSize windowSize() const { return windowSize_; }

private:
    QSize windowSize_;
    UiHeartbeat heartbeat_;
};

// The table of the screen benchmarks: a row a screen or step with the median and max time, the
// floor (the same reads run alone on a bare connection) where the benchmark measures one, the
// longest window block, the time's aim and whether time and block kept their aims.
class ScreenTable {
public:
    enum class Floor { Shown, Omitted };

    // Prints the header.
    ScreenTable(const char* title, Floor floor) : floor_(floor)
    {
        std::printf("\n  %-44s %9s %9s", title, "median ms", "max ms");
        if (floor_ == Floor::Shown)
            std::printf(" %9s", "floor ms");
        std::printf(" %9s\n", "block ms");
    }

    void printRow(const char* what, const ScreenSteps& steps, double aimMs,
                  std::optional<Stats> floor = std::nullopt) const
    {
        const Stats figures = steps.times();
        std::printf("  %-44s %9.1f %9.1f", what, figures.median, figures.max);
        if (floor_ == Floor::Shown) {
            const QByteArray floorText = floor ? QByteArray::number(floor->median, 'f', 1) : QByteArrayLiteral("-");
            std::printf(" %9s", floorText.constData());
        }
        const bool timeKept = figures.max <= aimMs;
        const bool blockKept = steps.longestBlockMs() <= kLongestBlockAimMs;
        std::printf(" %9lld   aim %4.0f ms   %s", static_cast<long long>(steps.longestBlockMs()), aimMs,
                    timeKept ? (blockKept ? "ok" : "") : "ABOVE AIM");
        if (!blockKept)
            std::printf("%sBLOCK ABOVE %lld ms", timeKept ? "" : ", ", static_cast<long long>(kLongestBlockAimMs));
        std::printf("\n");
    }

private:
    Floor floor_;
};

}  // namespace virav::bench
