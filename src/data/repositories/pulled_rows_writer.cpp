#include "data/repositories/pulled_rows_writer.h"

#include "data/database/sql_connection.h"
#include "data/repositories/sync_tables.h"
#include "data/repositories/sync_values.h"

#include <QStringList>

namespace virav {
namespace {

const QString kUuid = QStringLiteral("uuid");
const QString kUpdatedAt = QStringLiteral("updated_at");
const QString kSyncStatus = QStringLiteral("sync_status");

qint64 timeOf(const SqlValue& value)
{
    const auto* integer = std::get_if<qint64>(&value);
    return integer ? *integer : 0;
}

}  // namespace

PulledRowsWriter::PulledRowsWriter(SqlConnection& connection) : connection_(connection)
{}

ApplyOutcome PulledRowsWriter::write(const PulledPage& page)
{
    ApplyOutcome outcome;
    for (const PulledTable& pulled : page.tables) {
        // Looked up before any statement names it: a name the hub made up never reaches SQL.
        const SyncTable* table = SyncTables::find(pulled.table);
        if (!table)
            continue;
        for (const RowMap& row : pulled.rows) {
            switch (writeRow(*table, row)) {
            case Fate::Written:
                ++outcome.written;
                break;
            case Fate::Failed:
                ++outcome.failed;
                break;
            case Fate::Ignored:
                break;
            }
        }
    }
    return outcome;
}

PulledRowsWriter::Fate PulledRowsWriter::writeRow(const SyncTable& table, const RowMap& row)
{
    const auto uuid = row.find("uuid");
    if (uuid == row.end() || uuid->is_null())
        return Fate::Ignored;
    if (!uuid->is_string())
        return Fate::Failed;
    const SqlValue uuidValue = QString::fromStdString(uuid->get_ref<const std::string&>());

    // The row's members that are sync columns here, in column order; the rest is ignored.
    QByteArray present(qsizetype(table.columns.size()), '\0');
    SqlParams insertParams;
    SqlParams updateParams;
    qint64 incomingTime = 0;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& column = *table.columns[i];
        const auto member = row.find(column.sqlName.toStdString());
        if (member == row.end())
            continue;
        present[qsizetype(i)] = 1;
        if (column.sqlName == kSyncStatus)
            continue;  // whatever the sender had, a pulled row is synced here
        // A value of the wrong kind would be stored as it came and break every reader of the table.
        std::optional<SqlValue> value = fittingValue(*member, column);
        if (!value)
            return Fate::Failed;
        if (column.sqlName == kUpdatedAt)
            incomingTime = timeOf(*value);
        if (column.sqlName != kUuid)
            updateParams.push_back(*value);
        insertParams.push_back(std::move(*value));
    }
    updateParams.push_back(uuidValue);

    const Statements& sql = statementsFor(table, present);
    try {
        const auto local = connection_.selectFirst(sql.localTime, {uuidValue});
        if (!local) {
            connection_.execute(sql.insert, insertParams);
            return Fate::Written;
        }
        if (timeOf(local->at(0)) > incomingTime)
            return Fate::Ignored;
        connection_.execute(sql.update, updateParams);
        return Fate::Written;
    } catch (const DatabaseError&) {
        // A refused row (a constraint, NULL where it must not be) undoes only its own statement;
        // anything that ended the transaction must stop the whole page.
        if (!connection_.inTransaction())
            throw;
        return Fate::Failed;
    }
}

const PulledRowsWriter::Statements& PulledRowsWriter::statementsFor(const SyncTable& table, const QByteArray& present)
{
    const QByteArray key = table.name().toUtf8() + '\0' + present;
    if (const auto found = statements_.constFind(key); found != statements_.constEnd())
        return *found;
    QStringList names;
    QStringList marks;
    QStringList assignments;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const QString& name = table.columns[i]->sqlName;
        if (!present[qsizetype(i)] || name == kSyncStatus)
            continue;
        names << quoteIdentifier(name);
        marks << QStringLiteral("?");
        if (name != kUuid)
            assignments << quoteIdentifier(name) + QStringLiteral(" = ?");
    }
    names << quoteIdentifier(kSyncStatus);
    marks << QStringLiteral("'synced'");
    assignments << quoteIdentifier(kSyncStatus) + QStringLiteral(" = 'synced'");
    const QString tableName = quoteIdentifier(table.name());
    Statements statements{
        QStringLiteral("SELECT \"updated_at\" FROM %1 WHERE \"uuid\" = ?").arg(tableName),
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tableName, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        QStringLiteral("UPDATE %1 SET %2 WHERE \"uuid\" = ?").arg(tableName, assignments.join(QStringLiteral(", "))),
    };
    return *statements_.insert(key, std::move(statements));
}

}  // namespace virav
