/*
 * Checks that XmlElementStream calls its callback once for each element named exactly "row" below
 * the root, in document order and with its text intact. It must do this wherever the input is cut
 * into pieces, and it must refuse broken or document-type-declaring input with a GridReadError
 * naming the file. Every case goes through rowsOf, which records each handed-out element as
 * "id=text" so one string list can be compared per piece size. A multi-megabyte document checks
 * that order and count hold when parsing spans many batches.
 */
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/xml_element_stream.h"
#include "data/xlsx_reader/xml_text.h"

#include <QTest>

using namespace virav;

namespace {

// "id=text" of every "row" handed out, the document fed in pieces of pieceSize bytes.
QStringList rowsOf(const QByteArray& xml, qsizetype pieceSize)
{
    // Captured by reference: the callback fires during feed or finish, so the list is complete
    // only after finish returns.
    QStringList seen;
    XmlElementStream stream("row", QStringLiteral("test.xml"), [&seen](pugi::xml_node row) {
        seen.append(QString::fromUtf8(row.attribute("id").value()) + u'=' + XmlText::of(row));
    });
    // The last piece is the remainder; for example, 10 bytes in pieces of 3 gives 3, 3, 3 and 1.
    // For empty input the loop never runs and only finish is called, which the "empty" case
    // expects to throw.
    for (qsizetype at = 0; at < xml.size(); at += pieceSize)
        stream.feed(QByteArrayView(xml).sliced(at, qMin(pieceSize, xml.size() - at)));
    // Required after the last feed: an unclosed root or input cut inside a tag can only be told
    // apart from input still to come once no more is coming.
    stream.finish();
    return seen;
}

// Cut points that fall inside every kind of markup.
const qsizetype kPieceSizes[] = {1, 2, 3, 5, 8, 1 << 20};

}  // namespace

// Data-driven slots run every row of their _data table at every piece size, so each expectation
// must hold however the document is cut.
class TestXmlElementStream : public QObject {
    Q_OBJECT

private slots:
    void handsOutElements_data();
    void handsOutElements();
    void refusesBrokenXml_data();
    void refusesBrokenXml();
    void keepsOrderAcrossBatches();
};

void TestXmlElementStream::handsOutElements_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("rows");
    // Self-closing and empty rows both yield an empty text after the "=".
    QTest::newRow("rows in order, empty ones too")
        << QByteArray(
               "<?xml version=\"1.0\"?>\n<w><d><row id=\"1\">a</row>\n<row id=\"2\"/><row id=\"3\"></row></d></w>")
        << QStringList{"1=a", "2=", "3="};
    // None of the "<row" inside the comment, CDATA, instruction or attribute values may be taken
    // for a tag, so only the real row appears.
    QTest::newRow("look-alikes in comments, CDATA, instructions and attribute values")
        << QByteArray("<w><!-- <row id=\"c\"> --><![CDATA[<row id=\"d\">]]><?pi <row id=\"p\"?>"
                      "<row id=\"1\" note=\"a>b\" other='<'>t</row></w>")
        << QStringList{"1=t"};
    // A row inside another row is handed out too, after its parent, as is a row in another branch.
    QTest::newRow("nested and deeper rows in document order")
        << QByteArray("<w><row id=\"1\">x<row id=\"2\"/></row><x><row id=\"3\"/></x><row id=\"4\"/></w>")
        << QStringList{"1=x", "2=", "3=", "4="};
    // "x:row", "rows" and "rowBreaks" are all refused, while a tab after the name still ends it,
    // so row 3 counts.
    QTest::newRow("names match exactly, prefix included")
        << QByteArray("<w><x:row id=\"1\"/><rows id=\"2\"/><rowBreaks/><row\tid=\"3\"/></w>") << QStringList{"3="};
    // The root is excluded even when its name matches.
    QTest::newRow("the root element is not handed out")
        << QByteArray("<row id=\"0\"><row id=\"1\"/></row>") << QStringList{"1="};
    // Entity and character references resolve, a text of one space is kept, and CDATA content
    // comes out as plain text.
    QTest::newRow("entities, CDATA and a lone space survive")
        << QByteArray(
               "<w><row id=\"1\">&lt;&amp;&#233;&#x41;</row><row id=\"2\"> </row><row id=\"3\"><![CDATA[a<b]]></row></w>")
        << QStringList{"1=<&éA", "2= ", "3=a<b"};
    QTest::newRow("no wanted element") << QByteArray("<w><a/></w>") << QStringList{};
}

void TestXmlElementStream::handsOutElements()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, rows);
    // The piece size 1 << 20 is larger than every document in the table, so it feeds each one
    // whole.
    for (const qsizetype pieceSize : kPieceSizes)
        QCOMPARE(rowsOf(xml, pieceSize), rows);
}

void TestXmlElementStream::refusesBrokenXml_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Messages are checked by substring, so the text around them, such as the file name, may vary.
    const QString broken = QStringLiteral("is not well-formed XML");
    QTest::newRow("mismatched tags in a row") << QByteArray("<w><row id=\"1\"><c></x></row></w>") << broken;
    QTest::newRow("mismatched tags outside the rows") << QByteArray("<w><a></b><row id=\"1\"/></w>") << broken;
    QTest::newRow("bad attribute in a row") << QByteArray("<w><row id=1/></w>") << broken;
    QTest::newRow("unclosed root") << QByteArray("<w><row id=\"1\"/>") << broken;
    QTest::newRow("cut inside a tag") << QByteArray("<w><row id=\"1") << broken;
    QTest::newRow("cut inside a comment") << QByteArray("<w/><!-- x") << broken;
    QTest::newRow("end tag first") << QByteArray("</w>") << broken;
    QTest::newRow("two roots") << QByteArray("<w/><w/>") << broken;
    QTest::newRow("no root") << QByteArray("<!-- nothing -->") << broken;
    QTest::newRow("empty") << QByteArray() << broken;
    QTest::newRow("unknown declaration") << QByteArray("<w><!ELEMENT w ANY></w>") << broken;
    // Well-formed, yet refused for its document type declaration, with a message of its own,
    // before the entity could be used.
    QTest::newRow("document type with an entity")
        << QByteArray("<!DOCTYPE w [<!ENTITY e \"x\">]><w><row id=\"1\">&e;</row></w>")
        << QStringLiteral("declares a document type");
    QTest::newRow("external entity") << QByteArray(
                                            "<?xml version=\"1.0\"?><!DOCTYPE w SYSTEM \"file:///etc/passwd\"><w/>")
                                     << QStringLiteral("declares a document type");
}

void TestXmlElementStream::refusesBrokenXml()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    for (const qsizetype pieceSize : kPieceSizes) {
        try {
            rowsOf(xml, pieceSize);
            // Reached only if no exception came out of rowsOf.
            QFAIL(qPrintable(QStringLiteral("accepted in pieces of %1").arg(pieceSize)));
        } catch (const GridReadError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            // The error must name the file given to the stream's constructor.
            QVERIFY(error.message().contains(u"test.xml"));
        }
    }
}

// Megabytes: the stream parses it in many batches, cut wherever a batch fills up, while a
// comment and odd spacing sit between the rows.
void TestXmlElementStream::keepsOrderAcrossBatches()
{
    // Each row takes about 44 bytes, so 60,000 rows come to roughly 2.6 MB, which clears the check
    // below.
    constexpr int rowCount = 60'000;
    QByteArray xml = "<w><d>";
    for (int i = 0; i < rowCount; ++i) {
        xml += "<row id=\"" + QByteArray::number(i) + "\"><c r=\"A1\">v" + QByteArray::number(i) + "</c></row>";
        // Comments go after rows 0, 997, ... 59,820, which makes 61 in all. Each one holds a
        // look-alike row that must not be counted.
        if (i % 997 == 0)
            xml += "<!-- <row id=\"no\"/> -->\n  ";
    }
    // The "last" row sits outside the "d" branch and must still arrive after every numbered row.
    xml += "</d><after><row id=\"last\"/></after></w>";
    // 2 << 20 is 2 MiB (2,097,152 bytes).
    QVERIFY(xml.size() > 2 << 20);

    // A small piece size cuts rows at shifting places, and a large one feeds few big pieces.
    for (const qsizetype pieceSize : {qsizetype(4093), qsizetype(256 * 1024)}) {
        int next = 0;
        bool sawLast = false;
        XmlElementStream stream("row", QStringLiteral("big.xml"), [&](pugi::xml_node row) {
            const QByteArray id = row.attribute("id").value();
            if (id == "last") {
                // This is true only if all 60,000 numbered rows came before it.
                sawLast = next == rowCount;
                return;
            }
            // A failing QCOMPARE returns from the lambda only; the failure is still recorded, and
            // the checks after the loop still run.
            QCOMPARE(id.toInt(), next);
            QCOMPARE(XmlText::of(row.child("c")), QStringLiteral("v%1").arg(next));
            ++next;
        });
        for (qsizetype at = 0; at < xml.size(); at += pieceSize)
            stream.feed(QByteArrayView(xml).sliced(at, qMin(pieceSize, xml.size() - at)));
        stream.finish();
        QCOMPARE(next, rowCount);
        QVERIFY(sawLast);
    }
}

QTEST_APPLESS_MAIN(TestXmlElementStream)
#include "tst_xml_element_stream.moc"
