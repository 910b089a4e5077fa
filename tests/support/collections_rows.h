#pragma once

#include "data/database/app_database.h"
#include "support/temp_database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace virav::test {

// A live account with a fresh uuid and only its name set; the caller sets what the test is about.
CollectionAccountsCompanion accountRow(const QString& customerName);
// A live activity of the account with a fresh uuid.
CollectionActivitiesCompanion activityRow(const QString& accountUuid, const QString& type);

// Inserts one partial row and returns its id.
template <class Companion>
qint64 insertRow(TempDatabase& temp, const Companion& row)
{
    return temp.run([row](SqlConnection& c) { return c.insert(row); });
}

// Customer names of accounts, in list order.
QStringList customerNames(const std::vector<CollectionAccount>& accounts);

}  // namespace virav::test
