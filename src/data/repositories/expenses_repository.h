#pragma once

#include "core/finance/expense_attachment.h"
#include "core/finance/expenses_query.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/expense_attachment_store.h"
#include "tables/expense_categories_table.h"
#include "tables/operational_expenses_table.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace virav {

class AppDatabase;

// What an expense form writes.
struct ExpenseValues {
    QDateTime expenseDate;
    std::optional<QString> categoryUuid;
    QString title;
    std::optional<QString> description;
    qint64 amountCents = 0;
    ExpenseAttachments attachments;
};

// The office's expense book: categories, expenses with their attachments, the filtered list and
// its total, and the CSV export. Live rows only (deleted_at NULL) in every list. Callers pass
// trimmed texts. Each operation is one job on the database worker; each expense write is one
// transaction with its audit entry, so neither is ever stored without the other.
// Every write and the export need a live user who reaches the Expenses section
// (PermissionDeniedError otherwise, nothing written); each is audited under that user.
class ExpensesRepository {
public:
    static inline const QString kAuditEntity = QStringLiteral("expense");
    static inline const QString kCategoryAuditEntity = QStringLiteral("expense_category");

    ExpensesRepository(AppDatabase& database, ExpenseAttachmentStore attachments,
                       platform::Clock clock = platform::systemClock());

    // The tables that the lists, the total and the categories read: a state object showing any of
    // them watches these.
    static const QStringList& readTables();

    // The default categories, into a table that has no row at all; one transaction.
    QFuture<void> seedCategories() const;

    // Live categories by sort order, then title.
    QFuture<std::vector<ExpenseCategory>> categories() const;
    QFuture<ExpenseCategory> createCategory(const QString& title, const QString& reportGroup, const Actor& actor) const;
    // The report group is stored as given, so an editor that keeps an unknown stored code keeps it.
    QFuture<void> updateCategory(const ExpenseCategory& category, const QString& title, const QString& reportGroup,
                                 const Actor& actor) const;
    // Soft delete; the category's expenses keep their category_uuid and show no category from then on.
    QFuture<void> deleteCategory(const ExpenseCategory& category, const Actor& actor) const;

    // Live expenses matching the query, newest expense date first.
    QFuture<std::vector<OperationalExpense>> expenses(const ExpensesQuery& query) const;
    // The sum of the amounts of expenses(query), 0 for none.
    QFuture<qint64> totalCents(const ExpensesQuery& query) const;

    QFuture<OperationalExpense> createExpense(const Actor& actor, const ExpenseValues& values) const;
    // Rewrites the expense's fields (team_user_uuid back to NULL); uuid, created_by, created_at stay.
    // An expense that no longer exists fails with a message, and nothing is written.
    QFuture<void> updateExpense(const OperationalExpense& expense, const Actor& actor,
                                const ExpenseValues& values) const;
    QFuture<void> deleteExpense(const OperationalExpense& expense, const Actor& actor) const;

    // The expense CSV of the query: header, then one line per listed expense.
    QFuture<QString> buildCsv(const ExpensesQuery& query) const;
    // buildCsv written to path as UTF-8 off the UI thread, whole or not at all: a failed write
    // leaves whatever was at path before, and no audit entry.
    QFuture<void> exportCsv(const ExpensesQuery& query, const QString& path, const Actor& actor) const;
    // The CSV text of a list, given the live categories.
    static QString csvText(const std::vector<OperationalExpense>& expenses,
                           const std::vector<ExpenseCategory>& categories);
    // "expenses_yyyyMMdd.csv" for today.
    static QString csvFileName(const QDate& today);

    // Copies the existing files among paths into the attachment store, off the UI thread.
    QFuture<ExpenseAttachments> copyAttachments(const QStringList& paths) const;
    const ExpenseAttachmentStore& attachmentStore() const { return attachments_; }

    static ExpenseAttachments decodeAttachments(const std::optional<QString>& text)
    {
        return ExpenseAttachmentsJson::decode(text);
    }
    static std::optional<QString> encodeAttachments(const ExpenseAttachments& attachments)
    {
        return ExpenseAttachmentsJson::encode(attachments);
    }

private:
    AppDatabase& database_;
    ExpenseAttachmentStore attachments_;
    platform::Clock clock_;
};

}  // namespace virav
