#include "core/sync/pull_answer.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_error.h"

#include "support/json_text.h"
#include <QTest>

using namespace virav;

namespace {

constexpr qint64 kCursor = 41;

const SyncCrypto& crypto()
{
    static const SyncCrypto instance = SyncCrypto::fromPassphrase(QStringLiteral("same on every PC"));
    return instance;
}

QString failureOf(const QByteArray& body)
{
    try {
        PullAnswer::read(body, kCursor, nullptr);
    } catch (const SyncError& error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

}  // namespace

class TestPullAnswer : public QObject {
    Q_OBJECT

private slots:
    void serverSeqBecomesTheCursor_data();
    void serverSeqBecomesTheCursor();
    void malformedAnswersFail_data();
    void malformedAnswersFail();
    void tablesKeepTheHubsOrderAndOnlyKeptRows();
    void sealedRowsOpenOnlyWithThePassphrase();
    void plainRowsAreRefusedWhileAPassphraseIsSet();
    void aRowThatIsNotJsonCostsOnlyThatRow_data();
    void aRowThatIsNotJsonCostsOnlyThatRow();
    void aLargePageKeepsTheHubsOrder();
};

void TestPullAnswer::serverSeqBecomesTheCursor_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("cursor");
    QTest::newRow("integer") << QByteArray(R"({"server_seq":57})") << qint64(57);
    QTest::newRow("absent") << QByteArray(R"({"changes":{}})") << kCursor;
    QTest::newRow("null") << QByteArray(R"({"server_seq":null})") << kCursor;
    QTest::newRow("empty body") << QByteArray() << kCursor;
    QTest::newRow("real cut to its integer part") << QByteArray(R"({"server_seq":7.9})") << qint64(7);
    QTest::newRow("largest exact double")
        << QByteArray(R"({"server_seq":9007199254740991})") << qint64(9007199254740991LL);
}

void TestPullAnswer::serverSeqBecomesTheCursor()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, cursor);
    const PullAnswer answer = PullAnswer::read(body, kCursor, nullptr);
    QCOMPARE(answer.serverSeq, cursor);
    QVERIFY(answer.page.tables.empty());
    QVERIFY(!answer.hasMore);
}

void TestPullAnswer::malformedAnswersFail_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("server_seq a text") << QByteArray(R"({"server_seq":"x"})")
                                       << QStringLiteral("The hub's server_seq is not a number.");
    QTest::newRow("server_seq beyond 64 bits")
        << QByteArray(R"({"server_seq":1e300})") << QStringLiteral("The hub's server_seq is not a number.");
    QTest::newRow("server_seq true") << QByteArray(R"({"server_seq":true})")
                                     << QStringLiteral("The hub's server_seq is not a number.");
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>")
                              << QStringLiteral("The hub's answer to the pull is not JSON.");
    QTest::newRow("not UTF-8") << QByteArray("{\"changes\":{\"us\xff\" \"ers\":[{\"name\":\"x\"}]}}")
                               << QStringLiteral("The hub's answer to the pull is not UTF-8 text.");
    QTest::newRow("changes a list") << QByteArray(R"({"changes":[]})")
                                    << QStringLiteral("The hub's changes are not an object.");
    QTest::newRow("table not a list") << QByteArray(R"({"changes":{"users":{}}})")
                                      << QStringLiteral("The hub's changes of users are not a list.");
    QTest::newRow("row not an object") << QByteArray(R"({"changes":{"users":[1]}})")
                                       << QStringLiteral("A row of users from the hub is not an object.");
}

void TestPullAnswer::malformedAnswersFail()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QCOMPARE(failureOf(body), message);
}

void TestPullAnswer::tablesKeepTheHubsOrderAndOnlyKeptRows()
{
    const PullAnswer answer = PullAnswer::read(
        R"({"server_seq":9,"has_more":true,"changes":{"roles":[{"uuid":"r"}],"users":[],"leads":[{"uuid":"l"}]}})",
        kCursor, nullptr);
    QCOMPARE(answer.page.tables.size(), size_t(2));
    QCOMPARE(answer.page.tables[0].table, QStringLiteral("roles"));
    QCOMPARE(answer.page.tables[1].table, QStringLiteral("leads"));
    QVERIFY(answer.hasMore);
    QCOMPARE(answer.serverSeq, qint64(9));
}

void TestPullAnswer::sealedRowsOpenOnlyWithThePassphrase()
{
    const RowMap row{{"uuid", "u1"}, {"updated_at", 5}, {"deleted_at", nullptr}, {"name", "Lea"}};
    const RowMap sealed = crypto().seal(row);
    const RowMap foreign = SyncCrypto::fromPassphrase(QStringLiteral("another")).seal(row);
    const QByteArray body = QByteArray::fromStdString(
        RowMap{{"server_seq", 3}, {"changes", {{"leads", RowMap::array({sealed, foreign})}}}}.dump());

    const PullAnswer opened = PullAnswer::read(body, kCursor, &crypto());
    QCOMPARE(opened.page.tables.size(), size_t(1));
    QCOMPARE(test::jsonText(RowMap(opened.page.tables[0].rows)), test::jsonText(RowMap::array({row})));
    QCOMPARE(opened.unopened, 1);
    QCOMPARE(opened.skipped(), 1);

    const PullAnswer withoutPassphrase = PullAnswer::read(body, kCursor, nullptr);
    QVERIFY(withoutPassphrase.page.tables.empty());
    QCOMPARE(withoutPassphrase.unopened, 2);
}

void TestPullAnswer::plainRowsAreRefusedWhileAPassphraseIsSet()
{
    const QByteArray body = R"({"changes":{"users":[{"uuid":"u9","role":"super_admin"},{"uuid":"u8","enc":""}]}})";
    const PullAnswer sealedHere = PullAnswer::read(body, kCursor, &crypto());
    QVERIFY(sealedHere.page.tables.empty());
    QCOMPARE(sealedHere.refused, 2);
    QCOMPARE(sealedHere.unopened, 0);

    const PullAnswer plainHere = PullAnswer::read(body, kCursor, nullptr);
    QCOMPARE(plainHere.page.tables.at(0).rows.size(), size_t(2));
    QCOMPARE(plainHere.skipped(), 0);
}

void TestPullAnswer::aRowThatIsNotJsonCostsOnlyThatRow_data()
{
    QTest::addColumn<QByteArray>("badRow");
    QTest::newRow("bad \\u escape") << QByteArray(R"({"uuid":"x","name":"\uZZ12"})");
    QTest::newRow("lone high surrogate") << QByteArray(R"({"uuid":"x","name":"\ud800"})");
    QTest::newRow("lone low surrogate") << QByteArray(R"({"uuid":"x","name":"\udc00 and } ] , text"})");
    QTest::newRow("not UTF-8") << QByteArray("{\"uuid\":\"x\",\"name\":\"\xff\"}");
    QTest::newRow("cut short") << QByteArray(R"({"uuid":"x","name":tru})");
}

void TestPullAnswer::aRowThatIsNotJsonCostsOnlyThatRow()
{
    QFETCH(QByteArray, badRow);
    const QByteArray body = R"({"log_id":"L1","server_seq":12,"has_more":true,"changes":{"roles":[{"uuid":"a"},)" +
                            badRow + R"(,{"uuid":"b"}],"users":[{"uuid":"u"}]}})";
    const PullAnswer answer = PullAnswer::read(body, kCursor, nullptr);
    QCOMPARE(answer.undecodable, 1);
    QCOMPARE(answer.skipped(), 1);
    QCOMPARE(answer.rows, 4);
    QCOMPARE(answer.serverSeq, qint64(12));
    QVERIFY(answer.hasMore);
    QVERIFY(answer.page.logId == std::optional<std::string>("L1"));
    QCOMPARE(answer.page.tables.size(), size_t(2));
    QCOMPARE(answer.page.tables[0].rows.size(), size_t(2));
    QVERIFY(answer.page.tables[0].rows[1]["uuid"] == "b");
    QCOMPARE(answer.page.tables[1].table, QStringLiteral("users"));
}

// A page is read in parts side by side: its rows must still come out in the hub's order, each in
// its own table, and a fault far into the page must be the one reported.
void TestPullAnswer::aLargePageKeepsTheHubsOrder()
{
    constexpr int kRoles = 700;
    constexpr int kLeads = 1300;
    constexpr int kBadLead = 900;
    const auto bodyWith = [](const QByteArray& badLead) {
        QByteArray body = R"({"server_seq":5,"changes":{"roles":[)";
        for (int i = 0; i < kRoles; ++i)
            body += (i ? "," : "") + QByteArray(R"({"uuid":"r)") + QByteArray::number(i) + R"("})";
        body += R"(],"leads":[)";
        for (int i = 0; i < kLeads; ++i)
            body += (i ? "," : "") + (i == kBadLead ? badLead : R"({"uuid":"l)" + QByteArray::number(i) + R"("})");
        return body + "]}}";
    };

    const PullAnswer answer = PullAnswer::read(bodyWith(R"({"uuid":"bad","name":"\ud800"})"), kCursor, nullptr);
    QCOMPARE(answer.rows, kRoles + kLeads);
    QCOMPARE(answer.undecodable, 1);
    QCOMPARE(answer.page.tables.size(), size_t(2));
    QStringList expected;
    QStringList actual;
    for (int i = 0; i < kRoles; ++i)
        expected << QStringLiteral("roles r%1").arg(i);
    for (int i = 0; i < kLeads; ++i) {
        if (i != kBadLead)
            expected << QStringLiteral("leads l%1").arg(i);
    }
    for (const PulledTable& table : answer.page.tables) {
        for (const RowMap& row : table.rows)
            actual << table.table + u' ' + QString::fromStdString(row["uuid"].get<std::string>());
    }
    QCOMPARE(actual, expected);

    QCOMPARE(failureOf(bodyWith("17")), QStringLiteral("A row of leads from the hub is not an object."));
}

QTEST_GUILESS_MAIN(TestPullAnswer)
#include "tst_pull_answer.moc"
