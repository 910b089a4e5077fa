#pragma once

#include "tables/schema_types.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace virav {

class SqlConnection;

// What a removed row of the collections portfolio (an account, or an activity, payment,
// arrangement or field visit of one) keeps: only what its removal needs to travel to the other
// PCs, that is its uuid, its stamps, its status and sync status, deleted_at and the link to its
// account or client. The debtor's details, the amounts and the notes are blanked, here and on
// every PC that applies the removal.
class RemovedRows {
public:
    RemovedRows() = delete;

    // The portfolio's synchronised tables: the accounts and their history.
    static bool isPortfolioTable(QStringView table);
    // The history of an account: activities, payments, arrangements and field visits.
    static const QStringList& historyTables();

    // Whether a removed row keeps the column as it was.
    static bool keeps(const ColumnDef& column);
    // The value a blanked column takes: NULL where it may, else its declared constant default, else
    // 0 or the empty text.
    enum class BlankKind { Null, Integer, Real, Text };
    struct Blank {
        BlankKind kind = BlankKind::Null;
        qint64 integer = 0;
        double real = 0;
        QString text;
    };
    static Blank blankOf(const ColumnDef& column);
    // The blanked columns of a table.
    static QStringList blankedColumns(const TableDef& table);
    // `"column" = <blank>` for each blanked column, joined with ", ".
    static QString blankingSql(const TableDef& table);
    // The same for those of its blanked columns that `present` accepts.
    static QString blankingSql(const TableDef& table, const std::function<bool(const ColumnDef&)>& present);

    // An upgrade: blanks what the removed rows of an older file still hold, in the columns the file
    // has. Their stamps stay: the other PCs blank their own copies themselves.
    static void blankAllRemoved(SqlConnection& connection);
};

}  // namespace virav
