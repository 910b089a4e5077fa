#pragma once

#include "data/repositories/sql_condition.h"
#include "tables/collection_accounts_table.h"

#include <vector>

namespace virav {

class SqlConnection;

// Whose work an account is. An account assigned to a user who has been removed, or whom this PC
// does not know, is nobody's: a PC that had not yet heard of a removal may deal accounts to the
// removed person, and its assignment reaches every PC. Such an account shows as unassigned and is
// found with the unassigned ones, so that a supervisor deals it again. The stored assignment stays
// as it came: what the office recorded is not rewritten.
class AccountAssignees {
public:
    AccountAssignees() = delete;

    // Accounts that are nobody's work, as a term on a row of collection_accounts that never drives
    // an index search.
    static SqlCondition nobodys();
    // The rows as the workspace shows them: the assignment of an account that is nobody's work
    // reads as none.
    static void showNobodysAsUnassigned(SqlConnection& connection, std::vector<CollectionAccount>& accounts);
    static void showNobodysAsUnassigned(SqlConnection& connection, CollectionAccount& account);
};

}  // namespace virav
