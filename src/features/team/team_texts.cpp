#include "features/team/team_texts.h"

#include "features/common/date_texts.h"

#include <QLocale>

namespace virav::team_texts {

QString cardTime(const QDateTime& when)
{
    return QLocale(QLocale::English).toString(when.toLocalTime(), QStringLiteral("MMM d \u00B7 h:mm AP"));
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
