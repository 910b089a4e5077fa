#pragma once

#include "core/theme/app_theme.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace virav {

// The dash shown for a value that is not there.
inline const QString kMissingValue = QStringLiteral("\u2014");

// How the collections screens show an account's values: the texts and colours of dates, DPD
// buckets, statuses and follow-ups, shared by the workspace table and the account dialog.

// "MMM d, y" of the local date, or "—" for none.
QString shortDate(const std::optional<QDateTime>& when);
// "MMM d, y · h:mm a" of the local time, or "—" for none.
QString shortDateTime(const std::optional<QDateTime>& when);
// "MMM d" of the local date (no year), or "—" for none.
QString monthDay(const std::optional<QDateTime>& when);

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
