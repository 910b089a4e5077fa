#include "core/sync/packed_row.h"
#include "core/sync/plain_row_packer.h"
#include "core/sync/pull_answer.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_error.h"

#include "support/json_text.h"
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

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
    void packedRowsKeepEveryMember_data();
    void packedRowsKeepEveryMember();
    void aDamagedPackedRowHasNoMembers();
    void pagesCanBeReadPacked();
    void aPlainRowIsPackedAsItsParsedObject_data();
    void aPlainRowIsPackedAsItsParsedObject();
    void anyPlainRowIsPackedAsItsParsedObject();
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
    for (const PullAnswer::RowForm form : {PullAnswer::RowForm::Objects, PullAnswer::RowForm::Packed}) {
        const PullAnswer sealedHere = PullAnswer::read(body, kCursor, &crypto(), form);
        QVERIFY(sealedHere.page.tables.empty());
        QCOMPARE(sealedHere.refused, 2);
        QCOMPARE(sealedHere.unopened, 0);

        const PullAnswer plainHere = PullAnswer::read(body, kCursor, nullptr, form);
        QCOMPARE(plainHere.page.tables.at(0).rows.size(), size_t(2));
        QCOMPARE(plainHere.skipped(), 0);
    }
}

void TestPullAnswer::aRowThatIsNotJsonCostsOnlyThatRow_data()
{
    QTest::addColumn<QByteArray>("badRow");
    QTest::newRow("bad \\u escape") << QByteArray(R"({"uuid":"x","name":"\uZZ12"})");
    QTest::newRow("lone high surrogate") << QByteArray(R"({"uuid":"x","name":"\ud800"})");
    QTest::newRow("lone low surrogate") << QByteArray(R"({"uuid":"x","name":"\udc00 and } ] , text"})");
    QTest::newRow("not UTF-8") << QByteArray("{\"uuid\":\"x\",\"name\":\"\xff\"}");
    QTest::newRow("cut short") << QByteArray(R"({"uuid":"x","name":tru})");
    QTest::newRow("overlong UTF-8") << QByteArray("{\"uuid\":\"x\",\"name\":\"\xc0\x80\"}");
    QTest::newRow("UTF-8 surrogate") << QByteArray("{\"uuid\":\"x\",\"name\":\"\xed\xa0\x80\"}");
    QTest::newRow("control character") << QByteArray("{\"uuid\":\"x\",\"name\":\"a\tb\"}");
    QTest::newRow("leading zero") << QByteArray(R"({"uuid":"x","n":01})");
    QTest::newRow("bare fraction") << QByteArray(R"({"uuid":"x","n":1.})");
    QTest::newRow("trailing comma") << QByteArray(R"({"uuid":"x",})");
}

void TestPullAnswer::aRowThatIsNotJsonCostsOnlyThatRow()
{
    QFETCH(QByteArray, badRow);
    const QByteArray body = R"({"log_id":"L1","server_seq":12,"has_more":true,"changes":{"roles":[{"uuid":"a"},)" +
                            badRow + R"(,{"uuid":"b"}],"users":[{"uuid":"u"}]}})";
    for (const PullAnswer::RowForm form : {PullAnswer::RowForm::Objects, PullAnswer::RowForm::Packed}) {
        const PullAnswer answer = PullAnswer::read(body, kCursor, nullptr, form);
        QCOMPARE(answer.undecodable, 1);
        QCOMPARE(answer.skipped(), 1);
        QCOMPARE(answer.rows, 4);
        QCOMPARE(answer.serverSeq, qint64(12));
        QVERIFY(answer.hasMore);
        QVERIFY(answer.page.logId == std::optional<std::string>("L1"));
        QCOMPARE(answer.page.tables.size(), size_t(2));
        QCOMPARE(answer.page.tables[0].rows.size(), size_t(2));
        QVERIFY(PackedRow::unpack(answer.page.tables[0].rows[1])["uuid"] == "b");
        QCOMPARE(answer.page.tables[1].table, QStringLiteral("users"));
    }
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

void TestPullAnswer::packedRowsKeepEveryMember_data()
{
    QTest::addColumn<QByteArray>("row");
    // kind, integer, real, text of the member "v", in that order
    QTest::addColumn<QString>("member");
    const auto text = [](int length) { return QByteArray(length, 'x'); };
    const auto shown = [](const QByteArray& utf8) { return QString::fromUtf8(utf8); };
    QTest::newRow("null") << QByteArray(R"({"v":null})") << shown("null");
    QTest::newRow("small integer") << QByteArray(R"({"v":7})") << shown("integer 7");
    QTest::newRow("negative small") << QByteArray(R"({"v":-5})") << shown("integer -5");
    QTest::newRow("negative 8 bits") << QByteArray(R"({"v":-100})") << shown("integer -100");
    QTest::newRow("negative 16 bits") << QByteArray(R"({"v":-30000})") << shown("integer -30000");
    QTest::newRow("negative 32 bits") << QByteArray(R"({"v":-2000000000})") << shown("integer -2000000000");
    QTest::newRow("negative 64 bits") << QByteArray(R"({"v":-9223372036854775808})")
                                      << shown("integer -9223372036854775808");
    QTest::newRow("8 bits") << QByteArray(R"({"v":200})") << shown("integer 200");
    QTest::newRow("16 bits") << QByteArray(R"({"v":60000})") << shown("integer 60000");
    QTest::newRow("32 bits") << QByteArray(R"({"v":4000000000})") << shown("integer 4000000000");
    QTest::newRow("largest 64 bits") << QByteArray(R"({"v":9223372036854775807})")
                                     << shown("integer 9223372036854775807");
    QTest::newRow("beyond 64 bits signed") << QByteArray(R"({"v":18446744073709551615})") << shown("other");
    QTest::newRow("real exact in 32 bits") << QByteArray(R"({"v":0.5})") << shown("real 0.5");
    QTest::newRow("real") << QByteArray(R"({"v":1234.0625})") << shown("real 1234.0625");
    QTest::newRow("real needing 64 bits") << QByteArray(R"({"v":0.1})") << shown("real 0.1");
    QTest::newRow("empty text") << QByteArray(R"({"v":""})") << shown("text ");
    QTest::newRow("text") << QByteArray(R"({"v":"Dela Cruz, Ñ"})") << shown("text Dela Cruz, Ñ");
    QTest::newRow("text of 8-bit length") << R"({"v":")" + text(200) + R"("})" << shown("text " + text(200));
    QTest::newRow("text of 16-bit length") << R"({"v":")" + text(70000 / 2) + R"("})" << shown("text " + text(35000));
    QTest::newRow("text of 32-bit length") << R"({"v":")" + text(70000) + R"("})" << shown("text " + text(70000));
    QTest::newRow("true") << QByteArray(R"({"v":true})") << shown("other");
    QTest::newRow("list") << QByteArray(R"({"v":[1,[2,{"a":"b"}],"c"]})") << shown("other");
    QTest::newRow("object") << QByteArray(R"({"v":{"a":[null,false,1.5]}})") << shown("other");
}

// A packed row gives the writer the members that the row map object gives, and comes back whole.
void TestPullAnswer::packedRowsKeepEveryMember()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, member);
    const RowMap object = RowMap::parse(row.constData(), row.constData() + row.size());
    RowMap withNeighbours = RowMap::object();
    withNeighbours["before"] = "b";
    withNeighbours["v"] = object["v"];
    withNeighbours["after"] = 2;
    const RowMap packed = PackedRow::pack(withNeighbours);
    QVERIFY(PackedRow::isPacked(packed));
    QCOMPARE(test::jsonText(PackedRow::unpack(packed)), test::jsonText(withNeighbours));

    const auto shown = [](const RowMember& m) {
        switch (m.kind) {
        case RowMember::Kind::Null:
            return QStringLiteral("null");
        case RowMember::Kind::Integer:
            return QStringLiteral("integer %1").arg(m.integer);
        case RowMember::Kind::Real:
            return QStringLiteral("real %1").arg(m.real, 0, 'g', QLocale::FloatingPointShortest);
        case RowMember::Kind::Text:
            return QStringLiteral("text ") + QString::fromUtf8(m.text.data(), qsizetype(m.text.size()));
        case RowMember::Kind::Other:
            break;
        }
        return QStringLiteral("other");
    };
    for (const RowMap* form : std::initializer_list<const RowMap*>{&withNeighbours, &packed}) {
        std::vector<RowMember> members;
        QVERIFY(PackedRow::members(*form, members));
        QCOMPARE(members.size(), size_t(3));
        QCOMPARE(members[0].key, std::string_view("before"));
        QCOMPARE(shown(members[0]), QStringLiteral("text b"));
        QCOMPARE(members[1].key, std::string_view("v"));
        QCOMPARE(shown(members[1]), member);
        QCOMPARE(shown(members[2]), QStringLiteral("integer 2"));
    }
}

void TestPullAnswer::aDamagedPackedRowHasNoMembers()
{
    const RowMap packed = PackedRow::pack(RowMap{{"uuid", "u1"}, {"name", "Lea"}, {"amount", 1.25}});
    const std::vector<std::uint8_t>& bytes = packed.get_binary();
    std::vector<RowMember> members;
    for (size_t length = 0; length < bytes.size(); ++length) {
        const RowMap cut = RowMap::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(length)));
        QVERIFY2(!PackedRow::members(cut, members), qPrintable(QStringLiteral("cut to %1 bytes").arg(length)));
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0xc0);
    QVERIFY(!PackedRow::members(RowMap::binary(longer), members));
    QVERIFY(!PackedRow::members(RowMap::array({1, 2}), members));
}

void TestPullAnswer::pagesCanBeReadPacked()
{
    // Plain rows, and rows only the parser reads: a \u escape, a key twice, a list inside.
    const QByteArray body = R"({"server_seq":4,"changes":{"roles":[{"uuid":"r1","name":"Admin"},{"uuid":"r2"},)"
                            R"({"uuid":"r3","name":"\u00d1"},{"uuid":"r4","n":1,"n":2},{"uuid":"r5","v":[1]}]}})";
    const PullAnswer objects = PullAnswer::read(body, kCursor, nullptr);
    const PullAnswer packed = PullAnswer::read(body, kCursor, nullptr, PullAnswer::RowForm::Packed);
    QCOMPARE(packed.page.tables.size(), size_t(1));
    QCOMPARE(packed.page.tables[0].rows.size(), size_t(5));
    for (size_t i = 0; i < 5; ++i) {
        QVERIFY(PackedRow::isPacked(packed.page.tables[0].rows[i]));
        QCOMPARE(test::jsonText(PackedRow::unpack(packed.page.tables[0].rows[i])),
                 test::jsonText(objects.page.tables[0].rows[i]));
    }
}

void TestPullAnswer::aPlainRowIsPackedAsItsParsedObject_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("packedFromText");
    const auto text = [](int length) { return QByteArray(length, 'x'); };
    QTest::newRow("every scalar") << QByteArray(R"({"uuid":"a","n":null,"t":true,"f":false,"i":-7,"r":2.5})") << true;
    QTest::newRow("space between") << QByteArray(" {\n\t\"uuid\" : \"a\" ,\r\n \"n\" : 1 } ") << true;
    QTest::newRow("empty") << QByteArray("{}") << true;
    QTest::newRow("short escapes") << QByteArray(R"({"note":"a\"b\\c\/d\be\ff\ng\rh\ti","k\n":1})") << true;
    QTest::newRow("UTF-8") << QByteArray("{\"name\":\"Ma\xc3\xb1o \xe2\x82\xb1 \xf0\x9f\x98\x80\"}") << true;
    QTest::newRow("integers at each width")
        << QByteArray(R"({"a":127,"b":128,"c":255,"d":256,"e":65535,"f":65536,"g":4294967295,"h":4294967296,)"
                      R"("i":18446744073709551615,"j":-32,"k":-33,"l":-128,"m":-129,"n":-32768,"o":-32769,)"
                      R"("p":-2147483648,"q":-2147483649,"r":-9223372036854775808,"s":-0})")
        << true;
    QTest::newRow("reals") << QByteArray(R"({"a":0.5,"b":0.1,"c":1e3,"d":-2.5E-3,"e":-0.0,"f":3.4028235e38})") << true;
    QTest::newRow("many members") << "{" + [] {
        QByteArray members;
        for (int i = 0; i < 40; ++i)
            members += (i ? "," : "") + QByteArray("\"c") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        return members;
    }() + "}" << true;
    QTest::newRow("long texts") << R"({"a":")" + text(200) + R"(","b":")" + text(70000) + R"("})" << true;
    QTest::newRow("\\u escape") << QByteArray(R"({"name":"\u00f1"})") << false;
    QTest::newRow("a key twice") << QByteArray(R"({"uuid":"a","n":1,"uuid":"b"})") << false;
    QTest::newRow("sealed") << QByteArray(R"({"uuid":"a","enc":"xyz"})") << false;
    QTest::newRow("a list inside") << QByteArray(R"({"v":[1,2]})") << false;
    QTest::newRow("an object inside") << QByteArray(R"({"v":{"a":1}})") << false;
    QTest::newRow("beyond 64 bits") << QByteArray(R"({"v":18446744073709551616})") << false;
    QTest::newRow("below 64 bits") << QByteArray(R"({"v":-9223372036854775809})") << false;
    QTest::newRow("real beyond a double") << QByteArray(R"({"v":1e400})") << false;
    QTest::newRow("cut short") << QByteArray(R"({"v":1)") << false;
    QTest::newRow("something after") << QByteArray(R"({"v":1} x)") << false;
    QTest::newRow("leading zero") << QByteArray(R"({"v":00})") << false;
    QTest::newRow("plus sign") << QByteArray(R"({"v":+1})") << false;
    QTest::newRow("bare word") << QByteArray(R"({"v":nul})") << false;
}

// A row packed from its text is the row its parsed object packs to, byte for byte; what it does
// not read is left to the parser.
void TestPullAnswer::aPlainRowIsPackedAsItsParsedObject()
{
    QFETCH(QByteArray, row);
    QFETCH(bool, packedFromText);
    const std::optional<RowMap> packed =
        PackedRow::packPlainJson(std::string_view(row.constData(), size_t(row.size())));
    QCOMPARE(packed.has_value(), packedFromText);
    if (packed)
        QVERIFY(packed->get_binary() ==
                PackedRow::pack(RowMap::parse(row.constData(), row.constData() + row.size())).get_binary());
}

// Rows as PCs write them, made at random: every one is packed from its text as its object is.
void TestPullAnswer::anyPlainRowIsPackedAsItsParsedObject()
{
    QRandomGenerator random(20261217);
    const std::string characters = "aZ9 ,:{}[]\"\\/\b\f\n\r\t\x7f\xc3\xb1\xe2\x82\xb1";
    const auto anyText = [&random, &characters] {
        std::string text;
        const int length = random.bounded(0, 40);
        for (int i = 0; i < length; ++i) {
            const auto at = size_t(random.bounded(0, int(characters.size())));
            // The two characters of more than a byte (at the end) are taken whole.
            if (std::uint8_t(characters[at]) < 0x80)
                text += characters[at];
            else
                text += at < characters.size() - 3 ? characters.substr(characters.size() - 5, 2)
                                                   : characters.substr(characters.size() - 3);
        }
        // Now and then a control character, which JSON writes as a \u escape.
        if (random.bounded(0, 50) == 0)
            text += '\x01';
        return text;
    };
    int packedRows = 0;
    PlainRowPacker packer;  // one for every row, as a page is read
    for (int row = 0; row < 2000; ++row) {
        RowMap object = RowMap::object();
        const int members = random.bounded(0, 30);
        for (int i = 0; i < members; ++i) {
            const std::string key = "k" + std::to_string(i) + (random.bounded(0, 4) == 0 ? "\n\"" : "");
            switch (random.bounded(0, 6)) {
            case 0:
                object[key] = nullptr;
                break;
            case 1:
                object[key] = qint64(random.generate64()) >> random.bounded(0, 64);
                break;
            case 2:
                object[key] = random.generate64() >> random.bounded(0, 64);
                break;
            case 3:
                object[key] = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-300, 300));
                break;
            case 4:
                object[key] = random.bounded(0, 2) == 1;
                break;
            default:
                object[key] = anyText();
                break;
            }
        }
        const std::string text = object.dump();
        const std::optional<RowMap> packed = PackedRow::packPlainJson(text, packer);
        const RowMap parsed = RowMap::parse(text);
        if (packed) {
            ++packedRows;
            QVERIFY2(packed->get_binary() == PackedRow::pack(parsed).get_binary(), text.c_str());
        } else {
            // Only a \u escape (a control character) sends such a row to the parser.
            QVERIFY2(text.find("\\u") != std::string::npos, text.c_str());
        }
    }
    QVERIFY(packedRows > 1000);
}

QTEST_GUILESS_MAIN(TestPullAnswer)
#include "tst_pull_answer.moc"
