#pragma once

#include "data/database/sql_connection.h"

#include <optional>
#include <vector>

namespace virav {

// Row count and first-row queries over one whole table, run on the given connection.
template <class TableClass>
class TableManager {
public:
    using Row = typename TableClass::Row;

    TableManager(SqlConnection& connection, const TableClass& table, std::optional<int> limit = std::nullopt)
        : connection_(&connection),
          table_(&table),
          limit_(limit)
    {}

    // Every row, soft-deleted ones included.
    qint64 count() const
    {
        const auto row = connection_->selectFirst(QStringLiteral("SELECT COUNT(*) AS c FROM ") + quotedName());
        return row ? row->integer(u"c").value_or(0) : 0;
    }

    TableManager limit(int rows) const { return TableManager(*connection_, *table_, rows); }

    std::vector<Row> get() const
    {
        QString sql = QStringLiteral("SELECT * FROM ") + quotedName();
        SqlParams params;
        if (limit_) {
            sql += QStringLiteral(" LIMIT ?");
            params.push_back(qint64(*limit_));
        }
        return connection_->selectRows<Row>(sql, params);
    }

    // The one row of the (limited) result, or none when it is empty.
    std::optional<Row> getSingleOrNull() const
    {
        auto rows = get();
        if (rows.empty())
            return std::nullopt;
        if (rows.size() > 1)
            throw DatabaseError(QStringLiteral("Expected at most one row, got %1.").arg(rows.size()));
        return std::move(rows.front());
    }

private:
    QString quotedName() const { return quoteIdentifier(table_->entityName()); }

    SqlConnection* connection_;
    const TableClass* table_;
    std::optional<int> limit_;
};

}  // namespace virav
