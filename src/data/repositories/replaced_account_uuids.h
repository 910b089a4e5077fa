#pragma once

#include "data/repositories/made_anew_accounts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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
    // number was replaced. The removed copy that held it stays until dropTaken. The uuid's bytes
    // are this object's: it lives as long as it.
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
    // A live account of the client, its number and uuid kept in bytes_.
    struct Replaced {
        qint64 id = 0;
        qsizetype number = 0;
        qsizetype uuid = 0;
        int numberSize = 0;
        int uuidSize = 0;
        bool taken = false;
    };
    // A place of the table of numbers: the account (its index + 1; 0 for an empty place) and the
    // high bits of its number's hash, compared before the number itself.
    struct Slot {
        quint32 account = 0;
        quint32 hash = 0;
    };

    // The place of the number, or the empty place where it would go.
    Slot& slotOf(std::string_view number, size_t hash);
    std::string_view numberOf(const Replaced& account) const;
    void add(qint64 id, QByteArrayView number, QByteArrayView uuid);
    void growSlots();

    SqlConnection& connection_;
    MadeAnewAccounts madeAnew_;
    // Every number and uuid read, one after another: the table holds no string of its own, so that
    // reading 100,000 accounts makes no allocation for each one, and a uuid handed out refers to it.
    QByteArray bytes_;
    std::vector<Replaced> accounts_;
    std::vector<Slot> slots_;       // open addressing; the size a power of two, at most half full
    QList<qint64> taken_;           // the ids of the copies not dropped yet
    QList<QByteArray> takenUuids_;  // every uuid taken, not noted as made anew yet
    std::unique_ptr<Statement> drop_;
};

}  // namespace virav
