/*
 * Tests CSV reading and writing. CsvReader::parseCsv turns a whole text into a Grid. CsvParser
 * takes text through feed in pieces, hands each row to a callback, and is closed with finish.
 * forEachFileRow, readText and readFirstRow read files and throw GridReadError on text that is not
 * UTF-8, on a missing file and on input over the ReadLimits. CsvWriter quotes fields by CsvFormat
 * and puts an apostrophe before text that a spreadsheet would run as a formula, choosing by
 * CsvKind; unguarded takes that guard off again. Most tests check that two paths agree: pieces
 * against the whole text, file rows against the decoded text, appendField bytes against field
 * text, and written text parsed back into the grid.
 */
#include "data/xlsx_reader/csv_parser.h"
#include "data/xlsx_reader/csv_reader.h"
#include "data/xlsx_reader/csv_writer.h"
#include "data/xlsx_reader/grid_read_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;

class TestCsvReaderWriter : public QObject {
    Q_OBJECT

private slots:
    void parseCsv_data();
    void parseCsv();
    // Reuses the parseCsv table, so every case is also fed in pieces.
    void parsesTheSameInPiecesOfAnySize_data() { parseCsv_data(); }
    void parsesTheSameInPiecesOfAnySize();
    void parseCsvRefusesTooManyCells();
    void refusesHeavyRows_data();
    void refusesHeavyRows();
    void readsTheFirstRowOnly();
    void readsFiles_data();
    void readsFiles();
    void readsFilesAcrossPieceBoundaries();
    void refusesLargeFiles();
    void writesFields_data();
    void writesFields();
    void appendsUtf8AsTheTextFormWouldRead_data();
    void appendsUtf8AsTheTextFormWouldRead();
    void writesText();
    void readsBackWhatItWrites();
    void guardsFormulaTexts_data();
    void guardsFormulaTexts();
    void linesTakeTheirColumnsKinds();
    void unguardedGivesBackWhatWasWritten_data();
    void unguardedGivesBackWhatWasWritten();
};

// Registered so that CsvKind can be a QTest data column.
Q_DECLARE_METATYPE(virav::CsvKind)

void TestCsvReaderWriter::parseCsv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Grid>("grid");
    QTest::newRow("plain") << "a,b\nc,d" << Grid{{"a", "b"}, {"c", "d"}};
    QTest::newRow("quoted comma, line end and doubled quote")
        << "\"x,y\",\"line1\nline2\",\"say \"\"hi\"\"\"\nz" << Grid{{"x,y", "line1\nline2", "say \"hi\""}, {"z"}};
    QTest::newRow("CR LF, lone CR and LF all end a row") << "a\r\nb\rc\nd" << Grid{{"a"}, {"b"}, {"c"}, {"d"}};
    QTest::newRow("CR LF inside quotes is kept") << "\"a\r\nb\",c" << Grid{{"a\r\nb", "c"}};
    QTest::newRow("blank lines give no row") << "a\n\n\r\n\nb" << Grid{{"a"}, {"b"}};
    QTest::newRow("a final line end adds no row") << "a,b\r\n" << Grid{{"a", "b"}};
    // A quoted empty field yields a row with one empty cell, whereas the blank lines in the row
    // above yield no row.
    QTest::newRow("a line with only a quoted empty field") << "a\n\"\"\nb" << Grid{{"a"}, {""}, {"b"}};
    QTest::newRow("empty fields") << ",\na,,b," << Grid{{"", ""}, {"a", "", "b", ""}};
    // The quote after "ab" starts quoting, so the comma before "d" stays in the field; the second
    // quote ends quoting and both quotes are dropped, giving "abc,de".
    QTest::newRow("a quote inside a field starts quoting there") << "ab\"c,d\"e,f" << Grid{{"abc,de", "f"}};
    // With no closing quote, the field runs to the end of the text, line end included.
    QTest::newRow("an unclosed quote takes the rest") << "a,\"b,c\nd" << Grid{{"a", "b,c\nd"}};
    QTest::newRow("fields are not trimmed") << " a ,\tb " << Grid{{" a ", "\tb "}};
    QTest::newRow("accented letters") << "Niña,José\nPeñafrancia,Ñ" << Grid{{"Niña", "José"}, {"Peñafrancia", "Ñ"}};
    QTest::newRow("empty text") << "" << Grid{};
    QTest::newRow("only line ends") << "\r\n\n\r" << Grid{};
}

void TestCsvReaderWriter::parseCsv()
{
    QFETCH(QString, text);
    QFETCH(Grid, grid);
    QCOMPARE(CsvReader::parseCsv(text), grid);
}

// Cut after every character, every second one and so on: a doubled quote, a CR LF and a quote that
// ends the quoting each fall on a cut somewhere.
void TestCsvReaderWriter::parsesTheSameInPiecesOfAnySize()
{
    QFETCH(QString, text);
    QFETCH(Grid, grid);
    for (qsizetype pieceSize = 1; pieceSize <= 4; ++pieceSize) {
        Grid rows;
        // The callback moves each finished row into rows.
        CsvParser parser([&rows](QStringList&& row) { rows.append(std::move(row)); });
        for (qsizetype at = 0; at < text.size(); at += pieceSize)
            parser.feed(QStringView(text).sliced(at, qMin(pieceSize, text.size() - at)));
        // Called after the last piece. A final row without a line end, as in "a,b\nc,d", is
        // expected in rows only after this call.
        parser.finish();
        QVERIFY2(rows == grid, qPrintable(QStringLiteral("in pieces of %1").arg(pieceSize)));
    }
}

// A line of commas is tiny text but many cells.
void TestCsvReaderWriter::parseCsvRefusesTooManyCells()
{
    ReadLimits limits;
    limits.maxCells = 10;
    // Nine commas give one row of ten empty cells, exactly maxCells. Ten commas give eleven cells
    // and are refused.
    QCOMPARE(CsvReader::parseCsv(QString(9, u','), limits).first().size(), 10);
    QVERIFY_THROWS_EXCEPTION(GridReadError, CsvReader::parseCsv(QString(10, u','), limits));
}

void TestCsvReaderWriter::refusesHeavyRows_data()
{
    QTest::addColumn<QString>("text");
    // 40 cells of 24 bytes, or 500 characters of 2 bytes: each one more than 960 bytes.
    QTest::newRow("many empty fields") << QString(40, u',');
    QTest::newRow("a long field") << QString(500, u'x');
    // The quote is never closed, so all 500 characters fall into one field.
    QTest::newRow("a long quoted field") << u'"' + QString(500, u'x');
}

void TestCsvReaderWriter::refusesHeavyRows()
{
    QFETCH(QString, text);
    ReadLimits limits;
    limits.maxRowBytes = 960;
    // The same text passes under the default limits, so the error below comes from maxRowBytes
    // alone.
    CsvReader::parseCsv(text);  // within the default limits
    try {
        CsvReader::parseCsv(text, limits);
        QFAIL("read without an error");
    } catch (const GridReadError& error) {
        QVERIFY2(error.message().contains(u"more than 960 bytes of cells"), qPrintable(error.message()));
    }
}

namespace {

// Always writes list.csv in dir, so a second call replaces the file the first one wrote. A failed
// open or a short write stops the run with qFatal.
QString writeTemporary(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A GridReadError thrown by forEachFileRow passes through to the caller, which lets
// QVERIFY_THROWS_EXCEPTION catch it.
Grid fileRows(const QString& path)
{
    Grid rows;
    CsvReader::forEachFileRow(path, [&rows](QStringList&& row) { rows.append(std::move(row)); });
    return rows;
}

}  // namespace

void TestCsvReaderWriter::readsFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // null: refused as not UTF-8
    QTest::newRow("UTF-8 with accents") << QByteArray("Ni\xC3\xB1"
                                                      "a,Jos\xC3\xA9")
                                        << QStringLiteral("Niña,José");
    QTest::newRow("the byte-order mark is dropped")
        << QByteArray("\xEF\xBB\xBFName,Amount") << QStringLiteral("Name,Amount");
    // An empty file reads as an empty text, not a null one, so it is not taken for a refusal.
    QTest::newRow("an empty file") << QByteArray() << QStringLiteral("");
    QTest::newRow("Latin-1 text") << QByteArray("Ni\xF1"
                                                "a")
                                  << QString();
    QTest::newRow("a stray byte") << QByteArray("a\xFF"
                                                "b")
                                  << QString();
    QTest::newRow("a sequence cut off at the end") << QByteArray("ab\xC3") << QString();
    QTest::newRow("an overlong encoding") << QByteArray("\xC0\xAF") << QString();
    // One byte short of a megabyte of 'a', so the lone lead byte is the last byte of the first
    // piece and 'x' is the first of the next. The decoder must judge the sequence across the cut.
    QTest::newRow("a lone lead byte where a megabyte piece ends") << QByteArray((1 << 20) - 1, 'a') + "\xC3"
                                                                                                      "x"
                                                                  << QString();
    // Only a mark at the very start is dropped (see the row above); one inside the text stays as
    // U+FEFF.
    QTest::newRow("a byte-order mark inside the text is kept") << QByteArray("a\xEF\xBB\xBF"
                                                                             "b")
                                                               << QStringLiteral("a\uFEFFb");
    QTest::newRow("UTF-16 text") << QByteArray("\xFF\xFEN\0a\0", 6) << QString();
}

// The whole text and the rows read piece by piece follow the same rules.
void TestCsvReaderWriter::readsFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, bytes);
    // A null expected text marks a refused file: both readText and the row-by-row read must throw.
    if (text.isNull()) {
        QVERIFY_THROWS_EXCEPTION(GridReadError, CsvReader::readText(path));
        QVERIFY_THROWS_EXCEPTION(GridReadError, fileRows(path));
        return;
    }
    QCOMPARE(CsvReader::readText(path), text);
    QCOMPARE(fileRows(path), CsvReader::parseCsv(text));
}

// The file is decoded a megabyte at a time: a doubled quote, a CR LF and a two-byte letter each
// straddle one of the cuts.
void TestCsvReaderWriter::readsFilesAcrossPieceBoundaries()
{
    constexpr qsizetype piece = 1 << 20;
    QByteArray bytes;
    // Pads with whole "filler,row\n" lines until within 40 bytes of size, then with 'x' up to
    // exactly size. The x run becomes a row of its own, ended by the line end that follows.
    const auto fillTo = [&bytes](qsizetype size) {
        while (bytes.size() < size - 40)
            bytes += "filler,row\n";
        bytes += QByteArray(size - bytes.size(), 'x');
    };
    // Padding to piece - 4 puts the "\n" at piece - 4 and the opening quote at piece - 3, so the
    // doubled quote lands on piece - 1 and piece.
    fillTo(piece - 4);
    bytes += "\n\"a\"\"b\",c\n";  // the doubled quote sits at piece - 1 and piece
    fillTo(2 * piece - 1);
    bytes += "\r\nCR LF\r\n";  // CR at 2 * piece - 1, LF at 2 * piece
    fillTo(3 * piece - 4);
    bytes += "\nNi\xC3\xB1"
             "a\n";  // the two bytes of ñ at 3 * piece - 1 and 3 * piece
    fillTo(4 * piece - 15);
    bytes += "\n\"Juan Junior\"\" Dela Cruz\",d\n";  // the doubled quote ends at 4 * piece
    // The last field's quote is never closed, so the CR stays inside it and the file ends while
    // quoting.
    bytes += "last,\"unclosed\r";

    QTemporaryDir dir;
    const Grid rows = fileRows(writeTemporary(dir, bytes));
    // These checks confirm the bytes sit on the cuts. A change to fillTo that shifts them fails
    // here instead of passing without testing a cut.
    QCOMPARE(bytes.mid(piece - 1, 2), QByteArray("\"\""));
    QCOMPARE(bytes.mid(2 * piece - 1, 2), QByteArray("\r\n"));
    QCOMPARE(bytes.mid(3 * piece - 1, 2), QByteArray("\xC3\xB1"));
    QCOMPARE(bytes.mid(4 * piece - 2, 2), QByteArray("\"\""));
    // The reference is the whole file decoded at once and parsed as one text.
    QCOMPARE(rows, CsvReader::parseCsv(QString::fromUtf8(bytes)));
    QVERIFY(rows.contains(QStringList{"a\"b", "c"}));
    QVERIFY(rows.contains(QStringList{"CR LF"}));
    QVERIFY(rows.contains(QStringList{"Niña"}));
    QVERIFY(rows.contains(QStringList({"Juan Junior\" Dela Cruz", "d"})));
    QCOMPARE(rows.last(), (QStringList{"last", "unclosed\r"}));
}

// The rest of the file, broken or not, is not read: a megabyte of text, then a byte of Latin-1.
void TestCsvReaderWriter::readsTheFirstRowOnly()
{
    QTemporaryDir dir;
    // Starts with a CR LF, which gives no row. The mark after it is not at the start of the file,
    // and the first field is quoted and holds a line end.
    QByteArray bytes = "\r\n\xEF\xBB\xBF\"Account\nNo\",Name\n";
    bytes += QByteArray(1 << 20, 'x') + "\nNi\xF1"
                                        "a\n";
    const QString path = writeTemporary(dir, bytes);
    // A full read reaches the Latin-1 byte past the megabyte of x and throws. readFirstRow returns
    // before getting there.
    QVERIFY_THROWS_EXCEPTION(GridReadError, fileRows(path));
    // The mark follows a line end, so the expected field keeps it as U+FEFF.
    QCOMPARE(CsvReader::readFirstRow(path), (QStringList{QStringLiteral("\uFEFFAccount\nNo"), QStringLiteral("Name")}));
    // A file of line ends only has no first row, and gives an empty list.
    QCOMPARE(CsvReader::readFirstRow(writeTemporary(dir, "\n\r\n")), QStringList());
}

void TestCsvReaderWriter::refusesLargeFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte over the 1 MiB limit set below.
    file.write(QByteArray((1 << 20) + 1, 'a'));
    file.close();
    ReadLimits limits;
    limits.maxCsvFileBytes = 1 << 20;
    try {
        CsvReader::forEachFileRow(
            path, [](QStringList&&) {}, limits);
        QFAIL("read without an error");
    } catch (const GridReadError& error) {
        // The message names the file and gives the limit in MiB.
        QVERIFY2(error.message().contains(u"big.csv is larger than 1 MiB"), qPrintable(error.message()));
    }
    QVERIFY_THROWS_EXCEPTION(GridReadError, CsvReader::readText(path, limits));
    // A missing file is refused with the same error type as a broken or oversized one.
    QVERIFY_THROWS_EXCEPTION(GridReadError, fileRows(dir.filePath(QStringLiteral("missing.csv"))));
}

void TestCsvReaderWriter::writesFields_data()
{
    QTest::addColumn<QString>("value");
    // Both formats quote a field holding a comma, a quote, a CR or an LF, and double inner quotes.
    // Only crLfKeepingEdgeSpaces also quotes a field with a leading or trailing space. An inner
    // space is quoted by neither.
    QTest::addColumn<QString>("lineFeedForm");
    QTest::addColumn<QString>("crLfForm");
    QTest::newRow("plain") << "Juan"
                           << "Juan"
                           << "Juan";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("comma") << "1,234.50"
                           << "\"1,234.50\""
                           << "\"1,234.50\"";
    QTest::newRow("double quote") << "say \"hi\""
                                  << "\"say \"\"hi\"\"\""
                                  << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\""
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\""
                                     << "\"a\rb\"";
    QTest::newRow("leading space") << " a"
                                   << " a"
                                   << "\" a\"";
    QTest::newRow("trailing space") << "a "
                                    << "a "
                                    << "\"a \"";
    QTest::newRow("inner space") << "a b"
                                 << "a b"
                                 << "a b";
    QTest::newRow("semicolons and accents") << "0917;Niña"
                                            << "0917;Niña"
                                            << "0917;Niña";
}

void TestCsvReaderWriter::writesFields()
{
    QFETCH(QString, value);
    QFETCH(QString, lineFeedForm);
    QFETCH(QString, crLfForm);
    QCOMPARE(CsvWriter(CsvFormat::lineFeed()).field(value), lineFeedForm);
    QCOMPARE(CsvWriter(CsvFormat::crLfKeepingEdgeSpaces()).field(value), crLfForm);
    // The byte path writes what the text path does, after what is already in the buffer.
    QByteArray lineFeedBytes("x,");
    CsvWriter(CsvFormat::lineFeed()).appendField(lineFeedBytes, value.toUtf8());
    QCOMPARE(lineFeedBytes, "x," + lineFeedForm.toUtf8());
    // An empty buffer checks that the byte path adds nothing before the field.
    QByteArray crLfBytes;
    CsvWriter(CsvFormat::crLfKeepingEdgeSpaces()).appendField(crLfBytes, value.toUtf8());
    QCOMPARE(crLfBytes, crLfForm.toUtf8());
}

// Bytes read from the database need not be valid UTF-8; read as text they gain replacement
// characters, and the byte path must write the same.
void TestCsvReaderWriter::appendsUtf8AsTheTextFormWouldRead_data()
{
    // Each row holds bytes that QString::fromUtf8 must repair or handle with care. The byte path
    // must produce exactly the UTF-8 of field() applied to that repaired text.
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "Ana");
    QTest::newRow("quote after a two-byte letter") << QByteArray("Ni\xC3\xB1"
                                                                 "a \"B\"");
    QTest::newRow("nul inside") << QByteArray("a\0,b", 4);
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF"
                                                  "z");
    QTest::newRow("lone surrogate") << QByteArray("\xED\xA0\x80"
                                                  ",x");
    QTest::newRow("cut sequence at the end") << QByteArray("Cruz\xE2\x80");
    QTest::newRow("stray continuation and quote") << QByteArray("\x80\"");
}

void TestCsvReaderWriter::appendsUtf8AsTheTextFormWouldRead()
{
    QFETCH(QByteArray, utf8);
    for (const CsvFormat& format : {CsvFormat::lineFeed(), CsvFormat::crLfKeepingEdgeSpaces()}) {
        const CsvWriter writer(format);
        QByteArray bytes;
        writer.appendField(bytes, utf8);
        QCOMPARE(bytes, writer.field(QString::fromUtf8(utf8)).toUtf8());
    }
}

void TestCsvReaderWriter::writesText()
{
    // The last line's two empty cells are written as a lone comma. No line end follows the last
    // line, and an empty grid gives a null QString.
    const Grid lines{{"Agent", "Collected"}, {"Ana, R.", "1,000.00"}, {"", ""}};
    QCOMPARE(CsvWriter(CsvFormat::lineFeed()).text(lines),
             QStringLiteral("Agent,Collected\n\"Ana, R.\",\"1,000.00\"\n,"));
    QCOMPARE(CsvWriter(CsvFormat::crLfKeepingEdgeSpaces()).text(lines),
             QStringLiteral("Agent,Collected\r\n\"Ana, R.\",\"1,000.00\"\r\n,"));
    QCOMPARE(CsvWriter(CsvFormat::lineFeed()).text({}), QString());
}

void TestCsvReaderWriter::readsBackWhatItWrites()
{
    // Covers a quote, a semicolon, edge spaces, a comma, a CR LF inside a cell and a cell of two
    // quote characters.
    const Grid grid{{"token", "phones", "masked_name"},
                    {"a\"b", "0917;0918", "J*** D***"},
                    {" spaced ", "x,y", "line\r\nbreak"},
                    {"", "\"\"", ""}};
    // The lineFeed form leaves " spaced " unquoted and it still comes back intact, because the
    // parser does not trim fields.
    for (const CsvFormat& format : {CsvFormat::lineFeed(), CsvFormat::crLfKeepingEdgeSpaces()})
        QCOMPARE(CsvReader::parseCsv(CsvWriter(format).text(grid)), grid);
}

// A spreadsheet runs a text cell that begins with a formula character as a formula; such a text is
// written with a leading apostrophe, a figure of a number column is written as it is.
void TestCsvReaderWriter::guardsFormulaTexts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<CsvKind>("kind");
    QTest::addColumn<QString>("lineFeedForm");
    QTest::addColumn<QString>("crLfForm");

    // For Text, a value starting with =, +, -, @, tab or CR gets a leading apostrophe. If the
    // guarded value then needs quoting, the quotes wrap the apostrophe as well. Number leaves a
    // well-formed signed figure unguarded but guards "-." and "-1.". PhoneNumbers leaves a list of
    // plus-prefixed numbers alone and guards it once any part looks like a formula.
    const CsvKind text = CsvKind::Text;
    const CsvKind number = CsvKind::Number;
    const CsvKind phones = CsvKind::PhoneNumbers;
    QTest::newRow("equals sign") << "=HYPERLINK(\"http://x.example\")" << text
                                 << "\"'=HYPERLINK(\"\"http://x.example\"\")\""
                                 << "\"'=HYPERLINK(\"\"http://x.example\"\")\"";
    QTest::newRow("plus") << "+1+2" << text << "'+1+2"
                          << "'+1+2";
    QTest::newRow("minus") << "-2+3" << text << "'-2+3"
                           << "'-2+3";
    QTest::newRow("at sign") << "@SUM(A1)" << text << "'@SUM(A1)"
                             << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1" << text << "'\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return, quoted after the guard") << "\r=1" << text << "\"'\r=1\""
                                                             << "\"'\r=1\"";
    QTest::newRow("comma, quoted after the guard") << "=1,2" << text << "\"'=1,2\""
                                                   << "\"'=1,2\"";
    QTest::newRow("trailing space") << "-x " << text << "'-x "
                                    << "\"'-x \"";
    QTest::newRow("phone with a country code") << "+639171234567" << text << "'+639171234567"
                                               << "'+639171234567";
    QTest::newRow("phones for the dialer")
        << "+639171234567;+63 (2) 8123-4567" << phones << "+639171234567;+63 (2) 8123-4567"
        << "+639171234567;+63 (2) 8123-4567";
    QTest::newRow("phones with a formula") << "+639171234567;=1+2" << phones << "'+639171234567;=1+2"
                                           << "'+639171234567;=1+2";
    QTest::newRow("phones with a function") << "-SUM(A1)" << phones << "'-SUM(A1)"
                                            << "'-SUM(A1)";
    QTest::newRow("lone minus") << "-" << text << "'-"
                                << "'-";
    QTest::newRow("formula character inside") << "a=b-c" << text << "a=b-c"
                                              << "a=b-c";
    QTest::newRow("leading space") << " =1" << text << " =1"
                                   << "\" =1\"";
    // A value that already begins with an apostrophe before a formula character gets a second one.
    // Otherwise unguarded would strip the written apostrophe and return "=1".
    QTest::newRow("guard already, one more") << "'=1" << text << "''=1"
                                             << "''=1";
    QTest::newRow("apostrophe before a letter") << "'tis" << text << "'tis"
                                                << "'tis";
    QTest::newRow("empty text") << "" << text << ""
                                << "";
    QTest::newRow("negative amount") << "-1,234.50" << number << "\"-1,234.50\""
                                     << "\"-1,234.50\"";
    QTest::newRow("negative cents") << "-0.05" << number << "-0.05"
                                    << "-0.05";
    QTest::newRow("negative whole number") << "-3" << number << "-3"
                                           << "-3";
    QTest::newRow("signed number") << "+15.00" << number << "+15.00"
                                   << "+15.00";
    QTest::newRow("negative figure as a text") << "-3" << text << "'-3"
                                               << "'-3";
    QTest::newRow("formula in a number column") << "-2+3" << number << "'-2+3"
                                                << "'-2+3";
    QTest::newRow("minus and a point only") << "-." << number << "'-."
                                            << "'-.";
    QTest::newRow("decimal point without decimals") << "-1." << number << "'-1."
                                                    << "'-1.";
    QTest::newRow("equals before a number") << "=1" << number << "'=1"
                                            << "'=1";
    QTest::newRow("empty number") << "" << number << ""
                                  << "";
}

void TestCsvReaderWriter::guardsFormulaTexts()
{
    QFETCH(QString, value);
    QFETCH(CsvKind, kind);
    QFETCH(QString, lineFeedForm);
    QFETCH(QString, crLfForm);
    const CsvWriter lineFeed(CsvFormat::lineFeed());
    const CsvWriter crLf(CsvFormat::crLfKeepingEdgeSpaces());
    QCOMPARE(lineFeed.field(value, kind), lineFeedForm);
    QCOMPARE(crLf.field(value, kind), crLfForm);
    // The byte path guards as the text path does, also on its detour for a byte-order mark.
    QByteArray bytes("x,");
    lineFeed.appendField(bytes, value.toUtf8(), kind);
    QCOMPARE(bytes, "x," + lineFeedForm.toUtf8());
    QByteArray crLfBytes;
    crLf.appendField(crLfBytes, value.toUtf8(), kind);
    QCOMPARE(crLfBytes, crLfForm.toUtf8());
    QByteArray detour;
    // With a leading byte-order mark added, the result must equal the plain field, so the mark is
    // expected to vanish while the guard stays.
    lineFeed.appendField(detour, "\xEF\xBB\xBF" + value.toUtf8(), kind);
    QCOMPARE(detour, lineFeedForm.toUtf8());
    // Read back, the guard is what a spreadsheet would hide; unguarded gives the value again.
    const Grid read = CsvReader::parseCsv(lineFeedForm + QStringLiteral(",end"));
    QCOMPARE(CsvWriter::unguarded(read.value(0).value(0)), value);
}

void TestCsvReaderWriter::linesTakeTheirColumnsKinds()
{
    const CsvWriter writer(CsvFormat::lineFeed());
    const CsvKinds kinds{CsvKind::Text, CsvKind::Number};
    // A field past the kinds is a text.
    QCOMPARE(writer.line({"-a", "-1", "-1"}, kinds), QStringLiteral("'-a,-1,'-1"));
    // With no kinds, every field is Text, so both values are guarded.
    QCOMPARE(writer.line({"-a", "-1"}), QStringLiteral("'-a,'-1"));
    // The same kinds apply to every line, header included; the header cells need no guard.
    QCOMPARE(writer.text({{"Name", "Amount"}, {"=x", "-5.00"}, {"@y", "=5"}}, kinds),
             QStringLiteral("Name,Amount\n'=x,-5.00\n'@y,'=5"));
}

void TestCsvReaderWriter::unguardedGivesBackWhatWasWritten_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("value");
    QTest::newRow("guarded minus") << "'-7f3a"
                                   << "-7f3a";
    QTest::newRow("guarded tab") << "'\tx"
                                 << "\tx";
    QTest::newRow("apostrophe before a letter stays") << "'tis"
                                                      << "'tis";
    QTest::newRow("lone apostrophe stays") << "'"
                                           << "'";
    // Only one apostrophe is removed, so "''=1" comes back as what writing "'=1" started from.
    QTest::newRow("doubled guard loses one") << "''=1"
                                             << "'=1";
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCsvReaderWriter::unguardedGivesBackWhatWasWritten()
{
    QFETCH(QString, cell);
    QFETCH(QString, value);
    QCOMPARE(CsvWriter::unguarded(cell), value);
}

QTEST_APPLESS_MAIN(TestCsvReaderWriter)
#include "tst_csv_reader_writer.moc"
