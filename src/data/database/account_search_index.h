#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace virav {

class SqlConnection;

// A trigram index over the five searched account fields (customer name, account number, card
// number, mobile, phone). Triggers note every account whose searched fields change, and the index
// reads the noted accounts again before it is searched (catchUp), so a search never sees it behind.
// It only narrows the search: a row it names is then checked with the search's own LIKE terms, so
// it may name more rows than match but never fewer. Every search asks for live accounts only, so
// deleted accounts may be missing from it.
class AccountSearchIndex {
public:
    AccountSearchIndex() = delete;

    static inline const QString kTable = QStringLiteral("collection_accounts_search");

    // The index table and its triggers; tolerates finding them in place.
    static void create(SqlConnection& connection);
    // Refills the index from the accounts.
    static void rebuild(SqlConnection& connection);
    // Brings the index up to date with the accounts noted since it was last searched: one
    // statement for all of them. Quick when nothing changed.
    static void catchUp(SqlConnection& connection);
    // For an insert of many accounts inside one transaction: the insert trigger is taken away for
    // its length, because a statement that fires a trigger makes SQLite copy every page it changes
    // (a file write per insert, past 64 KiB), and the new accounts are noted at the end in one
    // statement. Returns the highest account id before the insert; hand it to resumeInsertNotes
    // in the same transaction, so that a failure in between takes the trigger's removal back with
    // everything else.
    static qint64 suspendInsertNotes(SqlConnection& connection);
    static void resumeInsertNotes(SqlConnection& connection, qint64 highestIdBefore);
    // Empties the index and its notes, for when no live account is left. Made anew rather than
    // deleted from, which would read every indexed row back to take its trigrams out. Call it
    // inside a transaction.
    static void forgetAllAccounts(SqlConnection& connection);
    // For a write that rewrites the searched fields of every account it then leaves deleted: the
    // update trigger is taken away until forgetAllAccounts makes the index and its triggers anew, in
    // the same transaction.
    static void suspendUpdateNotes(SqlConnection& connection);

    // The full-text query that names every account some field of which matches LIKE pattern (a
    // pattern whose "%" and "_" are wildcards): every run of three or more characters between the
    // wildcards as one quoted phrase. None when no such run exists; the trigram index cannot help a
    // pattern without one.
    static std::optional<QString> matchQuery(QStringView likePattern);
};

}  // namespace virav
