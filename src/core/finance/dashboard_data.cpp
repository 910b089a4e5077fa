/*
 * Sorts outstanding invoice amounts into five aging sums by days past due, works out those days
 * from two times, and turns stored contact-stage codes into translated labels; add and values
 * share AgingBuckets' five fields.
 */
#include "core/finance/dashboard_data.h"

#include <QCoreApplication>

namespace virav {

void AgingBuckets::add(qint64 daysPastDue, qint64 cents)
{
    // Each bucket's upper bound is inclusive: 0 or any negative count is current, 30 is 1-30, 31
    // is 31-60 and 91 is over 90.
    if (daysPastDue <= 0)
        currentCents += cents;
    else if (daysPastDue <= 30)
        days1to30Cents += cents;
    else if (daysPastDue <= 60)
        days31to60Cents += cents;
    else if (daysPastDue <= 90)
        days61to90Cents += cents;
    else
        over90Cents += cents;
}

std::vector<qint64> AgingBuckets::values() const
{
    return {currentCents, days1to30Cents, days31to60Cents, days61to90Cents, over90Cents};
}

qint64 AgingBuckets::daysPastDue(const QDateTime& reference, const QDateTime& now)
{
    // Integer division truncates toward zero, as the aging rule wants for both signs.
    return reference.secsTo(now) / 86400;
}

QString ContactStage::label(const QString& code)
{
    if (code == QLatin1String("new"))
        return QCoreApplication::translate("ContactStage", "New");
    if (code == QLatin1String("contacted"))
        return QCoreApplication::translate("ContactStage", "Contacted");
    if (code == QLatin1String("follow_up"))
        return QCoreApplication::translate("ContactStage", "Follow-up");
    if (code == QLatin1String("converted"))
        return QCoreApplication::translate("ContactStage", "Converted");
    if (code == QLatin1String("lost"))
        return QCoreApplication::translate("ContactStage", "Lost");
    // An unknown code is returned as stored, untranslated.
    return code;
}

}  // namespace virav
