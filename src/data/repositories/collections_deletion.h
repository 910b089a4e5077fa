#pragma once

namespace virav {

class SqlConnection;

// Removes every collection account with its whole history: field visits, skip-trace logs,
// arrangements, payments, activities and accounts, in that order. Clients, their assignments,
// field configurations and column maps, the templates and the settings stay. Runs inside the
// caller's job; the caller decides the transaction around it.
class CollectionsDeletion {
public:
    CollectionsDeletion() = delete;

    static void deleteAll(SqlConnection& connection);
};

}  // namespace virav
