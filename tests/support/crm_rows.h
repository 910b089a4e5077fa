#pragma once

#include "core/sync/sync_rows.h"
#include "support/temp_database.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace virav::test {

// Customer-relationship rows as a synchronisation pull brings them: a map of column to stored value
// (date-times in Unix seconds), written by the pull's own writer. Each maker fills the columns the
// table needs; the test adds what it is about (deleted_at, status, ...).
// The uuid a short word stands for in these rows (the same wherever the word appears).
QString crmUuid(const QString& name);

RowMap crmContact(const QString& uuid, const QString& name, const QString& stage = QStringLiteral("new"));
RowMap crmInvoice(const QString& uuid, const QString& contactUuid, const QDateTime& invoiceDate, qint64 totalCents,
                  const std::optional<QDateTime>& dueDate = std::nullopt);
RowMap crmPayment(const QString& uuid, const QString& contactUuid, const QDateTime& paymentDate, qint64 amountCents,
                  const std::optional<QString>& invoiceUuid = std::nullopt);
RowMap crmPoDocument(const QString& uuid, const QString& poNumber, const std::optional<QString>& supplierName,
                     qint64 balanceCents);
RowMap lead(const QString& uuid, bool isRead);
RowMap crmTask(const QString& uuid, bool completed);

// Marks a row deleted at that time.
RowMap deletedAt(RowMap row, const QDateTime& when);

// Writes the rows into the table as one pulled page; fails the test's job when any row is refused.
void pullRows(TempDatabase& temp, const QString& table, const std::vector<RowMap>& rows);

}  // namespace virav::test
