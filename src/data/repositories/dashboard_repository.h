#pragma once

#include "core/finance/dashboard_data.h"
#include "core/platform/clock.h"

#include <QFuture>
#include <QStringList>

namespace virav {

class AppDatabase;
class SqlConnection;

// The figures of the home dashboard over the live customer-relationship records and this month's
// expenses, counted and summed by the database in one job. Reads only.
class DashboardRepository {
public:
    static constexpr int kTrendMonths = 6;

    explicit DashboardRepository(AppDatabase& database, platform::Clock clock = platform::systemClock());

    static const QStringList& readTables();

    QFuture<DashboardData> load() const;
    // The same inside a job already running on the database worker.
    static DashboardData load(SqlConnection& connection, const QDateTime& now);

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
