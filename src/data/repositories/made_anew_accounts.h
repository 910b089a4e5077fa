#pragma once

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>
#include <string_view>

namespace virav {

class SqlConnection;
class Statement;

// The accounts that a replacing import made anew under the uuid of an account it replaced, as far
// as this PC has met them (the import here, or a pulled copy made later than the one held here).
// The history stamped before such an account's making belonged to the account it replaced. A note
// of this PC's own, kept in the settings and never synchronised: every PC notes what it meets.
// Used inside the caller's job and transaction.
class MadeAnewAccounts {
public:
    explicit MadeAnewAccounts(SqlConnection& connection);
    ~MadeAnewAccounts();
    MadeAnewAccounts(const MadeAnewAccounts&) = delete;
    MadeAnewAccounts& operator=(const MadeAnewAccounts&) = delete;

    void note(std::string_view accountUuid);
    // Notes all of them in one statement: a statement of its own for each would cost a replacing
    // import more than the accounts' drops do.
    void noteAll(const QList<QByteArray>& accountUuids);
    bool contains(std::string_view accountUuid);

private:
    SqlConnection& connection_;
    std::unique_ptr<Statement> note_;
    std::unique_ptr<Statement> noteAll_;
    std::unique_ptr<Statement> find_;
    std::optional<bool> any_;  // whether any account is noted, asked once
};

}  // namespace virav
