/*
 * Maps an audit entry's action text to an icon and a tint by exact, case-sensitive comparisons
 * tried in order.
 */
#include "core/access/audit_action_look.h"

namespace virav::audit_look {

AuditLook forAction(const QString& action)
{
    if (action == QLatin1String("login"))
        return {AuditIcon::SignIn, AuditTint::Success};
    if (action == QLatin1String("logout"))
        return {AuditIcon::SignOut, AuditTint::Muted};
    if (action == QLatin1String("login_failed"))
        return {AuditIcon::ShieldCross, AuditTint::Danger};
    if (action == QLatin1String("password_change"))
        return {AuditIcon::Password, AuditTint::Gold};
    // A seeded entry is drawn like a created one.
    if (action == QLatin1String("create") || action == QLatin1String("seed"))
        return {AuditIcon::PlusCircle, AuditTint::Success};
    if (action == QLatin1String("delete"))
        return {AuditIcon::Bin, AuditTint::Danger};
    if (action == QLatin1String("import"))
        return {AuditIcon::FileUpload, AuditTint::Muted};
    // Any action not matched above lands here; "Login" does too, because the comparisons are
    // case-sensitive.
    return {AuditIcon::EmptyCircle, AuditTint::Muted};
}

}  // namespace virav::audit_look
