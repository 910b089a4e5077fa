#include "change_log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hub {
namespace {

// The uuid a row carries, read without parsing the row where it comes first (as every PC sends
// it, plain or sealed); empty when it has none.
std::string rowUuid(std::string_view row)
{
    constexpr std::string_view kLead = "{\"uuid\":\"";
    if (row.substr(0, kLead.size()) == kLead) {
        const size_t end = row.find('"', kLead.size());
        const std::string_view uuid = row.substr(kLead.size(), end - kLead.size());
        if (end != std::string_view::npos && uuid.find('\\') == std::string_view::npos)
            return std::string(uuid);
    }
    const auto object = nlohmann::json::parse(row, nullptr, false);
    if (!object.is_object())
        return {};
    const auto uuid = object.find("uuid");
    return uuid != object.end() && uuid->is_string() ? uuid->get<std::string>() : std::string();
}

// A removal: a row whose deleted_at holds a value. Its stamp, to drop the copies it replaces.
std::optional<qint64> removalStamp(std::string_view row)
{
    constexpr std::string_view kDeletedAt = "\"deleted_at\":";
    const size_t at = row.find(kDeletedAt);
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t value = row.find_first_not_of(" \t\r\n", at + kDeletedAt.size());
    if (value == std::string_view::npos || row[value] == 'n')
        return std::nullopt;
    const auto object = nlohmann::json::parse(row, nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto deletedAt = object.find("deleted_at");
    if (deletedAt == object.end() || deletedAt->is_null())
        return std::nullopt;
    const auto updatedAt = object.find("updated_at");
    return updatedAt != object.end() && updatedAt->is_number_integer() ? updatedAt->get<qint64>() : 0;
}

// A short text drawn from a log entry (see ChangeLog::markOf).
QByteArray markFrom(const QByteArray& deviceId, const QByteArray& table, const QByteArray& row, qint64 receivedAt)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray* part : {&deviceId, &table, &row}) {
        hash.addData(*part);
        hash.addData(QByteArrayView("\0", 1));
    }
    hash.addData(QByteArray::number(receivedAt));
    return hash.result().left(12).toHex();
}

// Drops the copies of a record older than its removal, keeping their marks; the statements are
// prepared once per push.
class CopyDropper {
public:
    explicit CopyDropper(const SqliteFile& file)
        // Copies stamped later than the removal (a record brought back) stay.
        : older_(file, "SELECT device_id, row, received_at FROM changes WHERE seq = ?1 AND seq < ?2 "
                       "AND table_name = ?3 AND uuid = ?4 AND COALESCE(json_extract(row, '$.updated_at'), 0) <= ?5"),
          keep_(file, "INSERT OR REPLACE INTO dropped_marks (seq, mark) VALUES (?, ?)"),
          drop_(file, "DELETE FROM changes WHERE seq = ?")
    {}

    // Answers the sequence numbers it dropped among the candidates.
    std::vector<qint64> drop(const std::vector<qint64>& candidates, std::string_view table, std::string_view uuid,
                             qint64 removalSeq, qint64 removalStamp)
    {
        std::vector<qint64> dropped;
        const QByteArray tableName(table.data(), qsizetype(table.size()));
        for (const qint64 seq : candidates) {
            older_.bind(1, seq);
            older_.bind(2, removalSeq);
            older_.bind(3, table);
            older_.bind(4, uuid);
            older_.bind(5, removalStamp);
            if (older_.step()) {
                // A PC whose cursor stands on the dropped entry must still find the log it knows there.
                const QByteArray mark = markFrom(older_.text(0), tableName, older_.text(1), older_.integer(2));
                keep_.bind(1, seq);
                keep_.bind(2, std::string_view(mark.constData(), size_t(mark.size())));
                keep_.step();
                keep_.reset();
                drop_.bind(1, seq);
                drop_.step();
                drop_.reset();
                dropped.push_back(seq);
            }
            older_.reset();
        }
        return dropped;
    }

private:
    SqliteStatement older_;
    SqliteStatement keep_;
    SqliteStatement drop_;
};

}  // namespace

ChangeLog::ChangeLog(const QString& path) : file_(path.toUtf8())
{
    file_.execute("PRAGMA journal_mode = WAL");
    file_.execute("PRAGMA synchronous = NORMAL");
    file_.execute("PRAGMA cache_size = -65536");
    file_.execute("CREATE TABLE IF NOT EXISTS changes ("
                  "seq INTEGER PRIMARY KEY AUTOINCREMENT, device_id TEXT NOT NULL, table_name TEXT NOT NULL, "
                  "row TEXT NOT NULL, received_at INTEGER NOT NULL, uuid TEXT)");
    // Each row's uuid, so that a removal finds the copies it replaces; a log of an older hub gets it
    // from its rows once.
    {
        bool hasUuid = false;
        SqliteStatement columns(file_, "SELECT name FROM pragma_table_info('changes')");
        while (columns.step())
            hasUuid = hasUuid || columns.text(0) == "uuid";
        if (!hasUuid) {
            SqliteTransaction transaction(file_);
            file_.execute("ALTER TABLE changes ADD COLUMN uuid TEXT");
            file_.execute("UPDATE changes SET uuid = json_extract(row, '$.uuid') WHERE json_valid(row)");
            transaction.commit();
        }
    }
    // Older hubs kept an index over every row's uuid; the copies are found in memory now.
    file_.execute("DROP INDEX IF EXISTS changes_uuid");
    // The marks of entries a removal dropped: a PC whose cursor stands on one must still find the
    // log it knows there, or it would take the log for one put back from an older copy.
    file_.execute("CREATE TABLE IF NOT EXISTS dropped_marks (seq INTEGER PRIMARY KEY, mark TEXT NOT NULL)");
    // Each device's last row: a PC whose file went back to an older copy learns that the log holds
    // rows of its own it no longer has, and a PC whose rows the log lost (put back from an older
    // copy of its own) learns that too. A log of an older hub gets it from its rows once.
    file_.execute("CREATE TABLE IF NOT EXISTS device_pushes (device_id TEXT PRIMARY KEY, last_seq INTEGER NOT NULL)");
    if (SqliteStatement any(file_, "SELECT 1 FROM device_pushes LIMIT 1"); !any.step())
        file_.execute("INSERT INTO device_pushes (device_id, last_seq) "
                      "SELECT device_id, MAX(seq) FROM changes GROUP BY device_id");
    // The log's identity: made with the file, so a wiped or replaced log has another one and a PC
    // whose cursor belongs to the old log knows to start again.
    file_.execute("CREATE TABLE IF NOT EXISTS log_identity (id TEXT NOT NULL)");
    SqliteTransaction transaction(file_);
    {
        SqliteStatement select(file_, "SELECT id FROM log_identity LIMIT 1");
        if (select.step())
            logId_ = select.text(0);
    }
    if (logId_.isEmpty()) {
        logId_ = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        SqliteStatement insert(file_, "INSERT INTO log_identity (id) VALUES (?)");
        insert.bind(1, std::string_view(logId_.constData(), size_t(logId_.size())));
        insert.step();
    }
    transaction.commit();

    // Where each record's copies lie, read once at start (a few seconds for a million rows).
    SqliteStatement rows(file_, "SELECT seq, table_name, uuid FROM changes WHERE uuid IS NOT NULL");
    while (rows.step()) {
        const QByteArray table = rows.text(1);
        const QByteArray uuid = rows.text(2);
        copies_.add(RowCopies::keyOf(std::string_view(table.constData(), size_t(table.size())),
                                     std::string_view(uuid.constData(), size_t(uuid.size()))),
                    rows.integer(0));
    }
}

Appended ChangeLog::append(const PushedRows& pushed)
{
    Appended appended;
    appended.deviceSeqBefore = deviceSeq(pushed.deviceId);
    SqliteTransaction transaction(file_);
    SqliteStatement insert(
        file_, "INSERT INTO changes (device_id, table_name, row, received_at, uuid) VALUES (?, ?, ?, ?, ?)");
    // The copies this push adds and drops reach copies_ once the push is stored.
    RowCopies added;
    std::vector<std::pair<quint64, qint64>> dropped;
    std::optional<CopyDropper> dropper;  // prepared at the first removal
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const auto& [table, rows] : pushed.tables) {
        for (const std::string_view row : rows) {
            const std::string uuid = rowUuid(row);
            insert.bind(1, pushed.deviceId);
            insert.bind(2, table);
            insert.bind(3, row);
            insert.bind(4, now);
            if (uuid.empty())
                insert.bindNull(5);
            else
                insert.bind(5, uuid);
            insert.step();
            insert.reset();
            if (uuid.empty())
                continue;
            const qint64 seq = qint64(sqlite3_last_insert_rowid(file_.handle()));
            const quint64 key = RowCopies::keyOf(table, uuid);
            added.add(key, seq);
            // A removal leaves no older copy of its row behind: what the removed record held is
            // gone from the hub once the removal has arrived.
            const std::optional<qint64> removal = removalStamp(row);
            if (!removal)
                continue;
            std::vector<qint64> candidates = copies_.seqsOf(key);
            const std::vector<qint64> addedNow = added.seqsOf(key);
            candidates.insert(candidates.end(), addedNow.begin(), addedNow.end());
            if (!dropper)
                dropper.emplace(file_);
            for (const qint64 older : dropper->drop(candidates, table, uuid, seq, *removal)) {
                added.remove(key, older);
                dropped.emplace_back(key, older);
            }
        }
    }
    appended.lastSeq = lastSeq();
    appended.deviceSeq = appended.deviceSeqBefore;
    if (pushed.rowCount() > 0) {
        appended.deviceSeq = appended.lastSeq;
        SqliteStatement device(file_, "INSERT INTO device_pushes (device_id, last_seq) VALUES (?, ?) "
                                      "ON CONFLICT (device_id) DO UPDATE SET last_seq = excluded.last_seq");
        device.bind(1, pushed.deviceId);
        device.bind(2, appended.deviceSeq);
        device.step();
    }
    transaction.commit();
    copies_.merge(added);
    for (const auto& [key, seq] : dropped)
        copies_.remove(key, seq);
    return appended;
}

qint64 ChangeLog::deviceSeq(std::string_view deviceId)
{
    SqliteStatement select(file_, "SELECT last_seq FROM device_pushes WHERE device_id = ?");
    select.bind(1, deviceId);
    return select.step() ? select.integer(0) : 0;
}

QByteArray ChangeLog::pull(qint64 since, const std::string& deviceId, PageLimits limits, PulledRows which)
{
    const bool ownOnly = which == PulledRows::OwnOnly;
    SqliteStatement select(file_, "SELECT seq, device_id, table_name, row FROM changes WHERE seq > ? ORDER BY seq");
    select.bind(1, since);
    const QByteArray device = QByteArray::fromStdString(deviceId);
    std::vector<std::pair<QByteArray, QByteArray>> tables;  // name, its rows joined by ","
    QHash<QByteArray, size_t> tableIndex;
    std::optional<qint64> covered;
    int rows = 0;
    qint64 bytes = 0;
    bool more = false;
    while (select.step()) {
        const qint64 seq = select.integer(0);
        if ((select.text(1) == device) != ownOnly) {
            covered = seq;  // a device gets its own rows back only when it asks for them alone
            continue;
        }
        if (rows >= limits.rows || bytes >= limits.bytes) {
            more = true;
            break;
        }
        const QByteArray table = select.text(2);
        const QByteArray row = select.text(3);
        auto index = tableIndex.constFind(table);
        if (index == tableIndex.constEnd()) {
            index = tableIndex.insert(table, tables.size());
            tables.emplace_back(table, QByteArray());
        }
        QByteArray& joined = tables[*index].second;
        if (!joined.isEmpty())
            joined += ',';
        joined += row;
        ++rows;
        bytes += row.size();
        covered = seq;
    }
    const qint64 serverSeq = covered ? *covered : lastSeq();
    QByteArray answer = "{\"log_id\":\"" + logId_ + "\",\"server_seq\":" + QByteArray::number(serverSeq) +
                        ",\"seq_mark\":\"" + markOf(serverSeq) + '"';
    if (since > 0)
        answer += ",\"since_mark\":\"" + markOf(since) + '"';
    answer += QByteArray(",\"has_more\":") + (more ? "true" : "false");
    answer += ",\"device_seq\":" + QByteArray::number(deviceSeq(deviceId)) + ",\"changes\":{";
    answer.reserve(answer.size() + bytes + rows + 64 * qsizetype(tables.size()));
    bool first = true;
    for (const auto& [table, joined] : tables) {
        if (!first)
            answer += ',';
        first = false;
        answer += QByteArray::fromStdString(nlohmann::json(table.toStdString()).dump());
        answer += ":[";
        answer += joined;
        answer += ']';
    }
    answer += "}}";
    return answer;
}

QByteArray ChangeLog::markOf(qint64 seq)
{
    SqliteStatement select(file_, "SELECT device_id, table_name, row, received_at FROM changes WHERE seq = ?");
    select.bind(1, seq);
    if (!select.step()) {
        SqliteStatement dropped(file_, "SELECT mark FROM dropped_marks WHERE seq = ?");
        dropped.bind(1, seq);
        return dropped.step() ? dropped.text(0) : QByteArray();
    }
    return markFrom(select.text(0), select.text(1), select.text(2), select.integer(3));
}

qint64 ChangeLog::lastSeq()
{
    SqliteStatement select(file_, "SELECT COALESCE(MAX(seq), 0) FROM changes");
    select.step();
    return select.integer(0);
}

}  // namespace hub
