// Times the accounts workspace over a large collections database: one refresh of everything the
// account list shows, a search keystroke, and the per-account history look-ups, first on the
// schema alone and then with the performance indexes. Prints the figures and the peak memory.
//
//   bench_collections_workspace [accounts] [activities] [database file]
//
// Defaults: 200000 accounts, 2000000 activities, a temporary file. A database file that already
// holds accounts is measured as it is, without generating anything (its performance indexes are
// dropped for the first round and created again for the second).

#include "core/collections/account_status.h"
#include "core/collections/activity_type.h"
#include "core/collections/disposition.h"
#include "core/collections/dpd.h"
#include "core/collections/team.h"
#include "data/database/app_database.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_lookups.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/collections_summaries.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace virav;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kClients = 5;
constexpr int kAgentsPerClient = 8;
constexpr int kRuns = 5;
constexpr int kLookupAccounts = 200;

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

long peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

// ---------------------------------------------------------------- data generation

// A prepared INSERT reused for every row: bind, step, reset.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK)
            fail();
    }
    ~Insert() { sqlite3_finalize(statement_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    Insert& text(int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& integer(int index, qint64 value)
    {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Insert& null(int index)
    {
        sqlite3_bind_null(statement_, index);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(statement_) != SQLITE_DONE)
            fail();
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    [[noreturn]] void fail() const { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_))); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

struct Dataset {
    std::vector<QString> accountUuids;
    std::vector<QString> agentUuids;     // agentUuids[i] works client i / kAgentsPerClient + 1
    std::vector<std::vector<qint64>> agentClients;
};

class Generator {
public:
    explicit Generator(qint64 now) : now_(now) {}

    Dataset run(SqlConnection& c, int accounts, int activities)
    {
        Dataset data;
        Transaction transaction(c);
        addClientsAndAgents(c, data);
        addAccounts(c, data, accounts);
        addActivities(c, data, activities);
        addHistory(c, data, accounts / 2);
        transaction.commit();
        return data;
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    qint64 secondsAgo(qint64 maxSeconds) { return now_ - std::uniform_int_distribution<qint64>(0, maxSeconds)(random_); }
    template <class List>
    const auto& pick(const List& list) { return list[below(int(std::size(list)))]; }
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + below(10));
        return text;
    }

    void addClientsAndAgents(SqlConnection& c, Dataset& data)
    {
        Insert client(c.handle(), "INSERT INTO clients (uuid, name, code) VALUES (?, ?, ?)");
        for (int i = 1; i <= kClients; ++i)
            client.text(1, QUuid::createUuid().toString(QUuid::WithoutBraces)).text(2, QStringLiteral("Client %1 Bank").arg(i))
                .text(3, QStringLiteral("C%1").arg(i)).run();
        Insert user(c.handle(), "INSERT INTO users (uuid, name, username, password_hash, role) VALUES (?, ?, ?, 'x', ?)");
        Insert assignment(c.handle(), "INSERT INTO client_assignments (uuid, client_id, user_uuid) VALUES (?, ?, ?)");
        for (int i = 0; i < kClients * kAgentsPerClient; ++i) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            user.text(1, uuid).text(2, QStringLiteral("Agent %1").arg(i)).text(3, QStringLiteral("agent%1").arg(i))
                .text(4, QStringLiteral("agent")).run();
            const qint64 clientId = i / kAgentsPerClient + 1;
            assignment.text(1, QUuid::createUuid().toString(QUuid::WithoutBraces)).integer(2, clientId).text(3, uuid).run();
            data.agentUuids.push_back(uuid);
            data.agentClients.push_back({clientId});
        }
    }

    void addAccounts(SqlConnection& c, Dataset& data, int count)
    {
        static const char* const kFirst[] = {"Maria", "Jose", "Juan", "Ana", "Mark", "Grace", "John", "Rosa", "Paolo", "Liza",
                                             "Ramon", "Teresa", "Carlo", "Joy", "Miguel", "Kristine", "Andres", "Bea"};
        static const char* const kLast[] = {"Santos", "Reyes", "Cruz", "Bautista", "Ocampo", "Garcia", "Mendoza", "Torres",
                                            "Dela Cruz", "Villanueva", "Ramos", "Aquino", "Castillo", "Flores", "Navarro",
                                            "Soriano", "Domingo", "Lim", "Tan", "Gonzales"};
        static const char* const kCities[] = {"Quezon City", "Makati", "Pasig", "Cebu City", "Davao City", "Taguig", "Manila"};
        static const int kStatusWeights[] = {40, 30, 10, 8, 7, 5};  // in the order of AccountStatus::codes()
        Insert insert(c.handle(),
                      "INSERT INTO collection_accounts (uuid, customer_name, account_no, card_no, outstanding_cents,"
                      " aging_days, dpd_bucket, payment_due_date, phone, mobile, email, address, client, client_id,"
                      " allocation_date, raw_data, status, assigned_to, assigned_name, next_follow_up, attempts,"
                      " last_attempt_at, do_not_contact, consent_sms, endorsed_team, campaign, deleted_at)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString name = QStringLiteral("%1 %2").arg(QLatin1String(pick(kFirst)), QLatin1String(pick(kLast))).toUpper();
            const qint64 clientId = below(kClients) + 1;
            const int aging = below(400) - 20;
            const QString accountNo = QStringLiteral("ACC-%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString mobile = QStringLiteral("09") + digits(9);
            const QString address = QStringLiteral("%1 Rizal St., %2").arg(below(999)).arg(QLatin1String(pick(kCities)));
            insert.text(1, uuid).text(2, name).text(3, accountNo).text(4, QStringLiteral("4111") + digits(12));
            insert.integer(5, qint64(below(500000)) * 100 + below(100)).integer(6, aging).text(7, Dpd::bucketFor(aging));
            insert.integer(8, secondsAgo(400LL * 86400));
            chance(40) ? insert.text(9, QStringLiteral("02") + digits(7)) : insert.null(9);
            insert.text(10, mobile);
            chance(50) ? insert.text(11, QStringLiteral("debtor%1@example.com").arg(i)) : insert.null(11);
            chance(10) ? insert.null(12) : insert.text(12, chance(5) ? QString() : address);
            insert.text(13, QStringLiteral("Client %1 Bank").arg(clientId)).integer(14, clientId);
            insert.integer(15, secondsAgo(120LL * 86400));
            insert.text(16, QStringLiteral("{\"Account No\":\"%1\",\"Name\":\"%2\",\"Mobile\":\"%3\",\"Address\":\"%4\","
                                           "\"Outstanding\":\"%5\",\"Aging\":\"%6\",\"Branch\":\"Branch %7\","
                                           "\"Collector\":\"\",\"Product\":\"Credit Card\",\"Remarks\":\"\","
                                           "\"Employer\":\"Company %8 Inc.\",\"Placement\":\"P%9\"}")
                                .arg(accountNo, name, mobile, address)
                                .arg(below(500000))
                                .arg(aging)
                                .arg(below(40))
                                .arg(below(900))
                                .arg(below(12)));
            int roll = below(100);
            int status = 0;
            while (roll >= kStatusWeights[status]) {
                roll -= kStatusWeights[status];
                ++status;
            }
            insert.text(17, AccountStatus::codes().at(status));
            if (chance(85)) {
                const int agent = int(clientId - 1) * kAgentsPerClient + below(kAgentsPerClient);
                insert.text(18, data.agentUuids[agent]).text(19, QStringLiteral("Agent %1").arg(agent));
            } else {
                insert.null(18).null(19);
            }
            chance(40) ? insert.integer(20, now_ + 30LL * 86400 - below(60 * 86400)) : insert.null(20);
            insert.integer(21, below(30));
            chance(70) ? insert.integer(22, secondsAgo(60LL * 86400)) : insert.null(22);
            insert.integer(23, chance(3) ? 1 : 0).integer(24, chance(60) ? 1 : 0);
            chance(80) ? insert.null(25) : insert.text(25, pick(Team::codes()));
            chance(10) ? insert.null(26) : insert.text(26, QStringLiteral("C%1-Campaign %2").arg(clientId).arg(below(8)));
            chance(1) ? insert.integer(27, secondsAgo(30LL * 86400)) : insert.null(27);
            insert.run();
            data.accountUuids.push_back(uuid);
        }
    }

    void addActivities(SqlConnection& c, const Dataset& data, int count)
    {
        static const char* const kTypes[] = {"call", "call", "call", "call", "call", "call", "call", "call", "call", "call",
                                             "call", "call", "sms",  "sms",  "sms",  "sms",  "field", "note", "note", "email",
                                             "payment", "assign"};
        Insert insert(c.handle(),
                      "INSERT INTO collection_activities (uuid, account_uuid, agent_uuid, agent_name, type, disposition,"
                      " remarks, connected, disposition_group, occurred_at, created_at, updated_at)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const QString type = QLatin1String(pick(kTypes));
            const int agent = below(int(data.agentUuids.size()));
            const qint64 at = secondsAgo(180LL * 86400);
            insert.text(1, QUuid::createUuid().toString(QUuid::WithoutBraces)).text(2, pick(data.accountUuids));
            insert.text(3, data.agentUuids[agent]).text(4, QStringLiteral("Agent %1").arg(agent)).text(5, type);
            if (ActivityType::isContactAttempt(type)) {
                const QString disposition = pick(Disposition::codes());
                insert.text(6, disposition).integer(8, Disposition::isConnected(disposition) ? 1 : 0)
                    .text(9, Disposition::group(disposition));
            } else {
                insert.null(6).null(8).null(9);
            }
            insert.text(7, QStringLiteral("Remarks of activity %1").arg(i));
            insert.integer(10, at).integer(11, at).integer(12, at);
            insert.run();
        }
    }

    void addHistory(SqlConnection& c, const Dataset& data, int count)
    {
        Insert visit(c.handle(), "INSERT INTO field_visits (uuid, account_uuid, area, status, notes, created_at)"
                                 " VALUES (?, ?, 'Area', 'scheduled', 'Visit notes', ?)");
        Insert trace(c.handle(), "INSERT INTO skiptrace_logs (uuid, account_uuid, found_contact, source, created_at)"
                                 " VALUES (?, ?, '09170000000', 'social media', ?)");
        Insert arrangement(c.handle(), "INSERT INTO payment_arrangements (uuid, account_uuid, amount_cents, schedule, created_at)"
                                       " VALUES (?, ?, 500000, 'monthly', ?)");
        for (int i = 0; i < count; ++i) {
            for (Insert* insert : {&visit, &trace, &arrangement}) {
                insert->text(1, QUuid::createUuid().toString(QUuid::WithoutBraces)).text(2, pick(data.accountUuids));
                insert->integer(3, secondsAgo(180LL * 86400)).run();
            }
        }
    }

    qint64 now_;
    std::mt19937_64 random_{20260315};
};

// The accounts and agents of a file generated before.
Dataset loadDataset(SqlConnection& c)
{
    Dataset data;
    c.forEachRow(QStringLiteral("SELECT uuid FROM collection_accounts ORDER BY id"), {},
                 [&data](const ResultRow& row) { data.accountUuids.push_back(*row.text(u"uuid")); });
    const QString assignments = QStringLiteral("SELECT user_uuid, client_id FROM client_assignments ORDER BY id");
    c.forEachRow(assignments, {}, [&data](const ResultRow& row) {
        data.agentUuids.push_back(*row.text(u"user_uuid"));
        data.agentClients.push_back({*row.integer(u"client_id")});
    });
    return data;
}

void dropPerformanceIndexes(SqlConnection& c)
{
    const QRegularExpression name(QStringLiteral("IF NOT EXISTS (\\w+)"));
    for (const QString& statement : performanceIndexStatements())
        c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + name.match(statement).captured(1));
}

// The pages in use, in MiB (a dropped index leaves free pages behind, which are not counted).
double fileMiB(SqlConnection& c)
{
    auto pragma = [&c](const QString& name) {
        return double(c.selectFirst(QStringLiteral("PRAGMA ") + name)->integer(name).value_or(0));
    };
    const double pages = pragma(QStringLiteral("page_count")) - pragma(QStringLiteral("freelist_count"));
    return pages * pragma(QStringLiteral("page_size")) / (1024.0 * 1024.0);
}

// ---------------------------------------------------------------- measuring

struct Stats {
    double median = 0;
    double max = 0;
};

Stats stats(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// Runs the action once to warm the caches, then kRuns times.
Stats measure(const std::function<void()>& action)
{
    action();
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = SteadyClock::now();
        action();
        samples.push_back(millisecondsSince(start));
    }
    return stats(samples);
}

struct Repositories {
    explicit Repositories(AppDatabase& db) : query(db), summaries(db), lookups(db), clients(db) {}
    CollectionsQuery query;
    CollectionsSummaries summaries;
    CollectionsLookups lookups;
    ClientsRepository clients;
};

// One refresh of the workspace as the account list's state objects run it: every job submitted at
// once to the database worker, done when the last one is.
void refresh(const Repositories& r, const AccountsQuery& query, const AccountScope& scope)
{
    auto page = r.query.accounts(query, scope);
    auto count = r.query.accountsCount(query, scope);
    auto dpd = r.summaries.dpdSummary(query, scope);
    auto campaigns = r.query.distinctCampaigns(query.clientId);
    auto due = r.summaries.dueCount();
    auto teams = r.summaries.teamCounts();
    auto today = r.summaries.segregationToday();
    auto perClient = r.clients.accountCounts();
    page.waitForFinished();
    count.waitForFinished();
    dpd.waitForFinished();
    campaigns.waitForFinished();
    due.waitForFinished();
    teams.waitForFinished();
    today.waitForFinished();
    perClient.waitForFinished();
}

void printRow(const char* what, const Stats& s, double aim)
{
    std::printf("  %-52s %9.2f %9.2f   %s\n", what, s.median, s.max, s.max <= aim ? "ok" : "ABOVE AIM");
}

void runMeasurements(const Repositories& r, const Dataset& data)
{
    const AccountScope superAdmin = AccountScope::unrestricted();
    const AccountScope admin{std::set<qint64>{1, 2}, std::nullopt};
    const AccountScope agent{std::set<qint64>(data.agentClients[0].begin(), data.agentClients[0].end()), data.agentUuids[0]};
    const AccountsQuery defaults;

    std::printf("  %-52s %9s %9s\n", "workspace refresh (page, count and 6 summaries)", "median ms", "max ms");
    printRow("super admin, no filter", measure([&] { refresh(r, defaults, superAdmin); }), 150);
    printRow("admin of 2 clients, no filter", measure([&] { refresh(r, defaults, admin); }), 150);
    printRow("agent of 1 client, no filter", measure([&] { refresh(r, defaults, agent); }), 150);
    printRow("super admin, client + DPD + callable",
             measure([&] {
                 refresh(r, defaults.copyWith({.dpd = QStringLiteral("90"), .clientId = 3, .callableOnly = true}), superAdmin);
             }),
             150);
    printRow("super admin, due today, follow-up sort",
             measure([&] {
                 refresh(r, defaults.copyWith({.dueOnly = true, .sortRule = QStringLiteral("followup_asc")}), superAdmin);
             }),
             150);
    printRow("super admin, page 50",
             measure([&] { refresh(r, defaults.copyWith({.page = 50}), superAdmin); }), 150);

    std::printf("  search keystroke (a refresh with the search text)\n");
    printRow("super admin, \"dela c\"",
             measure([&] { refresh(r, defaults.copyWith({.search = QStringLiteral("dela c")}), superAdmin); }), 150);
    printRow("super admin, \"ACC-0012\"",
             measure([&] { refresh(r, defaults.copyWith({.search = QStringLiteral("ACC-0012")}), superAdmin); }), 150);
    printRow("agent, \"santos\"",
             measure([&] { refresh(r, defaults.copyWith({.search = QStringLiteral("santos")}), agent); }), 150);

    std::printf("  single jobs of the default refresh (super admin)\n");
    printRow("accounts page", measure([&] { r.query.accounts(defaults, superAdmin).waitForFinished(); }), 150);
    printRow("match count", measure([&] { r.query.accountsCount(defaults, superAdmin).waitForFinished(); }), 150);
    printRow("DPD summary", measure([&] { r.summaries.dpdSummary(defaults, superAdmin).waitForFinished(); }), 150);
    printRow("campaigns", measure([&] { r.query.distinctCampaigns(std::nullopt).waitForFinished(); }), 150);
    printRow("due count", measure([&] { r.summaries.dueCount().waitForFinished(); }), 150);
    printRow("team counts", measure([&] { r.summaries.teamCounts().waitForFinished(); }), 150);
    printRow("today's segregation", measure([&] { r.summaries.segregationToday().waitForFinished(); }), 150);
    printRow("account counts per client", measure([&] { r.clients.accountCounts().waitForFinished(); }), 150);
    printRow("status summary (dashboard)", measure([&] { r.summaries.statusSummary().waitForFinished(); }), 150);

    std::printf("  page of every sort rule (super admin, no filter)\n");
    for (const QString& rule : SortRule::codes()) {
        const QByteArray label = rule.toUtf8();
        printRow(label.constData(),
                 measure([&] { r.query.accounts(defaults.copyWith({.sortRule = rule}), superAdmin).waitForFinished(); }), 150);
    }

    std::printf("  per-account look-ups, %d accounts each\n", kLookupAccounts);
    std::mt19937 random(7);
    std::vector<QString> sample;
    for (int i = 0; i < kLookupAccounts; ++i)
        sample.push_back(data.accountUuids[random() % data.accountUuids.size()]);
    auto perAccount = [&sample](const std::function<void(const QString&)>& lookup) {
        lookup(sample.front());
        std::vector<double> samples;
        for (const QString& uuid : sample) {
            const auto start = SteadyClock::now();
            lookup(uuid);
            samples.push_back(millisecondsSince(start));
        }
        return stats(samples);
    };
    printRow("activities", perAccount([&](const QString& uuid) { r.lookups.activities(uuid).waitForFinished(); }), 10);
    printRow("visits", perAccount([&](const QString& uuid) { r.lookups.visits(uuid).waitForFinished(); }), 10);
    printRow("skip traces", perAccount([&](const QString& uuid) { r.lookups.skiptraces(uuid).waitForFinished(); }), 10);
    printRow("latest arrangement",
             perAccount([&](const QString& uuid) { r.lookups.latestArrangement(uuid).waitForFinished(); }), 10);
    printRow("account by uuid", perAccount([&](const QString& uuid) { r.query.account(uuid).waitForFinished(); }), 10);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int accounts = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int activities = argc > 2 ? std::atoi(argv[2]) : 2000000;

    QTemporaryDir dir;
    AppDatabase db(argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("virav.db")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    auto start = SteadyClock::now();
    Dataset data = db.runAndWait([](SqlConnection& c) { return loadDataset(c); });
    if (data.accountUuids.empty()) {
        data = db.runAndWait([&](SqlConnection& c) { return Generator(now).run(c, accounts, activities); });
        std::printf("generated %d accounts across %d clients, %d activities and %d each of visits, skip traces and "
                    "arrangements in %.1f s\n",
                    accounts, kClients, activities, accounts / 2, millisecondsSince(start) / 1000.0);
    } else {
        std::printf("measuring the %zu accounts of %s\n", data.accountUuids.size(), qPrintable(db.filePath()));
    }
    db.runAndWait([](SqlConnection& c) { dropPerformanceIndexes(c); });

    const Repositories repositories(db);
    std::printf("\nwithout the performance indexes (aim: refresh 150 ms, look-up 10 ms)\n");
    runMeasurements(repositories, data);

    const double sizeBefore = db.runAndWait(fileMiB);
    start = SteadyClock::now();
    db.runAndWait([](SqlConnection& c) { createPerformanceIndexes(c); });
    std::printf("\ncreated %lld performance indexes in %.1f s; the file grew from %.0f to %.0f MiB\n",
                static_cast<long long>(performanceIndexStatements().size()), millisecondsSince(start) / 1000.0, sizeBefore,
                db.runAndWait(fileMiB));
    start = SteadyClock::now();
    db.runAndWait([](SqlConnection& c) { createPerformanceIndexes(c); });
    std::printf("a later opening finds them in %.2f ms\n", millisecondsSince(start));

    std::printf("\nwith the performance indexes\n");
    runMeasurements(repositories, data);

    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
