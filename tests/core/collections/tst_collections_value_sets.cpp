/*
 * Checks the fixed code lists used across the collections screens and their display labels. It
 * also checks how dispositions are grouped and marked as connected, which days-past-due bucket a
 * day count falls in, and which activity types and account statuses count as contact attempts or
 * closed. Trimming of blank characters at the ends of text is covered as well. A name-to-function
 * map lets one table-driven slot check labels for all thirteen value sets. Rows cover listed
 * codes, unlisted codes, codes in another case and empty codes, and the fallback differs between
 * sets.
 */
#include "core/collections/account_status.h"
#include "core/collections/activity_type.h"
#include "core/collections/arrangement_status.h"
#include "core/collections/direction.h"
#include "core/collections/disposition.h"
#include "core/collections/dpd.h"
#include "core/collections/field_disposition.h"
#include "core/collections/pay_method.h"
#include "core/collections/response_type.h"
#include "core/collections/sort_rule.h"
#include "core/collections/team.h"
#include "core/collections/template_kind.h"
#include "core/collections/text_trim.h"
#include "core/collections/visit_status.h"

#include <QTest>

#include <functional>

using namespace virav;

namespace {

using LabelFunction = std::function<QString(QStringView)>;

// Maps each value set's name to its label function, so `labels()` can pick the function by the
// row's set name. The map is built once on first use. `at` throws for a name that is not listed,
// which stops the test instead of passing silently.
const std::map<QString, LabelFunction>& labelFunctions()
{
    static const std::map<QString, LabelFunction> functions{
        {QStringLiteral("Dpd"), &Dpd::label},
        {QStringLiteral("AccountStatus"), &AccountStatus::label},
        {QStringLiteral("Disposition"), &Disposition::label},
        {QStringLiteral("ActivityType"), &ActivityType::label},
        {QStringLiteral("SortRule"), &SortRule::label},
        {QStringLiteral("FieldDisposition"), &FieldDisposition::label},
        {QStringLiteral("ArrangementStatus"), &ArrangementStatus::label},
        {QStringLiteral("PayMethod"), &PayMethod::label},
        {QStringLiteral("Team"), &Team::label},
        {QStringLiteral("ResponseType"), &ResponseType::label},
        {QStringLiteral("Direction"), &Direction::label},
        {QStringLiteral("VisitStatus"), &VisitStatus::label},
        {QStringLiteral("TemplateKind"), &TemplateKind::label},
    };
    return functions;
}

}  // namespace

class TestCollectionsValueSets : public QObject {
    Q_OBJECT

private slots:
    void codeListsInDisplayOrder();
    void labels_data();
    void labels();
    void dispositionGroupsAndConnection_data();
    void dispositionGroupsAndConnection();
    void dpdBucketOfDays_data();
    void dpdBucketOfDays();
    void contactAttemptsAndClosedStatuses();
    void trimming_data();
    void trimming();
};

// Each list is compared in full, so adding, removing or reordering a code breaks the test. The
// order matters because it is the display order.
void TestCollectionsValueSets::codeListsInDisplayOrder()
{
    QCOMPARE(Dpd::codes(), QStringList({"current", "30", "60", "90", "120", "150", "180"}));
    QCOMPARE(AccountStatus::codes(), QStringList({"new", "in_progress", "ptp", "paid", "lost", "endorsed"}));
    QCOMPARE(Disposition::codes(),
             QStringList({"rpc", "tpc", "callback", "rejected", "dropped", "busy", "voicemail", "left_msg", "ptp",
                          "refused", "dispute", "paid", "no_answer", "wrong_number", "unattended", "ooca", "invalid",
                          "fast_busy", "follow_up"}));
    QCOMPARE(ActivityType::codes(),
             QStringList({"call", "sms", "field", "email", "note", "ptp", "payment", "assign", "status", "endorse"}));
    // Loggable activity types are the first seven codes. Assign, status and endorse are left out.
    QCOMPARE(ActivityType::loggableCodes(), QStringList({"call", "sms", "field", "email", "note", "ptp", "payment"}));
    QCOMPARE(SortRule::codes(), QStringList({"balance_desc", "balance_asc", "dpd_desc", "due_asc", "alloc_asc",
                                             "alloc_desc", "followup_asc", "attempts_asc", "lastattempt_asc"}));
    QCOMPARE(FieldDisposition::codes(),
             QStringList({"found", "not_found", "paid", "ptp", "refused", "moved", "skip", "restructure"}));
    QCOMPARE(ArrangementStatus::codes(), QStringList({"pending", "signed", "active", "completed", "broken"}));
    QCOMPARE(PayMethod::codes(), QStringList({"cash", "bank", "gcash", "check", "online", "other"}));
    QCOMPARE(Team::codes(), QStringList({"tele", "digital", "field", "legal"}));
    QCOMPARE(ResponseType::codes(), QStringList({"ptp", "niop", "nego", "dispute"}));
    QCOMPARE(Direction::codes(), QStringList({"out", "in"}));
    QCOMPARE(VisitStatus::codes(), QStringList({"scheduled", "completed", "cancelled"}));
    QCOMPARE(TemplateKind::codes(), QStringList({"letter", "sms"}));
    // The disposition groups run from the four connected groups to "other" and then "unconnected".
    QCOMPARE(Disposition::groups(), QStringList({"rpc", "tpc", "callback", "ptp", "other", "unconnected"}));
}

void TestCollectionsValueSets::labels_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");

    QTest::newRow("dpd current") << "Dpd"
                                 << "current"
                                 << "Current";
    QTest::newRow("dpd 180") << "Dpd"
                             << "180"
                             << "180 DPD";
    // Dpd labels any code that is not "current" as the code followed by " DPD", even unlisted
    // ones. "Current" in another case also becomes "Current DPD".
    QTest::newRow("dpd unlisted") << "Dpd"
                                  << "45"
                                  << "45 DPD";
    QTest::newRow("dpd other case") << "Dpd"
                                    << "Current"
                                    << "Current DPD";
    QTest::newRow("status") << "AccountStatus"
                            << "in_progress"
                            << "In Progress";
    // AccountStatus, Disposition and SortRule match codes case-sensitively and return an unmatched
    // code unchanged.
    QTest::newRow("status other case") << "AccountStatus"
                                       << "Paid"
                                       << "Paid";
    QTest::newRow("status unlisted") << "AccountStatus"
                                     << "archived"
                                     << "archived";
    QTest::newRow("disposition first") << "Disposition"
                                       << "rpc"
                                       << "Right Party Contact";
    QTest::newRow("disposition ooca") << "Disposition"
                                      << "ooca"
                                      << "Out of Coverage (OOCA)";
    QTest::newRow("disposition last") << "Disposition"
                                      << "follow_up"
                                      << "For Follow-up";
    QTest::newRow("disposition other case") << "Disposition"
                                            << "RPC"
                                            << "RPC";
    QTest::newRow("activity field") << "ActivityType"
                                    << "field"
                                    << "Field Visit";
    QTest::newRow("activity status") << "ActivityType"
                                     << "status"
                                     << "Status Change";
    QTest::newRow("sort arrow") << "SortRule"
                                << "balance_desc" << QString::fromUtf8("Balance (High \u2192 Low)");
    QTest::newRow("sort last attempt") << "SortRule"
                                       << "lastattempt_asc"
                                       << "Not called longest";
    QTest::newRow("sort unlisted") << "SortRule"
                                   << "name_asc"
                                   << "name_asc";
    QTest::newRow("field disposition") << "FieldDisposition"
                                       << "skip"
                                       << "Skip (unlocatable)";
    QTest::newRow("arrangement") << "ArrangementStatus"
                                 << "pending"
                                 << "Pending signature";
    QTest::newRow("pay gcash") << "PayMethod"
                               << "gcash"
                               << "GCash";
    QTest::newRow("pay other") << "PayMethod"
                               << "other"
                               << "Other";
    // PayMethod maps every unmatched code, including an empty one and a different case, to
    // "Other".
    QTest::newRow("pay empty") << "PayMethod"
                               << ""
                               << "Other";
    QTest::newRow("pay unlisted") << "PayMethod"
                                  << "crypto"
                                  << "Other";
    QTest::newRow("pay other case") << "PayMethod"
                                    << "Cash"
                                    << "Other";
    QTest::newRow("team digital") << "Team"
                                  << "digital"
                                  << "Digital (blast)";
    // An unlisted Team code, here empty, is returned unchanged.
    QTest::newRow("team unlisted") << "Team"
                                   << ""
                                   << "";
    QTest::newRow("response niop") << "ResponseType"
                                   << "niop"
                                   << "No Intention of Paying (NIOP)";
    QTest::newRow("direction in") << "Direction"
                                  << "in"
                                  << "Inbound";
    QTest::newRow("visit cancelled") << "VisitStatus"
                                     << "cancelled"
                                     << "Cancelled";
    QTest::newRow("template letter") << "TemplateKind"
                                     << "letter"
                                     << "Demand Letter";
}

void TestCollectionsValueSets::labels()
{
    QFETCH(QString, set);
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(labelFunctions().at(set)(code), label);
}

void TestCollectionsValueSets::dispositionGroupsAndConnection_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("connected");

    // rpc, tpc, callback and ptp each form their own group and count as connected.
    QTest::newRow("rpc") << "rpc"
                         << "rpc" << true;
    QTest::newRow("tpc") << "tpc"
                         << "tpc" << true;
    QTest::newRow("callback") << "callback"
                              << "callback" << true;
    QTest::newRow("ptp") << "ptp"
                         << "ptp" << true;
    // Rows are named by their code. Connected dispositions outside the four own groups fall under
    // "other".
    for (const char* code :
         {"rejected", "dropped", "busy", "voicemail", "left_msg", "refused", "dispute", "paid", "follow_up"})
        QTest::newRow(code) << code << "other" << true;
    // These six land in "unconnected" and are the only listed codes not counted as connected.
    for (const char* code : {"no_answer", "wrong_number", "unattended", "ooca", "invalid", "fast_busy"})
        QTest::newRow(code) << code << "unconnected" << false;
    // Unlisted, differently cased and empty codes are grouped as "other" but not connected, so the
    // "other" group alone does not mean a connection was made.
    QTest::newRow("unlisted") << "hung_up"
                              << "other" << false;
    QTest::newRow("other case") << "RPC"
                                << "other" << false;
    QTest::newRow("empty") << ""
                           << "other" << false;
}

void TestCollectionsValueSets::dispositionGroupsAndConnection()
{
    QFETCH(QString, code);
    QFETCH(QString, group);
    QFETCH(bool, connected);
    QCOMPARE(Disposition::group(code), group);
    QCOMPARE(Disposition::isConnected(code), connected);
}

void TestCollectionsValueSets::dpdBucketOfDays_data()
{
    QTest::addColumn<qlonglong>("days");
    QTest::addColumn<QString>("bucket");

    // Zero or negative days fall in "current". After that, each bucket's upper bound is inclusive
    // in steps of 30: 1 to 30 is "30", 31 to 60 is "60", and so on up to "150".
    QTest::newRow("negative") << -5LL << "current";
    QTest::newRow("0") << 0LL << "current";
    QTest::newRow("1") << 1LL << "30";
    QTest::newRow("30") << 30LL << "30";
    QTest::newRow("31") << 31LL << "60";
    QTest::newRow("60") << 60LL << "60";
    QTest::newRow("61") << 61LL << "90";
    QTest::newRow("91") << 91LL << "120";
    QTest::newRow("121") << 121LL << "150";
    QTest::newRow("150") << 150LL << "150";
    // Anything past 150 days, however large, falls in "180".
    QTest::newRow("151") << 151LL << "180";
    QTest::newRow("4000") << 4000LL << "180";
}

void TestCollectionsValueSets::dpdBucketOfDays()
{
    QFETCH(qlonglong, days);
    QFETCH(QString, bucket);
    QCOMPARE(Dpd::bucketFor(days), bucket);
}

void TestCollectionsValueSets::contactAttemptsAndClosedStatuses()
{
    // Only call, sms and field count as contact attempts, and the match is case-sensitive, so
    // "Call" does not count.
    QCOMPARE(ActivityType::contactAttemptCodes(), QStringList({"call", "sms", "field"}));
    QVERIFY(ActivityType::isContactAttempt(u"field"));
    QVERIFY(!ActivityType::isContactAttempt(u"email"));
    QVERIFY(!ActivityType::isContactAttempt(u"Call"));
    // Paid, lost and endorsed are the closed statuses, and a promise to pay is still open.
    QCOMPARE(AccountStatus::closedCodes(), QStringList({"paid", "lost", "endorsed"}));
    QVERIFY(AccountStatus::isClosed(u"endorsed"));
    QVERIFY(!AccountStatus::isClosed(u"ptp"));
    // An account with no team is treated as "tele", and a set team is kept as is.
    QCOMPARE(Team::effective(std::nullopt), QStringLiteral("tele"));
    QCOMPARE(Team::effective(QStringLiteral("legal")), QStringLiteral("legal"));
}

void TestCollectionsValueSets::trimming_data()
{
    // Trimming removes ordinary whitespace plus no-break spaces and byte-order marks, but only at
    // the ends. Characters inside the text are kept.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("plain") << "  a b  "
                           << "a b";
    QTest::newRow("no-break space") << QString::fromUtf8("\u00A0name\u00A0") << "name";
    QTest::newRow("byte-order mark") << QString::fromUtf8("\uFEFFheader") << "header";
    QTest::newRow("tabs and line ends") << "\t x\r\n"
                                        << "x";
    QTest::newRow("only blanks") << QString::fromUtf8(" \u00A0\uFEFF\t") << "";
    QTest::newRow("inner untouched") << QString::fromUtf8("a\u00A0\uFEFFb") << QString::fromUtf8("a\u00A0\uFEFFb");
}

void TestCollectionsValueSets::trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(trimText(text), trimmed);
    // Text counts as blank exactly when trimming leaves nothing, so the two functions agree on the
    // same set of blank characters.
    QCOMPARE(isBlankText(text), trimmed.isEmpty());
}

QTEST_GUILESS_MAIN(TestCollectionsValueSets)
#include "tst_collections_value_sets.moc"
