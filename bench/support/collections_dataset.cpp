/*
 * Generates the synthetic collections portfolio that the benchmarks measure against, or reads back
 * one already in a file. DatasetWriter fills the tables inside one transaction through reusable
 * prepared Insert statements, and draws its random values from one fixed-seed generator. Before it
 * writes, it drops the generated tables' indexes and triggers; at the end it recreates them and
 * rebuilds the derived tables. Clients and agents must come before accounts, and accounts before
 * activities, history and payments, because each later step picks from the uuids that earlier
 * steps collected in the Dataset. openDataset reuses a file that already holds accounts and
 * generates only when it holds none.
 */
#include "support/collections_dataset.h"

#include "support/bench_timing.h"
#include "support/event_waits.h"

#include "core/collections/account_status.h"
#include "core/collections/activity_type.h"
#include "core/collections/disposition.h"
#include "core/collections/dpd.h"
#include "core/collections/team.h"
#include "data/database/account_attempts.h"
#include "data/database/account_search_index.h"
#include "data/database/activity_day_figures.h"
#include "data/database/bulk_write_cache.h"
#include "tables/database_error.h"

#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace virav::bench {
namespace {

// A prepared INSERT reused for every row: bind, step, reset.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : db_(db)
    {
        // A failed prepare, such as a missing table or column, throws with the connection's
        // message, so an Insert never exists without a statement.
        if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK)
            fail();
    }
    // The statement is finalized once, here; copying is deleted because two copies would finalize
    // the same handle.
    ~Insert() { sqlite3_finalize(statement_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    Insert& text(int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because utf8 is destroyed
        // when text returns, before run steps the statement.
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
        // Any result but SQLITE_DONE throws, for example a constraint violation; an INSERT returns
        // no rows, so SQLITE_ROW also counts as a failure.
        if (sqlite3_step(statement_) != SQLITE_DONE)
            fail();
        // Reset rewinds the statement for the next row, and clear_bindings sets every parameter
        // back to NULL, so a column that one row leaves unbound cannot inherit the previous row's
        // value.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    // sqlite3_errmsg describes the most recent failed call on the connection, which is the prepare
    // or step just checked.
    [[noreturn]] void fail() const { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_))); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// The tables the portfolio fills with many rows.
const char* const kGeneratedTables[] = {"collection_accounts",   "field_visits",         "skiptrace_logs",
                                        "collection_activities", "payment_arrangements", "collection_payments"};

// Builds the quoted, comma-separated list of all six kGeneratedTables for an SQL IN clause, in the
// form 'collection_accounts', 'field_visits', and so on.
QString generatedTablesList()
{
    QStringList names;
    for (const char* table : kGeneratedTables)
        names << QStringLiteral("'%1'").arg(QLatin1String(table));
    return names.join(QStringLiteral(", "));
}

// A secondary index or a trigger costs every inserted row a random write into a tree (and a
// trigger makes SQLite journal each statement's pages), so the generated tables go without them
// while they fill. Returns the statements that create them again as the schema has them, indexes
// before triggers; the unique keys of the tables themselves stay.
QStringList takeAwayIndexesAndTriggers(SqlConnection& c)
{
    // sql IS NOT NULL leaves out the automatic indexes that SQLite makes for UNIQUE and PRIMARY
    // KEY constraints, which have no SQL text; these are the unique keys that stay.
    const QString owned = QStringLiteral("FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL"
                                         " AND tbl_name IN (%1)")
                              .arg(generatedTablesList());
    QStringList statements;
    std::vector<std::pair<QString, QString>> drops;
    // ORDER BY type puts 'index' rows before 'trigger' rows, which gives the returned statements
    // their index-first order. The drops are only collected here and issued after the query ends,
    // so sqlite_master is not changed while it is still being read.
    c.forEachRow(QStringLiteral("SELECT type, name, sql ") + owned + QStringLiteral(" ORDER BY type, name"), {},
                 [&](const ResultRow& row) {
                     statements << *row.text(u"sql");
                     // The type is upper-cased to become the keyword, so the row (index, x)
                     // becomes DROP INDEX "x".
                     drops.emplace_back(row.text(u"type")->toUpper(), *row.text(u"name"));
                 });
    for (const auto& [type, name] : drops)
        c.execute(QStringLiteral("DROP %1 \"%2\"").arg(type, name));
    // The change tracker's authorizer may silently skip what it does not allow; a left-over index
    // would only make the run slow, a left-over trigger would count its rows twice.
    if (c.selectFirst(QStringLiteral("SELECT 1 ") + owned))
        throw DatabaseError(QStringLiteral("the indexes and triggers of the generated tables could not be dropped"));
    return statements;
}

// The working set of a large portfolio's trees while it is written: the unique keys, filled in
// random order, are about 300 MiB at 2,000,000 accounts.
constexpr qint64 kGenerationCacheKiB = 1024 * 1024;

class DatasetWriter {
public:
    explicit DatasetWriter(qint64 now) : now_(now) {}

    Dataset run(SqlConnection& c, int accounts, int activities)
    {
        Dataset data;
        // The bulk-write cache is 1,048,576 KiB, that is 1 GiB, which is above the roughly 300 MiB
        // working set described above. It is built before the transaction, so it is destroyed
        // after the transaction.
        const BulkWriteCache cache(c, kGenerationCacheKiB);
        Transaction transaction(c);
        const QStringList deferred = takeAwayIndexesAndTriggers(c);
        // Accounts draw agents from data.agentUuids, which addClientsAndAgents fills, and the
        // later steps pick from data.accountUuids. For example, 200,000 accounts give 100,000 rows
        // in each history table and 50,000 payments.
        addClientsAndAgents(c, data);
        addAccounts(c, data, accounts);
        addActivities(c, data, activities);
        addHistory(c, data, accounts / 2);
        addPayments(c, data, accounts / 4);
        // Each index is built once over the full table. The indexes and triggers are back before
        // the rebuilds and the attempts pass run.
        for (const QString& statement : deferred)
            c.execute(statement);
        // What the triggers would have kept in step, counted once over all the rows.
        AccountSearchIndex::rebuild(c);
        ActivityDayFigures::rebuild(c);
        // As the application keeps them: each account's attempts and their numbers are what its
        // contact attempts on record say (none for an account without any).
        AccountAttempts(c).followAllAfter(0);
        transaction.commit();
        return data;
    }

private:
    // A uniform integer from 0 to n - 1. chance(25) is true when a draw below 100 lands in 0..24,
    // which is one time in four.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    qint64 secondsAgo(qint64 maxSeconds)
    {
        // Both ends are included: secondsAgo(86400) is anywhere from now back to exactly one day
        // ago.
        return now_ - std::uniform_int_distribution<qint64>(0, maxSeconds)(random_);
    }
    template <class List>
    decltype(auto) pick(const List& list)
    {
        // std::size works for C arrays and for any type with a size() member, such as
        // AccountUuids. decltype(auto) returns a reference into an array, but a fresh QString from
        // AccountUuids, whose operator[] returns by value.
        return list[below(int(std::size(list)))];
    }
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
            client.text(1, QUuid::createUuid().toString(QUuid::WithoutBraces))
                .text(2, QStringLiteral("Client %1 Bank").arg(i))
                .text(3, QStringLiteral("C%1").arg(i))
                .run();
        Insert user(c.handle(),
                    "INSERT INTO users (uuid, name, username, password_hash, role) VALUES (?, ?, ?, 'x', ?)");
        Insert assignment(c.handle(), "INSERT INTO client_assignments (uuid, client_id, user_uuid) VALUES (?, ?, ?)");
        for (int i = 0; i < kClients * kAgentsPerClient; ++i) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            user.text(1, uuid)
                .text(2, QStringLiteral("Agent %1").arg(i))
                .text(3, QStringLiteral("agent%1").arg(i))
                .text(4, QStringLiteral("agent"))
                .run();
            // Agents are laid out client by client: with kAgentsPerClient = 8, agents 0..7 go to
            // client 1, agents 8..15 to client 2, and agent 39 to client 5.
            const qint64 clientId = i / kAgentsPerClient + 1;
            assignment.text(1, QUuid::createUuid().toString(QUuid::WithoutBraces))
                .integer(2, clientId)
                .text(3, uuid)
                .run();
            data.agentUuids.push_back(uuid);
            // Each agent's entry in agentClients is a one-element list holding its single client.
            data.agentClients.push_back({clientId});
        }
    }

    void addAccounts(SqlConnection& c, Dataset& data, int count)
    {
        static const char* const kFirst[] = {"Maria", "Jose", "Juan",   "Ana",      "Mark",   "Grace",
                                             "John",  "Rosa", "Paolo",  "Liza",     "Ramon",  "Teresa",
                                             "Carlo", "Joy",  "Miguel", "Kristine", "Andres", "Bea"};
        static const char* const kLast[] = {"Santos",  "Reyes",   "Cruz",     "Bautista",  "Ocampo",
                                            "Garcia",  "Mendoza", "Torres",   "Dela Cruz", "Villanueva",
                                            "Ramos",   "Aquino",  "Castillo", "Flores",    "Navarro",
                                            "Soriano", "Domingo", "Lim",      "Tan",       "Gonzales"};
        static const char* const kCities[] = {"Quezon City", "Makati", "Pasig", "Cebu City",
                                              "Davao City",  "Taguig", "Manila"};
        static const int kStatusWeights[] = {40, 30, 10, 8, 7, 5};  // in the order of AccountStatus::codes()
        Insert insert(c.handle(),
                      "INSERT INTO collection_accounts (uuid, customer_name, account_no, card_no, outstanding_cents,"
                      " aging_days, dpd_bucket, payment_due_date, phone, mobile, email, address, client, client_id,"
                      " allocation_date, raw_data, status, assigned_to, assigned_name, next_follow_up, attempts,"
                      " last_attempt_at, do_not_contact, consent_sms, endorsed_team, campaign, deleted_at)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString name =
                QStringLiteral("%1 %2").arg(QLatin1String(pick(kFirst)), QLatin1String(pick(kLast))).toUpper();
            const qint64 clientId = below(kClients) + 1;
            // Aging runs from -20 to 379 days, and the DPD bucket is derived from it.
            const int aging = below(400) - 20;
            const QString accountNo = QStringLiteral("ACC-%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString mobile = QStringLiteral("09") + digits(9);
            const QString address =
                QStringLiteral("%1 Rizal St., %2").arg(below(999)).arg(QLatin1String(pick(kCities)));
            insert.text(1, uuid).text(2, name).text(3, accountNo).text(4, QStringLiteral("4111") + digits(12));
            // The balance in cents is a whole amount below 500,000 times 100, plus 0..99 cents, so
            // it ranges from 0 to 49,999,999 cents.
            insert.integer(5, qint64(below(500000)) * 100 + below(100))
                .integer(6, aging)
                .text(7, Dpd::bucketFor(aging));
            insert.integer(8, secondsAgo(400LL * 86400));
            chance(40) ? insert.text(9, QStringLiteral("02") + digits(7)) : insert.null(9);
            insert.text(10, mobile);
            chance(50) ? insert.text(11, QStringLiteral("debtor%1@example.com").arg(i)) : insert.null(11);
            // The address is NULL one time in ten. Otherwise, one time in twenty it is an empty
            // QString instead of the generated address.
            chance(10) ? insert.null(12) : insert.text(12, chance(5) ? QString() : address);
            insert.text(13, QStringLiteral("Client %1 Bank").arg(clientId)).integer(14, clientId);
            insert.integer(15, secondsAgo(120LL * 86400));
            insert.text(16,
                        QStringLiteral("{\"Account No\":\"%1\",\"Name\":\"%2\",\"Mobile\":\"%3\",\"Address\":\"%4\","
                                       "\"Outstanding\":\"%5\",\"Aging\":\"%6\",\"Branch\":\"Branch %7\","
                                       "\"Collector\":\"\",\"Product\":\"Credit Card\",\"Remarks\":\"\","
                                       "\"Employer\":\"Company %8 Inc.\",\"Placement\":\"P%9\"}")
                            .arg(accountNo, name, mobile, address)
                            .arg(below(500000))
                            .arg(aging)
                            .arg(below(40))
                            .arg(below(900))
                            .arg(below(12)));
            // Picks the status by subtracting weights until the roll falls inside one. Roll 75
            // loses 40 (status 1, 35 left), then loses 30 (status 2, 5 left), and stops at status
            // 2 because 5 < 10. The weights add up to 100 and the roll is below 100, so status
            // stays within the six weights.
            int roll = below(100);
            int status = 0;
            while (roll >= kStatusWeights[status]) {
                roll -= kStatusWeights[status];
                ++status;
            }
            insert.text(17, AccountStatus::codes().at(status));
            if (chance(85)) {
                // The assigned agent always belongs to the account's client: for clientId 3 the
                // index is 16 plus 0..7, which matches the layout that addClientsAndAgents wrote.
                const int agent = int(clientId - 1) * kAgentsPerClient + below(kAgentsPerClient);
                insert.text(18, data.agentUuids[agent]).text(19, QStringLiteral("Agent %1").arg(agent));
            } else {
                insert.null(18).null(19);
            }
            // next_follow_up falls anywhere from 30 days ahead to just under 30 days ago.
            chance(40) ? insert.integer(20, now_ + 30LL * 86400 - below(60 * 86400)) : insert.null(20);
            // Attempts start at zero here; the AccountAttempts pass in run sets them afterwards
            // from the activities.
            insert.integer(21, 0);
            chance(70) ? insert.integer(22, secondsAgo(60LL * 86400)) : insert.null(22);
            insert.integer(23, chance(3) ? 1 : 0).integer(24, chance(60) ? 1 : 0);
            chance(80) ? insert.null(25) : insert.text(25, pick(Team::codes()));
            chance(10) ? insert.null(26)
                       : insert.text(26, QStringLiteral("C%1-Campaign %2").arg(clientId).arg(below(8)));
            // A removed account took its history with it, as the application removes one: the
            // history and the opened accounts come from the live ones.
            const bool removed = chance(1);
            // A removed account is still inserted but never enters accountUuids, so no activity,
            // visit, trace, arrangement or payment points at it.
            removed ? insert.integer(27, secondsAgo(30LL * 86400)) : insert.null(27);
            insert.run();
            if (!removed)
                data.accountUuids.push_back(uuid);
        }
    }

    void addActivities(SqlConnection& c, const Dataset& data, int count)
    {
        // Repeated entries weight the draw: 12 of the 22 are call, so about 55% of activities are
        // calls; sms has 4 entries, note 2, and field, email, payment and assign one each.
        static const char* const kTypes[] = {"call",  "call", "call", "call",  "call",    "call",  "call", "call",
                                             "call",  "call", "call", "call",  "sms",     "sms",   "sms",  "sms",
                                             "field", "note", "note", "email", "payment", "assign"};
        Insert insert(
            c.handle(),
            "INSERT INTO collection_activities (uuid, account_uuid, agent_uuid, agent_name, type, disposition,"
            " remarks, connected, disposition_group, occurred_at, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const QString type = QLatin1String(pick(kTypes));
            // Unlike accounts, activities pick from every agent, not only the agents of the
            // account's client.
            const int agent = below(int(data.agentUuids.size()));
            const qint64 at = secondsAgo(180LL * 86400);
            insert.text(1, QUuid::createUuid().toString(QUuid::WithoutBraces)).text(2, pick(data.accountUuids));
            insert.text(3, data.agentUuids[agent]).text(4, QStringLiteral("Agent %1").arg(agent)).text(5, type);
            // Only contact attempts get a disposition, plus the connected flag and group derived
            // from it; other types leave all three NULL.
            if (ActivityType::isContactAttempt(type)) {
                const QString disposition = pick(Disposition::codes());
                insert.text(6, disposition)
                    .integer(8, Disposition::isConnected(disposition) ? 1 : 0)
                    .text(9, Disposition::group(disposition));
            } else {
                insert.null(6).null(8).null(9);
            }
            insert.text(7, QStringLiteral("Remarks of activity %1").arg(i));
            // occurred_at, created_at and updated_at share one instant, up to 180 days back.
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
        Insert arrangement(c.handle(),
                           "INSERT INTO payment_arrangements (uuid, account_uuid, amount_cents, schedule, created_at)"
                           " VALUES (?, ?, 500000, 'monthly', ?)");
        for (int i = 0; i < count; ++i) {
            // Each pass writes one row to each of the three tables, so count passes give count
            // rows per table, each with its own account and time.
            for (Insert* insert : {&visit, &trace, &arrangement}) {
                insert->text(1, QUuid::createUuid().toString(QUuid::WithoutBraces)).text(2, pick(data.accountUuids));
                insert->integer(3, secondsAgo(180LL * 86400)).run();
            }
        }
    }

    // Payments over the last 180 days, most credited to an agent, at the rates of their buckets.
    void addPayments(SqlConnection& c, const Dataset& data, int count)
    {
        static const int kRates[] = {1500, 1500, 1800, 2000, 2500, 3000, 3500};
        Insert insert(c.handle(),
                      "INSERT INTO collection_payments (uuid, account_uuid, agent_uuid, agent_name, amount_cents,"
                      " cf_rate_bps, dpd_bucket, payment_date, method) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'cash')");
        for (int i = 0; i < count; ++i) {
            // One bucket index drives both the rate and the bucket code. For example, bucket 3
            // pairs 2000 bps with the fourth entry of Dpd::codes().
            const int bucket = below(7);
            insert.text(1, QUuid::createUuid().toString(QUuid::WithoutBraces)).text(2, pick(data.accountUuids));
            if (chance(90)) {
                const int agent = below(int(data.agentUuids.size()));
                insert.text(3, data.agentUuids[agent]).text(4, QStringLiteral("Agent %1").arg(agent));
            } else {
                insert.null(3).null(4);
            }
            // Amounts run from 100 to 5,000,099 cents.
            insert.integer(5, qint64(below(5000000)) + 100).integer(6, kRates[bucket]).text(7, Dpd::codes().at(bucket));
            insert.integer(8, secondsAgo(180LL * 86400)).run();
        }
    }

    qint64 now_;
    // The seed is fixed, so the drawn values follow the same sequence every run; the uuids come
    // from QUuid::createUuid and do not follow it.
    std::mt19937_64 random_{20260315};
};

}  // namespace

void AccountUuids::push_back(const QString& uuid)
{
    // Keeps only the exact form that toString(WithoutBraces) writes. An upper-case or braced uuid
    // parses but does not compare equal after the round trip, and a null uuid is rejected, so
    // operator[] gives back each stored string unchanged.
    const QUuid parsed = QUuid::fromString(uuid);
    if (parsed.isNull() || parsed.toString(QUuid::WithoutBraces) != uuid)
        throw DatabaseError(QStringLiteral("the benchmarks expect account uuids in lower case: ") + uuid);
    uuids_.push_back(parsed);
}

Dataset generateDataset(SqlConnection& connection, qint64 nowSeconds, int accounts, int activities)
{
    return DatasetWriter(nowSeconds).run(connection, accounts, activities);
}

// The accounts and agents of a file generated before.
Dataset loadDataset(SqlConnection& c)
{
    Dataset data;
    // Reads every account the file holds, in id order; an empty result is what makes openDataset
    // generate.
    c.forEachRow(QStringLiteral("SELECT uuid FROM collection_accounts ORDER BY id"), {},
                 [&data](const ResultRow& row) { data.accountUuids.push_back(*row.text(u"uuid")); });
    const QString assignments = QStringLiteral("SELECT user_uuid, client_id FROM client_assignments ORDER BY id");
    // Assignments are read in id order, so that agentUuids and agentClients keep one entry per
    // assignment at the same index.
    c.forEachRow(assignments, {}, [&data](const ResultRow& row) {
        data.agentUuids.push_back(*row.text(u"user_uuid"));
        data.agentClients.push_back({*row.integer(u"client_id")});
    });
    return data;
}

Dataset openDataset(AppDatabase& database, qint64 nowSeconds, int accounts, int activities)
{
    // start is taken before the load, so the printed generation time also covers the attempt to
    // load.
    const auto start = SteadyClock::now();
    Dataset data = runJob(database, [](SqlConnection& c) { return loadDataset(c); });
    // A file that already has accounts is measured as it is, and the accounts and activities
    // arguments are then ignored.
    if (!data.accountUuids.empty()) {
        std::printf("measuring the %zu accounts of %s\n", data.accountUuids.size(), qPrintable(database.filePath()));
        return data;
    }
    data = runJob(database, [&](SqlConnection& c) { return generateDataset(c, nowSeconds, accounts, activities); });
    // The printed counts are the requested sizes, not counts read back from the tables.
    std::printf("generated %d accounts across %d clients, %d activities, %d each of visits, skip traces and "
                "arrangements, and %d payments in %.1f s\n",
                accounts, kClients, activities, accounts / 2, accounts / 4, millisecondsSince(start) / 1000.0);
    // The generation's page cache stays in the peak memory that the benchmark prints at its end.
    std::printf("(the peak memory printed at the end includes the generation: measure it on the file in a run of "
                "its own)\n");
    return data;
}

// atoi turns a non-numeric size into 0. dir_ is declared before database_, so the temporary
// directory exists when database_'s initializer asks it for a path, and database_ is destroyed
// before dir_ removes the directory.
PortfolioDatabase::PortfolioDatabase(int argc, char** argv, int defaultAccounts, int defaultActivities)
    : accounts_(argc > 1 ? std::atoi(argv[1]) : defaultAccounts),
      activities_(argc > 2 ? std::atoi(argv[2]) : defaultActivities),
      // An empty file argument (a script passing an unset variable) means the default, as no argument does.
      database_(std::make_unique<AppDatabase>(
          argc > 3 && argv[3][0] != '\0' ? QString::fromLocal8Bit(argv[3]) : dir_.filePath(QStringLiteral("virav.db"))))
{}

}  // namespace virav::bench
