// The floor of the start-up benchmark: a process that shows one empty Qt Widgets window and does
// nothing else. Prints "shown <ms>" (from entering main to the window's first paint) and quits.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::chrono::steady_clock::time_point start) : start_(start) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
            std::printf("shown %.2f\n", ms);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::chrono::steady_clock::time_point start_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1280, 800);
    FirstPaint watcher(start);
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
