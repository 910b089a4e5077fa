/*
 * Checks the pager line that PageWindow builds from a zero-based page, the rows on that page and
 * the total: the "Showing first–last of total" text, the "Page n of m" text and whether previous
 * and next pages exist. Each data row builds one PageWindow and compares all four results.
 */
#include "features/common/page_window.h"

#include <QLocale>
#include <QTest>

using namespace virav;

class TestPageWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every row, so the commas in the expected texts come from the English
    // (United States) locale and not from the machine's.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void pagerLine_data();
    void pagerLine();
};

void TestPageWindow::pagerLine_data()
{
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("showing");
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");

    // An empty list still reads as page 1 of 1, with no page on either side.
    QTest::newRow("nothing") << 0LL << 0LL << 0LL << "Showing 0\u20130 of 0"
                             << "Page 1 of 1" << false << false;
    QTest::newRow("one full page") << 0LL << 100LL << 100LL << "Showing 1\u2013100 of 100"
                                   << "Page 1 of 1" << false << false;
    QTest::newRow("first of two") << 0LL << 100LL << 101LL << "Showing 1\u2013100 of 101"
                                  << "Page 1 of 2" << false << true;
    QTest::newRow("second of two") << 1LL << 1LL << 101LL << "Showing 101\u2013101 of 101"
                                   << "Page 2 of 2" << true << false;
    // The expected texts fit pages of 100 rows: zero-based page 11 starts at row 1,101, and
    // 123,456 rows need 1,235 pages.
    QTest::newRow("large total") << 11LL << 100LL << 123456LL << "Showing 1,101\u20131,200 of 123,456"
                                 << "Page 12 of 1,235" << true << true;
    // A page beyond the total is described as given, first row 301 after last row 300, and next
    // stays off.
    QTest::newRow("page past the end") << 3LL << 0LL << 101LL << "Showing 301\u2013300 of 101"
                                       << "Page 4 of 2" << true << false;
}

void TestPageWindow::pagerLine()
{
    QFETCH(qint64, page);
    QFETCH(qint64, rows);
    QFETCH(qint64, total);
    const PageWindow window{.page = page, .rows = rows, .total = total};
    QTEST(window.showingText(), "showing");
    QTEST(window.pageText(), "pageText");
    QTEST(window.hasPrevious(), "previous");
    QTEST(window.hasNext(), "next");
}

QTEST_GUILESS_MAIN(TestPageWindow)
#include "tst_page_window.moc"
