#include "features/common/pager_bar.h"
#include "support/ui/accessible_events.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace virav;

namespace {

// Counts the times a widget is asked to lay out its children again.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget& watched) { watched.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        return false;
    }
};

// Each layout asks the one above it in an event of its own: a change goes up one widget per turn.
void serveEvents()
{
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
}

PageWindow pageOf(qint64 page, qint64 total)
{
    return {.page = page, .rows = std::min<qint64>(100, total - page * 100), .total = total};
}

}  // namespace

class TestPagerBar : public QObject {
    Q_OBJECT

private slots:
    void turningAPageLaysOutNothingAroundTheBar();
    void aBarThatAppearsIsReadOnce();
};

// The list's page shows with the bar's new numbers in it: read out as the bar appeared, they were
// announced again once they had settled.
void TestPagerBar::aBarThatAppearsIsReadOnce()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new PagerBar(&window);
    layout->addWidget(bar);
    bar->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* showing = bar->findChild<QLabel*>(QStringLiteral("showing"));
    test::AccessibleEvents told;
    bar->setWindow(pageOf(0, 60));
    bar->show();
    QTRY_VERIFY(!bar->isSettling());
    serveEvents();
    const QString numbers = QStringLiteral("Showing 1\u201360 of 60, Page 1 of 1");
    QStringList shown;
    for (const test::AccessibleEvents::Event& event : told.of(QAccessible::ObjectShow, showing))
        shown << event.name;
    QCOMPARE(shown, QStringList{numbers});
    // New numbers while it shows are told once they settle.
    told.clear();
    bar->setWindow(pageOf(0, 61));
    QTRY_VERIFY(!bar->isSettling());
    serveEvents();
    QCOMPARE(told.of(QAccessible::Alert, showing).size(), 1);
}

// The screen around the bar is laid out again only when the bar needs another size (another total),
// not for each page; the buttons stay where they are as the page number grows a digit.
void TestPagerBar::turningAPageLaysOutNothingAroundTheBar()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new QWidget(&window);
    layout->addWidget(card);
    auto* cardLayout = new QVBoxLayout(card);
    auto* bar = new PagerBar(card);
    cardLayout->addWidget(bar);
    cardLayout->addStretch();
    bar->setWindow(pageOf(0, 123456));
    window.resize(700, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    serveEvents();
    const LayoutRequests requests(*card);
    auto* showing = bar->findChild<QLabel*>(QStringLiteral("showing"));
    auto* next = bar->findChild<QToolButton*>(QStringLiteral("nextPage"));
    const QPoint nextAt = next->mapTo(&window, QPoint(0, 0));
    const int least = bar->minimumSizeHint().width();

    for (const qint64 page : {1, 8, 9, 10, 1234}) {
        bar->setWindow(pageOf(page, 123456));
        serveEvents();
        QCOMPARE(showing->text(), pageOf(page, 123456).showingText());
        QCOMPARE(next->mapTo(&window, QPoint(0, 0)), nextAt);
    }
    QCOMPARE(requests.count, 0);
    QCOMPARE(bar->minimumSizeHint().width(), least);

    bar->setWindow(pageOf(0, 12345678));
    serveEvents();
    QVERIFY(requests.count > 0);
    QVERIFY(bar->minimumSizeHint().width() > least);
    QVERIFY(bar->width() >= bar->minimumSizeHint().width());
}

QTEST_MAIN(TestPagerBar)
#include "tst_pager_bar.moc"
