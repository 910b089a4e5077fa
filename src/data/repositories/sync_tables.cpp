#include "data/repositories/sync_tables.h"

#include "data/database/tables/app_tables.h"

#include <QHash>

#include <memory>

namespace virav {
namespace {

const QStringList kPushOrder{
    QStringLiteral("users"),
    QStringLiteral("roles"),
    QStringLiteral("clients"),
    QStringLiteral("collection_accounts"),
    QStringLiteral("collection_activities"),
    QStringLiteral("collection_payments"),
    QStringLiteral("field_visits"),
    QStringLiteral("payment_arrangements"),
    QStringLiteral("message_templates"),
};

bool isSyncable(const TableDef& table)
{
    return table.hasColumn(u"uuid") && table.hasColumn(u"updated_at") && table.hasColumn(u"sync_status");
}

// Built once from the generated metadata and never changed.
class Registry {
public:
    Registry()
    {
        for (const TableDef* definition : allTableDefinitions()) {
            if (!isSyncable(*definition))
                continue;
            auto table = std::make_unique<SyncTable>();
            table->definition = definition;
            for (const ColumnDef& column : definition->columns) {
                if (column.sqlName != QLatin1String("id"))
                    table->columns.push_back(&column);
            }
            byName_.insert(definition->sqlName, table.get());
            all_.push_back(table.get());
            owned_.push_back(std::move(table));
        }
        for (const QString& name : kPushOrder) {
            if (const SyncTable* table = byName_.value(name))
                pushList_.push_back(table);
        }
    }

    const SyncTable* find(QStringView name) const { return byName_.value(name.toString()); }
    const std::vector<const SyncTable*>& pushList() const { return pushList_; }
    const std::vector<const SyncTable*>& all() const { return all_; }

private:
    std::vector<std::unique_ptr<SyncTable>> owned_;
    QHash<QString, const SyncTable*> byName_;
    std::vector<const SyncTable*> pushList_;
    std::vector<const SyncTable*> all_;
};

const Registry& registry()
{
    static const Registry instance;
    return instance;
}

}  // namespace

const SyncTable* SyncTables::find(QStringView name)
{
    return registry().find(name);
}

const std::vector<const SyncTable*>& SyncTables::pushList()
{
    return registry().pushList();
}

const std::vector<const SyncTable*>& SyncTables::all()
{
    return registry().all();
}

}  // namespace virav
