#include "data/repositories/column_remap.h"

#include "core/collections/ml_field.h"
#include "core/collections/text_trim.h"
#include "data/database/account_balances.h"
#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/database/scoped_pragma.h"
#include "data/repositories/actor_permissions.h"
#include "tables/client_column_maps_table.h"
#include "tables/collection_accounts_table.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

namespace virav {
namespace {

const QString kRemapPending = QStringLiteral("pending");

qint64 countRemapAccounts(SqlConnection& c, qint64 clientId)
{
    return c
        .selectFirst(
            QStringLiteral("SELECT COUNT(*) AS n FROM collection_accounts WHERE client_id = ? AND deleted_at IS NULL"),
            {clientId})
        ->integer(u"n")
        .value_or(0);
}

QString valueText(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}  // namespace

ColumnRemap::ColumnRemap(AppDatabase& database, platform::Clock clock) : database_(database), clock_(std::move(clock))
{}

QFuture<void> ColumnRemap::saveColumnMap(qint64 clientId, const ColumnMapInput& columnMap, const Actor& actor) const
{
    return database_.run([clientId, columnMap, actor, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireSection(c, actor, Section::Clients, QStringLiteral("Saving a column alignment"));
        Transaction transaction(c);
        c.execute(QStringLiteral("DELETE FROM client_column_maps WHERE client_id = ?"), {clientId});
        for (const auto& [key, header] : columnMap) {
            if (!header || isBlankText(*header))
                continue;
            auto row = ClientColumnMapsCompanion::insert(clientId, key, trimText(*header));
            row.updatedAt = now;
            c.insert(row);
        }
        const auto client = c.selectFirst(QStringLiteral("SELECT uuid, name FROM clients WHERE id = ?"), {clientId});
        AuditWriter::write(
            c, {QStringLiteral("update"), QStringLiteral("client"), client ? client->text(u"uuid") : std::nullopt,
                QStringLiteral("Saved the column alignment of client %1.")
                    .arg(client ? client->text(u"name").value_or(QString()) : QStringLiteral("#%1").arg(clientId)),
                actor});
        transaction.commit();
    });
}

QFuture<qint64> ColumnRemap::accountsToReset(qint64 clientId) const
{
    return database_.run([clientId](SqlConnection& c) { return countRemapAccounts(c, clientId); });
}

QFuture<qint64> ColumnRemap::applyMappingToExisting(qint64 clientId, const Actor& actor, RemapProgress progress) const
{
    // Created on the calling thread and living there; reports posted to it arrive in order, and
    // before the future's continuation, which is posted later from the same job.
    std::shared_ptr<QObject> context(new QObject, [](QObject* object) { object->deleteLater(); });
    auto report = [context, progress = std::move(progress)](qint64 done, qint64 total) {
        if (!progress)
            return;
        QMetaObject::invokeMethod(
            context.get(), [progress, done, total] { progress(done, total); }, Qt::QueuedConnection);
    };
    return database_.run([clientId, actor, now = clock_(), report = std::move(report)](SqlConnection& c) -> qint64 {
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Applying a column alignment"));
        // The rewrite touches the wide account indexes all over: their pages stay in memory until
        // the commit instead of being spilled and read back.
        const BulkWriteCache cache(c);
        // Every account's UPDATE fires the search index's trigger, so SQLite keeps a statement journal of
        // the pages the statement changes. Across the account's many indexes that journal outgrows its
        // in-memory start and moves to a temporary file, which is then written again for every account
        // (nine tenths of a remap's time went there). In memory for the remap, it costs a few pages.
        const ScopedPragma journals(c, QStringLiteral("temp_store"), QStringLiteral("MEMORY"));
        Transaction transaction(c);
        const ColumnMap columnMap = MasterlistImport::readColumnMap(c, clientId);
        if (columnMap.empty())
            return 0;
        // The accounts are chosen once, by id; each is then read by its id. A query per chunk for
        // "this client's next accounts after the last id" cannot follow an index in id order, so
        // each chunk walked (and sorted) the whole client again.
        std::vector<qint64> ids;
        c.scanRows(QStringLiteral("SELECT id FROM collection_accounts WHERE client_id = ? AND deleted_at IS NULL"),
                   {clientId}, [&ids](const RowView& row) { ids.push_back(row.integer(0)); });
        std::sort(ids.begin(), ids.end());
        const auto total = qint64(ids.size());
        // The same instant in UTC: a local time costs a time-zone lookup at every conversion to
        // the stored seconds, once per account.
        const QDateTime stamp = now.toUTC();
        const QString readRaw = QStringLiteral("SELECT uuid, raw_data FROM collection_accounts WHERE id = ?");
        AccountBalances balances(c);
        qint64 updated = 0;
        for (const qint64 id : ids) {
            const auto account = c.selectFirst(readRaw, {id});
            CollectionAccountsCompanion update =
                updateFromMap(decodeRaw(account ? account->text(u"raw_data") : std::nullopt), columnMap, stamp);
            update.syncStatus = kRemapPending;
            // The file's figure is the balance before the payments recorded here, as when it was
            // imported: every live payment, from this PC or another, comes off it.
            const bool resetsBalance = update.outstandingCents.isPresent();
            if (resetsBalance)
                update.balanceBeforePaymentsCents = std::optional<qint64>(update.outstandingCents.value());
            c.update(update, QStringLiteral("id = ?"), {id});
            if (resetsBalance && account)
                balances.follow(account->text(u"uuid").value_or(QString()).toStdString());
            if (++updated % kChunkAccounts == 0 || updated == total)
                report(updated, total);
        }
        if (updated == 0)
            return 0;
        AuditWriter::write(c, {QStringLiteral("remap"), QStringLiteral("collection_account"), std::nullopt,
                               QStringLiteral("Applied column mapping to %1 account(s).").arg(updated), actor});
        transaction.commit();
        return updated;
    });
}

RawRecord ColumnRemap::decodeRaw(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    nlohmann::ordered_json object;
    try {
        object = nlohmann::ordered_json::parse(text->toStdString());
    } catch (const nlohmann::json::parse_error& error) {
        throw RawDataError(std::string("The raw data is not valid JSON: ") + error.what());
    }
    if (!object.is_object())
        throw RawDataError("The raw data is not a JSON object.");
    RawRecord record;
    record.reserve(object.size());
    for (const auto& [key, value] : object.items())
        record.emplace_back(QString::fromStdString(key), valueText(value));
    return record;
}

CollectionAccountsCompanion ColumnRemap::updateFromMap(const RawRecord& raw, const ColumnMap& columnMap,
                                                       const QDateTime& time)
{
    QHash<QString, QString> byHeader;  // a later key that differs only in letter case wins
    for (const auto& [key, value] : raw)
        byHeader.insert(key.toLower(), value);

    const auto headerOf = [&columnMap](MlFieldId id) -> const QString* {
        const auto entry = columnMap.find(MlField::of(id).key);
        return entry == columnMap.end() ? nullptr : &entry->second;
    };
    const auto cellOf = [&](MlFieldId id) -> std::optional<QString> {
        const QString* header = headerOf(id);
        if (!header)
            return std::nullopt;
        const auto found = byHeader.constFind(trimText(*header).toLower());
        if (found == byHeader.cend())
            return std::nullopt;
        QString value = trimText(*found);
        if (value.isEmpty())
            return std::nullopt;
        return value;
    };

    CollectionAccountsCompanion update;
    MasterlistImport::assignFields(MasterlistImport::convertFields(cellOf), update,
                                   [&headerOf](MlFieldId id) { return headerOf(id) != nullptr; });
    update.updatedAt = time;
    return update;
}

}  // namespace virav
