/*
 * Keeps synchronisation memory as key-value rows of app_settings, read and written through entry,
 * setEntry and removeEntry inside the caller's database job. The log id, the cursor with its mark,
 * this PC's own-rows sequence and the key fingerprint sit under fixed keys. Each row that could
 * not be opened sits under its own key, built from its table and uuid, with the row's JSON as the
 * value. hold stores such rows and keeps the newest copy, release drops the ones a pulled page
 * supersedes, and held lists what remains.
 */
#include "data/repositories/sync_hub_memory.h"

#include "core/sync/packed_row.h"
#include "data/database/sql_connection.h"
#include "data/repositories/sync_tables.h"

namespace virav {
namespace {

const QString kLogIdKey = QStringLiteral("sync_hub_log_id");
const QString kKeyFingerprintKey = QStringLiteral("sync_key_fingerprint");
const QString kOwnRowsSeqKey = QStringLiteral("sync_hub_own_rows_seq");
// "<cursor>:<mark>"
const QString kCursorMarkKey = QStringLiteral("sync_hub_cursor_mark");
// Held rows: "sync_held:<table>:<uuid>". The prefix's range of the primary key finds them all.
const QString kHeldPrefix = QStringLiteral("sync_held:");
// This is the prefix with its final ':' replaced by the next character, ';'. Every key that starts
// with the prefix sorts at or after kHeldPrefix and before this, so key >= prefix AND key < end
// selects exactly the held rows.
const QString kHeldEnd = QStringLiteral("sync_held;");

// held() splits at the first colon after the prefix, so everything after it is the uuid, colons
// included.
QString heldKey(const QString& table, const std::string& uuid)
{
    return kHeldPrefix + table + QLatin1Char(':') + QString::fromStdString(uuid);
}

}  // namespace

std::optional<QString> SyncHubMemory::entry(SqlConnection& connection, const QString& key)
{
    const auto row = connection.selectFirst(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key});
    if (!row)
        return std::nullopt;
    return row->text(u"value");
}

void SyncHubMemory::setEntry(SqlConnection& connection, const QString& key, const QString& value)
{
    // An upsert: a new key is inserted, and an existing one gets the new value and a fresh
    // updated_at in Unix seconds.
    connection.execute(QStringLiteral("INSERT INTO app_settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO "
                                      "UPDATE SET value = excluded.value, updated_at = CAST(strftime('%s', 'now') AS "
                                      "INTEGER)"),
                       {key, value});
}

void SyncHubMemory::removeEntry(SqlConnection& connection, const QString& key)
{
    connection.execute(QStringLiteral("DELETE FROM app_settings WHERE key = ?"), {key});
}

std::optional<std::string> SyncHubMemory::logId(SqlConnection& connection)
{
    const std::optional<QString> stored = entry(connection, kLogIdKey);
    // An entry stored empty reads as none, the same as a missing one.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored->toStdString();
}

void SyncHubMemory::setLogId(SqlConnection& connection, const std::string& logId)
{
    setEntry(connection, kLogIdKey, QString::fromStdString(logId));
}

std::optional<SyncHubMemory::CursorMark> SyncHubMemory::cursorMark(SqlConnection& connection)
{
    const std::optional<QString> stored = entry(connection, kCursorMarkKey);
    if (!stored)
        return std::nullopt;
    // The entry is stored as "<cursor>:<mark>" and the mark is everything after the first colon.
    // For "120:ab:c" the cursor is 120 and the mark is "ab:c".
    const qsizetype colon = stored->indexOf(QLatin1Char(':'));
    bool ok = false;
    const qint64 cursor = stored->left(colon).toLongLong(&ok);
    // An entry without a colon, or with a cursor that is not a number, reads as none, as if no
    // mark had been recorded.
    if (colon < 0 || !ok)
        return std::nullopt;
    return CursorMark{cursor, stored->mid(colon + 1).toStdString()};
}

void SyncHubMemory::setCursorMark(SqlConnection& connection, qint64 cursor, const std::optional<std::string>& mark)
{
    // A cursor without a mark removes any earlier entry, so an old mark is never compared with a
    // later cursor.
    if (!mark) {
        removeEntry(connection, kCursorMarkKey);
        return;
    }
    setEntry(connection, kCursorMarkKey, QString::number(cursor) + QLatin1Char(':') + QString::fromStdString(*mark));
}

bool SyncHubMemory::logWentBack(SqlConnection& connection, const PulledPage& page)
{
    if (!page.sinceMark)
        return false;  // a hub without marks: only its numbers can tell
    const std::optional<CursorMark> known = cursorMark(connection);
    // A mark is compared only when it was recorded at the cursor the page starts from. With
    // 120:"abc" stored, a page since 120 marked "xyz" means the log went back; a page since 121
    // tells nothing.
    return known && known->cursor == page.since && known->mark != *page.sinceMark;
}

std::optional<qint64> SyncHubMemory::ownRowsSeq(SqlConnection& connection)
{
    const std::optional<QString> stored = entry(connection, kOwnRowsSeqKey);
    bool ok = false;
    // A missing or non-numeric entry leaves ok false, and a negative number is refused; both read
    // as none.
    const qint64 seq = stored ? stored->toLongLong(&ok) : 0;
    return ok && seq >= 0 ? std::optional<qint64>(seq) : std::nullopt;
}

void SyncHubMemory::setOwnRowsSeq(SqlConnection& connection, std::optional<qint64> seq)
{
    if (seq)
        setEntry(connection, kOwnRowsSeqKey, QString::number(*seq));
    else
        removeEntry(connection, kOwnRowsSeqKey);
}

bool SyncHubMemory::adoptKey(SqlConnection& connection, const std::string& fingerprint)
{
    const QString current = QString::fromStdString(fingerprint);
    const std::optional<QString> stored = entry(connection, kKeyFingerprintKey);
    // When the fingerprint matches the stored one, nothing is written and no row is marked pending
    // again.
    if (stored && *stored == current)
        return false;
    setEntry(connection, kKeyFingerprintKey, current);
    if (current.isEmpty())
        return false;  // rows go out plain from now on; those already out stay as they went
    markAllPending(connection);
    return true;
}

void SyncHubMemory::markAllPending(SqlConnection& connection)
{
    for (const SyncTable* table : SyncTables::pushList())
        connection.execute(
            QStringLiteral("UPDATE %1 SET \"sync_status\" = 'pending' WHERE \"sync_status\" <> 'pending'")
                .arg(quoteIdentifier(table->name())));
}

std::vector<HeldRecord> SyncHubMemory::hold(SqlConnection& connection, const std::vector<HeldRow>& rows)
{
    std::vector<HeldRecord> held;
    for (const HeldRow& row : rows) {
        // Rows of tables that SyncTables does not know are skipped and left out of the answer.
        if (!SyncTables::find(row.table))
            continue;
        // The record is added before the write, so a record whose kept copy is newer is still
        // answered, since it stays kept.
        held.push_back({row.table, row.uuid});
        // On conflict, the kept JSON is replaced only when its updated_at (0 when absent) is not
        // later than the incoming row's. Of two copies the later survives, and an equal time lets
        // the incoming copy in.
        connection.execute(
            QStringLiteral(
                "INSERT INTO app_settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = "
                "excluded.value WHERE COALESCE(json_extract(app_settings.value, '$.updated_at'), 0) <= ?"),
            {heldKey(row.table, row.uuid), QString::fromStdString(row.json), row.updatedAt});
    }
    return held;
}

std::vector<HeldRecord> SyncHubMemory::release(SqlConnection& connection, const PulledPage& page)
{
    std::vector<HeldRecord> released;
    // A cheap check comes first: with nothing held, the page's rows are not unpacked at all.
    if (!connection.selectFirst(QStringLiteral("SELECT 1 FROM app_settings WHERE key >= ? AND key < ? LIMIT 1"),
                                {kHeldPrefix, kHeldEnd}))
        return released;
    std::vector<RowMember> members;
    for (const PulledTable& table : page.tables) {
        for (const RowMap& row : table.rows) {
            if (!PackedRow::members(row, members))
                continue;
            std::optional<std::string_view> uuid;
            qint64 time = 0;
            for (const RowMember& member : members) {
                // The first text uuid member counts. An updated_at that is not an integer leaves
                // the time at 0, which releases only kept copies stamped 0 or without a stamp.
                if (member.key == "uuid" && !uuid && member.kind == RowMember::Kind::Text)
                    uuid = member.text;
                else if (member.key == "updated_at" && member.kind == RowMember::Kind::Integer)
                    time = member.integer;
            }
            if (!uuid)
                continue;
            // A kept copy newer than the pulled row stays held.
            connection.execute(QStringLiteral("DELETE FROM app_settings WHERE key = ? AND "
                                              "COALESCE(json_extract(value, '$.updated_at'), 0) <= ?"),
                               {heldKey(table.table, std::string(*uuid)), time});
            // changes() counts the rows this delete removed, so only records actually released are
            // answered.
            if (connection.changes() > 0)
                released.push_back({table.table, std::string(*uuid)});
        }
    }
    return released;
}

std::vector<HeldRow> SyncHubMemory::held(SqlConnection& connection)
{
    std::vector<HeldRow> rows;
    for (const ResultRow& row : connection.select(
             QStringLiteral("SELECT key, value FROM app_settings WHERE key >= ? AND key < ? ORDER BY key"),
             {kHeldPrefix, kHeldEnd})) {
        const QString key = row.text(u"key").value_or(QString()).mid(kHeldPrefix.size());
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        HeldRow held{key.left(colon), key.mid(colon + 1).toStdString(), 0,
                     row.text(u"value").value_or(QString()).toStdString()};
        rows.push_back(std::move(held));
    }
    return rows;
}

}  // namespace virav
