#pragma once

#include "core/theme/app_theme.h"
#include "features/common/date_texts.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace virav {

// How the collections screens show an account's values: the texts and colours of dates, DPD
// buckets, statuses and follow-ups, shared by the workspace table and the account dialog.

// A bucket's colour: green for current, gold for 30, amber for 60, deep orange for 90, dark red for
// 120 and 150, red for anything else (180 included).
quint32 dpdColor(QStringView bucket, const AppTheme& theme);
// A status's colour: green paid, gold PTP, navy in progress, deep purple endorsed, red lost, grey
// anything else ("new" included).
quint32 statusColor(QStringView status, const AppTheme& theme);

// A next follow-up against today (both local calendar dates): overdue red and bold, today gold and
// bold, later ink; none is a grey "—".
struct FollowUpLook {
    QString text;
    quint32 color;
    bool bold;
};
FollowUpLook followUpLook(const std::optional<QDateTime>& followUp, const QDate& today, const AppTheme& theme);

}  // namespace virav
