/*
 * Shows an account status as a pill, with its label from AccountStatus and its colour from
 * statusColor in the light theme; setStatus redraws the same pill for a new code.
 */
#include "features/collections/account/status_chip.h"

#include "core/collections/account_status.h"
#include "features/collections/account/account_display.h"

namespace virav {

StatusChip::StatusChip(const QString& status, QWidget* parent)
    : Pill(AccountStatus::label(status), statusColor(status, AppTheme::light()), AppTheme::light().captionBold, parent)
{
    setObjectName(QStringLiteral("StatusChip"));
}

void StatusChip::setStatus(const QString& status)
{
    setPill(AccountStatus::label(status), statusColor(status, AppTheme::light()));
}

}  // namespace virav
