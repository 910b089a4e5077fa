#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace virav {

enum class ColumnKind { Text, Integer, Boolean, DateTime, Real };
enum class ColumnDefault { None, Constant, Now };
enum class ColumnConstraint { None, PrimaryKeyAutoincrement, Unique, BooleanCheck };

// The SQL that a "now" default stands for: the current Unix time in whole seconds.
inline constexpr char kNowExpression[] = "CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)";

// One column of a table as the schema declares it.
struct ColumnDef {
    QString sqlName;
    QString fieldName;
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    ColumnDefault defaultKind = ColumnDefault::None;
    QString defaultSql;  // the constant as SQL text, for ColumnDefault::Constant
    ColumnConstraint constraint = ColumnConstraint::None;
    std::optional<int> minLength;
    std::optional<int> maxLength;

    QString sqlType() const;
    // The column's definition inside CREATE TABLE or ALTER TABLE ADD COLUMN.
    QString definitionSql() const;
    // NOT NULL, no default and not the autoincrement key: an insert must supply it.
    bool isRequired() const;
};

// One table: its name, its columns in order and its keys. Built once per table by generated code.
struct TableDef {
    QString sqlName;
    QString tableClass;
    QString rowClass;
    QString companionClass;  // empty where the table has no partial row
    int schemaOrder = 0;
    int createdInStep = 1;
    std::vector<ColumnDef> columns;
    std::vector<int> primaryKey;               // column indexes
    std::vector<std::vector<int>> uniqueKeys;  // composite unique keys, column indexes

    QString createTableSql() const;
    QString addColumnSql(const ColumnDef& column) const;
    const ColumnDef* column(QStringView name) const;
    bool hasColumn(QStringView name) const { return column(name) != nullptr; }
    bool hasAutoincrementKey() const;
    // Its rows travel between PCs: it has `uuid`, `updated_at` and `sync_status`.
    bool isSynchronised() const;
};

QString quoteIdentifier(const QString& name);

// The span of the stamps (created_at, updated_at, deleted_at) of a record that travels between PCs,
// in Unix seconds: from 2000-01-01 to the last second of the year 9999 (UTC). A PC takes no record
// stamped outside it, and a local change never stamps past its end.
inline constexpr qint64 kEarliestStamp = 946684800;
inline constexpr qint64 kLatestStamp = 253402300799;

// The stamp of a local change to a row that travels between PCs, for the SET of an UPDATE: the
// change's time (nowSql, e.g. "?"), or one second past the stored stamp when that is not earlier.
// A stored copy can carry a later stamp than this PC's clock shows (a clock that once ran ahead,
// here or on the PC that sent the copy); stamped with the plain time, the change would lose to
// that copy on every other PC and never show there. One expression per row, no extra read. It
// never passes kLatestStamp, whatever is stored: past the 64-bit range SQLite would make the
// stamp a real number, which no reader of the table takes.
QString laterStampSql(const QString& nowSql);

}  // namespace virav
