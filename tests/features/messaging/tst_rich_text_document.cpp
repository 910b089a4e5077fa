/*
 * Checks how RichTextDocument converts between a stored body and a QTextDocument, where the body
 * is a JSON array of insert operations with optional attributes. fromBody parses a body into a
 * document, encode turns a document back into an operation array, and isBlank reports whether a
 * document holds content. Each result is compared as parsed JSON through opsOf, so key order and
 * spacing in the literal strings do not matter. The cases cover round trips of known and unknown
 * attributes and embeds, the formatting shown on opening, plain or broken bodies, edits made with
 * QTextCursor, and blank detection.
 */
#include "features/messaging/rich_text_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace virav;

namespace {

// Invalid JSON or a top-level object yields an empty array, so a comparison against such text only
// holds if the other side is empty too.
QJsonArray opsOf(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

}  // namespace

// Every slot builds its own documents, and each _data slot feeds rows to the slot of the same
// name.
class TestRichTextDocument : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void openingShowsTheFormatting();
    void plainAndBlankBodies_data();
    void plainAndBlankBodies();
    void editsAreStored();
    void onlyEmptyLinesIsBlank();
};

// Every body here must come back from encode(fromBody(body)) as the same operations, including
// attributes the document never shows.
void TestRichTextDocument::roundTrip_data()
{
    QTest::addColumn<QString>("body");

    QTest::newRow("bold, italic, underline")
        << R"([{"insert":"Hello "},{"insert":"bold","attributes":{"bold":true}},{"insert":" and "},)"
           R"({"insert":"it","attributes":{"italic":true}},{"insert":" "},)"
           R"({"insert":"u","attributes":{"underline":true}},{"insert":"\n"}])";
    QTest::newRow("headers") << R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},)"
                                R"({"insert":"Sub"},{"insert":"\n","attributes":{"header":3}},{"insert":"Body\n"}])";
    QTest::newRow("lists") << R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                              R"({"insert":"two"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                              R"({"insert":"dot"},{"insert":"\n","attributes":{"list":"bullet"}}])";
    QTest::newRow("alignments") << R"([{"insert":"c"},{"insert":"\n","attributes":{"align":"center"}},)"
                                   R"({"insert":"r"},{"insert":"\n","attributes":{"align":"right"}},)"
                                   R"({"insert":"j"},{"insert":"\n","attributes":{"align":"justify"}}])";
    // A size is stored as the string it was given, whether it is a named size or a number in a
    // string.
    QTest::newRow("sizes as written") << R"([{"insert":"big","attributes":{"size":"huge"}},)"
                                         R"({"insert":"num","attributes":{"size":"14"}},{"insert":"\n"}])";
    // Colour, link, indent and the checked list kind are not shown in the editor, but they must
    // still be written back unchanged.
    QTest::newRow("unknown attributes") << R"([{"insert":"red","attributes":{"bold":true,"color":"#e60000"}},)"
                                           R"({"insert":" link","attributes":{"link":"https://x.example"}},)"
                                           R"({"insert":"\n","attributes":{"indent":1,"list":"checked"}}])";
    // Embeds are object inserts. Two equal image embeds stay separate operations, and the formula
    // keeps its width attribute.
    QTest::newRow("embeds") << R"([{"insert":"a"},{"insert":{"image":"data:x"}},)"
                               R"({"insert":{"formula":"e=mc^2"},"attributes":{"width":"30"}},)"
                               R"({"insert":{"image":"data:x"}},{"insert":"\n"}])";
    // Several newlines in one insert must come back as that one insert, not split line by line.
    QTest::newRow("empty lines") << R"([{"insert":"a\n\n\nb\n"}])";
}

void TestRichTextDocument::roundTrip()
{
    QFETCH(QString, body);
    const auto document = RichTextDocument::fromBody(body);
    // encode returns JSON text, so both sides are parsed before they are compared.
    QCOMPARE(opsOf(RichTextDocument::encode(*document)), opsOf(body));
}

void TestRichTextDocument::openingShowsTheFormatting()
{
    const auto document = RichTextDocument::fromBody(
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1,"align":"center"}},)"
        R"({"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},)"
        R"({"insert":"two","attributes":{"italic":true,"size":"small"}},{"insert":"\n","attributes":{"list":"ordered"}}])");
    // One block per newline that ends a line: the header line and two list lines.
    QCOMPARE(document->blockCount(), 3);
    const QTextBlock title = document->begin();
    QCOMPARE(title.text(), QStringLiteral("Title"));
    QCOMPARE(title.blockFormat().headingLevel(), 1);
    // The horizontal mask drops any vertical alignment bits, leaving only the centring that
    // align:center set.
    QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // A level-1 header's text is shown at 18 points and bold, as read from the first fragment of
    // the block.
    QCOMPARE(title.begin().fragment().charFormat().fontPointSize(), 18.0);
    QCOMPARE(title.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    const QTextBlock two = title.next().next();
    QVERIFY(two.textList());
    // The two consecutive ordered lines must share one QTextList, not form two separate one-item
    // lists.
    QCOMPARE(two.textList(), title.next().textList());
    QCOMPARE(two.textList()->format().style(), QTextListFormat::ListDecimal);
    QVERIFY(two.begin().fragment().charFormat().fontItalic());
    // The named size "small" opens as 9 points.
    QCOMPARE(two.begin().fragment().charFormat().fontPointSize(), 9.0);
}

void TestRichTextDocument::plainAndBlankBodies_data()
{
    QTest::addColumn<QString>("body");
    // text is what toPlainText must show after the body is opened.
    QTest::addColumn<QString>("text");

    // A body that is not JSON is shown as typed, with its leading and trailing blanks and its
    // angle-bracket placeholder.
    QTest::newRow("plain text, untrimmed") << "  Dear <CH Name>,\nPay.  "
                                           << "  Dear <CH Name>,\nPay.  ";
    // JSON that fails to parse falls back to plain text, shown character for character.
    QTest::newRow("broken JSON is plain") << "[{\"insert\":"
                                          << "[{\"insert\":";
    // A body of only whitespace opens as an empty document.
    QTest::newRow("only blanks is empty") << " \n\t "
                                          << "";
}

void TestRichTextDocument::plainAndBlankBodies()
{
    QFETCH(QString, body);
    QFETCH(QString, text);
    const auto document = RichTextDocument::fromBody(body);
    QCOMPARE(document->toPlainText(), text);
    // Saving stores the rich form.
    const QJsonArray ops = opsOf(RichTextDocument::encode(*document));
    // encode yields at least one operation even for an empty document.
    QVERIFY(!ops.isEmpty());
    QString stored;
    for (const auto& op : ops)
        stored += op.toObject().value(QStringLiteral("insert")).toString();
    // The inserts joined together give the shown text plus the final newline. For the blank row,
    // "" becomes "\n".
    QCOMPARE(stored, text + QLatin1Char('\n'));
}

void TestRichTextDocument::editsAreStored()
{
    const auto document =
        RichTextDocument::fromBody(R"([{"insert":"keep","attributes":{"color":"#e60000"}},{"insert":" plain\n"}])");
    // Positions 0 to 4 select "keep". Merging bold keeps the colour already on that text, so the
    // operation carries both attributes.
    QTextCursor cursor(document.get());
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // The block format lands on the first line, so its newline operation gets align:right.
    cursor.mergeBlockFormat(right);
    cursor.movePosition(QTextCursor::End);
    // A new empty block after the end, given text and then made into a decimal list, becomes a
    // second line marked ordered.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("item"));
    cursor.createList(QTextListFormat::ListDecimal);

    QCOMPARE(opsOf(RichTextDocument::encode(*document)),
             opsOf(R"([{"insert":"keep","attributes":{"bold":true,"color":"#e60000"}},{"insert":" plain"},)"
                   R"({"insert":"\n","attributes":{"align":"right"}},{"insert":"item"},)"
                   R"({"insert":"\n","attributes":{"list":"ordered"}}])"));
}

void TestRichTextDocument::onlyEmptyLinesIsBlank()
{
    // Spaces and empty lines count as blank, even when a line carries a header attribute.
    QVERIFY(RichTextDocument::isBlank(
        *RichTextDocument::fromBody(R"([{"insert":"  \n\n"},{"insert":"\n","attributes":{"header":1}}])")));
    QVERIFY(!RichTextDocument::isBlank(*RichTextDocument::fromBody(R"([{"insert":"x\n"}])")));
    // An embed alone makes a document non-blank, although it has no text characters.
    QVERIFY(!RichTextDocument::isBlank(*RichTextDocument::fromBody(R"([{"insert":{"image":"a"}},{"insert":"\n"}])")));
}

QTEST_MAIN(TestRichTextDocument)
#include "tst_rich_text_document.moc"
