// The floors of the start-up benchmark: a process that shows one Qt Widgets window and does nothing
// else. Plain, the window is empty; with --text it shows one line of text, so that the process
// loads the font database and draws glyphs, as any first window with words on it must. At the
// first paint of the window prints "shown <ms to that paint> <ms from launch to main> <ms to the
// frame drawn>", the first and last from main, and quits.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The parent passes its steady clock at the launch; the clock is the same in every process.
double launchToMain(Clock::time_point start)
{
    bool ok = false;
    const qint64 launched = qgetenv("VIRAV_BENCH_LAUNCHED_AT").toLongLong(&ok);
    if (!ok)
        return 0;
    return std::chrono::duration<double, std::milli>(start.time_since_epoch() - std::chrono::nanoseconds(launched))
        .count();
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(Clock::time_point start) : start_(start) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const double painted = millisecondsSince(start_);
            // The paint pass this event began draws every widget before the event loop turns again.
            QTimer::singleShot(0, qApp, [this, painted] {
                std::printf("shown %.2f %.2f %.2f\n", painted, launchToMain(start_), millisecondsSince(start_));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Clock::time_point start_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const auto start = Clock::now();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1280, 800);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Welcome back. Sign in to continue."), &window), 0,
                          Qt::AlignCenter);
    }
    FirstPaint watcher(start);
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
