#include "data/repositories/sync_tables.h"

#include "tables/app_tables.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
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

// SQLite's functions take at most 127 arguments, and json_object two per member.
constexpr size_t kMembersPerObject = 60;

// One member of a row's JSON text: its key and the SQL that gives its value.
struct JsonMember {
    QString key;
    QString valueSql;
};

std::vector<JsonMember> columnMembers(const std::vector<const ColumnDef*>& columns)
{
    std::vector<JsonMember> members;
    for (const ColumnDef* column : columns) {
        const QString name = quoteIdentifier(column->sqlName);
        // Reals are written with 17 digits, as json_object would round them to 15.
        members.push_back(
            {column->sqlName,
             column->kind == ColumnKind::Real
                 ? QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE json(printf('%!.17g', %1)) END").arg(name)
                 : name});
    }
    return members;
}

// A JSON text of the values as SQLite stores them, members in the given order: objects of up to
// kMembersPerObject members, joined without their braces.
QString jsonObjectSql(const std::vector<JsonMember>& members)
{
    QStringList parts;
    for (size_t start = 0; start < members.size(); start += kMembersPerObject) {
        QStringList arguments;
        for (size_t i = start; i < std::min(members.size(), start + kMembersPerObject); ++i)
            arguments << QLatin1Char('\'') + members[i].key + QLatin1Char('\'') << members[i].valueSql;
        parts << QStringLiteral("ltrim(rtrim(json_object(%1), '}'), '{')").arg(arguments.join(QStringLiteral(", ")));
    }
    return QStringLiteral("'{' || ") + parts.join(QStringLiteral(" || ',' || ")) + QStringLiteral(" || '}'");
}

// Built once from the generated metadata and never changed.
class Registry {
public:
    Registry()
    {
        for (const TableDef* definition : allTableDefinitions()) {
            if (!definition->isSynchronised())
                continue;
            owned_.push_back(std::make_unique<SyncTable>(*definition));
            byName_.insert(definition->sqlName, owned_.back().get());
            all_.push_back(owned_.back().get());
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

SyncTable::SyncTable(const TableDef& definition) : definition_(&definition)
{
    std::vector<const ColumnDef*> readable;
    for (const ColumnDef& column : definition.columns) {
        if (column.sqlName == QLatin1String("id"))
            continue;
        indexes_.emplace(column.sqlName.toStdString(), int(columns_.size()));
        columns_.push_back(&column);
        keys_.push_back(column.sqlName.toStdString());
    }
    for (const char* name : {"uuid", "updated_at", "deleted_at"}) {
        if (const ColumnDef* column = definition.column(QString::fromLatin1(name)))
            readable.push_back(column);
    }
    removalIsFinal_ =
        definition.sqlName == QLatin1String("users") && definition.column(QStringLiteral("deleted_at")) != nullptr;
    std::vector<JsonMember> members = columnMembers(columns_);
    // Client numbers are local to each PC and clients stay where they are made: a record that
    // belongs to a client names it by its uuid and name as well, so that the receiving PC finds
    // (or makes) its own copy of the client. Every statement that reads the row names the table
    // without an alias, so the client is looked up by the table's own column.
    if (const ColumnDef* client = definition.column(QStringLiteral("client_id"));
        client && definition.sqlName != QLatin1String("clients")) {
        clientIdIndex_ = indexOf(client->sqlName.toStdString());
        const QString lookup =
            QStringLiteral("(SELECT \"clients\".%1 FROM \"clients\" WHERE \"clients\".\"id\" = %2.%3)");
        const QString table = quoteIdentifier(definition.sqlName);
        const QString column = quoteIdentifier(client->sqlName);
        members.push_back({QString::fromLatin1(kClientUuidKey), lookup.arg(QStringLiteral("\"uuid\""), table, column)});
        members.push_back({QString::fromLatin1(kClientNameKey), lookup.arg(QStringLiteral("\"name\""), table, column)});
    }
    rowJsonSql_ = jsonObjectSql(members);
    readableJsonSql_ = jsonObjectSql(columnMembers(readable));
}

int SyncTable::indexOf(std::string_view key) const
{
    const auto found = indexes_.find(key);
    return found == indexes_.end() ? -1 : int(found->second);
}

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
