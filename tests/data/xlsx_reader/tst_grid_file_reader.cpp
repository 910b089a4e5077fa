/*
 * Checks how GridFileReader picks a reader from a file's name, and how it reports faults. Each
 * case writes chosen bytes under a chosen name in the test object's temporary directory. It then
 * compares either the synchronous readRows grid or the awaited readHeaders list with what is
 * expected. Workbook bytes come from XlsxFixture through the workbook helper, so the same content
 * can be saved under any name.
 */
#include "data/xlsx_reader/grid_file_reader.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "support/await_future.h"
#include "support/xlsx_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;
using virav::test::XlsxFixture;

class TestGridFileReader : public QObject {
    Q_OBJECT

private slots:
    void readsByFileName_data();
    void readsByFileName();
    void readHeaders_data();
    void readHeaders();
    void readHeadersReportsErrors();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);

    // Lives as long as the test object, so every file stays until the run ends; a later data row
    // with the same name overwrites the earlier file.
    QTemporaryDir dir_;
};

// Truncates, so a file left by an earlier row of the same name is replaced whole. A failed open or
// a short write aborts the run with qFatal, so no check ever reads the wrong bytes.
QString TestGridFileReader::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

namespace {

// Builds the workbook in its own temporary directory, which is removed on return after the bytes
// are read back. If the file cannot be opened, the result is an empty array.
QByteArray workbook(const QByteArray& sharedStrings, const QByteArray& rows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xlsx"));
    // The rows go into sheet 1. For example, one si element holding Name, plus an A1 cell of type
    // s with value 0, makes the first cell read Name.
    XlsxFixture().addSharedStrings(sharedStrings).addSheet(1, rows).write(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

void TestGridFileReader::readsByFileName_data()
{
    const QByteArray csv = "Name,Amount\nJuan,100\n";
    const QByteArray book = workbook("<si><t>Name</t></si>", "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Grid>("grid");  // empty: refused
    QTest::newRow(".csv") << "list.csv" << csv << Grid{{"Name", "Amount"}, {"Juan", "100"}};
    QTest::newRow(".CSV in capitals") << "LIST.CSV" << csv << Grid{{"Name", "Amount"}, {"Juan", "100"}};
    QTest::newRow(".xlsx") << "list.xlsx" << book << Grid{{"Name"}};
    // Only the .csv extension, in either case, selects the text reader. Every other extension, an
    // unknown one included, is read as a workbook.
    QTest::newRow("any other name is a workbook") << "list.data" << book << Grid{{"Name"}};
    // Neither reader falls back to the other. CSV bytes fail under the workbook reader, and zip
    // bytes fail under the text reader, which wants UTF-8.
    QTest::newRow("CSV text named .xls is no workbook") << "list.xls" << csv << Grid{};
    QTest::newRow("a workbook named .csv is no UTF-8 text") << "list.csv" << book << Grid{};
}

void TestGridFileReader::readsByFileName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Grid, grid);
    const QString path = writeFile(name, bytes);
    // A good read is never expected to give an empty grid here, so an empty grid marks the rows
    // that must throw.
    if (grid.isEmpty())
        QVERIFY_THROWS_EXCEPTION(GridReadError, GridFileReader::readRows(path));
    else
        QCOMPARE(GridFileReader::readRows(path), grid);
}

void TestGridFileReader::readHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("headers");
    // The byte-order mark is dropped and each header is trimmed. The quoted "Name " becomes a
    // second Name rather than being removed, and only the first line gives headers.
    QTest::newRow("CSV with a byte-order mark, trimmed, repeats kept")
        << "list.csv" << QByteArray("\xEF\xBB\xBF Account No ,Name,\"Name \"\r\n1,Juan,x\r\n")
        << QStringList{"Account No", "Name", "Name"};
    QTest::newRow("a byte-order mark inside a quoted first header") << "list.csv"
                                                                    << QByteArray("\"\xEF\xBB\xBF"
                                                                                  "Account No\",Name\n")
                                                                    << QStringList{"Account No", "Name"};
    // No-break spaces are trimmed like spaces. The header row has cells only at A1 and C1, so
    // column B becomes an empty header; the second row adds nothing.
    QTest::newRow("workbook with no-break spaces and a gap")
        << "list.xlsx"
        << workbook("<si><t>\xC2\xA0"
                    "Account No\xC2\xA0</t></si><si><t>Balance</t></si>",
                    "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
                    "<row><c r=\"A2\"><v>7</v></c></row>")
        << QStringList{"Account No", "", "Balance"};
    // A file with only line ends, or with nothing at all, gives no headers rather than an error.
    QTest::newRow("blank lines only") << "blank.csv" << QByteArray("\r\n\n") << QStringList{};
    QTest::newRow("an empty file") << "empty.csv" << QByteArray() << QStringList{};
}

void TestGridFileReader::readHeaders()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, headers);
    const QString path = writeFile(name, bytes);
    // test::await waits for the result of readHeaders and gives its value, or throws its failure,
    // which readHeadersReportsErrors relies on.
    QCOMPARE(test::await(GridFileReader::readHeaders(path)), headers);
}

// A fault within the first row fails the header read; one past it is left for the import to find.
void TestGridFileReader::readHeadersReportsErrors()
{
    // The first row's cell has no c end tag, so the XML breaks inside the header row itself.
    const QString early = writeFile(QStringLiteral("early.xlsx"),
                                    workbook("<si><t>Name</t></si>", "<row><c r=\"A1\" t=\"s\"><v>0</v></row>"));
    QVERIFY_THROWS_EXCEPTION(GridReadError, test::await(GridFileReader::readHeaders(early)));
    // A path that was never written fails with the same GridReadError rather than giving empty
    // headers.
    QVERIFY_THROWS_EXCEPTION(GridReadError,
                             test::await(GridFileReader::readHeaders(dir_.filePath(QStringLiteral("missing.csv")))));

    // Here the first row is whole and the break, an unclosed row and cell, comes after it. The
    // header read stops in time, while readRows meets the break and throws.
    const QString late =
        writeFile(QStringLiteral("late.xlsx"),
                  workbook("<si><t>Name</t></si>", "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row><row><c>"));
    QCOMPARE(test::await(GridFileReader::readHeaders(late)), QStringList{"Name"});
    QVERIFY_THROWS_EXCEPTION(GridReadError, GridFileReader::readRows(late));
}

QTEST_GUILESS_MAIN(TestGridFileReader)
#include "tst_grid_file_reader.moc"
