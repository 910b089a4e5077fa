#pragma once

#include "tables/schema_types.h"

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace virav {

// The members that name a record's client across PCs, beside its local `client_id`.
inline constexpr char kClientUuidKey[] = "client_uuid";
inline constexpr char kClientNameKey[] = "client_name";

// A table whose rows travel between PCs: it has `uuid`, `updated_at` and `sync_status`. Its sync
// columns are all its columns but the local row number `id`, in the table's order.
class SyncTable {
public:
    explicit SyncTable(const TableDef& definition);

    const QString& name() const { return definition_->sqlName; }
    const TableDef& definition() const { return *definition_; }
    const std::vector<const ColumnDef*>& columns() const { return columns_; }
    // The sync columns' names as row-map members.
    const std::vector<std::string>& keys() const { return keys_; }
    // The position of a member among the sync columns; -1 when it is none of them.
    int indexOf(std::string_view key) const;

    // Whether the table's rows belong to a client by its local number, `client_id`; its position
    // among the sync columns, -1 when it has none.
    bool linksClient() const { return clientIdIndex_ >= 0; }
    int clientIdIndex() const { return clientIdIndex_; }

    // Whether a removal of one of its records is final (people: a removed user must never sign in
    // again): a pulled copy never brings a removed record back, and a pulled removal takes a live
    // record whatever the two copies' stamps.
    bool removalIsFinal() const { return removalIsFinal_; }

    // SQL that writes a row's sync columns as the JSON text it travels as, and likewise the
    // members that stay readable when it is sealed (uuid, updated_at, deleted_at). The row of a
    // table that links a client also carries the client's uuid and name (kClientUuidKey,
    // kClientNameKey) after its columns, null when it has no client.
    const QString& rowJsonSql() const { return rowJsonSql_; }
    const QString& readableJsonSql() const { return readableJsonSql_; }

private:
    const TableDef* definition_;
    std::vector<const ColumnDef*> columns_;
    std::vector<std::string> keys_;
    // Looked up by views of the members' names, without copying them.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::unordered_map<std::string, int, KeyHash, std::equal_to<>> indexes_;
    int clientIdIndex_ = -1;
    bool removalIsFinal_ = false;
    QString rowJsonSql_;
    QString readableJsonSql_;
};

// The syncable tables, from the schema's own metadata. That metadata is the whitelist: a table or
// column name that arrives from the hub reaches SQL only when it is found here.
class SyncTables {
public:
    // The syncable table of that name; nullptr for a name that is no table here, and for a table
    // without the three sync columns (time cards, clients, line items, the audit trail, ...).
    static const SyncTable* find(QStringView name);

    // The tables whose pending rows are pushed, in push order: users, roles, then the collections
    // tables. Tables of the list that are not syncable (clients) are left out.
    static const std::vector<const SyncTable*>& pushList();

    // Every syncable table, in schema order.
    static const std::vector<const SyncTable*>& all();
};

}  // namespace virav
