#pragma once

#include "data/repositories/audit_writer.h"
#include "tables/users_table.h"

#include <QString>

#include <optional>
#include <utility>

namespace virav {

class SqlConnection;

// The user a record names as the one who did something: uuid and name together, from one stored row.
struct RecordedUser {
    std::optional<QString> uuid;
    std::optional<QString> name;
};

// The users row an actor's uuid finds, read inside the job at hand. A session keeps the name it
// signed in with and a caller could hand in any name at all, so whatever names who did something
// (the audit trail, an account's history) takes the name from here, under the uuid that found it.
class StoredActor {
public:
    StoredActor() = delete;

    // The row as stored now, deleted or deactivated alike; none when the actor names nobody or a
    // uuid that no row has.
    static std::optional<User> row(SqlConnection& connection, const Actor& actor);
    // The actor as a record names them: the row's uuid and name, or nobody when there is no row.
    static RecordedUser recorded(SqlConnection& connection, const Actor& actor);

    // Fills the agent columns of a row of an account's history with the actor as recorded.
    template <class Row>
    static void nameAgent(SqlConnection& connection, const Actor& actor, Row& row)
    {
        RecordedUser agent = recorded(connection, actor);
        row.agentUuid = std::move(agent.uuid);
        row.agentName = std::move(agent.name);
    }
};

}  // namespace virav
