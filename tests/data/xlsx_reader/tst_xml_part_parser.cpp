/*
 * Checks that XmlPartParser, fed a part in pieces, reports elements with their depth, attributes
 * and text to an XmlPartHandler, or throws a GridReadError. Recorder turns these callbacks into
 * one log string and can ask the parser to stop after a number of end tags; parse drives feed and
 * finish and returns that log. Besides fixed expectations, the tests compare the parser with
 * reading by expat alone through FuzzChecks::xmlReadingsAgree. They do so on hand-written variants
 * and on 6000 random edits of three parts. Other tests check how much of a plain worksheet goes
 * through the scanner and that error positions refer to the part as written.
 */
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/xml_part_parser.h"
#include "support/fuzz_checks.h"

#include <QRandomGenerator>
#include <QTest>

#include <stdexcept>

using namespace virav;

namespace {

// Writes what the parser hands over as text: "<name@depth a=v>", "</@depth>", and the text, its
// pieces joined. A foreign element shows as "<*@depth>".
class Recorder : public XmlPartHandler {
public:
    // With the default of -1 the countdown goes -2, -3 and so on, never reaching zero, so the
    // recorder never asks to stop.
    explicit Recorder(int stopAfterEnds = -1) : stopAfterEnds_(stopAfterEnds) {}

    void startElement(int depth, const char* name, const char* const* attributes) override
    {
        // A null name marks an element of a foreign namespace and is logged as "*".
        log_ += QStringLiteral("<%1@%2").arg(name ? QString::fromUtf8(name) : QStringLiteral("*")).arg(depth);
        // Attributes arrive as a flat array of name and value pairs ended by a null name, hence
        // the step of two.
        for (const char* const* attribute = attributes; *attribute; attribute += 2)
            log_ += QStringLiteral(" %1=%2").arg(QString::fromUtf8(attribute[0]), QString::fromUtf8(attribute[1]));
        log_ += u'>';
    }
    void endElement(int depth) override
    {
        log_ += QStringLiteral("</@%1>").arg(depth);
        // With Recorder(1), the first end tag brings the count to zero and requests the stop.
        if (--stopAfterEnds_ == 0)
            stopReading();
    }
    // Text comes with an explicit size and may arrive in several calls; appending them with no
    // separator joins the pieces.
    void text(int, const char* utf8, int size) override { log_ += QString::fromUtf8(utf8, size); }

    const QString& log() const { return log_; }

private:
    int stopAfterEnds_;
    QString log_;
};

// Taking the recorder as an rvalue lets callers pass a temporary, which lives until parse returns
// and its log is copied out.
QString parse(const QByteArray& xml, qsizetype pieceSize, Recorder&& recorder = Recorder())
{
    XmlPartParser parser(QStringLiteral("test.xml"), recorder);
    // No further piece is fed once the handler asked to stop, but finish still runs.
    for (qsizetype at = 0; at < xml.size() && !recorder.stopRequested(); at += pieceSize)
        parser.feed(QByteArrayView(xml).sliced(at, qMin(pieceSize, xml.size() - at)));
    parser.finish();
    return recorder.log();
}

// Cut points that fall inside every kind of markup.
const qsizetype kPieceSizes[] = {1, 2, 3, 5, 8, 1 << 20};

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

}  // namespace

class TestXmlPartParser : public QObject {
    Q_OBJECT

private slots:
    void handsOverContent_data();
    void handsOverContent();
    void refusesWhatIsNotWellFormed_data();
    void refusesWhatIsNotWellFormed();
    void stopsWhereTheHandlerAsks();
    void passesOnWhatTheHandlerThrows();
    void scansPlainMarkup();
    void readsAsExpatAlone_data();
    void readsAsExpatAlone();
    void readsChangedPartsAsExpatAlone();
    void givesPositionsInThePartAfterTheScanner();
};

void TestXmlPartParser::handsOverContent_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("log");
    // Quotes of either kind give the same value, and depth counts from 1 at the root.
    QTest::newRow("elements, depths, attributes and text")
        << QByteArray("<?xml version=\"1.0\"?>\n<w><row r=\"1\">a</row><row r='2'/></w>")
        << QStringLiteral("<w@1><row@2 r=1>a</@2><row@2 r=2></@2></@1>");
    // The "\r\n" in the text comes out as "\n", and the CDATA content joins the resolved
    // references.
    QTest::newRow("entities, CDATA and spaces resolved into the text")
        << QByteArray("<w>&lt;&amp;&#233;&#x41;<![CDATA[a<b]]> \r\n </w>") << QStringLiteral("<w@1><&éAa<b \n </@1>");
    QTest::newRow("comments and instructions are skipped")
        << QByteArray("<w><!-- <row> --><?pi <row>?>x</w>") << QStringLiteral("<w@1>x</@1>");
    QTest::newRow("a prefix bound to the spreadsheet namespace is dropped")
        << QByteArray("<x:w xmlns:x=\"" + kMain + "\"><x:row x:r=\"1\" r=\"2\"/></x:w>")
        << QStringLiteral("<w@1><row@2 %1\u0001r=1 r=2></@2></@1>").arg(QString::fromUtf8(kMain));
    // The strict namespace is treated like the default spreadsheet one, so its row shows by name.
    QTest::newRow("the default namespace and the strict one")
        << QByteArray("<w xmlns=\"" + kMain +
                      "\"><s:row xmlns:s=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"/></w>")
        << QStringLiteral("<w@1><row@2></@2></@1>");
    // Rows in another namespace, by prefix or by default, are both reported as foreign.
    QTest::newRow("elements of other namespaces are foreign")
        << QByteArray("<w xmlns:o=\"urn:other\"><o:row/><row xmlns=\"urn:other\"/></w>")
        << QStringLiteral("<w@1><*@2></@2><*@2></@2></@1>");
}

void TestXmlPartParser::handsOverContent()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, log);
    for (const qsizetype pieceSize : kPieceSizes)
        QCOMPARE(parse(xml, pieceSize), log);
}

void TestXmlPartParser::refusesWhatIsNotWellFormed_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    const QString broken = QStringLiteral("test.xml is not well-formed XML");
    QTest::newRow("mismatched tags") << QByteArray("<w><row><c></x></row></w>") << broken;
    QTest::newRow("unquoted attribute") << QByteArray("<w><row r=1/></w>") << broken;
    QTest::newRow("unclosed root") << QByteArray("<w><row/>") << broken;
    QTest::newRow("cut inside a tag") << QByteArray("<w><row r=\"1") << broken;
    QTest::newRow("cut inside a comment") << QByteArray("<w/><!-- x") << broken;
    QTest::newRow("end tag first") << QByteArray("</w>") << broken;
    QTest::newRow("two roots") << QByteArray("<w/><w/>") << broken;
    QTest::newRow("no root") << QByteArray("<!-- nothing -->") << broken;
    QTest::newRow("empty") << QByteArray() << broken;
    // NUL bytes are refused between elements, inside an end tag and inside text alike.
    QTest::newRow("a NUL byte between rows") << QByteArray("<w><row/>") + '\0' + "<row/></w>" << broken;
    QTest::newRow("a NUL byte inside an end tag") << QByteArray("<w><row></ro") + '\0' + "w><row/></w>" << broken;
    QTest::newRow("a NUL byte inside text") << QByteArray("<w>a") + '\0' + "b</w>" << broken;
    QTest::newRow("a control character") << QByteArray("<w>a\x01</w>") << broken;
    QTest::newRow("an undeclared prefix") << QByteArray("<w><x:row/></w>") << broken;
    QTest::newRow("an unknown entity") << QByteArray("<w>&nbsp;</w>") << broken;
    // kMaxDepth + 1 nested elements, one more than allowed.
    QTest::newRow("nested deeper than the bound") << QByteArray("<a>").repeated(XmlPartParser::kMaxDepth + 1) +
                                                         QByteArray("</a>").repeated(XmlPartParser::kMaxDepth + 1)
                                                  << QStringLiteral("nested more than 256 deep");
    // The comment holds twice kMaxMarkupBytes, so the limit on one piece of markup is crossed
    // wherever it is cut.
    QTest::newRow("a comment longer than the bound")
        << "<w><!--" + QByteArray(2 * XmlPartParser::kMaxMarkupBytes, 'x') + "--></w>"
        << QStringLiteral("longer than 8 MiB");
    QTest::newRow("a document type with an entity")
        << QByteArray("<!DOCTYPE w [<!ENTITY e \"x\">]><w>&e;</w>") << QStringLiteral("declares a document type");
    QTest::newRow("an external document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE w SYSTEM \"file:///etc/passwd\"><w/>")
        << QStringLiteral("declares a document type");
}

void TestXmlPartParser::refusesWhatIsNotWellFormed()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    // Three piece sizes here instead of kPieceSizes, with the large cases skipped below at small
    // sizes.
    for (const qsizetype pieceSize : {qsizetype(1), qsizetype(7), qsizetype(256 * 1024)}) {
        // Expat reads a tag cut by a piece again from its start with every piece.
        if (pieceSize < 1024 && xml.size() > 100'000)
            continue;
        try {
            parse(xml, pieceSize);
            QFAIL(qPrintable(QStringLiteral("accepted in pieces of %1").arg(pieceSize)));
        } catch (const GridReadError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
}

// What follows the element the handler stopped at is neither handed over nor checked.
void TestXmlPartParser::stopsWhereTheHandlerAsks()
{
    // The stray "<broken " after the first row would be an error if the parser reached it.
    const QByteArray xml = "<w><row>1</row><row>2</row> <broken </w>";
    for (const qsizetype pieceSize : kPieceSizes)
        QCOMPARE(parse(xml, pieceSize, Recorder(1)), QStringLiteral("<w@1><row@2>1</@2>"));
}

void TestXmlPartParser::passesOnWhatTheHandlerThrows()
{
    // Throws at the first element below the root.
    class Throwing : public XmlPartHandler {
    public:
        void startElement(int depth, const char*, const char* const*) override
        {
            if (depth == 2)
                throw std::runtime_error("from the handler");
        }
        void endElement(int) override {}
        void text(int, const char*, int) override {}
    } handler;
    XmlPartParser parser(QStringLiteral("test.xml"), handler);
    // The handler's own exception type must come out of feed as thrown, not turned into a
    // GridReadError.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, parser.feed("<w><row/></w>"));
}

namespace {

// Prolog with a CRLF line break, a root that declares the default namespace and two prefixes, and
// sheetData; the scanner is expected to take over from sheetData on.
const QByteArray kSheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                              "<worksheet xmlns=\"" +
                              kMain + "\" xmlns:r=\"urn:r\" xmlns:x14ac=\"urn:ac\"><sheetData>";
// Rows include a prefixed attribute, a shared string, a styled number, and an inline string with
// xml:space and spaces around non-ASCII text, including a four-byte UTF-8 character.
const QByteArray kSheetRows = "<row r=\"1\" spans=\"1:3\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                              "<c r=\"B1\" s=\"2\"><v>12.5</v></c><c r=\"C1\" t=\"inlineStr\"><is><t xml:space="
                              "\"preserve\"> Niño 😀 </t></is></c></row>\n<row r=\"2\"><c r='A2'/></row>";
const QByteArray kSheetTail = "</sheetData></worksheet>\n";

// Turns a disagreement into a test failure that shows the input percent-encoded, with common
// markup characters left readable. Because QFAIL only returns from this helper, the caller goes on
// to its next piece size.
void requireAgreement(const QByteArray& xml, qsizetype pieceSize)
{
    try {
        test::FuzzChecks::xmlReadingsAgree(xml, pieceSize);
    } catch (const test::FuzzCheckFailure& failure) {
        QFAIL(qPrintable(QStringLiteral("%1 in pieces of %2: %3")
                             .arg(QString::fromLatin1(xml.toPercentEncoding(" <>/=\"':")), QString::number(pieceSize),
                                  QString::fromUtf8(failure.what()))));
    }
}

}  // namespace

// A part as spreadsheet programs write it goes to the scanner but for its prolog and root tag.
void TestXmlPartParser::scansPlainMarkup()
{
    // 50 copies of the rows give the scanner a longer run of plain markup.
    const QByteArray xml = kSheetHead + kSheetRows.repeated(50) + kSheetTail;
    Recorder recorder;
    XmlPartParser parser(QStringLiteral("test.xml"), recorder);
    for (qsizetype at = 0; at < xml.size(); at += 100)
        parser.feed(QByteArrayView(xml).sliced(at, qMin<qsizetype>(100, xml.size() - at)));
    parser.finish();
    // scannedBytes must equal everything from "<sheetData>" to the end, so only the prolog and the
    // root tag went to expat.
    QCOMPARE(parser.scannedBytes(), xml.size() - xml.indexOf("<sheetData>"));
    // The depth 6 counts worksheet, sheetData, row, c, is and t. The xml:space attribute is logged
    // under the XML namespace, and the spaces around the text are kept.
    QVERIFY(recorder.log().contains(QStringLiteral("<t@6 http://www.w3.org/XML/1998/namespace\u0001space=preserve> "
                                                   "Niño 😀 </@6>")));
}

// Whatever the scanner leaves to expat, and wherever a piece ends, the handler sees what it would
// with expat alone, and a broken part fails with the same message.
void TestXmlPartParser::readsAsExpatAlone_data()
{
    // Each row of the table is wrapped in kSheetHead and kSheetTail, so it lands inside sheetData.
    QTest::addColumn<QByteArray>("rows");
    QTest::newRow("plain") << kSheetRows;
    QTest::newRow("a comment and an instruction") << "<row><!-- x --><c><?pi x?><v>1</v></c></row>" + kSheetRows;
    QTest::newRow("references and CDATA") << "<row><c><v>&lt;1&#x41;<![CDATA[<&>]]></v></c></row>" + kSheetRows;
    QTest::newRow("a carriage return in text") << QByteArray("<row><c><v>1\r\n2\r</v></c></row>") + kSheetRows;
    QTest::newRow("a tab and a line break in a value") << "<row r=\"1\t2\n\"/>" + kSheetRows;
    QTest::newRow("a namespace declared inside the root")
        << "<row xmlns:o=\"urn:o\"><o:c o:r=\"1\"/></row><row xmlns=\"urn:o\"><c/></row>" + kSheetRows;
    // These prefixes are bound on the root, before the point where the scanner takes over.
    QTest::newRow("a prefix the root binds") << "<x14ac:row x14ac:a=\"1\" r:id=\"2\"></x14ac:row>" + kSheetRows;
    QTest::newRow("an unbound prefix") << kSheetRows + "<o:row/>";
    QTest::newRow("one attribute twice") << kSheetRows + "<row r=\"1\" r='2'/>";
    QTest::newRow("one expanded attribute twice") << kSheetRows + "<row xmlns:a=\"urn:r\" r:x=\"1\" a:x=\"2\"/>";
    QTest::newRow("an end tag of another element") << kSheetRows + "<row><c></row></c>";
    QTest::newRow("an end tag with spaces") << "<row ><c\n r=\"A1\"\n>1</c\n></row >" + kSheetRows;
    QTest::newRow("no space between attributes") << kSheetRows + "<row r=\"1\"s=\"2\"/>";
    QTest::newRow("a stray ]]> in text") << kSheetRows + "<row>a]]>b</row>";
    QTest::newRow("a lone ] in text") << "<row>a]b</row>" + kSheetRows;
    // The explicit length of 14 keeps the NUL and the bytes after it, which a C string would cut
    // off.
    QTest::newRow("a NUL byte") << kSheetRows + QByteArray("<row>a\0b</row>", 14);
    QTest::newRow("a C1 control") << kSheetRows + "<row>a\xC2\x85</row>";
    QTest::newRow("U+FFFE") << kSheetRows + "<row>a\xEF\xBF\xBE</row>";
    QTest::newRow("a broken UTF-8 sequence") << kSheetRows + "<row>a\xC3(</row>";
    QTest::newRow("a name with two colons") << kSheetRows + "<r:a:b/>";
    QTest::newRow("an attribute named xmlns") << kSheetRows + "<row xmlns=\"\"/>";
    QTest::newRow("an element of the xml prefix") << kSheetRows + "<xml:row/>";
    QTest::newRow("non-ASCII names") << "<rów r=\"é\"/>" + kSheetRows;
    // A single tag of about 100,000 bytes, far longer than any piece.
    QTest::newRow("a very long tag") << "<row r=\"" + QByteArray(100'000, '1') + "\"/>" + kSheetRows;
    // With the worksheet and sheetData levels added, kMaxDepth nested elements go past the bound.
    QTest::newRow("nested past the bound") << QByteArray("<a>").repeated(XmlPartParser::kMaxDepth) + "x" +
                                                  QByteArray("</a>").repeated(XmlPartParser::kMaxDepth);
}

void TestXmlPartParser::readsAsExpatAlone()
{
    QFETCH(QByteArray, rows);
    const QByteArray xml = kSheetHead + rows + kSheetTail;
    // Each variant changes the part around or after the root; both readings must still agree.
    const QByteArray variants[] = {
        xml,
        xml.first(xml.size() / 2),                                       // cut short
        xml + "<!-- after --> \n",                                       // a comment after the root
        xml + "x",                                                       // text after the root
        "\xEF\xBB\xBF" + xml,                                            // a byte-order mark
        kSheetHead.first(kSheetHead.indexOf("<sheetData>") - 1) + "/>",  // an empty root
    };
    for (const QByteArray& variant : variants) {
        for (const qsizetype pieceSize : {1, 2, 3, 7, 64, 4096}) {
            // Expat reads a tag cut by a piece again from its start with every piece.
            if (pieceSize >= 64 || variant.size() < 10'000)
                requireAgreement(variant, pieceSize);
        }
    }
}

// Random changes of a worksheet and of a shared-string part, made of the bytes and markup where
// the two readings part ways.
void TestXmlPartParser::readsChangedPartsAsExpatAlone()
{
    // A worksheet, a shared-string part, and a worksheet where every element carries a prefix
    // bound to the spreadsheet namespace.
    const QByteArray parts[] = {
        kSheetHead + kSheetRows + kSheetTail,
        "<sst xmlns=\"" + kMain +
            "\" count=\"2\"><si><t>a</t></si><si><r><rPr/><t xml:space=\"preserve\"> b</t></r></si></sst>",
        "<x:worksheet xmlns:x=\"" + kMain +
            "\" xmlns:o=\"urn:o\">\n <x:sheetData>\n  <x:row r=\"1\"><x:c o:t=\"s\">"
            "<x:v>1</x:v></x:c><o:c/></x:row>\n </x:sheetData>\n</x:worksheet>",
    };
    // Fragments of markup, whitespace, names, control bytes and valid and invalid UTF-8 that
    // random edits splice in.
    const QByteArray pieces[] = {"<",
                                 ">",
                                 "/",
                                 "/>",
                                 "</",
                                 "=",
                                 "\"",
                                 "'",
                                 " ",
                                 "\t",
                                 "\n",
                                 "\r",
                                 ":",
                                 "&amp;",
                                 "&",
                                 "]]>",
                                 "]",
                                 "<!--",
                                 "-->",
                                 "<?",
                                 "<![CDATA[",
                                 "xmlns",
                                 "xmlns:o=\"urn:o\"",
                                 "xml:",
                                 "r:",
                                 "o:",
                                 "row",
                                 "c",
                                 "v",
                                 "t",
                                 "x=\"1\"",
                                 QByteArray(1, '\0'),
                                 "\x01",
                                 "\x7F",
                                 "\xC3\xA9",
                                 "\xC3",
                                 "\xC2\x85",
                                 "\xEF\xBF\xBE",
                                 "\xF0\x9F\x98\x80",
                                 "\xED\xA0\x80"};
    // A fixed seed makes every run make the same changes.
    QRandomGenerator random(20261218);
    for (int change = 0; change < 6000; ++change) {
        // The 6000 changes cycle through the three parts in turn.
        QByteArray xml = parts[change % std::size(parts)];
        // One to four edits per change, since the upper bound is excluded.
        for (int edit = random.bounded(1, 5); edit > 0; --edit) {
            // The position may equal the size, so an edit can land at the very end.
            const qsizetype at = random.bounded(xml.size() + 1);
            const QByteArray& piece = pieces[random.bounded(int(std::size(pieces)))];
            switch (random.bounded(3)) {
            case 0:
                xml.insert(at, piece);
                break;
            case 1:
                // The replaced span is clipped to the end; at the end of the part it replaces
                // nothing, which amounts to an insert.
                xml.replace(at, qMin<qsizetype>(piece.size(), xml.size() - at), piece);
                break;
            default:
                // Removes one to seven bytes from the chosen position.
                xml.remove(at, random.bounded(1, 8));
            }
        }
        // Piece sizes run from 1 to 39 bytes, so cuts fall inside tags and multi-byte characters.
        requireAgreement(xml, random.bounded(1, 40));
    }
}

// An error expat finds after the scanner read part of a line, or lines, names its place in the
// part as written.
void TestXmlPartParser::givesPositionsInThePartAfterTheScanner()
{
    // The unknown entity &bad; sits on the fourth line, after a non-ASCII character. The expected
    // column thus depends both on the lines the scanner already read and on how it counts that
    // character.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<w>\n<row>a</row>\n<row>é&bad;</row></w>";
    for (const qsizetype pieceSize : {1, 5, 4096}) {
        try {
            parse(xml, pieceSize);
            QFAIL("accepted");
        } catch (const GridReadError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("at line 4, column 7")), qPrintable(error.message()));
        }
    }
}

QTEST_APPLESS_MAIN(TestXmlPartParser)
#include "tst_xml_part_parser.moc"
