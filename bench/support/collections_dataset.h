#pragma once

#include "data/database/app_database.h"
#include "data/database/sql_connection.h"

#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

#include <vector>

namespace virav::bench {

inline constexpr int kClients = 5;
inline constexpr int kAgentsPerClient = 8;

// The uuids of a portfolio's accounts, kept as 16 bytes each rather than as strings (about 100
// bytes each), so that the list of a 2,000,000-account portfolio does not weigh on the peak memory
// of the process being measured.
class AccountUuids {
public:
    // Throws unless uuid is in the lower-case form without braces that the accounts are given.
    void push_back(const QString& uuid);
    QString operator[](size_t index) const { return uuids_[index].toString(QUuid::WithoutBraces); }
    size_t size() const { return uuids_.size(); }
    bool empty() const { return uuids_.empty(); }

private:
    std::vector<QUuid> uuids_;
};

// What a generated collections database holds that the measurements pick from.
struct Dataset {
    AccountUuids accountUuids;        // the live accounts
    std::vector<QString> agentUuids;  // agentUuids[i] works client i / kAgentsPerClient + 1
    std::vector<std::vector<qint64>> agentClients;
};

// Fills an empty database with a large portfolio: kClients clients with their agents, the accounts,
// the activities (over the last 180 days), and accounts / 2 each of visits, skip traces and
// arrangements, and accounts / 4 payments. One transaction; repeatable (fixed seed). The generated
// tables fill without their indexes and triggers, which are made again at the end, so the time grows
// with the rows alone.
Dataset generateDataset(SqlConnection& connection, qint64 nowSeconds, int accounts, int activities);

// The accounts and agents of a file generated before; empty when it holds no accounts.
Dataset loadDataset(SqlConnection& connection);

// The dataset of the database: the one already in the file, or else a generated one. Prints which.
Dataset openDataset(AppDatabase& database, qint64 nowSeconds, int accounts, int activities);

// The database of a portfolio benchmark, from its arguments [accounts] [activities] [database file]:
// the named file, or a temporary one removed at the end.
class PortfolioDatabase {
public:
    PortfolioDatabase(int argc, char** argv, int defaultAccounts = 200000, int defaultActivities = 2000000);

    AppDatabase& db() { return *database_; }
    // openDataset with the sizes of the arguments.
    Dataset open(qint64 nowSeconds) { return openDataset(*database_, nowSeconds, accounts_, activities_); }

private:
    int accounts_;
    int activities_;
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> database_;
};

}  // namespace virav::bench
