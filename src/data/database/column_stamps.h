#pragma once

#include "tables/schema_types.h"

#include <QString>
#include <QtGlobal>

#include <initializer_list>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace virav {

// The stamp of each column of a row that several PCs edit (accounts, users): the time of the
// latest edit of that column. Two copies of such a row merge column by column, the later edit of
// each column winning, so an edit of one field is never undone by another PC's later edit of
// another field of the same row. The row's `updated_at` stays the latest of them all, for older
// PCs that compare whole rows.
//
// Stored in the row's `field_stamps` column as JSON: `"*"` holds the stamp of every column not
// named, the other members the columns edited since. NULL (a row from an older PC, or one not
// edited since it was made) means every column carries the row's `updated_at`. The text is
// canonical, members in name order, so that PCs holding the same stamps hold the same text.
class ColumnStamps {
public:
    static constexpr char kColumn[] = "field_stamps";

    // Whether the table keeps column stamps.
    static bool keptBy(const TableDef& table);
    // Whether a column takes part: not the row's identity, its own stamps, removal or sync state,
    // which are decided for the whole row.
    static bool stamps(const ColumnDef& column);

    // The stamps a stored or pulled text means; rowStamp is the row's `updated_at`. A text that is
    // no object of whole numbers counts as NULL. With a table, members that name none of its
    // stamped columns are passed over.
    static ColumnStamps read(std::optional<std::string_view> text, qint64 rowStamp, const TableDef* table);

    qint64 of(std::string_view column) const;
    // The column's latest edit is at stamp.
    void set(std::string_view column, qint64 stamp);
    // Each column's later stamp of the two.
    void mergeWith(const ColumnStamps& other);
    // The text to store for a row whose `updated_at` is rowStamp; none where NULL says the same.
    std::optional<std::string> text(qint64 rowStamp) const;

    bool operator==(const ColumnStamps&) const = default;

    // The SQL function that an edit stamps its columns with:
    //   virav_stamp_columns(field_stamps, updated_at, stamp, 'column', changed, ...)
    // gives the row's stamps with each changed column at stamp (or at the later stamp it already
    // carries), as canonical text.
    static constexpr char kFunction[] = "virav_stamp_columns";
    // virav_column_stamp(field_stamps, updated_at, 'column'): the stamp the row holds for it.
    static constexpr char kStampOfFunction[] = "virav_column_stamp";
    static void registerFunction(sqlite3* db);

    // Every statement that writes a stamped column of a table that keeps them stamps it through
    // here, so that the copy it leaves wins over the one it replaces on every PC that merges the
    // two. A column with its SQL name and an expression that is true where the statement changes
    // it (reading the row as it was, as every expression of an UPDATE does).
    struct Write {
        QString column;
        QString changedSql;
    };
    // The assignment "field_stamps = ..." that gives each changed column the stamp stampSql (or
    // the later stamp it already carries). row names the updated table where an UPDATE ... FROM
    // needs it said.
    static QString assignmentSql(const QString& stampSql, std::initializer_list<Write> writes, const QString& row = {});
    static QString assignmentSql(const QString& stampSql, const std::vector<Write>& writes, const QString& row = {});
    // The stamp that a row (by its name or alias in the statement, or the one row of an UPDATE)
    // holds for a column, as SQL.
    static QString stampOfSql(const QString& column, const QString& row = {});

private:
    void dropCovered();

    qint64 base_ = 0;
    std::map<std::string, qint64, std::less<>> columns_;
};

}  // namespace virav
