#pragma once

#include "data/repositories/local_time_cache.h"
#include "tables/users_table.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>

#include <vector>

namespace virav::team_texts {

// "MMM d · h:mm AM": a card's times and the clocked-in banner.
QString cardTime(const QDateTime& when);

// cardTime for a whole list: a year of cards has tens of thousands of times, and turning each
// into local time through the operating system cost more than everything else of the list.
class CardTimes {
public:
    QString of(const QDateTime& when);

private:
    LocalTimeCache local_;
    QLocale locale_{QLocale::English};
};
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
