/*
 * Tests RichBody, which turns a stored message body into plain text or into laid-out paragraphs. A
 * body that parses as a JSON array is read as rich inserts with attributes. Anything else,
 * including a JSON object or bracketed text that fails to parse, is kept as plain text.
 * toParagraphs takes a filler callback that replaces placeholders in a line's joined text, and
 * style maps attributes plus an optional header level to a size and flags. The rows pin list
 * numbering, spacing, indent, alignment and how a placeholder split over several runs is filled.
 */
#include "core/collections/rich_body.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace virav;

namespace {

// Fills "<Outstanding>" only, and marks every other run, so a test sees which runs went through.
QString fillOutstanding(const QString& text)
{
    // The copy is needed because replace changes the string in place and the parameter is const.
    return QString(text).replace(QStringLiteral("<Outstanding>"), QStringLiteral("P100"));
}

// Flattens paragraphs into one string per line joined by '|', writing a paragraph with no runs as
// its space below, so spacing can be compared as text; an empty line with 6 pt below becomes "[gap
// 6]".
QString paragraphTexts(const std::vector<RichParagraph>& paragraphs)
{
    QStringList texts;
    for (const RichParagraph& paragraph : paragraphs)
        texts << (paragraph.runs.empty() ? QStringLiteral("[gap %1]").arg(paragraph.spaceBelowPt) : paragraph.text());
    return texts.join(QLatin1Char('|'));
}

}  // namespace

class TestRichBody : public QObject {
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void paragraphs_data();
    void paragraphs();
    void styles_data();
    void styles();
    void plainBodyIsLeftAlignedElevenPoint();
    void listAndHeaderLayout();
    void placeholderSplitAcrossRunsIsFilled();
};

void TestRichBody::plainText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");

    // The final newline closes the last line and is not kept, while the inner one stays; the bold
    // attribute adds no marks in plain text.
    QTest::newRow("rich, final break dropped")
        << R"([{"insert":"Dear "},{"insert":"<CH Name>","attributes":{"bold":true}},{"insert":",\nPay now.\n"}])"
        << "Dear <CH Name>,\nPay now.";
    // The image embed, the empty insert and the bare number 7 add nothing, and the blanks around
    // the array still let it parse as rich.
    QTest::newRow("embeds and empty texts add nothing")
        << R"( [{"insert":{"image":"x.png"}},{"insert":""},{"insert":"Hi\n"},7] )"
        << "Hi";
    // Plain bodies come back unchanged, leading and trailing spaces included.
    QTest::newRow("plain keeps its blanks") << "  Dear <CH Name>  "
                                            << "  Dear <CH Name>  ";
    QTest::newRow("a bracket that is not JSON is plain") << "[Final] notice"
                                                         << "[Final] notice";
    QTest::newRow("a JSON object is plain") << R"({"insert":"x"})"
                                            << R"({"insert":"x"})";
}

void TestRichBody::plainText()
{
    QFETCH(QString, body);
    QFETCH(QString, text);
    QCOMPARE(RichBody::plainText(body), text);
}

void TestRichBody::paragraphs_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("texts");

    // The empty line between two plain lines becomes a paragraph with no runs and 6 pt below it.
    QTest::newRow("plain lines with an empty line between") << "First\n\nSecond"
                                                            << "First|[gap 6]|Second";
    // The empty line between items does not reset the counter, so b is item 2; each marker is the
    // number, a dot and two spaces.
    QTest::newRow("ordered numbering survives an empty line")
        << R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"\n"},)"
           R"({"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}},)"
           R"({"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}}])"
        << "1.  a|[gap 6]|2.  b|3.  c";
    // Any line that is not an ordered item ends the list, so the next ordered item starts again at
    // 1.
    QTest::newRow("a plain line restarts the numbering")
        << R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"x\n"},)"
           R"({"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}}])"
        << "1.  a|x|1.  b";
    QTest::newRow("a bullet restarts the numbering")
        << R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},)"
           R"({"insert":"dot"},{"insert":"\n","attributes":{"list":"bullet"}},)"
           R"({"insert":"b"},{"insert":"\n","attributes":{"list":"ordered"}}])"
        << "1.  a|\u2022  dot|1.  b";
    QTest::newRow("embeds, non-objects and non-text inserts are skipped")
        << R"([{"insert":{"image":"x"}},3,{"insert":7},{"insert":"Hi\n"}])"
        << "Hi";
    // Text with no closing newline still forms a last paragraph.
    QTest::newRow("text after the last line break still prints") << R"([{"insert":"A\nB"}])"
                                                                 << "A|B";
    // An empty array still yields one paragraph, with no runs and 0 pt below.
    QTest::newRow("nothing gives one empty box") << R"([])"
                                                 << "[gap 0]";
}

void TestRichBody::paragraphs()
{
    QFETCH(QString, body);
    QFETCH(QString, texts);
    QCOMPARE(paragraphTexts(RichBody::toParagraphs(body, fillOutstanding)), texts);
}

void TestRichBody::styles_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("header");  // 0: none
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");

    // Header levels 1 to 4 map to 18, 15, 13 and 11 pt, and each is bold without any bold
    // attribute.
    QTest::newRow("header 1 is 18 pt bold without a bold attribute") << "{}" << 1 << 18.0 << true;
    QTest::newRow("header 2") << "{}" << 2 << 15.0 << true;
    QTest::newRow("header 3") << "{}" << 3 << 13.0 << true;
    QTest::newRow("header 4 is 11 pt bold") << "{}" << 4 << 11.0 << true;
    // A size attribute overrides the header size, with huge giving 20 pt, while the header still
    // makes the run bold.
    QTest::newRow("huge on a header line") << R"({"size":"huge"})" << 1 << 20.0 << true;
    QTest::newRow("small") << R"({"size":"small"})" << 0 << 9.0 << false;
    QTest::newRow("large and bold") << R"({"size":"large","bold":true})" << 0 << 15.0 << true;
    // Sizes are read from named steps, numeric strings and JSON numbers alike.
    QTest::newRow("a number in a text") << R"({"size":"14.5"})" << 0 << 14.5 << false;
    QTest::newRow("a number") << R"({"size":16})" << 0 << 16.0 << false;
    // A size text that is neither a step name nor a number leaves the header 2 size of 15 pt.
    QTest::newRow("unreadable size keeps the base") << R"({"size":"big"})" << 2 << 15.0 << true;
    // Readable sizes are clamped into 1 to 72 pt: 500 becomes 72, and 0 and -3 become 1.
    QTest::newRow("too large is clamped") << R"({"size":500})" << 0 << 72.0 << false;
    QTest::newRow("zero is clamped") << R"({"size":"0"})" << 0 << 1.0 << false;
    QTest::newRow("negative is clamped") << R"({"size":-3})" << 0 << 1.0 << false;
}

void TestRichBody::styles()
{
    QFETCH(QString, attributes);
    QFETCH(int, header);
    QFETCH(double, size);
    QFETCH(bool, bold);
    // A header of 0 in the data is passed as no header at all.
    const RichTextStyle style = RichBody::style(QJsonDocument::fromJson(attributes.toUtf8()).object(),
                                                header ? std::optional<int>(header) : std::nullopt);
    QCOMPARE(style.sizePt, size);
    QCOMPARE(style.bold, bold);
}

void TestRichBody::plainBodyIsLeftAlignedElevenPoint()
{
    // Plain bodies also go through the filler, so <Outstanding> becomes P100 in the first line.
    const auto paragraphs = RichBody::toParagraphs(QStringLiteral("Pay <Outstanding>.\n\nThanks"), fillOutstanding);
    QCOMPARE(paragraphs.size(), 3u);
    // A plain line is one run in the default style, aligned left, with 4 pt below; the empty line
    // after it carries 6 pt instead.
    QCOMPARE(paragraphs[0].runs, (std::vector<RichRun>{{QStringLiteral("Pay P100."), RichTextStyle{}}}));
    QCOMPARE(paragraphs[0].align, RichAlign::Left);
    QCOMPARE(paragraphs[0].spaceBelowPt, 4.0);
    QCOMPARE(paragraphs[1].spaceBelowPt, 6.0);
    QVERIFY(paragraphs[1].runs.empty());
}

void TestRichBody::listAndHeaderLayout()
{
    // Three lines: a level-1 header centred; a justified bullet line whose second insert is bold,
    // italic and underlined; and a checked-list line aligned right.
    const QString body =
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1,"align":"center"}},)"
        R"({"insert":"point "},{"insert":"strong","attributes":{"bold":true,"italic":true,"underline":true}},)"
        R"({"insert":"\n","attributes":{"list":"bullet","align":"justify"}},)"
        R"({"insert":"odd"},{"insert":"\n","attributes":{"list":"checked","align":"right"}}])";
    const auto paragraphs = RichBody::toParagraphs(body, fillOutstanding);
    QCOMPARE(paragraphs.size(), 3u);
    QCOMPARE(paragraphs[0].align, RichAlign::Center);
    // The header line gets 6 pt below and no indent, and its run is 18 pt bold with the other
    // flags off.
    QCOMPARE(paragraphs[0].spaceBelowPt, 6.0);
    QCOMPARE(paragraphs[0].leftIndentPt, 0.0);
    QCOMPARE(paragraphs[0].runs.at(0).style, (RichTextStyle{18, true, false, false}));
    QCOMPARE(paragraphs[1].align, RichAlign::Justify);
    // List lines indent 14 pt, and the bullet line has three runs: the marker, then "point ", then
    // the styled word.
    QCOMPARE(paragraphs[1].leftIndentPt, 14.0);
    QCOMPARE(paragraphs[1].runs.size(), 3u);
    QCOMPARE(paragraphs[1].runs.at(0).text, QStringLiteral("\u2022  "));
    // Inside a list the styled run keeps the 11 pt base and all three flags.
    QCOMPARE(paragraphs[1].runs.at(2).style, (RichTextStyle{11, true, true, true}));
    // Another list kind indents without a marker.
    QCOMPARE(paragraphs[2].text(), QStringLiteral("odd"));
    QCOMPARE(paragraphs[2].leftIndentPt, 14.0);
    QCOMPARE(paragraphs[2].align, RichAlign::Right);
}

void TestRichBody::placeholderSplitAcrossRunsIsFilled()
{
    // The placeholder is spread over three runs with different styles, and the same run then holds
    // <b>, which the filler does not know.
    const QString body = R"([{"insert":"Due: "},{"insert":"<Outs","attributes":{"bold":true}},)"
                         R"({"insert":"tand"},{"insert":"ing> now, <b>","attributes":{"italic":true}},)"
                         R"({"insert":"\n"}])";
    const auto paragraphs = RichBody::toParagraphs(body, fillOutstanding);
    QCOMPARE(paragraphs.size(), 1u);
    const auto& runs = paragraphs[0].runs;
    // Filling works on the line's joined text, so the pieces are found together even though no
    // single run holds the whole placeholder.
    QCOMPARE(paragraphs[0].text(), QStringLiteral("Due: P100 now, <b>"));
    // The placeholder takes the format of the run where it starts; the rest keeps its own.
    QCOMPARE(runs.size(), 3u);
    // Run 0 is "Due: "; the filled value sits in the bold run where the placeholder began, and the
    // rest of the italic run follows it.
    QCOMPARE(runs[1].text, QStringLiteral("P100"));
    QVERIFY(runs[1].style.bold);
    QCOMPARE(runs[2].text, QStringLiteral(" now, <b>"));
    QVERIFY(runs[2].style.italic);

    // An unknown bracket text split the same way stays as typed, in its runs.
    const auto unknown = RichBody::toParagraphs(
        R"([{"insert":"<Due "},{"insert":"Date>","attributes":{"bold":true}},{"insert":"\n"}])", fillOutstanding);
    // Nothing was replaced, so the two runs stay as they came in.
    QCOMPARE(unknown[0].runs.size(), 2u);
    QCOMPARE(unknown[0].text(), QStringLiteral("<Due Date>"));
}

QTEST_MAIN(TestRichBody)
#include "tst_rich_body.moc"
