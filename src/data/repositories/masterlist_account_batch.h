#pragma once

#include "tables/collection_accounts_table.h"
#include "tables/schema_types.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace virav {

class SqlConnection;

// The columns that an imported account fills, in table order: the import's INSERT names exactly
// these, and every account record must fill exactly these.
class ImportColumns {
public:
    ImportColumns();

    const std::vector<const ColumnDef*>& columns() const { return columns_; }
    // The INSERT of rows accounts at once.
    QByteArray insertSql(int rows) const;
    // The raw data's column, which an account may leave to the batch (see AccountBatch::append).
    const ColumnDef* rawDataColumn() const { return rawData_; }
    // Positions among columns().
    int uuidIndex() const { return uuidIndex_; }
    int accountNumberIndex() const { return accountNumberIndex_; }

private:
    std::vector<const ColumnDef*> columns_;
    const ColumnDef* rawData_ = nullptr;
    int uuidIndex_ = -1;
    int accountNumberIndex_ = -1;
};

// New accounts as the values the import's INSERT binds, made on a converting thread: each record
// passes the integrity check of the typed inserts here, and its texts are already UTF-8, so the
// database thread does nothing but bind and step.
class AccountBatch {
public:
    struct Cell {
        enum class Kind : quint8 { Null, Integer, Text };
        Kind kind = Kind::Null;
        int textLength = 0;
        qint64 integer = 0;  // the value, or a text's offset in the batch's bytes
    };

    // Throws InvalidDataError where the integrity check refuses the record, and std::logic_error
    // where it fills other columns than columns. An account that leaves its raw data out gets
    // rawDataUtf8 there (NULL for none): the raw data is made as UTF-8, and taking it as it is spares
    // turning the largest text of a row into a QString and back.
    void append(const CollectionAccountsCompanion& account, const ImportColumns& columns,
                const std::optional<QByteArray>& rawDataUtf8 = std::nullopt);

    // Room for rows accounts of textBytes of UTF-8 in all, so that filling a batch moves none of it.
    void reserve(qsizetype rows, qsizetype textBytes, const ImportColumns& columns);

    qsizetype size() const { return rows_; }
    bool isEmpty() const { return rows_ == 0; }
    // About what its accounts take once stored: their texts and a few bytes per other cell.
    qint64 storedBytes() const { return texts_.size() + qint64(cells_.size()) * 4; }
    // The cells of one account, one per import column.
    const Cell* row(qsizetype index) const { return cells_.data() + index * width_; }
    const char* text(const Cell& cell) const { return texts_.constData() + cell.integer; }
    // One cell's text as UTF-8; empty for a NULL or a number.
    QByteArrayView textAt(qsizetype index, int column) const
    {
        const Cell& cell = row(index)[column];
        return cell.kind == Cell::Kind::Text ? QByteArrayView(text(cell), cell.textLength) : QByteArrayView();
    }

private:
    std::vector<Cell> cells_;
    QByteArray texts_;
    qsizetype width_ = 0;
    qsizetype rows_ = 0;
};

// The import's INSERT, prepared once for an import and stepped for every few accounts. Batches
// outlive each step, so their texts are bound without a copy.
class AccountBatchInserter {
public:
    // Accounts per statement. Each run of a statement opens, and closes again, a cursor on the table
    // and on every one of its indexes; a row of its own would pay for that once per account.
    static constexpr int kRowsPerStatement = 16;

    AccountBatchInserter(SqlConnection& connection, const ImportColumns& columns);
    ~AccountBatchInserter();
    AccountBatchInserter(const AccountBatchInserter&) = delete;
    AccountBatchInserter& operator=(const AccountBatchInserter&) = delete;

    // Inserts count accounts of the batch from first on, in their order. Where uuids has an entry
    // for an account (the first one for the account at first) that is not empty, it takes the place
    // of the account's own uuid. Throws DatabaseError.
    void insert(const AccountBatch& batch, qsizetype first, qsizetype count, std::span<const QByteArray> uuids = {});

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };

    static QByteArrayView uuidOf(std::span<const QByteArray> uuids, qsizetype row);
    void bindRow(sqlite3_stmt* statement, int firstParameter, const AccountBatch& batch, qsizetype index,
                 QByteArrayView uuid) const;
    void step(sqlite3_stmt* statement) const;
    [[noreturn]] void fail(int code) const;

    sqlite3* db_;
    int width_;
    int uuidIndex_;
    std::unique_ptr<sqlite3_stmt, Finalize> single_;
    std::unique_ptr<sqlite3_stmt, Finalize> group_;
};

}  // namespace virav
