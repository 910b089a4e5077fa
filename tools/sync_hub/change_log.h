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

// Whose rows a pull hands out: those of every other device (the ordinary pull), or only the asking
// device's own (for a PC whose database file went back to an older copy of itself).
enum class PulledRows { OthersOnly, OwnOnly };

// Where a push left the log: the last sequence number, and the number of the pushing device's last
// row before the push and after it (0: none).
struct Appended {
    qint64 lastSeq = 0;
    qint64 deviceSeqBefore = 0;
    qint64 deviceSeq = 0;
};

// The hub's append-only log of pushed rows in an SQLite file: every row gets the next sequence
// number, and a pull hands out the rows after a given number. Survives a restart.
class ChangeLog {
public:
    explicit ChangeLog(const QString& path);

    // Appends the rows of a push in one transaction. A removal among them drops the older copies
    // of its record.
    Appended append(const PushedRows& pushed);

    // The answer to a pull: {"log_id": id, "server_seq": n, "seq_mark": m, "since_mark": m, "has_more": b,
    // "device_seq": d, "changes": {"<table>": [row, ...]}}, with the rows after `since` that other
    // devices pushed (or, with OwnOnly, that this device pushed), in sequence order, grouped by table
    // in the order the tables first appear. server_seq is the last number the page covers; seq_mark
    // and since_mark are the marks of the entries at server_seq and at since (since_mark only for a
    // since above 0); device_seq is the number of the asking device's last row (0: none).
    QByteArray pull(qint64 since, const std::string& deviceId, PageLimits limits,
                    PulledRows which = PulledRows::OthersOnly);

    qint64 lastSeq();

    // The number of the device's last row, kept when a removal drops that row: 0 when it never
    // pushed one.
    qint64 deviceSeq(std::string_view deviceId);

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
