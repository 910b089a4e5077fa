#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Statuses of a collection account, default "new". Closed accounts are never contacted.
class AccountStatus {
public:
    AccountStatus() = delete;

    static inline const QString kNew = QStringLiteral("new");
    static inline const QString kInProgress = QStringLiteral("in_progress");
    static inline const QString kPtp = QStringLiteral("ptp");
    static inline const QString kPaid = QStringLiteral("paid");
    static inline const QString kLost = QStringLiteral("lost");
    static inline const QString kEndorsed = QStringLiteral("endorsed");

    static const QStringList& codes();
    static QString label(QStringView code);
    // "paid", "lost" and "endorsed".
    static const QStringList& closedCodes();
    static bool isClosed(QStringView code);
};

}  // namespace virav
