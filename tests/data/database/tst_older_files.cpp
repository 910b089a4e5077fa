#include "data/database/account_search_index.h"
#include "data/database/app_database.h"
#include "data/database/removed_rows.h"
#include "data/database/schema_migrator.h"
#include "support/old_database_file.h"
#include "support/schema_dump.h"
#include "tables/app_tables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <map>

using namespace virav;

// Every file that an earlier version wrote opens in this one: each version from the first to the
// one before the current, holding rows in every table it had, live and removed, comes out at the
// current version with every row and every value kept, removed rows blanked, balances recorded and
// the new columns at their defaults. An upgrade stopped part-way leaves the file as it was.
namespace {

const AppTables& tables()
{
    static const AppTables instance(nullptr);
    return instance;
}

// Tables whose rows the database derives from others (by trigger or by an upgrade step): filling
// them by hand would make rows no build ever wrote.
bool isDerived(const QString& table)
{
    return table == u"collection_activity_days";
}

const TableDef* definitionOf(const QString& table)
{
    for (const TableDef* def : allTableDefinitions()) {
        if (def->sqlName == table)
            return def;
    }
    return nullptr;
}

QStringList storedColumns(SqlConnection& c, const QString& table)
{
    QStringList names;
    for (const ResultRow& row : c.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << *row.text(u"name");
    return names;
}

SqlValue blankValue(const ColumnDef& column)
{
    const RemovedRows::Blank blank = RemovedRows::blankOf(column);
    switch (blank.kind) {
    case RemovedRows::BlankKind::Null:
        return {};
    case RemovedRows::BlankKind::Integer:
        return blank.integer;
    case RemovedRows::BlankKind::Real:
        return blank.real;
    case RemovedRows::BlankKind::Text:
        return blank.text;
    }
    return {};
}

// What a column added to existing rows holds: its constant default, else NULL. A default of "now"
// cannot be foretold and is left unchecked (nullopt).
std::optional<SqlValue> defaultValue(const ColumnDef& column)
{
    switch (column.defaultKind) {
    case ColumnDefault::None:
        return SqlValue{};
    case ColumnDefault::Constant:
        break;
    default:
        return std::nullopt;
    }
    const QString& sql = column.defaultSql;
    if (sql.startsWith(QLatin1Char('\'')))
        return SqlValue(sql.mid(1, sql.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    if (column.kind == ColumnKind::Real)
        return SqlValue(sql.toDouble());
    return SqlValue(sql.toLongLong());
}

bool isRemovedRow(int row)
{
    return row == 2;
}

QString accountUuid(int row)
{
    return isRemovedRow(row) ? QStringLiteral("account-removed") : QStringLiteral("account-live");
}

// A value of the column's kind that differs from column to column and from row to row, so a value
// moved to another column or row shows.
SqlValue sampleValue(const TableDef& table, const ColumnDef& column, int columnIndex, int row, int version)
{
    const QString& name = column.sqlName;
    const bool portfolio = RemovedRows::isPortfolioTable(table.sqlName);
    // A build of version 32 or later blanked a row as it removed it.
    if (portfolio && isRemovedRow(row) && version >= 32 && !RemovedRows::keeps(column))
        return blankValue(column);
    if (name == u"deleted_at")
        return isRemovedRow(row) ? SqlValue(qint64(1700009000 + row)) : SqlValue{};
    if (name == u"id")
        return qint64(row);
    if (table.sqlName == u"collection_accounts" && name == u"uuid")
        return accountUuid(row);
    if (portfolio && name == u"account_uuid")
        return accountUuid(row);
    switch (column.kind) {
    case ColumnKind::Boolean:
        return qint64(row % 2);
    case ColumnKind::Integer:
        return qint64(1000 * row + columnIndex);
    case ColumnKind::DateTime:
        return qint64(1700000000 + 1000 * row + columnIndex);
    case ColumnKind::Real:
        return 0.5 * row + columnIndex;
    case ColumnKind::Text:
        break;
    }
    return QStringLiteral("%1 %2 %3").arg(table.sqlName, name).arg(row);
}

// Each table of the file as rows of column name to value, in rowid order.
using Rows = std::vector<std::map<QString, SqlValue>>;
using Snapshot = std::map<QString, Rows>;

Snapshot snapshot(SqlConnection& c)
{
    Snapshot tablesRows;
    for (const QString& table : test::tableNames(c)) {
        if (!definitionOf(table))
            continue;
        Rows rows;
        for (const ResultRow& row :
             c.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)))) {
            std::map<QString, SqlValue> values;
            for (int i = 0; i < row.size(); ++i)
                values[row.columnNames().at(i)] = row.at(i);
            rows.push_back(std::move(values));
        }
        tablesRows[table] = std::move(rows);
    }
    return tablesRows;
}

void fillEveryTable(SqlConnection& c, int version)
{
    Transaction transaction(c);
    for (const QString& table : test::tableNames(c)) {
        const TableDef* def = definitionOf(table);
        if (!def || isDerived(table))
            continue;
        const QStringList columns = storedColumns(c, table);
        const int rowCount = def->hasColumn(u"deleted_at") ? 2 : 1;
        for (int row = 1; row <= rowCount; ++row) {
            QStringList names;
            QStringList marks;
            std::vector<SqlValue> values;
            for (const QString& name : columns) {
                const ColumnDef* column = def->column(name);
                if (!column)
                    throw std::logic_error(QStringLiteral("%1.%2 is in no definition").arg(table, name).toStdString());
                names << quoteIdentifier(name);
                marks << QStringLiteral("?");
                values.push_back(sampleValue(*def, *column, int(names.size()), row, version));
            }
            c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoteIdentifier(table), names.join(u','), marks.join(u',')),
                      values);
        }
    }
    transaction.commit();
}

QString shown(const SqlValue& value)
{
    if (isNull(value))
        return QStringLiteral("NULL");
    if (const auto* integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 17);
    return QLatin1Char('\'') + std::get<QString>(value) + QLatin1Char('\'');
}

qint64 integerOf(const SqlValue& value)
{
    return isNull(value) ? 0 : std::get<qint64>(value);
}

// What an upgraded row must hold in a column the older file did not have.
std::optional<SqlValue> expectedNewValue(SqlConnection& c, const TableDef& table, const ColumnDef& column,
                                         const std::map<QString, SqlValue>& before)
{
    if (table.sqlName == u"collection_accounts" && column.sqlName == u"client_id") {
        // The upgrade made one client per account client text and linked the accounts to it.
        const auto client = c.selectFirst(QStringLiteral("SELECT id FROM clients WHERE name = ?"),
                                          {std::get<QString>(before.at(QStringLiteral("client")))});
        return client ? client->at(0) : SqlValue{};
    }
    if (table.sqlName == u"collection_accounts" && column.sqlName == u"balance_before_payments_cents") {
        // What the account owed before its live payments.
        const auto paid = c.selectFirst(QStringLiteral("SELECT COALESCE(SUM(amount_cents), 0) FROM collection_payments "
                                                       "WHERE account_uuid = ? AND deleted_at IS NULL"),
                                        {before.at(QStringLiteral("uuid"))});
        return SqlValue(integerOf(before.at(QStringLiteral("outstanding_cents"))) + integerOf(paid->at(0)));
    }
    return defaultValue(column);
}

}  // namespace

class TestOlderFiles : public QObject {
    Q_OBJECT

private slots:
    void everyRowOfAnOlderFileIsKept_data();
    void everyRowOfAnOlderFileIsKept();
    void anUpgradeStoppedPartWayChangesNothing_data();
    void anUpgradeStoppedPartWayChangesNothing();
};

namespace {

void addEveryOlderVersion()
{
    QTest::addColumn<int>("version");
    for (int version = 1; version < SchemaMigrator::kSchemaVersion; ++version)
        QTest::addRow("version %d", version) << version;
}

}  // namespace

void TestOlderFiles::everyRowOfAnOlderFileIsKept_data()
{
    addEveryOlderVersion();
}

void TestOlderFiles::everyRowOfAnOlderFileIsKept()
{
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    test::makeOldDatabaseFile(path, version);
    Snapshot before;
    {
        SqlConnection raw(path);
        fillEveryTable(raw, version);
        before = snapshot(raw);
    }

    AppDatabase database(path);
    const QString fault = database.runAndWait([&](SqlConnection& c) -> QString {
        if (c.userVersion() != SchemaMigrator::kSchemaVersion)
            return QStringLiteral("version %1").arg(c.userVersion());
        const Snapshot after = snapshot(c);
        for (const auto& [table, oldRows] : before) {
            const TableDef& def = *definitionOf(table);
            const Rows& newRows = after.at(table);
            if (newRows.size() != oldRows.size())
                return QStringLiteral("%1 holds %2 rows, had %3").arg(table).arg(newRows.size()).arg(oldRows.size());
            for (size_t i = 0; i < oldRows.size(); ++i) {
                const auto& old = oldRows[i];
                const auto& now = newRows[i];
                const bool blanked =
                    RemovedRows::isPortfolioTable(table) && !isNull(old.at(QStringLiteral("deleted_at")));
                for (const ColumnDef& column : def.columns) {
                    if (!now.contains(column.sqlName))
                        return QStringLiteral("%1.%2 is missing").arg(table, column.sqlName);
                    const SqlValue& value = now.at(column.sqlName);
                    std::optional<SqlValue> expected;
                    if (blanked && !RemovedRows::keeps(column))
                        expected = blankValue(column);
                    else if (old.contains(column.sqlName))
                        expected = old.at(column.sqlName);
                    else
                        expected = expectedNewValue(c, def, column, old);
                    if (expected && *expected != value)
                        return QStringLiteral("%1.%2 of row %3 holds %4, not %5")
                            .arg(table, column.sqlName)
                            .arg(i + 1)
                            .arg(shown(value), shown(*expected));
                }
            }
        }
        // The search index names every account, whatever version the file came from, once it has
        // caught up as a search makes it.
        AccountSearchIndex::catchUp(c);
        const auto indexed = c.selectFirst(QStringLiteral("SELECT COUNT(*) FROM collection_accounts_search"));
        const auto accounts = c.selectFirst(QStringLiteral("SELECT COUNT(*) FROM collection_accounts"));
        if (indexed->at(0) != accounts->at(0))
            return QStringLiteral("the search index holds %1 of %2 accounts")
                .arg(shown(indexed->at(0)), shown(accounts->at(0)));
        return {};
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestOlderFiles::anUpgradeStoppedPartWayChangesNothing_data()
{
    addEveryOlderVersion();
}

// A process killed during the upgrade is the same to the file as a statement that fails at that
// point: the one transaction is never committed. Stopped half-way through the statements the
// upgrade runs, the file keeps its version, schema and rows, and the next opening completes it.
void TestOlderFiles::anUpgradeStoppedPartWayChangesNothing()
{
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    const QString rehearsal = dir.filePath(QStringLiteral("rehearsal.db"));
    test::makeOldDatabaseFile(path, version);
    QStringList masterBefore;
    Snapshot rowsBefore;
    {
        SqlConnection raw(path);
        fillEveryTable(raw, version);
        masterBefore = test::sqliteMaster(raw);
        rowsBefore = snapshot(raw);
    }
    QVERIFY(QFile::copy(path, rehearsal));

    // How many steps of SQLite's machine the upgrade itself takes, rehearsed on a copy.
    int upgradeSteps = 0;
    {
        SqlConnection copy(rehearsal, &tables());
        sqlite3_progress_handler(
            copy.handle(), 1,
            [](void* count) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &upgradeSteps);
        SchemaMigrator(tables()).onUpgrade(copy, version, SchemaMigrator::kSchemaVersion);
        sqlite3_progress_handler(copy.handle(), 0, nullptr, nullptr);
    }
    QVERIFY(upgradeSteps > 2);

    // The opening upgrades first: half of those steps in, it is inside the upgrade's transaction.
    struct Stop {
        int calls = 0;
        int at = 0;
    } stop{.at = upgradeSteps / 2};
    const auto open = [&]() {
        SqlConnection connection(path, &tables());
        sqlite3_progress_handler(
            connection.handle(), 1,
            [](void* self) {
                auto* s = static_cast<Stop*>(self);
                return ++s->calls == s->at ? 1 : 0;
            },
            &stop);
        SchemaMigrator(tables()).open(connection);
    };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, open());
    {
        SqlConnection raw(path);
        QCOMPARE(raw.userVersion(), version);
        QCOMPARE(test::sqliteMaster(raw), masterBefore);
        QVERIFY(snapshot(raw) == rowsBefore);
    }
    AppDatabase database(path);
    QCOMPARE(database.runAndWait([](SqlConnection& c) { return c.userVersion(); }), SchemaMigrator::kSchemaVersion);
}

QTEST_GUILESS_MAIN(TestOlderFiles)
#include "tst_older_files.moc"
