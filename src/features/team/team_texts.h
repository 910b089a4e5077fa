#pragma once

#include "tables/users_table.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

namespace virav::team_texts {

// "MMM d · h:mm AM": a card's times and the clocked-in banner.
QString cardTime(const QDateTime& when);
// "MMM d, y · h:mm AM": the times of the manual card dialog.
QString dialogTime(const QDateTime& when);

// Names by user uuid; a uuid that is not there (a deleted account) reads "—".
class StaffNames {
public:
    StaffNames() = default;
    explicit StaffNames(const std::vector<User>& staff);
    QString of(const QString& userUuid) const;

private:
    QHash<QString, QString> names_;
};

}  // namespace virav::team_texts
