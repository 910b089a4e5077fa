#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace virav {

class SqlConnection;

// What a first start writes (the default roles, message templates and expense categories) has the
// same uuids and the same content on every PC, and travels like any other record. It is stamped at
// one fixed time, long before any real edit, so that whatever the office did to a default (an edit
// or a deletion, on any PC) outranks the copy that a PC joining later writes, and two PCs' untouched
// defaults are the same record to the letter.
class SeedStamp {
public:
    // 2001-01-01 00:00:00 UTC.
    static constexpr qint64 kSeconds = 978307200;
    static QDateTime time();

    // Defaults that an earlier first start stamped with its own time, that nothing changed since
    // (created_at = updated_at: every local change stamps past the stored time) and that are not
    // removed, take the fixed stamp. Cheap and idempotent: the start-up runs it on every start, so
    // a file made before the fixed stamp, or one that pulled another PC's such copy, comes right.
    static void settle(SqlConnection& connection, const QString& table, const QStringList& uuids);
};

}  // namespace virav
