#pragma once

#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace virav {

// The texts of a client's card on the clients screen, and what the signed-in user is offered
// there. Pure functions, so the screen only lays them out.
class ClientCardText {
public:
    ClientCardText() = delete;

    // The first character of the code, or of the name when there is no code, in upper case; empty
    // when both are empty.
    static QString avatarText(const Client& client);
    // "<n> account(s)", then "  ·  target <n>" when a target is set and "  ·  <notes>" when there
    // are notes.
    static QString detailLine(const Client& client, qint64 accounts);
    // The activation toggle's tooltip: what pressing it does.
    static QString toggleTooltip(const Client& client);

    // The three client tools (column alignment, field visibility, managers) and the form's
    // "Import Masterlist": the super administrator only.
    static bool showsClientTools(const std::optional<User>& user);
    // Whom the assign-managers dialog lists: administrators, managers and supervisors, by their
    // stored role text; never the super administrator nor an agent.
    static bool isAssignableManager(const User& user);
    static std::vector<User> assignableManagers(const std::vector<User>& staff);
};

// A client's target as typed in the client form. Blank gives no target; thousands commas are
// allowed ("10,000"). Anything else that is not a whole number of zero or more is refused with a
// message, so that a typing slip never clears the stored target.
struct ClientTargetReading {
    std::optional<qint64> target;
    std::optional<QString> error;

    static ClientTargetReading read(QStringView text);

    bool operator==(const ClientTargetReading&) const = default;
};

}  // namespace virav
