#pragma once

#include "data/repositories/made_anew_accounts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace virav {

class SqlConnection;
class Statement;

// A replacing import makes anew the accounts it replaces: each new account with the client and
// account number of a live account it removes takes that account's uuid, and the removed copy is
// dropped. Every PC then holds one record made anew rather than a removed one beside a new one, so
// what another PC records on the account meanwhile (a payment a second later) lands on the account
// that replaced it instead of bringing the removed one back beside it.
// Used inside the import's transaction, on its connection.
class ReplacedAccountUuids {
public:
    // Reads the uuid of the first live account of each account number of the client (none: the
    // accounts of no client), before the import removes them.
    ReplacedAccountUuids(SqlConnection& connection, std::optional<qint64> clientId);
    ~ReplacedAccountUuids();
    ReplacedAccountUuids(const ReplacedAccountUuids&) = delete;
    ReplacedAccountUuids& operator=(const ReplacedAccountUuids&) = delete;

    // The uuid that the new account of this number takes, once; empty where no account of the
    // number was replaced. The removed copy that held it stays until dropTaken.
    QByteArray take(QByteArrayView accountNumber);
    // Drops the removed copies of the uuids taken since the last call, all in one statement: a
    // statement of its own for each would copy the pages it changes (every index of the table, the
    // search notes) once per account. Call it before the accounts that take them are inserted.
    // Throws DatabaseError.
    void dropTaken();
    // Notes every account that took a uuid as made anew, in one statement once the import has
    // inserted them all: the notes' pages are then written one after another rather than a few
    // between every chunk's inserts. Throws DatabaseError.
    void noteMadeAnew();

private:
    SqlConnection& connection_;
    MadeAnewAccounts madeAnew_;
    struct Replaced {
        qint64 id = 0;
        QByteArray uuid;
    };
    // Looked up by a view of the imported number, which no lookup copies.
    struct NumberHash {
        using is_transparent = void;
        size_t operator()(std::string_view number) const { return std::hash<std::string_view>{}(number); }
    };
    std::unordered_map<std::string, Replaced, NumberHash, std::equal_to<>> accounts_;  // by account number
    QList<qint64> taken_;           // the ids of the copies not dropped yet
    QList<QByteArray> takenUuids_;  // every uuid taken, not noted as made anew yet
    std::unique_ptr<Statement> drop_;
};

}  // namespace virav
