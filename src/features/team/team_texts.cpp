#include "features/team/team_texts.h"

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
    return locale_.toString(local.date(), QStringLiteral("MMM d")) + QStringLiteral(" \u00B7 ") +
           locale_.toString(local.time(), QStringLiteral("h:mm AP"));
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
