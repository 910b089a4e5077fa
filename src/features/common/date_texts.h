#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace virav {

// The dash shown for a value that is not there.
inline const QString kMissingValue = QStringLiteral("\u2014");

// How screens show dates, in fixed English month names whatever the system's language.

// "MMM d, y" of the local date, or "—" for none.
QString shortDate(const std::optional<QDateTime>& when);
// "MMM d, y · h:mm a" of the local time, or "—" for none.
QString shortDateTime(const std::optional<QDateTime>& when);
// "MMM d" of the local date (no year), or "—" for none.
QString monthDay(const std::optional<QDateTime>& when);
// A two-digit day of every month as shortDate writes it: which month reads widest depends on the
// font, so a column of dates is measured against them all.
QStringList shortDateSamples();

}  // namespace virav
