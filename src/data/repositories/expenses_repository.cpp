/*
 * Stores and lists operational expenses and their categories, and exports a filtered list as CSV.
 * Every database method queues one job on the database worker. Expense writes first check that the
 * actor is live, then change the row and write its audit entry inside one transaction. Edits and
 * soft deletes mark rows pending so synchronisation sends them. Listing first tries a fast read by
 * column position that checks each row's stored types, and it falls back to the named reader when
 * any value has another type. The total and the CSV use the same filter as the list.
 */
#include "data/repositories/expenses_repository.h"

#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/expenses_seed.h"
#include "data/repositories/sql_condition.h"
#include "data/xlsx_reader/csv_writer.h"

#include <QHash>
#include <QSaveFile>
#include <QTimeZone>

#include <iterator>
#include <limits>
#include <stdexcept>

namespace virav {
namespace {

// The sync status set on every edited or soft-deleted row, so synchronisation picks the row up.
const QString kExpensesPending = QStringLiteral("pending");
const QString kExpenseGone = QStringLiteral("The expense no longer exists.");
const QString kCategoryGone = QStringLiteral("The category no longer exists.");

// Builds the filter shared by the list, the total and the CSV: live rows, then each given bound.
// from and to are both inclusive and are compared as seconds since the epoch. A search of only
// spaces adds no condition.
SqlCondition expensesCondition(const ExpensesQuery& query)
{
    std::vector<SqlCondition> parts{SqlCondition(QStringLiteral("deleted_at IS NULL"))};
    if (query.from)
        parts.emplace_back(QStringLiteral("expense_date >= ?"), SqlParams{qint64(query.from->toSecsSinceEpoch())});
    if (query.to)
        parts.emplace_back(QStringLiteral("expense_date <= ?"), SqlParams{qint64(query.to->toSecsSinceEpoch())});
    if (query.categoryUuid)
        parts.emplace_back(QStringLiteral("category_uuid = ?"), SqlParams{*query.categoryUuid});
    const QString search = query.search.trimmed();
    if (!search.isEmpty()) {
        // "%" and "_" typed by the user keep their wildcard meaning; the text is a bound value.
        const QString pattern = u'%' + search + u'%';
        parts.emplace_back(QStringLiteral("title LIKE ? OR description LIKE ?"), SqlParams{pattern, pattern});
    }
    return SqlCondition::allOf(parts);
}

// The columns of an expense in table order.
const QString kExpenseListColumns = QStringLiteral(
    "id, uuid, expense_date, category_uuid, title, description, amount_cents, attachments, team_user_uuid, "
    "created_by, created_at, updated_at, deleted_at, sync_status");

// Whether each column of the row holds the type it was written with: only then may the row be read
// by position without the named reader's conversions. Asked of the row as the worker reads it, which
// costs a list of every expense far less than the same tests written into the SELECT.
bool expenseListRowAsWritten(const RowView& row)
{
    using Type = RowView::Type;
    // The optional kinds also accept NULL; the others must match exactly.
    enum Kind { Integer, Text, OptionalInteger, OptionalText };
    static constexpr Kind kKinds[] = {Integer,      Text,    Integer,         OptionalText, Text,
                                      OptionalText, Integer, OptionalText,    OptionalText, OptionalText,
                                      Integer,      Integer, OptionalInteger, Text};
    // Stops at the first column whose stored type differs, for example an amount stored as text or
    // a NULL title.
    for (int column = 0; column < int(std::size(kKinds)); ++column) {
        const Type type = row.type(column);
        const Kind kind = kKinds[column];
        const bool optional = kind == OptionalInteger || kind == OptionalText;
        if (type == Type::Null && optional)
            continue;
        // Date and time columns are stored as integers, so an integer kind covers them.
        if (type != ((kind == Integer || kind == OptionalInteger) ? Type::Integer : Type::Text))
            return false;
    }
    return true;
}

QString expenseListText(const RowView& row, int column)
{
    return QString::fromUtf8(row.utf8(column));
}

std::optional<QString> expenseListOptionalText(const RowView& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return expenseListText(row, column);
}

// Local times from the zone's own rules, read once: the operating system's conversion re-reads
// the zone file at every call, which for a search keystroke over years of expenses costs more than
// the query itself. Each stretch between two of the zone's transitions has one offset, looked up
// once; the times carry that offset, so they are the same instants and show the same local dates
// and hours. A zone that cannot list its transitions converts time by time.
class ExpenseListTimes {
public:
    // Gives the local time of the instant, reusing a cached offset when the instant falls in a
    // stretch already looked up.
    QDateTime at(qint64 secondsSinceEpoch)
    {
        // An invalid system zone falls back to Qt's own local conversion for every time.
        if (!zone_.isValid())
            return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
        if (!zone_.hasTransitions())
            return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, zone_);
        // A linear scan over the stretches met so far in this list.
        for (const Stretch& stretch : stretches_) {
            if (secondsSinceEpoch >= stretch.from && secondsSinceEpoch < stretch.to)
                return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::OffsetFromUTC, stretch.offset);
        }
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC);
        // previousTransition of the instant plus one second also finds a transition at exactly
        // this instant. So for a transition at T, the stretch is [T, next) and T takes the new
        // offset.
        const QTimeZone::OffsetData before = zone_.previousTransition(instant.addSecs(1));
        const QTimeZone::OffsetData after = zone_.nextTransition(instant);
        // With no transition before or after, the stretch runs to that end of the 64-bit range.
        const Stretch stretch{
            before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
            after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max(),
            zone_.offsetFromUtc(instant)};
        // If the zone's answer does not contain the instant, the time is converted directly and
        // nothing is cached, so a wrong stretch never serves later times.
        if (secondsSinceEpoch < stretch.from || secondsSinceEpoch >= stretch.to)
            return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, zone_);
        stretches_.push_back(stretch);
        return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::OffsetFromUTC, stretch.offset);
    }

private:
    struct Stretch {
        qint64 from;  // inclusive
        qint64 to;    // exclusive
        int offset;
    };
    // The zone is read once, when the object is built for a list.
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    std::vector<Stretch> stretches_;
};

// The texts that repeat from row to row (category, author, sync state) made once and shared, so
// a long list allocates and frees them once rather than once a row.
class ExpenseListSharedTexts {
public:
    // Equal bytes give the same shared QString; a NULL gives none.
    std::optional<QString> at(const RowView& row, int column)
    {
        if (row.isNull(column))
            return std::nullopt;
        const QByteArrayView utf8 = row.utf8(column);
        // fromRawData wraps the row's bytes without copying, for the lookup only. The key stored
        // on insert is a deep copy, because the row's bytes do not outlive the row.
        const auto found = texts_.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
        if (found != texts_.constEnd())
            return *found;
        return *texts_.insert(utf8.toByteArray(), QString::fromUtf8(utf8));
    }

private:
    QHash<QByteArray, QString> texts_;
};

// Returns nothing when some row holds a value of another type than written (only a pull could
// bring one): the caller then reads the list with the named reader and its errors.
std::optional<std::vector<OperationalExpense>> readExpensesByPosition(SqlConnection& c, const QString& whereSql,
                                                                      const SqlParams& params)
{
    std::vector<OperationalExpense> expenses;
    ExpenseListTimes times;
    ExpenseListSharedTexts shared;
    bool readable = true;
    // Same filter and order as the named query in selectExpenses, so both readers give the same
    // rows in the same order.
    c.scanRows(QStringLiteral("SELECT %1 FROM operational_expenses WHERE %2 ORDER BY expense_date DESC")
                   .arg(kExpenseListColumns, whereSql),
               params, [&](const RowView& row) {
                   // After one mismatched row, the remaining rows are skipped, and the partial
                   // list is discarded below.
                   if (!readable || !expenseListRowAsWritten(row)) {
                       readable = false;
                       return;
                   }
                   OperationalExpense expense;
                   expense.id = row.integer(0);
                   expense.uuid = expenseListText(row, 1);
                   expense.expenseDate = times.at(row.integer(2));
                   expense.categoryUuid = shared.at(row, 3);
                   expense.title = expenseListText(row, 4);
                   expense.description = expenseListOptionalText(row, 5);
                   expense.amountCents = row.integer(6);
                   expense.attachments = expenseListOptionalText(row, 7);
                   expense.teamUserUuid = shared.at(row, 8);
                   expense.createdBy = shared.at(row, 9);
                   expense.createdAt = times.at(row.integer(10));
                   expense.updatedAt = times.at(row.integer(11));
                   if (!row.isNull(12))
                       expense.deletedAt = times.at(row.integer(12));
                   // The type check above has ruled out NULL here, because sync_status is a text
                   // column that is not optional.
                   expense.syncStatus = *shared.at(row, 13);
                   expenses.push_back(std::move(expense));
               });
    if (!readable)
        return std::nullopt;
    return expenses;
}

std::vector<OperationalExpense> selectExpenses(SqlConnection& c, const ExpensesQuery& query)
{
    const SqlCondition where = expensesCondition(query);
    // The positional read serves when every row holds its written types. Otherwise the whole list
    // is read again with the named reader, whose errors then reach the caller.
    if (auto quick = readExpensesByPosition(c, where.sql(), where.params()))
        return std::move(*quick);
    return c.selectRows<OperationalExpense>(
        QStringLiteral("SELECT * FROM operational_expenses WHERE %1 ORDER BY expense_date DESC").arg(where.sql()),
        where.params());
}

std::vector<ExpenseCategory> selectExpenseCategories(SqlConnection& c)
{
    // Only live categories, ordered by sort_order, then by title.
    return c.selectRows<ExpenseCategory>(
        QStringLiteral("SELECT * FROM expense_categories WHERE deleted_at IS NULL ORDER BY sort_order ASC, title ASC"));
}

// Maps the editable fields of an expense; uuid, author, times and sync status are left for the
// caller to set.
OperationalExpensesCompanion expenseFields(const ExpenseValues& values)
{
    OperationalExpensesCompanion row;
    row.expenseDate = values.expenseDate;
    row.categoryUuid = values.categoryUuid;
    row.title = values.title;
    row.description = values.description;
    row.amountCents = values.amountCents;
    // The attachment list is stored as encoded JSON text.
    row.attachments = ExpenseAttachmentsJson::encode(values.attachments);
    row.teamUserUuid = std::optional<QString>();
    return row;
}

// An update by id that changed no row means the row is gone; the message tells the user which kind
// of row.
void requireOneExpenseRow(int changed, const QString& message)
{
    if (changed != 1)
        throw DatabaseError(message);
}

QString expenseCsvAmount(qint64 cents)
{
    // Centavos as pesos with two decimals, no grouping: integer arithmetic, so no rounding and no
    // overflow at the extremes of 64 bits.
    const bool negative = cents < 0;
    // The value is negated in unsigned arithmetic, so even the smallest 64-bit value has a
    // magnitude. For example, -12345 gives 12345, printed as "-123.45", and 5 gives "0.05".
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

void writeExpenseCsvFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

}  // namespace

ExpensesRepository::ExpensesRepository(AppDatabase& database, ExpenseAttachmentStore attachments, platform::Clock clock)
    : database_(database),
      attachments_(std::move(attachments)),
      clock_(std::move(clock))
{}

const QStringList& ExpensesRepository::readTables()
{
    static const QStringList tables{QStringLiteral("operational_expenses"), QStringLiteral("expense_categories")};
    return tables;
}

QFuture<void> ExpensesRepository::seedCategories() const
{
    return database_.run([](SqlConnection& c) { ExpensesSeed::seedCategories(c); });
}

QFuture<std::vector<ExpenseCategory>> ExpensesRepository::categories() const
{
    return database_.run([](SqlConnection& c) { return selectExpenseCategories(c); });
}

QFuture<ExpenseCategory> ExpensesRepository::createCategory(const QString& title, const QString& reportGroup) const
{
    return database_.run([title, reportGroup](SqlConnection& c) {
        auto row = ExpenseCategoriesCompanion::insert(platform::newUuid(), title);
        row.reportGroup = reportGroup;
        const qint64 id = c.insert(row);
        // The row is read back by its new id, so the caller gets every column as the database
        // stored it.
        return *c.selectRow<ExpenseCategory>(QStringLiteral("SELECT * FROM expense_categories WHERE id = ?"), {id});
    });
}

QFuture<void> ExpensesRepository::updateCategory(const ExpenseCategory& category, const QString& title,
                                                 const QString& reportGroup) const
{
    // Only the category's id is captured; the given title and report group replace the stored
    // ones.
    return database_.run([id = category.id, title, reportGroup, now = clock_()](SqlConnection& c) {
        ExpenseCategoriesCompanion row;
        row.title = title;
        row.reportGroup = reportGroup;
        row.updatedAt = now;
        row.syncStatus = kExpensesPending;
        // A zero-row update throws kCategoryGone to the caller through the future.
        requireOneExpenseRow(c.update(row, QStringLiteral("id = ?"), {id}), kCategoryGone);
    });
}

QFuture<void> ExpensesRepository::deleteCategory(const ExpenseCategory& category) const
{
    // A soft delete: the row stays with deleted_at set, so synchronisation can carry the deletion,
    // and categories() no longer lists it.
    return database_.run([id = category.id, now = clock_()](SqlConnection& c) {
        ExpenseCategoriesCompanion row;
        row.deletedAt = std::optional<QDateTime>(now);
        row.updatedAt = now;
        row.syncStatus = kExpensesPending;
        requireOneExpenseRow(c.update(row, QStringLiteral("id = ?"), {id}), kCategoryGone);
    });
}

QFuture<std::vector<OperationalExpense>> ExpensesRepository::expenses(const ExpensesQuery& query) const
{
    return database_.run([query](SqlConnection& c) { return selectExpenses(c, query); });
}

QFuture<qint64> ExpensesRepository::totalCents(const ExpensesQuery& query) const
{
    return database_.run([query](SqlConnection& c) {
        // Same filter as expenses(), so the total matches the listed rows.
        const SqlCondition where = expensesCondition(query);
        // An amount that is no integer fails the list that shows it; the total fails with it
        // rather than counting it as 0.
        const auto row =
            c.selectFirst(QStringLiteral("SELECT COALESCE(SUM(amount_cents), 0) AS total, "
                                         "COALESCE(SUM(typeof(amount_cents) <> 'integer'), 0) AS unreadable "
                                         "FROM operational_expenses WHERE %1")
                              .arg(where.sql()),
                          where.params());
        // An aggregate without GROUP BY always returns one row, so row is present here.
        if (row->integer(u"unreadable").value_or(0) > 0)
            throw ValueReadError(QStringLiteral("An expense amount cannot be read."));
        return row->integer(u"total").value_or(0);
    });
}

QFuture<OperationalExpense> ExpensesRepository::createExpense(const Actor& actor, const ExpenseValues& values) const
{
    return database_.run([actor, values, now = clock_()](SqlConnection& c) {
        // The actor check runs before the transaction, so a refused actor leaves nothing written.
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Adding an expense"));
        OperationalExpensesCompanion row = expenseFields(values);
        row.uuid = platform::newUuid();
        row.createdBy = actor.uuid;
        row.createdAt = now;
        row.updatedAt = now;
        Transaction transaction(c);
        const qint64 id = c.insert(row);
        // The new row is read back inside the transaction, so the audit entry and the result carry
        // its stored uuid and title.
        OperationalExpense stored =
            *c.selectRow<OperationalExpense>(QStringLiteral("SELECT * FROM operational_expenses WHERE id = ?"), {id});
        AuditWriter::write(c, {QStringLiteral("create"), kAuditEntity, stored.uuid,
                               QStringLiteral("New expense: ") + stored.title, actor});
        transaction.commit();
        return stored;
    });
}

QFuture<void> ExpensesRepository::updateExpense(const OperationalExpense& expense, const Actor& actor,
                                                const ExpenseValues& values) const
{
    // Only the id and uuid of the given expense are used; the new values replace every editable
    // field.
    return database_.run([id = expense.id, uuid = expense.uuid, actor, values, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Editing an expense"));
        OperationalExpensesCompanion row = expenseFields(values);
        row.updatedAt = now;
        row.syncStatus = kExpensesPending;
        Transaction transaction(c);
        // With zero changed rows this throws before the audit entry is written and before the
        // commit.
        requireOneExpenseRow(c.update(row, QStringLiteral("id = ?"), {id}), kExpenseGone);
        AuditWriter::write(c, {QStringLiteral("update"), kAuditEntity, uuid,
                               QStringLiteral("Updated expense: ") + values.title, actor});
        transaction.commit();
    });
}

QFuture<void> ExpensesRepository::deleteExpense(const OperationalExpense& expense, const Actor& actor) const
{
    return database_.run(
        [id = expense.id, uuid = expense.uuid, title = expense.title, actor, now = clock_()](SqlConnection& c) {
            ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Deleting an expense"));
            OperationalExpensesCompanion row;
            // A soft delete: the row stays, marked deleted and pending, and the list filter hides
            // it from then on.
            row.deletedAt = std::optional<QDateTime>(now);
            row.updatedAt = now;
            row.syncStatus = kExpensesPending;
            Transaction transaction(c);
            requireOneExpenseRow(c.update(row, QStringLiteral("id = ?"), {id}), kExpenseGone);
            AuditWriter::write(
                c, {QStringLiteral("delete"), kAuditEntity, uuid, QStringLiteral("Deleted expense: ") + title, actor});
            transaction.commit();
        });
}

QString ExpensesRepository::csvText(const std::vector<OperationalExpense>& expenses,
                                    const std::vector<ExpenseCategory>& categories)
{
    // Only live categories get a title, so an expense whose category is deleted or unknown gets an
    // empty Category cell, because value() gives an empty string for a missing key.
    QHash<QString, QString> titles;
    for (const ExpenseCategory& category : categories) {
        if (!category.deletedAt)
            titles.insert(category.uuid, category.title);
    }
    Grid lines;
    lines.reserve(qsizetype(expenses.size()) + 1);
    lines.push_back({QStringLiteral("Date"), QStringLiteral("Category"), QStringLiteral("Title"),
                     QStringLiteral("Description"), QStringLiteral("Amount")});
    for (const OperationalExpense& expense : expenses) {
        // The Date cell is the expense's calendar date as yyyy-MM-dd.
        lines.push_back({expense.expenseDate.toString(QStringLiteral("yyyy-MM-dd")),
                         expense.categoryUuid ? titles.value(*expense.categoryUuid) : QString(), expense.title,
                         expense.description.value_or(QString()), expenseCsvAmount(expense.amountCents)});
    }
    // Texts are guarded against a spreadsheet's formulas; the amount is a figure, a refund's minus
    // sign included.
    static const CsvKinds kinds{CsvKind::Text, CsvKind::Text, CsvKind::Text, CsvKind::Text, CsvKind::Number};
    // Lines end in CR LF, and spaces at the edges of a cell are kept.
    return CsvWriter(CsvFormat::crLfKeepingEdgeSpaces()).text(lines, kinds);
}

QString ExpensesRepository::csvFileName(const QDate& today)
{
    // Named after the given day only, so two exports made on the same day get the same name.
    return QStringLiteral("expenses_") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

QFuture<QString> ExpensesRepository::buildCsv(const ExpensesQuery& query) const
{
    // The expenses and the categories are read in one job, so the category titles match the listed
    // rows.
    return database_.run(
        [query](SqlConnection& c) { return csvText(selectExpenses(c, query), selectExpenseCategories(c)); });
}

QFuture<void> ExpensesRepository::exportCsv(const ExpensesQuery& query, const QString& path) const
{
    // In the job that reads the rows: a continuation attached to the job's future could race the
    // worker finishing it.
    return database_.run([query, path](SqlConnection& c) {
        writeExpenseCsvFile(path, csvText(selectExpenses(c, query), selectExpenseCategories(c)).toUtf8());
    });
}

QFuture<ExpenseAttachments> ExpensesRepository::copyAttachments(const QStringList& paths) const
{
    // A continuation on the thread pool rather than QtConcurrent::run, which would turn the
    // failure into an exception without its message.
    return QtFuture::makeReadyFuture().then(QtFuture::Launch::Async,
                                            [store = attachments_, paths] { return store.copyFiles(paths); });
}

}  // namespace virav
