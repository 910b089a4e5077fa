#include "app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace virav;

namespace {

const QSize kDefault{640, 480};
const QSize kMinimum{400, 300};

// A window as the launcher mounts it: its minimum size, then its geometry keeper.
struct Window {
    QWidget widget;
    explicit Window(QSize defaultSize = kDefault)
    {
        widget.setMinimumSize(kMinimum);
        new WindowGeometry(widget, defaultSize);
    }
};

// Whether the whole window, with room for a title bar above and a border around, lies on the
// screen's available area.
bool fitsOnItsScreen(const QWidget& window)
{
    const QRect available = window.screen()->availableGeometry();
    const QRect framed(window.pos(), window.size() + QSize(8, 44));
    return available.contains(framed);
}

}  // namespace

class TestWindowGeometry : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test starts with no stored geometry.
        settingsDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(settingsDir_->isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_->path());
    }

    void firstRunGetsTheDefaultSize()
    {
        Window window;
        QCOMPARE(window.widget.size(), kDefault);
    }

    void sizeAndPositionComeBackAfterClosing()
    {
        const QRect placed(40, 20, 600, 480);
        {
            Window first;
            first.widget.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first.widget));
            first.widget.setGeometry(placed);
            QTRY_COMPARE(first.widget.geometry(), placed);
            first.widget.close();
        }
        Window second;
        second.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second.widget));
        QCOMPARE(second.widget.geometry(), placed);
    }

    // On a screen smaller than the default size, the sign-in button was out of reach.
    void aDefaultLargerThanTheScreenFitsOnIt()
    {
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        Window window(screen + QSize(480, 200));
        QVERIFY2(fitsOnItsScreen(window.widget),
                 qPrintable(QStringLiteral("%1x%2").arg(window.widget.width()).arg(window.widget.height())));
        // As large as it may be on the screen.
        QVERIFY2(window.widget.width() >= screen.width() - 16, qPrintable(QString::number(window.widget.width())));
        QVERIFY(window.widget.height() >= screen.height() - 60);
    }

    void aKeptGeometryOffTheScreenIsBroughtOnIt_data()
    {
        QTest::addColumn<QRect>("kept");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("larger than the screen") << QRect(0, 0, screen.width() + 400, screen.height() + 300);
        QTest::newRow("as tall as the screen, title bar left out") << QRect(20, 0, 600, screen.height());
        QTest::newRow("partly past its right and bottom edges")
            << QRect(screen.width() - 300, screen.height() - 200, 600, 480);
    }

    void aKeptGeometryOffTheScreenIsBroughtOnIt()
    {
        QFETCH(QRect, kept);
        {
            Window first;
            first.widget.setGeometry(kept);
            first.widget.close();
        }
        Window second;
        QVERIFY(fitsOnItsScreen(second.widget));
        QVERIFY(second.widget.width() >= kMinimum.width());
    }

    void aStoredSizeBelowTheMinimumIsRaisedToIt()
    {
        {
            QWidget small;
            new WindowGeometry(small, kDefault);  // no minimum yet, as in an older version
            small.resize(200, 150);
            small.close();
        }
        Window window;
        QVERIFY(window.widget.width() >= kMinimum.width());
        QVERIFY(window.widget.height() >= kMinimum.height());
    }

private:
    std::unique_ptr<QTemporaryDir> settingsDir_;
};

QTEST_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
