#include "core/collections/rich_body.h"

#include <QTest>

using namespace virav;

class TestRichBody : public QObject {
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
};

void TestRichBody::plainText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("rich, final break dropped")
        << R"([{"insert":"Dear "},{"insert":"<CH Name>","attributes":{"bold":true}},{"insert":",\nPay now.\n"}])"
        << "Dear <CH Name>,\nPay now.";
    QTest::newRow("embeds and empty texts add nothing")
        << R"( [{"insert":{"image":"x.png"}},{"insert":""},{"insert":"Hi\n"},7] )"
        << "Hi";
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

QTEST_MAIN(TestRichBody)
#include "tst_rich_body.moc"
