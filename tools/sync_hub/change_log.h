#pragma once

#include "push_body_reader.h"
#include "sqlite_statement.h"

#include <QByteArray>
#include <QString>

#include <string>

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

    // Appends the rows of a push in one transaction; answers the last sequence number.
    qint64 append(const PushedRows& pushed);

    // The answer to a pull: {"log_id": id, "server_seq": n, "has_more": b, "changes": {"<table>": [row, ...]}},
    // with the rows after `since` that other devices pushed, in sequence order, grouped by table in
    // the order the tables first appear. server_seq is the last number the page covers.
    QByteArray pull(qint64 since, const std::string& deviceId, PageLimits limits);

    qint64 lastSeq();

    // A random text made with the log's file; every answer carries it as "log_id".
    const QByteArray& logId() const { return logId_; }

private:
    SqliteFile file_;
    QByteArray logId_;
};

}  // namespace hub
