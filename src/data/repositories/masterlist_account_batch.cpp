/*
 * Readies imported accounts for insertion and inserts them. ImportColumns checks a fixed column
 * list against the table's definition and writes the INSERT text. AccountBatch turns each account
 * record into cells whose texts lie as UTF-8 in one byte array of its own. AccountBatchInserter
 * binds those cells straight from the batch into two prepared statements, one of kRowsPerStatement
 * rows and one of a single row, stepping groups first and the rest singly. A batch, and any uuids
 * passed, must stay alive until each step that binds them has run, since texts are bound without a
 * copy.
 */
#include "data/repositories/masterlist_account_batch.h"

#include "data/database/sql_connection.h"
#include "tables/collection_accounts_table.h"
#include "tables/integrity.h"

#include <QStringEncoder>
#include <QStringList>

#include <sqlite3.h>

#include <array>
#include <stdexcept>

namespace virav {
namespace {

// What companionFromMap fills, in table order. Fixed here so that no text from outside ever
// shapes the statement.
constexpr std::array kImportColumnNames{
    "uuid",
    "account_no",
    "card_no",
    "customer_name",
    "outstanding_cents",
    "grand_total_cents",
    "min_due_cents",
    "credit_limit_cents",
    "past_due_cents",
    "aging_days",
    "dpd_bucket",
    "payment_due_date",
    "last_payment_date",
    "last_payment_cents",
    "phone",
    "mobile",
    "email",
    "address",
    "employer_name",
    "branch",
    "client",
    "client_id",
    "collector",
    "last_action",
    "last_action_date",
    "last_result",
    "allocation_date",
    "curr_due_cents",
    "due30_cents",
    "due60_cents",
    "due90_cents",
    "due120_cents",
    "due150_cents",
    "due180_cents",
    "gender",
    "marital_status",
    "date_of_birth",
    "tin",
    "spouse_name",
    "company",
    "home_number",
    "office_number",
    "other_number",
    "area",
    "business_unit",
    "raw_data",
    "campaign",
    "created_at",
    "updated_at",
    "balance_before_payments_cents",
};

}  // namespace

// Throws std::logic_error when a listed name is missing from the table, so a mismatch shows as
// soon as the columns are built rather than in a statement.
ImportColumns::ImportColumns()
{
    const TableDef& table = CollectionAccountsTable::definition();
    for (const char* name : kImportColumnNames) {
        const ColumnDef* column = table.column(QString::fromLatin1(name));
        if (!column)
            throw std::logic_error(std::string("collection_accounts has no column ") + name);
        // Each position is taken before push_back, so it is that column's index in columns_.
        if (column->sqlName == QLatin1String("uuid"))
            uuidIndex_ = int(columns_.size());
        else if (column->sqlName == QLatin1String("account_no"))
            accountNumberIndex_ = int(columns_.size());
        columns_.push_back(column);
    }
    // Looked up in the same definition; append compares it by pointer with the entries of
    // columns_.
    rawData_ = table.column(QStringLiteral("raw_data"));
}

// With three columns and rows = 2 the values read (?, ?, ?), (?, ?, ?); unnumbered marks count up
// in order, so row r's column i is parameter r * width + i + 1.
QByteArray ImportColumns::insertSql(int rows) const
{
    QStringList names;
    QStringList marks;
    for (const ColumnDef* column : columns_) {
        names << quoteIdentifier(column->sqlName);
        marks << QStringLiteral("?");
    }
    const QString row = QStringLiteral("(%1)").arg(marks.join(QStringLiteral(", ")));
    // A statement of several rows that may stop part-way keeps a copy of every page it changes, so
    // that it can take back its own rows. A failed insert fails the whole import, whose transaction
    // takes back everything, so the statement need not.
    return QStringLiteral("INSERT OR FAIL INTO %1 (%2) VALUES %3")
        .arg(quoteIdentifier(CollectionAccountsTable::definition().sqlName), names.join(QStringLiteral(", ")),
             QStringList(rows, row).join(QStringLiteral(", ")))
        .toUtf8();
}

void AccountBatch::reserve(qsizetype rows, qsizetype textBytes, const ImportColumns& columns)
{
    cells_.reserve(size_t(rows) * columns.columns().size());
    texts_.reserve(textBytes);
}

void AccountBatch::append(const CollectionAccountsCompanion& account, const ImportColumns& columns,
                          const std::optional<QByteArray>& rawDataUtf8)
{
    // The integrity check runs before any cell is added, so a refused record leaves the batch's
    // cells as they were.
    const ColumnValues values = account.toColumns();
    if (auto failures = validateIntegrity(CollectionAccountsTable::definition(), values, true); !failures.empty())
        throw InvalidDataError(account.toString(), failures);
    const auto& expected = columns.columns();
    width_ = qsizetype(expected.size());
    // Cells keep an offset into texts_, not a pointer, because texts_ may grow and move while the
    // batch fills.
    const auto appendText = [this](const char* utf8, qsizetype length) {
        Cell cell;
        cell.kind = Cell::Kind::Text;
        cell.integer = texts_.size();
        cell.textLength = int(length);
        texts_.append(utf8, length);
        return cell;
    };
    // Stateless, so each text is encoded on its own with nothing carried over from the one before.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    size_t next = 0;  // in values
    for (const ColumnDef* column : expected) {
        // An account that leaves raw data out has no value for that column; the batch fills the
        // cell itself, from rawDataUtf8 or as NULL, without advancing next.
        if (column == columns.rawDataColumn() && (next == values.size() || values[next].column != column)) {
            cells_.push_back(rawDataUtf8 ? appendText(rawDataUtf8->constData(), rawDataUtf8->size()) : Cell{});
            continue;
        }
        // Values must match the columns one for one, in the same order; an expression has no value
        // to bind.
        if (next == values.size() || values[next].column != column || values[next].isExpression())
            throw std::logic_error("An import record fills other columns than the import's INSERT.");
        const SqlValue& value = std::get<SqlValue>(values[next++].value);
        Cell cell;
        if (const auto* integer = std::get_if<qint64>(&value)) {
            cell.kind = Cell::Kind::Integer;
            cell.integer = *integer;
        } else if (const auto* text = std::get_if<QString>(&value)) {
            cell.kind = Cell::Kind::Text;
            const qsizetype offset = texts_.size();
            // Grows by the encoder's upper bound, encodes in place, then trims to the bytes
            // actually written.
            texts_.resize(offset + encoder.requiredSpace(text->size()));
            const char* end = encoder.appendToBuffer(texts_.data() + offset, *text);
            texts_.truncate(end - texts_.constData());
            cell.integer = offset;
            cell.textLength = int(texts_.size() - offset);
        } else if (!isNull(value)) {
            throw std::logic_error("An import record holds a value of a kind the import does not bind.");
        }
        cells_.push_back(cell);
    }
    // Values left over after the last column fill columns the INSERT does not name.
    if (next != values.size())
        throw std::logic_error("An import record fills other columns than the import's INSERT.");
    // Counted only once the whole row is in, so row(index) always spans width_ full cells for an
    // index below rows_.
    ++rows_;
}

AccountBatchInserter::AccountBatchInserter(SqlConnection& connection, const ImportColumns& columns)
    : db_(connection.handle()),
      width_(int(columns.columns().size())),
      uuidIndex_(columns.uuidIndex())
{
    const auto prepare = [this](const QByteArray& sql) {
        sqlite3_stmt* statement = nullptr;
        // SQLITE_PREPARE_PERSISTENT tells SQLite these statements will be reused many times across
        // the import.
        if (const int code = sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                                &statement, nullptr);
            code != SQLITE_OK)
            fail(code);
        // Finalize releases the statement when the inserter goes, and a null pointer from a failed
        // prepare is never reached because fail throws.
        return std::unique_ptr<sqlite3_stmt, Finalize>(statement);
    };
    single_ = prepare(columns.insertSql(1));
    group_ = prepare(columns.insertSql(kRowsPerStatement));
}

AccountBatchInserter::~AccountBatchInserter() = default;

void AccountBatchInserter::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

void AccountBatchInserter::insert(const AccountBatch& batch, qsizetype first, qsizetype count,
                                  std::span<const QByteArray> uuids)
{
    const qsizetype end = first + count;
    qsizetype next = first;
    // For count = 40 this runs two statements of 16 accounts, and the loop below inserts the last
    // 8 one by one.
    for (; end - next >= kRowsPerStatement; next += kRowsPerStatement) {
        for (int row = 0; row < kRowsPerStatement; ++row)
            bindRow(group_.get(), row * width_, batch, next + row, uuidOf(uuids, next - first + row));
        step(group_.get());
    }
    for (; next < end; ++next) {
        bindRow(single_.get(), 0, batch, next, uuidOf(uuids, next - first));
        step(single_.get());
    }
}

QByteArrayView AccountBatchInserter::uuidOf(std::span<const QByteArray> uuids, qsizetype row)
{
    // A row past the end of uuids gets an empty view, and the account's own uuid is bound instead.
    return size_t(row) < uuids.size() ? QByteArrayView(uuids[size_t(row)]) : QByteArrayView();
}

void AccountBatchInserter::bindRow(sqlite3_stmt* statement, int firstParameter, const AccountBatch& batch,
                                   qsizetype index, QByteArrayView uuid) const
{
    const AccountBatch::Cell* cells = batch.row(index);
    for (int i = 0; i < width_; ++i) {
        const AccountBatch::Cell& cell = cells[i];
        const int parameter = firstParameter + i + 1;
        int code = SQLITE_OK;
        // The replacing uuid is bound with SQLITE_STATIC as well, so the caller's uuids must
        // outlive the step.
        if (i == uuidIndex_ && !uuid.isEmpty()) {
            code = sqlite3_bind_text(statement, parameter, uuid.data(), int(uuid.size()), SQLITE_STATIC);
            if (code != SQLITE_OK)
                fail(code);
            continue;
        }
        switch (cell.kind) {
        case AccountBatch::Cell::Kind::Integer:
            code = sqlite3_bind_int64(statement, parameter, cell.integer);
            break;
        case AccountBatch::Cell::Kind::Text:
            // SQLITE_STATIC binds the batch's own bytes without a copy; the batch must not change
            // until the step has run.
            code = sqlite3_bind_text(statement, parameter, batch.text(cell), cell.textLength, SQLITE_STATIC);
            break;
        case AccountBatch::Cell::Kind::Null:
            code = sqlite3_bind_null(statement, parameter);
            break;
        }
        if (code != SQLITE_OK)
            fail(code);
    }
}

void AccountBatchInserter::step(sqlite3_stmt* statement) const
{
    // A failed statement is left as it is: the inserter goes with the transaction it was in.
    if (const int code = sqlite3_step(statement); code != SQLITE_DONE)
        fail(code);
    sqlite3_reset(statement);
}

void AccountBatchInserter::fail(int code) const
{
    // Prefers the connection's extended code, falling back to the code passed in when the
    // connection reports SQLITE_OK.
    const int extended = sqlite3_extended_errcode(db_);
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)), extended != SQLITE_OK ? extended : code);
}

}  // namespace virav
