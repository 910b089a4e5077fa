#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace virav {

// Outstanding invoice amounts by whole days past due; centavos.
struct AgingBuckets {
    qint64 currentCents = 0;  // 0 days or fewer: not yet due, or due today
    qint64 days1to30Cents = 0;
    qint64 days31to60Cents = 0;
    qint64 days61to90Cents = 0;
    qint64 over90Cents = 0;

    // Adds an amount to the bucket of its days past due.
    void add(qint64 daysPastDue, qint64 cents);
    // The five sums in display order.
    std::vector<qint64> values() const;
    bool operator==(const AgingBuckets&) const = default;

    // Whole days from reference to now, any fraction of a day dropped toward zero: an invoice due
    // later today is 0 days past due, one due exactly 24 hours ago 1.
    static qint64 daysPastDue(const QDateTime& reference, const QDateTime& now);
};

struct MonthCollected {
    int month = 1;  // 1 to 12; the year is not kept
    qint64 cents = 0;

    bool operator==(const MonthCollected&) const = default;
};

struct StageCount {
    QString stage;  // as stored
    qint64 count = 0;

    bool operator==(const StageCount&) const = default;
};

// The figures of the home dashboard, over the live customer-relationship records.
struct DashboardData {
    qint64 totalContacts = 0;
    qint64 outstandingCents = 0;
    qint64 collectedMonthCents = 0;
    qint64 overdueContacts = 0;
    std::vector<StageCount> stageCounts;  // in the order each stage is first met
    AgingBuckets aging;
    std::vector<MonthCollected> trend;  // six months, oldest first, the current month last
    qint64 unreadLeads = 0;
    qint64 openTasks = 0;
    qint64 expensesMonthCents = 0;

    bool operator==(const DashboardData&) const = default;
};

// The labels of the customer-relationship contact stages; a code without one is shown as stored.
class ContactStage {
public:
    ContactStage() = delete;
    static QString label(const QString& code);
};

}  // namespace virav
