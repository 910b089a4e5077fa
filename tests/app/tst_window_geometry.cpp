#include "app/window_geometry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace virav;

namespace {

const QSize kDefault{640, 480};
const QSize kMinimum{400, 300};

// A window as the launcher mounts it: its minimum size, then its geometry keeper.
struct Window {
    QWidget widget;
    Window()
    {
        widget.setMinimumSize(kMinimum);
        new WindowGeometry(widget, kDefault);
    }
};

}  // namespace

class TestWindowGeometry : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(settingsDir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    }

    void firstRunGetsTheDefaultSize()
    {
        Window window;
        QCOMPARE(window.widget.size(), kDefault);
    }

    void sizeAndPositionComeBackAfterClosing()
    {
        const QRect placed(120, 90, 720, 510);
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
    QTemporaryDir settingsDir_;
};

QTEST_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
