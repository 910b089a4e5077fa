#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace virav {

class SqlConnection;

// A trigram index over the five searched account fields (customer name, account number, card
// number, mobile, phone), kept in step with collection_accounts by triggers. It only narrows the
// search: a row it names is then checked with the search's own LIKE terms, so it may name more rows
// than match but never fewer. It keeps a copy of the five fields, so a row it still names after a
// write that bypassed the triggers costs a wasted check, never a wrong answer.
class AccountSearchIndex {
public:
    AccountSearchIndex() = delete;

    static inline const QString kTable = QStringLiteral("collection_accounts_search");

    // The index table and its triggers; tolerates finding them in place.
    static void create(SqlConnection& connection);
    // Refills the index from the accounts.
    static void rebuild(SqlConnection& connection);
    // Deletes every account and empties the index with them in one step: row by row, the index's
    // trigger would take ten times as long. Call it inside a transaction.
    static void deleteAllAccounts(SqlConnection& connection);

    // The full-text query that names every account some field of which matches LIKE pattern (a
    // pattern whose "%" and "_" are wildcards): every run of three or more characters between the
    // wildcards as one quoted phrase. None when no such run exists; the trigram index cannot help a
    // pattern without one.
    static std::optional<QString> matchQuery(QStringView likePattern);
};

}  // namespace virav
