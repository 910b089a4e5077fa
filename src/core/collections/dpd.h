#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// DPD buckets of accounts and payments: "current", "30", ..., "180", always in that order.
class Dpd {
public:
    Dpd() = delete;

    static inline const QString kCurrent = QStringLiteral("current");

    static const QStringList& codes();
    // "Current" for "current"; any other code, listed or not, reads "<code> DPD".
    static QString label(QStringView code);
    // The bucket of a number of days past due: 0 or less is current, then 30-day steps up to 180.
    static QString bucketFor(qint64 daysPastDue);
};

}  // namespace virav
