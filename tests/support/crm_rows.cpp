/*
 * Makes customer-relationship rows in the shape a synchronisation pull delivers, as maps of column
 * name to stored value, and writes them with PulledRowsWriter. Every maker starts from a synced
 * base row and adds the columns of its table. The short words tests use for rows are turned into
 * uuids here, so a reference such as an invoice's contact matches the contact's own uuid. pullRows
 * sends all rows of one table as a single page inside one transaction.
 */
#include "support/crm_rows.h"

#include "data/repositories/pulled_rows_writer.h"

#include <QUuid>

#include <stdexcept>

namespace virav::test {
namespace {

// A short word as its name-based uuid in the std::string form RowMap stores.
std::string uuidText(const QString& name)
{
    return crmUuid(name).toStdString();
}

// Date-times are stored as whole Unix seconds; any milliseconds are dropped.
qint64 crmSecs(const QDateTime& when)
{
    return when.toSecsSinceEpoch();
}

// Base of every row: the uuid from the word, fixed creation and update times, and deleted_at NULL
// so the row starts live.
RowMap crmSyncedRow(const QString& uuid)
{
    RowMap row;
    row["uuid"] = uuidText(uuid);
    row["created_at"] = qint64(1700000000);
    row["updated_at"] = qint64(1700000000);
    row["deleted_at"] = nullptr;
    return row;
}

}  // namespace

// The rows name each other with short words ("c1", "inv-1"); a pulled row must carry a real uuid,
// so each word stands for the same name-based uuid wherever it appears.
QString crmUuid(const QString& name)
{
    // A version-5 uuid depends only on the namespace and the name, and the namespace here is
    // fixed, so "c1" gives the same uuid in every call and every run.
    return QUuid::createUuidV5(QUuid(), name).toString(QUuid::WithoutBraces);
}

RowMap crmContact(const QString& uuid, const QString& name, const QString& stage)
{
    RowMap row = crmSyncedRow(uuid);
    row["name"] = name.toStdString();
    row["stage"] = stage.toStdString();
    return row;
}

RowMap crmInvoice(const QString& uuid, const QString& contactUuid, const QDateTime& invoiceDate, qint64 totalCents,
                  const std::optional<QDateTime>& dueDate)
{
    RowMap row = crmSyncedRow(uuid);
    // The invoice number is built from the short word, not from the uuid: "inv-1" becomes
    // "INV-inv-1".
    row["invoice_number"] = ("INV-" + uuid).toStdString();
    row["contact_uuid"] = uuidText(contactUuid);
    row["invoice_date"] = crmSecs(invoiceDate);
    // Without a due date the column holds an explicit NULL rather than being left out.
    row["due_date"] = dueDate ? RowMap(crmSecs(*dueDate)) : RowMap(nullptr);
    row["status"] = "sent";
    row["total_cents"] = totalCents;
    return row;
}

RowMap crmPayment(const QString& uuid, const QString& contactUuid, const QDateTime& paymentDate, qint64 amountCents,
                  const std::optional<QString>& invoiceUuid)
{
    RowMap row = crmSyncedRow(uuid);
    row["invoice_uuid"] = invoiceUuid ? RowMap(uuidText(*invoiceUuid)) : RowMap(nullptr);
    row["contact_uuid"] = uuidText(contactUuid);
    row["payment_date"] = crmSecs(paymentDate);
    row["amount_cents"] = amountCents;
    return row;
}

RowMap crmPoDocument(const QString& uuid, const QString& poNumber, const std::optional<QString>& supplierName,
                     qint64 balanceCents)
{
    RowMap row = crmSyncedRow(uuid);
    row["po_number"] = poNumber.toStdString();
    // Every purchase order points at the contact named "supplier", so a test that needs that
    // contact pulls it under that word.
    row["contact_uuid"] = uuidText(QStringLiteral("supplier"));
    row["supplier_name"] = supplierName ? RowMap(supplierName->toStdString()) : RowMap(nullptr);
    row["order_date"] = qint64(1700000000);
    // The total is set equal to the balance, so each order starts with nothing paid.
    row["total_cents"] = balanceCents;
    row["balance_cents"] = balanceCents;
    return row;
}

RowMap lead(const QString& uuid, bool isRead)
{
    RowMap row = crmSyncedRow(uuid);
    row["name"] = ("Lead " + uuid).toStdString();
    // The flag is stored as the integer 1 or 0.
    row["is_read"] = isRead ? 1 : 0;
    return row;
}

RowMap crmTask(const QString& uuid, bool completed)
{
    RowMap row = crmSyncedRow(uuid);
    // Every task belongs to the contact named "contact".
    row["contact_uuid"] = uuidText(QStringLiteral("contact"));
    row["title"] = ("Task " + uuid).toStdString();
    // A completed task gets the same fixed time as the base row; an open one gets NULL.
    row["completed_at"] = completed ? RowMap(qint64(1700000000)) : RowMap(nullptr);
    return row;
}

// Takes the row by value and returns the changed copy, so it wraps a maker call such as
// deletedAt(crmTask("t1", false), when).
RowMap deletedAt(RowMap row, const QDateTime& when)
{
    row["deleted_at"] = crmSecs(when);
    return row;
}

void pullRows(TempDatabase& temp, const QString& table, const std::vector<RowMap>& rows)
{
    temp.run([table, rows](SqlConnection& c) {
        Transaction transaction(c);
        const ApplyOutcome outcome = PulledRowsWriter(c).write(PulledPage{{PulledTable{table, rows}}});
        // Counts as refused both a row the writer reports as failed and a row it did not write, so
        // every row given must be written.
        if (outcome.failed != 0 || outcome.written != int(rows.size()))
            throw std::runtime_error("a pulled row was refused");
        transaction.commit();
    });
}

}  // namespace virav::test
