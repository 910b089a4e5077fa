#include "features/team/team_texts.h"

#include "core/team/duration_text.h"
#include "features/common/date_texts.h"

#include <QLocale>

namespace virav::team_texts {

QString cardTime(const QDateTime& when)
{
    return CardTimes().of(when);
}

QString CardTimes::of(const QDateTime& when)
{
    if (!when.isValid())
        return QString();
    // The local date and time read straight from a time that carries the local offset.
    const QDateTime local = local_.at(when.toSecsSinceEpoch());
    const QDate date = local.date();
    auto day = days_.constFind(date.toJulianDay());
    if (day == days_.cend())
        day = days_.insert(date.toJulianDay(), locale_.toString(date, QStringLiteral("MMM d")));
    // The time is written to the minute: every time within one minute reads the same.
    const QTime time = local.time();
    const int minuteOfDay = time.hour() * 60 + time.minute();
    auto minute = minutes_.constFind(minuteOfDay);
    if (minute == minutes_.cend())
        minute = minutes_.insert(minuteOfDay,
                                 locale_.toString(QTime(time.hour(), time.minute()), QStringLiteral("h:mm AP")));
    return *day + QStringLiteral(" \u00B7 ") + *minute;
}

QString Durations::of(qint64 seconds)
{
    // durationText writes the whole minutes, cut toward zero as this division cuts them: every
    // duration with the same quotient reads the same.
    const qint64 minutes = seconds / 60;
    auto text = texts_.constFind(minutes);
    if (text == texts_.cend())
        text = texts_.insert(minutes, durationText(seconds));
    return *text;
}

QString dialogTime(const QDateTime& when)
{
    return shortDateTime(when);
}

StaffNames::StaffNames(const std::vector<User>& staff)
{
    for (const User& user : staff)
        names_.insert(user.uuid, user.name);
}

QString StaffNames::of(const QString& userUuid) const
{
    return names_.value(userUuid, kMissingValue);
}

}  // namespace virav::team_texts
