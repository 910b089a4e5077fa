/*
 * Lists the five leave type codes and turns each into translated display text; a code that is not
 * one of them comes back unchanged.
 */
#include "core/team/leave_type.h"

#include <QCoreApplication>

namespace virav::leave_type {

QStringList codes()
{
    return {QStringLiteral("vacation"), QStringLiteral("sick"), QStringLiteral("emergency"), QStringLiteral("unpaid"),
            QStringLiteral("other")};
}

// Each known code is translated under the "LeaveType" context, so translations must list these
// texts there. The strings compared here must match those in codes() exactly.
QString label(const QString& code)
{
    if (code == QLatin1String("vacation"))
        return QCoreApplication::translate("LeaveType", "Vacation");
    if (code == QLatin1String("sick"))
        return QCoreApplication::translate("LeaveType", "Sick");
    if (code == QLatin1String("emergency"))
        return QCoreApplication::translate("LeaveType", "Emergency");
    if (code == QLatin1String("unpaid"))
        return QCoreApplication::translate("LeaveType", "Unpaid");
    if (code == QLatin1String("other"))
        return QCoreApplication::translate("LeaveType", "Other");
    return code;
}

}  // namespace virav::leave_type
