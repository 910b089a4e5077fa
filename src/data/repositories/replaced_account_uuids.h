#pragma once

#include <QtGlobal>

#include <optional>

namespace virav {

class SqlConnection;

// A replacing import makes anew the accounts it replaces: each new account with the client and
// account number of a live account it removes takes that account's uuid, and the removed copy is
// dropped. Every PC then holds one record made anew rather than a removed one beside a new one, so
// what another PC records on the account meanwhile (a payment a second later) lands on the account
// that replaced it instead of bringing the removed one back beside it.
// Used inside the import's transaction, on its connection.
class ReplacedAccountUuids {
public:
    // Notes the uuid of the first live account of each account number of the client (none: the
    // accounts of no client), before the import removes them.
    static void noteBeforeRemoval(SqlConnection& connection, std::optional<qint64> clientId);
    // Gives the first new account (id above highestIdBefore) of each noted number the noted uuid;
    // answers how many accounts were made anew so.
    static qint64 handOver(SqlConnection& connection, qint64 highestIdBefore);
};

}  // namespace virav
