/*
 * Reads each .xlsx file in the test files directory and checks that every one gives the same list,
 * cell by cell. The comparison goes through mismatch, which parses numbers and date serials
 * instead of comparing their text. A second test checks that XlsxReader::readFirstRow and
 * GridFileReader::readHeaderRow both give exactly the first row of the full read. Both tests share
 * one data table, which demands eight files, so a file gone from the directory fails the run
 * rather than shrinking it.
 */
#include "data/xlsx_reader/date_parsing.h"
#include "data/xlsx_reader/grid_file_reader.h"
#include "data/xlsx_reader/number_text.h"
#include "data/xlsx_reader/xlsx_reader.h"

#include <QDir>
#include <QTest>

#include <variant>

using namespace virav;

namespace {

// The list that files/make_workbooks.py writes into every workbook, as the reader must give it:
// text exactly; numbers by value, since programs write the same double in different decimal forms
// (Gnumeric stores 0.1 as 0.100000000000000000001); dates as the serial day numbers that stand for
// them; booleans as 1 and 0. The empty fourth sheet row gives no row.
using Written = std::variant<QString, double, QDate>;
using WrittenRow = QList<Written>;

// A function-local static builds the list once and hands out a reference. The last two rows stop
// at Remarks, and row sizes are compared, so the reader must end a row at its last written cell
// and not pad it to the header's width.
const QList<WrittenRow>& writtenList()
{
    static const QList<WrittenRow> rows{
        {QStringLiteral("Customer Name"), QStringLiteral("Account No"), QStringLiteral("Outstanding"),
         QStringLiteral("Due Date"), QStringLiteral("Aging"), QStringLiteral("Remarks"), QStringLiteral("Active")},
        {QStringLiteral("Juan Dela Cruz"), QStringLiteral("ACC-0001"), 1234.5, QDate(2024, 1, 15), 45.0,
         QStringLiteral("Niña & Sons <Peñafrancia>"), 1.0},
        {QStringLiteral("María Clara"), QStringLiteral("00123"), -15.0, QDate(2023, 12, 31), 0.0, QString(), 0.0},
        {QStringLiteral("José Rizal"), QStringLiteral("ACC-0003"), 0.1, QString(), 151.0,
         QStringLiteral("first line\nsecond line")},
        {QStringLiteral("Andrés Bonifacio"), QString(), 99999999.99, QDate(2024, 2, 29), QString(),
         QStringLiteral("last")},
    };
    return rows;
}

// Why the cell differs from what was written; empty when it matches.
QString mismatch(const QString& cell, const Written& written)
{
    // Text must match exactly; an empty QString entry matches an empty cell.
    if (const auto* text = std::get_if<QString>(&written))
        return cell == *text ? QString() : QStringLiteral("\"%1\" instead of \"%2\"").arg(cell, *text);
    // A cell that does not parse gives an empty optional, which never equals a double, so it is
    // reported. Seventeen significant digits are enough to tell apart two doubles that differ only
    // in the last bit.
    if (const auto* number = std::get_if<double>(&written)) {
        const std::optional<double> read = NumberText::decimalNumber(cell);
        return read == *number ? QString() : QStringLiteral("\"%1\" instead of %2").arg(cell).arg(*number, 0, 'g', 17);
    }
    // Any other alternative is a date. The cell must convert through excelSerialToDate, and only
    // the calendar day is compared, so a time of day in the serial does not matter.
    const QDate date = std::get<QDate>(written);
    const std::optional<QDateTime> read = DateParsing::excelSerialToDate(cell);
    return read && read->date() == date
               ? QString()
               : QStringLiteral("\"%1\" instead of the date %2").arg(cell, date.toString(Qt::ISODate));
}

QString filesDir()
{
    // The macro must expand to a string literal, because it is joined to the rest of the path by
    // literal concatenation.
    return QStringLiteral(VIRAV_TEST_SOURCE_DIR "/data/xlsx_reader/files");
}

}  // namespace

class TestRealWorkbooks : public QObject {
    Q_OBJECT

private slots:
    void readsWhatEachProgramWrote_data();
    void readsWhatEachProgramWrote();
    void headerReadGivesTheFirstRow_data() { readsWhatEachProgramWrote_data(); }
    void headerReadGivesTheFirstRow();
};

void TestRealWorkbooks::readsWhatEachProgramWrote_data()
{
    QTest::addColumn<QString>("path");
    // Sorted by name, so data rows keep the same order and names from run to run.
    const QStringList files = QDir(filesDir()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 8);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << QDir(filesDir()).filePath(file);
}

void TestRealWorkbooks::readsWhatEachProgramWrote()
{
    QFETCH(QString, path);
    const Grid grid = XlsxReader::readFirstSheet(path);
    const QList<WrittenRow>& written = writtenList();
    // Counts are compared before cells, so an extra or missing row or cell fails as a count rather
    // than as an index out of range.
    QCOMPARE(grid.size(), written.size());
    for (qsizetype r = 0; r < grid.size(); ++r) {
        QCOMPARE(grid[r].size(), written[r].size());
        for (qsizetype c = 0; c < grid[r].size(); ++c) {
            const QString why = mismatch(grid[r][c], written[r][c]);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("row %1, column %2: %3").arg(r).arg(c).arg(why)));
        }
    }
}

void TestRealWorkbooks::headerReadGivesTheFirstRow()
{
    QFETCH(QString, path);
    // value(0) gives an empty list when the sheet has no rows, so the comparison still runs.
    const QStringList header = XlsxReader::readFirstSheet(path).value(0);
    QCOMPARE(XlsxReader::readFirstRow(path), header);
    QCOMPARE(GridFileReader::readHeaderRow(path), header);
}

QTEST_APPLESS_MAIN(TestRealWorkbooks)
#include "tst_real_workbooks.moc"
