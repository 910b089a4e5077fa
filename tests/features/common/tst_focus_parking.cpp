/*
 * Tests that a BusyButton keeps the keyboard focus while busy without letting keys or clicks
 * through, and hands it back only if the user left it there. They also check that a PageScrollArea
 * becomes a Tab stop with a visible ring only while its content is taller than the page. Each test
 * builds its own window, waits until it is active before trusting focus, then drives it with QTest
 * key and mouse clicks.
 */
#include "features/common/busy_button.h"
#include "features/common/page_scroll_area.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace virav;

class TestFocusParking : public QObject {
    Q_OBJECT

private slots:
    void aBusyButtonKeepsTheFocusFromTheNextControl();
    void focusMovedMeanwhileStaysWhereTheUserPutIt();
    void aPageIsATabStopOnlyWhileItOverflows_data();
    void aPageIsATabStopOnlyWhileItOverflows();
};

namespace {

// Save comes before Sign out in the layout and so in the Tab order, which is why focus leaving a
// busy Save would land on Sign out.
struct Window {
    QWidget window;
    BusyButton* save = new BusyButton(QStringLiteral("Save"), &window);
    QPushButton* signOut = new QPushButton(QStringLiteral("Sign out"), &window);

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(save);
        layout->addWidget(signOut);
        window.show();
        QApplication::setActiveWindow(&window);
        save->setFocus();
    }
};

}  // namespace

void TestFocusParking::aBusyButtonKeepsTheFocusFromTheNextControl()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTRY_VERIFY(w.save->hasFocus());

    QSignalSpy clicked(w.save, &QPushButton::clicked);
    // While busy, Save still holds the focus, yet neither Space nor a mouse click emits clicked,
    // and the focus has not moved on to Sign out.
    w.save->setBusy(true);
    // A key pressed now must not reach "Sign out", nor save a second time.
    QVERIFY(w.save->hasFocus());
    QTest::keyClick(w.save, Qt::Key_Space);
    QTest::mouseClick(w.save, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!w.signOut->hasFocus());

    // Ending busy leaves the focus on Save, so the next Space is the single click counted.
    w.save->setBusy(false);
    QVERIFY(w.save->hasFocus());
    QTest::keyClick(w.save, Qt::Key_Space);
    QCOMPARE(clicked.size(), 1);
}

void TestFocusParking::focusMovedMeanwhileStaysWhereTheUserPutIt()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTRY_VERIFY(w.save->hasFocus());

    w.save->setBusy(true);
    // Moving the focus during the busy spell is the user's choice; ending busy must not pull it
    // back to Save.
    w.signOut->setFocus();
    w.save->setBusy(false);
    QVERIFY(w.signOut->hasFocus());
}

void TestFocusParking::aPageIsATabStopOnlyWhileItOverflows_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<bool>("tabStop");
    // 100 pixels fit inside the page of a 400-high window that also holds two buttons, while 900
    // overflow it, so only the second row expects Tab to stop on the page.
    QTest::newRow("content fits") << 100 << false;
    QTest::newRow("content overflows") << 900 << true;
}

// A page of figures has no control of its own: without a Tab stop a keyboard user could not
// scroll to what lies below, and a stop without a ring would look as if the focus were lost.
void TestFocusParking::aPageIsATabStopOnlyWhileItOverflows()
{
    QFETCH(int, contentHeight);
    QFETCH(bool, tabStop);
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Refresh"), &window);
    auto* page = new PageScrollArea(&window);
    auto* content = new QWidget;
    content->setMinimumHeight(contentHeight);
    page->setWidget(content);
    auto* after = new QPushButton(QStringLiteral("Sign out"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(page);
    layout->addWidget(after);
    window.resize(300, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTRY_VERIFY(before->hasFocus());

    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(page->hasFocus(), tabStop);
    QCOMPARE(after->hasFocus(), !tabStop);
    auto* ring = page->findChild<QWidget*>(QStringLiteral("pageFocusRing"));
    QVERIFY(ring);
    QCOMPARE(ring->isVisible(), tabStop);
    if (!tabStop)
        return;

    // With the page focused, Down must scroll it; the next Tab moves on to Sign out and hides the
    // ring again.
    const int top = page->verticalScrollBar()->value();
    QTest::keyClick(page, Qt::Key_Down);
    QVERIFY(page->verticalScrollBar()->value() > top);
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QVERIFY(!ring->isVisible());
}

QTEST_MAIN(TestFocusParking)
#include "tst_focus_parking.moc"
