#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/xml_part_parser.h"

#include <QTest>

#include <stdexcept>

using namespace virav;

namespace {

// Writes what the parser hands over as text: "<name@depth a=v>", "</@depth>", and the text, its
// pieces joined. A foreign element shows as "<*@depth>".
class Recorder : public XmlPartHandler {
public:
    explicit Recorder(int stopAfterEnds = -1) : stopAfterEnds_(stopAfterEnds) {}

    void startElement(int depth, const char* name, const char* const* attributes) override
    {
        log_ += QStringLiteral("<%1@%2").arg(name ? QString::fromUtf8(name) : QStringLiteral("*")).arg(depth);
        for (const char* const* attribute = attributes; *attribute; attribute += 2)
            log_ += QStringLiteral(" %1=%2").arg(QString::fromUtf8(attribute[0]), QString::fromUtf8(attribute[1]));
        log_ += u'>';
    }
    void endElement(int depth) override
    {
        log_ += QStringLiteral("</@%1>").arg(depth);
        if (--stopAfterEnds_ == 0)
            stopReading();
    }
    void text(int, const char* utf8, int size) override { log_ += QString::fromUtf8(utf8, size); }

    const QString& log() const { return log_; }

private:
    int stopAfterEnds_;
    QString log_;
};

QString parse(const QByteArray& xml, qsizetype pieceSize, Recorder&& recorder = Recorder())
{
    XmlPartParser parser(QStringLiteral("test.xml"), recorder);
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
};

void TestXmlPartParser::handsOverContent_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("log");
    QTest::newRow("elements, depths, attributes and text")
        << QByteArray("<?xml version=\"1.0\"?>\n<w><row r=\"1\">a</row><row r='2'/></w>")
        << QStringLiteral("<w@1><row@2 r=1>a</@2><row@2 r=2></@2></@1>");
    QTest::newRow("entities, CDATA and spaces resolved into the text")
        << QByteArray("<w>&lt;&amp;&#233;&#x41;<![CDATA[a<b]]> \r\n </w>") << QStringLiteral("<w@1><&éAa<b \n </@1>");
    QTest::newRow("comments and instructions are skipped")
        << QByteArray("<w><!-- <row> --><?pi <row>?>x</w>") << QStringLiteral("<w@1>x</@1>");
    QTest::newRow("a prefix bound to the spreadsheet namespace is dropped")
        << QByteArray("<x:w xmlns:x=\"" + kMain + "\"><x:row x:r=\"1\" r=\"2\"/></x:w>")
        << QStringLiteral("<w@1><row@2 %1\u0001r=1 r=2></@2></@1>").arg(QString::fromUtf8(kMain));
    QTest::newRow("the default namespace and the strict one")
        << QByteArray("<w xmlns=\"" + kMain +
                      "\"><s:row xmlns:s=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"/></w>")
        << QStringLiteral("<w@1><row@2></@2></@1>");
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
    QTest::newRow("a NUL byte between rows") << QByteArray("<w><row/>") + '\0' + "<row/></w>" << broken;
    QTest::newRow("a NUL byte inside an end tag") << QByteArray("<w><row></ro") + '\0' + "w><row/></w>" << broken;
    QTest::newRow("a NUL byte inside text") << QByteArray("<w>a") + '\0' + "b</w>" << broken;
    QTest::newRow("a control character") << QByteArray("<w>a\x01</w>") << broken;
    QTest::newRow("an undeclared prefix") << QByteArray("<w><x:row/></w>") << broken;
    QTest::newRow("an unknown entity") << QByteArray("<w>&nbsp;</w>") << broken;
    QTest::newRow("nested deeper than the bound") << QByteArray("<a>").repeated(XmlPartParser::kMaxDepth + 1) +
                                                         QByteArray("</a>").repeated(XmlPartParser::kMaxDepth + 1)
                                                  << QStringLiteral("nested more than 256 deep");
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
    const QByteArray xml = "<w><row>1</row><row>2</row> <broken </w>";
    for (const qsizetype pieceSize : kPieceSizes)
        QCOMPARE(parse(xml, pieceSize, Recorder(1)), QStringLiteral("<w@1><row@2>1</@2>"));
}

void TestXmlPartParser::passesOnWhatTheHandlerThrows()
{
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
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, parser.feed("<w><row/></w>"));
}

QTEST_APPLESS_MAIN(TestXmlPartParser)
#include "tst_xml_part_parser.moc"
