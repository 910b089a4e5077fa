/*
 * Exercises XlsxReader end to end. Each case builds a workbook with XlsxFixture, writes it through
 * read into the test's temporary directory, and then checks the grid, a piece of the GridReadError
 * message, or the rows given to a sink. The cases cover cell types and references, the choice
 * among worksheet parts, column letters, UTF-16 parts and a large sheet. They also cover malformed
 * archives and XML, each ReadLimits bound, the first-row read, and rows delivered before a fault.
 */
#include "data/xlsx_reader/core_share.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/xlsx_reader.h"
#include "support/xlsx_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace virav;
using virav::test::XlsxFixture;

// Lets ReadLimits serve as a QTest data column in refusesFilesPastTheLimits.
Q_DECLARE_METATYPE(virav::ReadLimits)

namespace {

// Writes the fixture into a directory that is deleted on return, after the bytes are read back. A
// failed open gives empty bytes.
QByteArray fileBytes(const XlsxFixture& fixture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.xlsx"));
    fixture.write(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Row i holds the number i in cell Ai, for i from 1 to count; count 200 makes roughly 9 KiB of
// sheet XML.
QByteArray rowOfNumbers(int count)
{
    QByteArray rows;
    for (int i = 1; i <= count; ++i)
        rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>" +
                QByteArray::number(i) + "</v></c></row>";
    return rows;
}

}  // namespace

class TestXlsxReader : public QObject {
    Q_OBJECT

private slots:
    void readsCells_data();
    void readsCells();
    void choosesTheSheetWithMostRows_data();
    void choosesTheSheetWithMostRows();
    void colIndex_data();
    void colIndex();
    void readsUtf16Parts();
    void readsLargeSheet();
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void refusesFilesPastTheLimits_data();
    void refusesFilesPastTheLimits();
    void refusesTwentyMillionSharedStrings();
    void readsOnlyTheFirstRowForTheHeaders_data();
    void readsOnlyTheFirstRowForTheHeaders();
    void rowsBeforeAFaultReachTheSinkFirst();

private:
    Grid read(const QByteArray& bytes, const ReadLimits& limits = {});

    // Every call of read rewrites book.xlsx in this directory.
    QTemporaryDir dir_;
};

Grid TestXlsxReader::read(const QByteArray& bytes, const ReadLimits& limits)
{
    const QString path = dir_.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    // Closed before reading, so every written byte is on disk when the reader opens the path.
    file.close();
    return XlsxReader::readFirstSheet(path, limits);
}

void TestXlsxReader::readsCells_data()
{
    QTest::addColumn<QByteArray>("sharedStrings");  // the <si> elements; null: no shared-strings part
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<Grid>("grid");

    // Rich text is the t texts of the runs joined in order, with the preserved trailing space kept
    // and the amp entity decoded.
    QTest::newRow("shared strings, rich-text runs joined")
        << QByteArray("<si><t>Account No</t></si>"
                      "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">Juan </t></r><r><t>dela Cruz</t></r></si>"
                      "<si><t>Peñafrancia &amp; Sons</t></si>")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c></row>")
        << Grid{{"Account No", "Juan dela Cruz"}, {"Peñafrancia & Sons"}};
    // Each type reads as its stored text. Inline runs are joined, a number is kept as written, a
    // boolean gives 1, and a formula gives its cached value. An error code stays as is, and a cell
    // with no value gives empty text.
    QTest::newRow("inline and stored cells without a shared-strings part")
        << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>Ma. </t></r><r><t>Niña</t></r></is></c>"
                      "<c r=\"B1\" s=\"3\"><v>1234.5</v></c><c r=\"C1\" t=\"b\"><v>1</v></c>"
                      "<c r=\"D1\" t=\"str\"><f>A1&amp;\"x\"</f><v>José</v></c><c r=\"E1\" t=\"e\"><v>#N/A</v></c>"
                      "<c r=\"F1\" s=\"1\"/></row>")
        << Grid{{"Ma. Niña", "1234.5", "1", "José", "#N/A", ""}};
    // The gap at B1 becomes empty text and the empty row 2 stays. Rows 3 to 6 are absent from the
    // sheet and are not added, so row 7 lands at index 2 with A filled empty.
    QTest::newRow("gaps filled, missing rows not, empty rows kept")
        << QByteArray()
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>a</v></c><c r=\"C1\"><v>c</v></c></row>"
                      "<row r=\"2\"/>"
                      "<row r=\"7\"><c r=\"B7\"><v>b</v></c></row>")
        << Grid{{"a", "", "c"}, {}, {"", "b"}};
    // Index 1 lies past the one-entry list, -1 is negative, x is no number, and D1 has no value,
    // so all four give empty text. The spaces around 0 are tolerated, so E1 reads only.
    QTest::newRow("unusable shared-string indexes read empty")
        << QByteArray("<si><t>only</t></si>")
        << QByteArray(
               "<row><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>-1</v></c><c r=\"C1\" t=\"s\"><v>x</v></c>"
               "<c r=\"D1\" t=\"s\"/><c r=\"E1\" t=\"s\"><v> 0 </v></c></row>")
        << Grid{{"", "", "", "", "only"}};
    // The unreferenced first cell lands in A. The reference 12 has no letter, and $A$2 fails
    // colIndex, so both are dropped, which leaves the second row empty.
    QTest::newRow("a cell without a reference takes the next column; one without a letter is dropped")
        << QByteArray()
        << QByteArray("<row><c><v>1</v></c><c r=\"12\"><v>2</v></c><c r=\"B1\"><v>3</v></c></row>"
                      "<row><c r=\"$A$2\"><v>4</v></c></row>")
        << Grid{{"1", "3"}, {}};
    // An unreferenced cell takes the column after the previous one, so a, empty and s fill A to C.
    // F9 jumps to F whatever its row number says, g follows in G, and h starts the next row at A.
    QTest::newRow("cells without references follow one another")
        << QByteArray("<si><t>s</t></si>")
        << QByteArray("<row><c t=\"inlineStr\"><is><t>a</t></is></c><c/><c t=\"s\"><v>0</v></c><c r=\"F9\"><v>f</v>"
                      "</c><c><v>g</v></c></row><row><c><v>h</v></c></row>")
        << Grid{{"a", "", "s", "", "", "f", "g"}, {"h"}};
    // Letters match in either case, so b1 and B1 name one column and the later value replaces the
    // earlier.
    QTest::newRow("a later cell in the same column wins, lower-case references")
        << QByteArray() << QByteArray("<row><c r=\"b1\"><v>first</v></c><c r=\"B1\"><v>second</v></c></row>")
        << Grid{{"", "second"}};
    // Elements count by namespace, not by prefix. x elements bound to the spreadsheet namespace
    // read like plain ones. The o row is skipped whole without adding a row, and inside the plain
    // row the o cell and the o value are ignored, so B1 reads 7.
    QTest::newRow("prefixed elements of the spreadsheet namespace count, those of others not")
        << QByteArray(
               "<x:si xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:r><x:t>rich </x:t>"
               "</x:r><x:r><x:t>text</x:t></x:r></x:si>")
        << QByteArray(
               "<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
               "<x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>a</x:t></x:is></x:c><x:c r=\"B1\"><x:v>2</x:v></x:c>"
               "<x:c r=\"C1\" t=\"s\"><x:v>0</x:v></x:c></x:row>"
               "<o:row xmlns:o=\"urn:other\"><c r=\"A1\"><v>4</v></c></o:row>"
               "<row xmlns:o=\"urn:other\"><o:c r=\"A1\"><v>5</v></o:c><c r=\"B1\"><o:v>6</o:v><v>7</v></c></row>")
        << Grid{{"a", "2", "rich text"}, {"", "7"}};
}

void TestXlsxReader::readsCells()
{
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QByteArray, rows);
    QFETCH(Grid, grid);
    XlsxFixture fixture;
    // Shared strings are added only for a non-null column, so QByteArray() means no shared-strings
    // part at all.
    fixture.add(QStringLiteral("[Content_Types].xml"), "<Types/>").addSheet(1, rows);
    if (!sharedStrings.isNull())
        fixture.addSharedStrings(sharedStrings);
    QCOMPARE(read(fileBytes(fixture)), grid);
}

void TestXlsxReader::choosesTheSheetWithMostRows_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("rowCounts");
    QTest::addColumn<int>("expectedRows");
    QTest::addColumn<QString>("expectedMarker");

    QTest::newRow("the second sheet has more rows")
        << QStringList{"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"} << QList<int>{1, 3} << 3
        << QStringLiteral("xl/worksheets/sheet2.xml");
    // Names compare as text, so sheet10 sorts before sheet2 and wins the tie.
    QTest::newRow("a tie goes to the name sorting first")
        << QStringList{"xl/worksheets/sheet2.xml", "xl/worksheets/sheet10.xml"} << QList<int>{2, 2} << 2
        << QStringLiteral("xl/worksheets/sheet10.xml");
    // The chartsheet, the .bak copy and the rels part hold five rows each, yet the one-row sheet
    // is read.
    QTest::newRow("parts that are no worksheets are not candidates")
        << QStringList{"xl/worksheets/sheet1.xml", "xl/chartsheets/sheet1.xml", "xl/worksheets/sheet1.xml.bak",
                       "xl/worksheets/_rels/sheet1.xml"}
        << QList<int>{1, 5, 5, 5} << 1 << QStringLiteral("xl/worksheets/sheet1.xml");
    // A sheet without rows gives an empty grid, not an error; the marker is never compared.
    QTest::newRow("a single sheet without rows")
        << QStringList{"xl/worksheets/sheet1.xml"} << QList<int>{0} << 0 << QString();
}

// Each part's rows hold its own name, so the grid tells which part was read.
void TestXlsxReader::choosesTheSheetWithMostRows()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, rowCounts);
    QFETCH(int, expectedRows);
    QFETCH(QString, expectedMarker);
    XlsxFixture fixture;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QByteArray rows;
        for (int r = 0; r < rowCounts[i]; ++r)
            rows += "<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + entries[i].toUtf8() + "</t></is></c></row>";
        fixture.add(entries[i], XlsxFixture::sheetXml(rows));
    }
    const Grid grid = read(fileBytes(fixture));
    QCOMPARE(grid.size(), expectedRows);
    for (const QStringList& row : grid)
        QCOMPARE(row, QStringList{expectedMarker});
}

void TestXlsxReader::colIndex_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("index");
    QTest::newRow("A1") << "A1" << 0;
    QTest::newRow("Z9") << "Z9" << 25;
    QTest::newRow("AA3") << "AA3" << 26;
    QTest::newRow("AA10") << "AA10" << 26;
    QTest::newRow("ab7, lower case") << "ab7" << 27;
    QTest::newRow("AZ1") << "AZ1" << 51;
    QTest::newRow("BA1") << "BA1" << 52;
    // colIndex itself still maps one past the last column, to 16384; refusing that column is left
    // to the sheet reader, as refusesMalformedFiles shows.
    QTest::newRow("XFD1, the last column") << "XFD1" << 16383;
    QTest::newRow("XFE1, one past it") << "XFE1" << 16384;
    QTest::newRow("letters only") << "C" << 2;
    // -1 marks a reference that does not begin with an ASCII letter: empty, a digit, a dollar sign
    // or an accented letter.
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("digit first") << "7" << -1;
    QTest::newRow("absolute reference") << "$A$1" << -1;
    QTest::newRow("accented letter") << "É1" << -1;
    // The value saturates at the int maximum instead of overflowing.
    QTest::newRow("far past int") << "ZZZZZZZZZZZZZZZZ1" << std::numeric_limits<int>::max();
}

void TestXlsxReader::colIndex()
{
    QFETCH(QString, reference);
    QFETCH(int, index);
    QCOMPARE(XlsxReader::colIndex(reference), index);
    // Both overloads must agree; in the byte form, É arrives as two UTF-8 bytes, neither of them a
    // letter A to Z.
    QCOMPARE(XlsxReader::colIndex(reference.toUtf8()), index);
}

// The shared strings are stored in one byte order and the sheet in the other, each behind a
// byte-order mark, so the reader must handle both orders in one file.
void TestXlsxReader::readsUtf16Parts()
{
    const QString sharedStrings =
        QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><sst><si><t>Niña</t></si></sst>");
    const QString sheet =
        QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet><sheetData>"
                       "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>José</t></is></c></row>"
                       "</sheetData></worksheet>");
    const auto littleEndian = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    QByteArray bigEndian;
    // Writing the high byte first for each code unit gives big-endian bytes on any host.
    for (const QChar c : sheet)
        bigEndian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));

    XlsxFixture fixture;
    fixture.add(QStringLiteral("xl/sharedStrings.xml"), littleEndian(sharedStrings));
    fixture.add(QStringLiteral("xl/worksheets/sheet1.xml"), bigEndian);
    QCOMPARE(read(fileBytes(fixture)), (Grid{{"Niña", "José"}}));
}

// Far more than one parsing batch and one inflated piece: rows must come out whole and in order.
void TestXlsxReader::readsLargeSheet()
{
    constexpr int rowCount = 30'000;
    QByteArray sharedStrings;
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>";
    sharedStrings += "<si><t>Name</t></si><si><t>Balance</t></si>";
    for (int i = 0; i < rowCount; ++i) {
        // Row n is i + 2 and points at shared string i + 2, because the first two strings belong
        // to the header. For example, i = 0 is row 2, index 2, which gives Customer 0 and 0.5.
        const QByteArray n = QByteArray::number(i + 2);
        sharedStrings += "<si><t>Customer " + QByteArray::number(i) + "</t></si>";
        rows += "<row r=\"" + n + "\" spans=\"1:3\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(i + 2) +
                "</v></c><c r=\"C" + n + "\" s=\"2\"><v>" + QByteArray::number(i) + ".5</v></c></row>";
    }
    XlsxFixture fixture;
    fixture.addSharedStrings(sharedStrings).addSheet(1, rows);
    const Grid grid = read(fileBytes(fixture));
    QCOMPARE(grid.size(), rowCount + 1);
    // Column B is never written, so every row keeps an empty middle cell.
    QCOMPARE(grid.first(), (QStringList{"Name", "", "Balance"}));
    for (int i = 0; i < rowCount; ++i) {
        const QStringList expected{QStringLiteral("Customer %1").arg(i), QString(), QStringLiteral("%1.5").arg(i)};
        // A single QFAIL with the row's cells joined by bars reports the first bad row, instead of
        // 30,000 separate comparisons.
        if (grid[i + 1] != expected)
            QFAIL(qPrintable(QStringLiteral("row %1: %2").arg(i + 1).arg(grid[i + 1].join(u'|'))));
    }
}

void TestXlsxReader::refusesMalformedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // Two hundred rows make the entry large enough that bytes 60 to 159 lie inside its compressed
    // data.
    const QByteArray good = fileBytes(XlsxFixture().addSheet(1, rowOfNumbers(200)));
    QByteArray damaged = good;
    for (qsizetype i = 60; i < 160; ++i)  // inside the deflated data of the only entry
        damaged[i] = char(damaged[i] ^ 0x5A);

    QTest::newRow("a CSV text") << QByteArray("Name,Amount\nJuan,100\n") << QStringLiteral("not an .xlsx workbook");
    // An empty or truncated archive is refused with a message naming the file, while damaged entry
    // data names the entry.
    QTest::newRow("an empty file") << QByteArray() << QStringLiteral("book.xlsx");
    QTest::newRow("a truncated archive") << good.left(good.size() / 2) << QStringLiteral("book.xlsx");
    QTest::newRow("damaged entry data") << damaged << QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("an archive without a worksheet")
        << fileBytes(XlsxFixture().add(QStringLiteral("word/document.xml"), "<w:document/>"))
        << QStringLiteral("holds no worksheet");
    QTest::newRow("broken worksheet XML")
        << fileBytes(XlsxFixture().add(QStringLiteral("xl/worksheets/sheet1.xml"),
                                       "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></row></sheetData></worksheet>"))
        << QStringLiteral("xl/worksheets/sheet1.xml is not well-formed XML");
    QTest::newRow("broken shared strings")
        << fileBytes(XlsxFixture().addSheet(1, rowOfNumbers(1)).addSharedStrings("<si><t>a</si>"))
        << QStringLiteral("xl/sharedStrings.xml is not well-formed XML");
    QTest::newRow("Latin-1 text in the worksheet")
        << fileBytes(XlsxFixture().addSheet(1, "<row><c r=\"A1\" t=\"inlineStr\"><is><t>Ni\xF1"
                                               "a</t></is></c></row>"))
        << QStringLiteral("xl/worksheets/sheet1.xml is not valid UTF-8");
    // The byte-order mark comes first, then each ASCII byte of the sheet followed by a zero. The
    // one extra x leaves an odd length.
    QByteArray utf16Sheet("\xFF\xFE", 2);
    for (const char c : XlsxFixture::sheetXml("<row><c r=\"A1\"><v>1</v></c></row>"))
        utf16Sheet.append(c).append('\0');
    QTest::newRow("a UTF-16 worksheet ending in half a character")
        << fileBytes(XlsxFixture().add(QStringLiteral("xl/worksheets/sheet1.xml"), utf16Sheet + 'x'))
        << QStringLiteral("xl/worksheets/sheet1.xml is not valid UTF-16");
    // Entity b expands to four copies of a. Any document type declaration is refused outright,
    // whatever it holds.
    QTest::newRow("a document type in the worksheet")
        << fileBytes(
               XlsxFixture().add(QStringLiteral("xl/worksheets/sheet1.xml"),
                                 "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                 "<worksheet><sheetData><row><c r=\"A1\"><v>&b;</v></c></row></sheetData></worksheet>"))
        << QStringLiteral("declares a document type");
    QTest::newRow("a cell just past column XFD")
        << fileBytes(XlsxFixture().addSheet(1, "<row><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c></row>"))
        << QStringLiteral("XFE1 in xl/worksheets/sheet1.xml lies past the last spreadsheet column");
    // One more unreferenced cell than kColumnCount steps past the last column. This message begins
    // with A cell, where the XFE case names its reference.
    QTest::newRow("a cell without a reference past column XFD")
        << fileBytes(XlsxFixture().addSheet(1, "<row>" + QByteArray("<c/>").repeated(XlsxReader::kColumnCount + 1) +
                                                   "</row>"))
        << QStringLiteral("A cell of xl/worksheets/sheet1.xml lies past the last spreadsheet column");
    QTest::newRow("a NUL byte between rows")
        << fileBytes(XlsxFixture().addSheet(1, rowOfNumbers(2) + '\0' + rowOfNumbers(2)))
        << QStringLiteral("xl/worksheets/sheet1.xml is not well-formed XML");
    QByteArray cutEndTag = rowOfNumbers(3);
    // Puts the NUL three bytes into the first row end tag, just after the less-than sign, the
    // slash and r.
    cutEndTag.insert(cutEndTag.indexOf("</row>") + 3, '\0');
    QTest::newRow("a NUL byte inside the end tag of a row")
        << fileBytes(XlsxFixture().addSheet(1, cutEndTag))
        << QStringLiteral("xl/worksheets/sheet1.xml is not well-formed XML");
    QTest::newRow("a NUL byte inside the end tag of a shared string")
        << fileBytes(XlsxFixture()
                         .addSheet(1, rowOfNumbers(1))
                         .addSharedStrings(QByteArray("<si><t>a</t></s") + '\0' + "i><si><t>b</t></si>"))
        << QStringLiteral("xl/sharedStrings.xml is not well-formed XML");
    // A nested row is refused with its own message, not read as an empty row.
    QTest::newRow("a row inside a row") << fileBytes(
                                               XlsxFixture().addSheet(1, "<row><c r=\"A1\"><v>1</v></c><row/></row>"))
                                        << QStringLiteral("holds a row inside another row");
    QTest::newRow("a cell far past column XFD")
        << fileBytes(XlsxFixture().addSheet(1, "<row><c r=\"ZZZZZZZZZZZZZZZZZZZZ1\"><v>1</v></c></row>"))
        << QStringLiteral("lies past the last spreadsheet column");
}

void TestXlsxReader::refusesMalformedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        read(bytes);
        // Reached only if read returns. An exception of any other type escapes the catch and fails
        // the test as well.
        QFAIL("read without an error");
    } catch (const GridReadError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestXlsxReader::refusesFilesPastTheLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ReadLimits>("limits");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsWithinDefaults");

    // About 9 KiB of sheet XML per 200 rows.
    const QByteArray sheet = fileBytes(XlsxFixture().addSheet(1, rowOfNumbers(200)));
    // Each case tightens one bound of a default ReadLimits, leaving the others at their defaults.
    ReadLimits smallPart;
    smallPart.maxPartBytes = 4096;

    // The roughly 9 KiB sheet, declared truthfully, is above the 4096-byte bound.
    QTest::newRow("an entry that declares more than the bound")
        << sheet << smallPart << QStringLiteral("xl/worksheets/sheet1.xml unpacks to more than 4096 bytes") << 200;
    // libzip inflates past a declared size without complaint, so only the count while inflating
    // catches this one.
    QTest::newRow("an entry that understates its size")
        << XlsxFixture::withDeclaredSize(sheet, "xl/worksheets/sheet1.xml", 100) << smallPart
        << QStringLiteral("xl/worksheets/sheet1.xml unpacks to more than 4096 bytes") << 200;

    ReadLimits smallTotal;
    smallTotal.maxInflatedBytes = 12 * 1024;
    // Two sheets of about 9 KiB each pass 12 KiB together, though either one alone would fit.
    QTest::newRow("entries that together inflate past the bound")
        << fileBytes(XlsxFixture().addSheet(1, rowOfNumbers(200)).addSheet(2, rowOfNumbers(200))) << smallTotal
        << QStringLiteral("unpacks to more data than can be read safely") << 200;
    // The sheet is inflated while the shared strings are: both spend from one budget.
    QTest::newRow("shared strings and sheet that together inflate past the bound")
        << fileBytes(XlsxFixture()
                         .addSheet(1, rowOfNumbers(200))
                         .addSharedStrings(QByteArray("<si><t>x</t></si>").repeated(400)))
        << smallTotal << QStringLiteral("unpacks to more data than can be read safely") << 200;

    ReadLimits fewCells;
    fewCells.maxCells = 150;
    // Two hundred rows of one cell each are more than 150 cells.
    QTest::newRow("more cells than the bound") << sheet << fewCells << QStringLiteral("more than 150 cells") << 200;
    // Gaps up to column XFD are filled, so this single row asks for 16,384 cells.
    QTest::newRow("a far column in every row asks for too many cells")
        << fileBytes(XlsxFixture().addSheet(1, "<row><c r=\"XFD1\"><v>1</v></c></row>")) << fewCells
        << QStringLiteral("more than 150 cells") << 1;
    // The 151 empty rows count as one cell each, which is one over 150.
    QTest::newRow("empty rows count as a cell each")
        << fileBytes(XlsxFixture().addSheet(1, QByteArray("<row/>").repeated(151))) << fewCells
        << QStringLiteral("more than 150 cells") << 151;
    // maxCells bounds the shared-string count too, and the empty sheet gives 0 rows under the
    // defaults.
    QTest::newRow("more shared strings than the bound")
        << fileBytes(XlsxFixture().addSheet(1, "").addSharedStrings(QByteArray("<si><t>x</t></si>").repeated(151)))
        << fewCells << QStringLiteral("more than 150 shared strings") << 0;

    ReadLimits smallRow;
    smallRow.maxRowBytes = 1000;
    // A cell position weighs 24 bytes and a character 2.
    QTest::newRow("a row reaching far to the right")
        << fileBytes(XlsxFixture().addSheet(1, "<row><c r=\"AP1\"><v>1</v></c></row>")) << smallRow
        << QStringLiteral("holds more than 1000 bytes of cells") << 1;
    // 500 characters at 2 bytes each is 1000, plus 24 for the cell's position, which passes 1000.
    QTest::newRow("a row of long text") << fileBytes(XlsxFixture().addSheet(
                                               1, "<row><c r=\"A1\"><v>" + QByteArray(500, 'x') + "</v></c></row>"))
                                        << smallRow << QStringLiteral("holds more than 1000 bytes of cells") << 1;
    // The expected message names 500 bytes for a maxRowBytes of 1000, and the single string of 501
    // characters is refused while the shared strings are read.
    QTest::newRow("a long shared string")
        << fileBytes(XlsxFixture().addSheet(1, "").addSharedStrings("<si><t>" + QByteArray(501, 'x') + "</t></si>"))
        << smallRow << QStringLiteral("a shared string longer than 500 bytes") << 0;
    // The string alone fits, but the five unreferenced cells fill A to E. That gives 5 × (24 +
    // 300) = 1620 bytes, over 1000.
    QTest::newRow("a shared string repeated along a row")
        << fileBytes(XlsxFixture()
                         .addSheet(1, "<row>" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(5) + "</row>")
                         .addSharedStrings("<si><t>" + QByteArray(150, 'x') + "</t></si>"))
        << smallRow << QStringLiteral("holds more than 1000 bytes of cells") << 1;

    ReadLimits fewStringBytes;
    fewStringBytes.maxSharedStringBytes = 100;
    // 101 strings of one x each pass the bound of 100.
    QTest::newRow("shared strings of more text than the bound")
        << fileBytes(XlsxFixture().addSheet(1, "").addSharedStrings(QByteArray("<si><t>x</t></si>").repeated(101)))
        << fewStringBytes << QStringLiteral("more than 100 bytes of shared strings") << 0;

    ReadLimits smallGrid;
    smallGrid.maxGridBytes = 4096;
    QTest::newRow("a grid heavier than the bound")
        << sheet << smallGrid << QStringLiteral("more than 4096 bytes of cells") << 200;
}

void TestXlsxReader::refusesFilesPastTheLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ReadLimits, limits);
    QFETCH(QString, message);
    QFETCH(int, rowsWithinDefaults);
    // Each file first reads under default limits with the expected row count, so any refusal comes
    // from the tightened bound and not from a broken file.
    QCOMPARE(read(bytes).size(), rowsWithinDefaults);
    try {
        read(bytes, limits);
        QFAIL("read without an error");
    } catch (const GridReadError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// An 800 KB file that asks for a list of twenty million strings: refused before it holds them.
void TestXlsxReader::refusesTwentyMillionSharedStrings()
{
    // Twenty million empty si elements compress to less than a megabyte. The expected message
    // names the default bound of 12,000,000.
    const QByteArray bytes = fileBytes(
        XlsxFixture().addSheet(1, rowOfNumbers(1)).addSharedStrings(QByteArray("<si/>").repeated(20'000'000)));
    QVERIFY(bytes.size() < 1'000'000);
    try {
        read(bytes);
        QFAIL("read without an error");
    } catch (const GridReadError& error) {
        QVERIFY2(error.message().contains(u"more than 12000000 shared strings"), qPrintable(error.message()));
    }
}

void TestXlsxReader::readsOnlyTheFirstRowForTheHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("headers");
    // The second row is broken, but the first-row read stops before it.
    QTest::newRow("broken rows after the first")
        << fileBytes(XlsxFixture()
                         .addSheet(1, "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\"><v>7</v></c></row><row><c>")
                         .addSharedStrings("<si><t>Name</t></si>"))
        << QStringList{"Name", "", "7"};
    // The third shared string is broken, but the header needs only indexes 0 and 1.
    QTest::newRow("broken shared strings after the last one needed")
        << fileBytes(XlsxFixture()
                         .addSheet(1, "<row><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>")
                         .addSharedStrings("<si><t>Balance</t></si><si><t>Name</t></si><si><t>x</si>"))
        << QStringList{"Name", "Balance"};
    // An index past the list gives empty text here, as it does in a full read, rather than an
    // error.
    QTest::newRow("a shared-string index outside the list")
        << fileBytes(XlsxFixture()
                         .addSheet(1, "<row><c r=\"A1\" t=\"s\"><v>5</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>")
                         .addSharedStrings("<si><t>Name</t></si>"))
        << QStringList{"", "Name"};
    QTest::newRow("a sheet without rows") << fileBytes(XlsxFixture().addSheet(1, "")) << QStringList{};
}

void TestXlsxReader::readsOnlyTheFirstRowForTheHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, headers);
    const QString path = dir_.filePath(QStringLiteral("headers.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(XlsxReader::readFirstRow(path), headers);
}

// The third row's shared strings make it too heavy only once its texts are made, in the same batch
// as the two rows before it, which still reach the sink before the fault is thrown.
void TestXlsxReader::rowsBeforeAFaultReachTheSinkFirst()
{
    // Rows 1 and 2 use the short string, for 2 × (24 + 10) = 68 bytes each. Row 3 uses the
    // 400-character string twice, for 2 × (24 + 800) = 1648 bytes, over the maxRowBytes of 1000.
    const QString path = dir_.filePath(QStringLiteral("heavy.xlsx"));
    QByteArray rows;
    for (int i = 1; i <= 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray text = i == 3 ? "1" : "0";
        rows += "<row><c r=\"A" + n + "\" t=\"s\"><v>" + text + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + text +
                "</v></c></row>";
    }
    XlsxFixture()
        .addSharedStrings("<si><t>short</t></si><si><t>" + QByteArray(400, 'x') + "</t></si>")
        .addSheet(1, rows)
        .write(path);
    ReadLimits limits;
    limits.maxRowBytes = 1000;
    // Passed to forEachRow with a count of 1. Once forEachRow has thrown, running() must be back
    // at 0.
    CoreShare share(1);
    QList<QStringList> received;
    QVERIFY_THROWS_EXCEPTION(GridReadError,
                             XlsxReader::forEachRow(
                                 path, [&received](QStringList&& row) { received << row; }, limits, {}, &share));
    QCOMPARE(received, (QList<QStringList>{{"short", "short"}, {"short", "short"}}));
    QCOMPARE(share.running(), 0);
}

QTEST_APPLESS_MAIN(TestXlsxReader)
#include "tst_xlsx_reader.moc"
