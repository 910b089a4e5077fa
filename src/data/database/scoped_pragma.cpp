#include "data/database/scoped_pragma.h"

#include "data/database/sql_connection.h"

namespace virav {

ScopedPragma::ScopedPragma(SqlConnection& connection, const QString& pragma, const QString& value)
    : connection_(connection),
      pragma_(pragma),
      previous_(connection.selectFirst(QStringLiteral("PRAGMA ") + pragma)->integer(pragma).value_or(0))
{
    connection_.execute(QStringLiteral("PRAGMA %1 = %2").arg(pragma_, value));
}

ScopedPragma::~ScopedPragma()
{
    try {
        connection_.execute(QStringLiteral("PRAGMA %1 = %2").arg(pragma_).arg(previous_));
    } catch (...) {
        // Left as set, the setting lasts until the connection closes; it changes no stored row.
    }
}

}  // namespace virav
