#pragma once

#include <QString>

namespace virav::audit_look {

// How an audit entry is drawn on the users page, by its action.
enum class AuditIcon { SignIn, SignOut, ShieldCross, Password, PlusCircle, Bin, FileUpload, EmptyCircle };
enum class AuditTint { Success, Muted, Danger, Gold };

struct AuditLook {
    AuditIcon icon;
    AuditTint tint;
    bool operator==(const AuditLook&) const = default;
};

AuditLook forAction(const QString& action);

}  // namespace virav::audit_look
