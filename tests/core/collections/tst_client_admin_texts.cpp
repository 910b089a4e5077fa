/*
 * Checks the text and small rules shown on client admin cards. It covers the avatar letter from
 * code or name, the detail line of account count, target and notes, and the activate/deactivate
 * tooltip. It also covers which roles see client tools or appear as assignable managers, and how a
 * typed lead target is read or refused. The same file checks the compliance summary line built
 * from call-window hours and the colour of each lead stage. Clients and users are built by small
 * helpers that fill only the fields these functions read.
 */
#include "core/collections/client_card_text.h"
#include "core/collections/stage_color.h"
#include "core/compliance/compliance_config.h"

#include <QTest>

using namespace virav;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Builds a client with only the fields the card texts read. By default it has no target or notes
// and is active.
Client clientOf(const QString& name, std::optional<QString> code, std::optional<qint64> target = std::nullopt,
                std::optional<QString> notes = std::nullopt, bool active = true)
{
    Client client;
    client.name = name;
    client.code = std::move(code);
    client.targetLeads = target;
    client.notes = std::move(notes);
    client.isActive = active;
    return client;
}

// The uuid and name come from the role, so two users of different roles in one list stay distinct.
User userWithRole(const QString& role)
{
    User user;
    user.uuid = role + QStringLiteral("-uuid");
    user.name = role;
    user.role = role;
    return user;
}

}  // namespace

class TestClientAdminTexts : public QObject {
    Q_OBJECT

private slots:
    void avatar_data();
    void avatar();
    void detailLine_data();
    void detailLine();
    void toggleTooltip();
    void whatEachRoleSees_data();
    void whatEachRoleSees();
    void targetReading_data();
    void targetReading();
    void complianceSummaryAndHours_data();
    void complianceSummaryAndHours();
    void stageColors_data();
    void stageColors();
};

void TestClientAdminTexts::avatar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("code");
    QTest::addColumn<QString>("expected");

    // A non-blank code wins over the name, and its first letter is uppercased.
    QTest::newRow("code first") << "Acme Bank" << std::optional<QString>("zb") << "Z";
    QTest::newRow("no code: name") << "metro finance" << std::optional<QString>() << "M";
    // A code that is only spaces counts as missing, so the name's first letter is used.
    QTest::newRow("blank code: name") << "metro" << std::optional<QString>("  ") << "M";
    // The first character is a UTF-16 surrogate pair. Both halves are kept so the avatar shows the
    // whole symbol rather than half of it.
    QTest::newRow("pair kept whole") << QString::fromUtf8("\U0001F3E6 Bank") << std::optional<QString>()
                                     << QString::fromUtf8("\U0001F3E6");
    QTest::newRow("nothing") << "" << std::optional<QString>() << "";
}

void TestClientAdminTexts::avatar()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, code);
    QFETCH(QString, expected);
    QCOMPARE(ClientCardText::avatarText(clientOf(name, code)), expected);
}

void TestClientAdminTexts::detailLine_data()
{
    QTest::addColumn<qint64>("accounts");
    QTest::addColumn<std::optional<qint64>>("target");
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<QString>("expected");

    // Zero takes the plural form, and only exactly one reads "1 account". A part with nothing set
    // adds no separator.
    QTest::newRow("none") << qint64(0) << std::optional<qint64>() << std::optional<QString>() << "0 accounts";
    QTest::newRow("exactly one") << qint64(1) << std::optional<qint64>() << std::optional<QString>() << "1 account";
    // Parts are joined by two spaces, a middle dot and two spaces, in the order count, target,
    // notes.
    QTest::newRow("target and notes") << qint64(2) << std::optional<qint64>(10000) << std::optional<QString>("Q3 batch")
                                      << QString::fromUtf8("2 accounts  \u00B7  target 10000  \u00B7  Q3 batch");
    // A target of 0 is still a set target and is shown, while notes of only blanks are left out.
    QTest::newRow("target 0 is set, blank notes skipped")
        << qint64(12) << std::optional<qint64>(0) << std::optional<QString>(" ")
        << QString::fromUtf8("12 accounts  \u00B7  target 0");
}

void TestClientAdminTexts::detailLine()
{
    QFETCH(qint64, accounts);
    QFETCH(std::optional<qint64>, target);
    QFETCH(std::optional<QString>, notes);
    QFETCH(QString, expected);
    QCOMPARE(ClientCardText::detailLine(clientOf(QStringLiteral("Acme"), std::nullopt, target, notes), accounts),
             expected);
}

void TestClientAdminTexts::toggleTooltip()
{
    // The tooltip names the action a click would take: active clients offer "Deactivate".
    QCOMPARE(ClientCardText::toggleTooltip(clientOf(QStringLiteral("A"), {}, {}, {}, true)),
             QStringLiteral("Deactivate"));
    QCOMPARE(ClientCardText::toggleTooltip(clientOf(QStringLiteral("A"), {}, {}, {}, false)),
             QStringLiteral("Activate"));
}

void TestClientAdminTexts::whatEachRoleSees_data()
{
    // Only "super_admin" sees the client tools. Admin, supervisor and manager are listed as
    // assignable managers. Role strings match case-sensitively, so "Admin" gets neither.
    QTest::addColumn<QString>("role");  // empty: nobody signed in
    QTest::addColumn<bool>("tools");
    QTest::addColumn<bool>("listedAsManager");

    QTest::newRow("super admin") << "super_admin" << true << false;
    QTest::newRow("admin") << "admin" << false << true;
    QTest::newRow("supervisor") << "supervisor" << false << true;
    QTest::newRow("manager") << "manager" << false << true;
    QTest::newRow("agent") << "agent" << false << false;
    QTest::newRow("unknown role") << "Admin" << false << false;
    QTest::newRow("signed out") << "" << false << false;
}

void TestClientAdminTexts::whatEachRoleSees()
{
    QFETCH(QString, role);
    QFETCH(bool, tools);
    QFETCH(bool, listedAsManager);
    // An empty role stands for no signed-in user, and only the tools check runs for it.
    const std::optional<User> user = role.isEmpty() ? std::nullopt : std::optional<User>(userWithRole(role));
    QCOMPARE(ClientCardText::showsClientTools(user), tools);
    if (user) {
        QCOMPARE(ClientCardText::isAssignableManager(*user), listedAsManager);
        // An agent is put in the list alongside the row's user. Agents are never listed, so the
        // result has one entry exactly when the row's user qualifies.
        const auto listed = ClientCardText::assignableManagers({userWithRole(QStringLiteral("agent")), *user});
        QCOMPARE(listed.size(), size_t(listedAsManager ? 1 : 0));
    }
}

void TestClientAdminTexts::targetReading_data()
{
    // Typed text is trimmed and commas are dropped before reading. Only plain non-negative whole
    // numbers that fit `qint64` are accepted. Blank input clears the target without an error, and
    // every refusal carries the same message.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<qint64>>("target");
    QTest::addColumn<bool>("refused");

    QTest::newRow("blank clears") << "  " << std::optional<qint64>() << false;
    QTest::newRow("plain") << "250" << std::optional<qint64>(250) << false;
    QTest::newRow("thousands comma") << " 10,000 " << std::optional<qint64>(10000) << false;
    QTest::newRow("zero") << "0" << std::optional<qint64>(0) << false;
    QTest::newRow("letters") << "ten" << std::optional<qint64>() << true;
    // A decimal point, a minus sign or a plus sign each refuse the input instead of being rounded
    // or ignored.
    QTest::newRow("decimal") << "12.5" << std::optional<qint64>() << true;
    QTest::newRow("negative") << "-5" << std::optional<qint64>() << true;
    QTest::newRow("plus sign") << "+5" << std::optional<qint64>() << true;
    // Twenty digits overflow `qint64`, so the input is refused and not wrapped.
    QTest::newRow("too large") << "99999999999999999999" << std::optional<qint64>() << true;
}

void TestClientAdminTexts::targetReading()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<qint64>, target);
    QFETCH(bool, refused);
    const ClientTargetReading reading = ClientTargetReading::read(typed);
    QCOMPARE(reading.target, target);
    QCOMPARE(reading.error.has_value(), refused);
    if (refused)
        QCOMPARE(*reading.error, QStringLiteral("Enter the target as a whole number, such as 10000."));
}

void TestClientAdminTexts::complianceSummaryAndHours_data()
{
    // Hours are given on a 24-hour clock and shown on a 12-hour clock joined by an en dash. For
    // example, 0 reads 12:00 AM, 12 reads 12:00 PM and 13 reads 1:00 PM.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("summary");

    QTest::newRow("defaults") << 6 << 22 << 15
                              << QString::fromUtf8(
                                     "Contact only 6:00 AM\u201310:00 PM. Exception: >15 days past due or "
                                     "with consent.");
    QTest::newRow("midnight and noon") << 0 << 12 << 0
                                       << QString::fromUtf8("Contact only 12:00 AM\u201312:00 PM. Exception: >0 days "
                                                            "past due or with consent.");
    QTest::newRow("11 and 13") << 11 << 13 << 30
                               << QString::fromUtf8("Contact only 11:00 AM\u20131:00 PM. Exception: >30 days past due "
                                                    "or with consent.");
    // The line follows the edited values, also ones that a save would refuse.
    QTest::newRow("end 0") << 6 << 0 << 15
                           << QString::fromUtf8("Contact only 6:00 AM\u201312:00 AM. Exception: >15 days past due or "
                                                "with consent.");
}

void TestClientAdminTexts::complianceSummaryAndHours()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, days);
    QFETCH(QString, summary);
    // Only the three hour and day fields change, and the rest keep their defaults.
    const ComplianceConfig config = ComplianceConfig::defaults().copyWith(
        {.callWindowStartHour = start, .callWindowEndHour = end, .pastDueOverrideDays = days});
    QCOMPARE(config.summaryLine(), summary);
    // A validation error appears exactly when the end hour is not after the start hour. For
    // example, 6 to 0 is refused, and so is an equal start and end.
    QCOMPARE(config.validationError().has_value(), end <= start);
}

void TestClientAdminTexts::stageColors_data()
{
    QTest::addColumn<QString>("stage");
    // Colours are 32-bit ARGB values. Stage names match case-sensitively, so "Lost" and the empty
    // string both get the same fallback value.
    QTest::addColumn<quint32>("colour");

    QTest::newRow("new") << "new" << quint32(0xFF2B6CB0);
    QTest::newRow("contacted") << "contacted" << quint32(0xFFC79A3B);
    QTest::newRow("follow_up") << "follow_up" << quint32(0xFFC98A0F);
    QTest::newRow("converted") << "converted" << quint32(0xFF2E7D5B);
    QTest::newRow("lost") << "lost" << quint32(0xFFB3352E);
    QTest::newRow("Lost, other case") << "Lost" << quint32(0xFF5B6472);
    QTest::newRow("empty") << "" << quint32(0xFF5B6472);
}

void TestClientAdminTexts::stageColors()
{
    QFETCH(QString, stage);
    QFETCH(quint32, colour);
    QCOMPARE(stageColor(stage), colour);
}

QTEST_GUILESS_MAIN(TestClientAdminTexts)
#include "tst_client_admin_texts.moc"
