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
// into local time through the operating system cost more than everything else of the list. Each
// day's and each minute's text is written once as well: a year of cards meets a few hundred days,
// and writing them out through the locale was most of what was left.
class CardTimes {
public:
    QString of(const QDateTime& when);

private:
    LocalTimeCache local_;
    QLocale locale_{QLocale::English};
    QHash<qint64, QString> days_;  // by Julian day
    QHash<int, QString> minutes_;  // by minute of the day
};
// durationText for a whole list: a year of cards has tens of thousands of durations but only a
// few hundred different texts among them.
class Durations {
public:
    QString of(qint64 seconds);

private:
    QHash<qint64, QString> texts_;  // by whole minutes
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
