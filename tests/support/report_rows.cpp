/*
 * Seeds a temporary database with a fixed report portfolio, all inside one transaction. It holds
 * twelve accounts, activities in March 2026 by Ana, by Ben and by no agent, one call and one
 * payment in February, six payments and four field visits. Rows start from the shared activityRow
 * and accountRow helpers and are then filled in field by field. The two insert helpers keep the
 * repeated fields in one place. seedManyCalls adds a run of calls one minute apart for tests that
 * need many rows.
 */
#include "support/report_rows.h"

#include "core/platform/uuid.h"
#include "support/collections_rows.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"

namespace virav::test {
namespace {

// Every seeded time falls in 2026 with zero seconds, in local time. For example, reportRowsAt(3,
// 2, 10, 15) is 2 March 2026 at 10:15.
QDateTime reportRowsAt(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// Holds the fields the report rows vary. Optionals left unset are copied into the row as empty.
struct ReportRowsActivity {
    QString account;
    std::optional<QString> agentUuid;
    std::optional<QString> agentName;
    QString type;
    QDateTime at;
    std::optional<bool> connected = std::nullopt;
    std::optional<QString> disposition = std::nullopt;
    std::optional<QString> group = std::nullopt;
    std::optional<bool> ptpKept = std::nullopt;
    std::optional<QString> remarks = std::nullopt;
    std::optional<QString> responseType = std::nullopt;
    std::optional<qint64> attemptNo = std::nullopt;
};

void reportRowsInsertActivity(SqlConnection& c, const ReportRowsActivity& a)
{
    auto row = activityRow(a.account, a.type);
    row.agentUuid = a.agentUuid;
    row.agentName = a.agentName;
    row.occurredAt = a.at;
    row.connected = a.connected;
    row.disposition = a.disposition;
    row.dispositionGroup = a.group;
    row.ptpKept = a.ptpKept;
    row.remarks = a.remarks;
    row.responseType = a.responseType;
    row.attemptNo = a.attemptNo;
    // Every activity is outgoing, whatever its type.
    row.direction = std::optional(QStringLiteral("out"));
    c.insert(row);
}

void reportRowsInsertPayment(SqlConnection& c, const std::optional<QString>& agentUuid,
                             const std::optional<QString>& agentName, const QDateTime& at, qint64 cents)
{
    // Every payment is on acc-1, with a new id and cfRateBps fixed at 1500.
    auto row = CollectionPaymentsCompanion::insert(platform::newUuid(), QStringLiteral("acc-1"), at);
    row.agentUuid = agentUuid;
    row.agentName = agentName;
    row.amountCents = cents;
    row.cfRateBps = 1500;
    c.insert(row);
}

}  // namespace

const QString ReportPortfolio::kAnaUuid = QStringLiteral("agent-ana");
const QString ReportPortfolio::kBenUuid = QStringLiteral("agent-ben");
const QString ReportPortfolio::kCaraUuid = QStringLiteral("agent-cara");

// The CSV line expected for the first seeded call. The name holding a comma is quoted, and the
// remark's quotes are doubled, with its line break kept inside the quotes.
QString ReportPortfolio::connectedCallLogLine()
{
    return QStringLiteral("2026-03-02 10:15,\"DELA CRUZ, JUAN\",Ana Reyes,call,out,Right Party Contact,Yes,rpc,1,"
                          "Promise to Pay,\"Said \"\"call later\"\"\nat noon\"");
}

void ReportPortfolio::seed(TempDatabase& temp)
{
    temp.run([](SqlConnection& c) {
        // Everything is committed only after the last insert, so a test never sees part of the
        // portfolio.
        Transaction transaction(c);
        const char* const names[] = {"DELA CRUZ, JUAN", "MARIA SANTOS",    "JOSE REYES",   "ANA BAUTISTA",
                                     "GRACE OCAMPO",    "JOHN GARCIA",     "ROSA MENDOZA", "PAOLO TORRES",
                                     "LIZA NAVARRO",    "MARK VILLANUEVA", "CARLO DIZON",  "TESS AQUINO"};
        // Accounts acc-1 to acc-12 take the names in order, so acc-1 is "DELA CRUZ, JUAN" and
        // acc-12 is "TESS AQUINO".
        for (int i = 0; i < 12; ++i) {
            auto account = accountRow(QString::fromLatin1(names[i]));
            account.uuid = QStringLiteral("acc-%1").arg(i + 1);
            c.insert(account);
        }
        const std::optional<QString> ana = ReportPortfolio::kAnaUuid;
        const std::optional<QString> anaName = QStringLiteral("Ana Reyes");
        const std::optional<QString> ben = ReportPortfolio::kBenUuid;
        const std::optional<QString> benName = QStringLiteral("Ben Cruz");
        // The only connected call on acc-1. Its remarks hold quotes and a line break, which
        // connectedCallLogLine expects escaped.
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-1"),
                                     .agentUuid = ana,
                                     .agentName = anaName,
                                     .type = QStringLiteral("call"),
                                     .at = reportRowsAt(3, 2, 10, 15),
                                     .connected = true,
                                     .disposition = QStringLiteral("rpc"),
                                     .group = QStringLiteral("rpc"),
                                     .remarks = QStringLiteral("Said \"call later\"\nat noon"),
                                     .responseType = QStringLiteral("ptp"),
                                     .attemptNo = 1});
        // Seven calls by Ana on acc-2 to acc-8, from 3 to 9 March at 9:00. The first six are
        // unconnected no-answers. The seventh, on acc-8 on 9 March, leaves connection and
        // disposition empty. Only the first carries ptpKept false.
        for (int i = 0; i < 7; ++i) {
            ReportRowsActivity call{.account = QStringLiteral("acc-%1").arg(2 + i),
                                    .agentUuid = ana,
                                    .agentName = anaName,
                                    .type = QStringLiteral("call"),
                                    .at = reportRowsAt(3, 3 + i, 9)};
            if (i < 6) {
                call.connected = false;
                call.disposition = QStringLiteral("no_answer");
                call.group = QStringLiteral("unconnected");
            }
            if (i == 0)
                call.ptpKept = false;
            reportRowsInsertActivity(c, call);
        }
        // Ben's three texts, on acc-9 to acc-11 from 4 to 6 March: a connected tpc, a connected
        // ptp with ptpKept true, and an unconnected no-answer.
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-9"),
                                     .agentUuid = ben,
                                     .agentName = benName,
                                     .type = QStringLiteral("sms"),
                                     .at = reportRowsAt(3, 4, 11),
                                     .connected = true,
                                     .disposition = QStringLiteral("tpc"),
                                     .group = QStringLiteral("tpc")});
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-10"),
                                     .agentUuid = ben,
                                     .agentName = benName,
                                     .type = QStringLiteral("sms"),
                                     .at = reportRowsAt(3, 5, 11),
                                     .connected = true,
                                     .disposition = QStringLiteral("ptp"),
                                     .group = QStringLiteral("ptp"),
                                     .ptpKept = true});
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-11"),
                                     .agentUuid = ben,
                                     .agentName = benName,
                                     .type = QStringLiteral("sms"),
                                     .at = reportRowsAt(3, 6, 11),
                                     .connected = false,
                                     .disposition = QStringLiteral("no_answer"),
                                     .group = QStringLiteral("unconnected")});
        // A field activity with no agent, on acc-gone, an account that was never seeded.
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-gone"),
                                     .agentUuid = std::nullopt,
                                     .agentName = std::nullopt,
                                     .type = QStringLiteral("field"),
                                     .at = reportRowsAt(3, 7, 14),
                                     .connected = false});
        // A note and a payment activity by Ana on acc-12 on 8 March, and then Ben's connected call
        // there on 20 February, outside March.
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-12"),
                                     .agentUuid = ana,
                                     .agentName = anaName,
                                     .type = QStringLiteral("note"),
                                     .at = reportRowsAt(3, 8, 9)});
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-12"),
                                     .agentUuid = ana,
                                     .agentName = anaName,
                                     .type = QStringLiteral("payment"),
                                     .at = reportRowsAt(3, 8, 10)});
        reportRowsInsertActivity(c, {.account = QStringLiteral("acc-12"),
                                     .agentUuid = ben,
                                     .agentName = benName,
                                     .type = QStringLiteral("call"),
                                     .at = reportRowsAt(2, 20, 10),
                                     .connected = true});

        // All on acc-1. In March, Ana pays 1,234.50 and 20,000.00, which makes 21,234.50. Cara,
        // who has no activity, pays 3,000.00. Ben pays 500.00 in March and 700.00 in February, and
        // 100.00 comes in with no agent.
        reportRowsInsertPayment(c, ana, anaName, reportRowsAt(3, 2, 12), 123450);
        reportRowsInsertPayment(c, ana, anaName, reportRowsAt(3, 6, 12), 2000000);
        reportRowsInsertPayment(c, ReportPortfolio::kCaraUuid, QStringLiteral("Santos, Cara"), reportRowsAt(3, 7, 12),
                                300000);
        reportRowsInsertPayment(c, ben, benName, reportRowsAt(3, 8, 12), 50000);
        reportRowsInsertPayment(c, std::nullopt, std::nullopt, reportRowsAt(3, 9, 12), 10000);
        reportRowsInsertPayment(c, ben, benName, reportRowsAt(2, 21, 12), 70000);

        // visit-1 on acc-2 is scheduled for 12 March in Quezon City. visit-2 on acc-3 is completed
        // with a signed ptp. visit-3 on acc-4 is cancelled.
        auto scheduled = FieldVisitsCompanion::insert(QStringLiteral("visit-1"), QStringLiteral("acc-2"));
        scheduled.status = QStringLiteral("scheduled");
        scheduled.area = std::optional(QStringLiteral("Quezon City"));
        scheduled.scheduledDate = std::optional(reportRowsAt(3, 12, 9));
        c.insert(scheduled);
        auto completed = FieldVisitsCompanion::insert(QStringLiteral("visit-2"), QStringLiteral("acc-3"));
        completed.status = QStringLiteral("completed");
        completed.area = std::optional(QStringLiteral("Makati"));
        completed.disposition = std::optional(QStringLiteral("ptp"));
        completed.result = std::optional(QStringLiteral("Will pay on the 15th"));
        completed.signedPtp = true;
        completed.scheduledDate = std::optional(reportRowsAt(3, 5, 9));
        c.insert(completed);
        auto cancelled = FieldVisitsCompanion::insert(QStringLiteral("visit-3"), QStringLiteral("acc-4"));
        cancelled.status = QStringLiteral("cancelled");
        // An empty string rather than none, so the area is present but blank.
        cancelled.area = std::optional(QString());
        cancelled.disposition = std::optional(QStringLiteral("moved"));
        cancelled.scheduledDate = std::optional(reportRowsAt(3, 6, 9));
        c.insert(cancelled);
        auto deleted = FieldVisitsCompanion::insert(QStringLiteral("visit-4"), QStringLiteral("acc-5"));
        // visit-4 on acc-5 is set only as deleted, on 1 March, before every other March row.
        deleted.deletedAt = std::optional(reportRowsAt(3, 1, 9));
        c.insert(deleted);
        transaction.commit();
    });
}

// Adds count calls by one agent on acc-1, starting 15 March 2026 at 8:00 and one minute apart. The
// 100th call, with i = 99, is at 9:39, and a count above 960 runs past midnight into 16 March.
void seedManyCalls(TempDatabase& temp, int count)
{
    temp.run([count](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < count; ++i) {
            auto row = activityRow(QStringLiteral("acc-1"), QStringLiteral("call"));
            row.occurredAt = QDateTime(QDate(2026, 3, 15), QTime(8, 0)).addSecs(60 * i);
            row.agentUuid = std::optional(QStringLiteral("agent-many"));
            row.agentName = std::optional(QStringLiteral("Many Calls"));
            c.insert(row);
        }
        transaction.commit();
    });
}

}  // namespace virav::test
