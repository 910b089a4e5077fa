#pragma once

#include "push_body_reader.h"
#include "row_copies.h"
#include "sqlite_statement.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace hub {

// How much one pull answer may carry.
struct PageLimits {
    int rows = 50000;
    qint64 bytes = qint64(64) << 20;
};

// The hub's append-only log of pushed rows in an SQLite file: every row gets the next sequence
// number, and a pull hands out the rows after a given number. Survives a restart.
class ChangeLog {
public:
    explicit ChangeLog(const QString& path);

    // Appends the rows of a push in one transaction; answers the last sequence number. A removal
    // among them drops the older copies of its record.
    qint64 append(const PushedRows& pushed);

    // The answer to a pull: {"log_id": id, "server_seq": n, "seq_mark": m, "since_mark": m, "has_more": b,
    // "changes": {"<table>": [row, ...]}}, with the rows after `since` that other devices pushed, in
    // sequence order, grouped by table in the order the tables first appear. server_seq is the last
    // number the page covers; seq_mark and since_mark are the marks of the entries at server_seq and
    // at since (since_mark only for a since above 0).
    QByteArray pull(qint64 since, const std::string& deviceId, PageLimits limits);

    qint64 lastSeq();

    // A short text drawn from the entry with that number (kept when a removal drops the entry; ""
    // when there never was one). A log put back from an older copy of its file has the same
    // identity, and numbers that go on from where the copy ended: the entry a PC's cursor stands on
    // then has another mark than the PC was told.
    QByteArray markOf(qint64 seq);

    // A random text made with the log's file; every answer carries it as "log_id".
    const QByteArray& logId() const { return logId_; }

private:
    SqliteFile file_;
    RowCopies copies_;
    QByteArray logId_;
};

}  // namespace hub
