#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Statuses of a payment arrangement, default "pending".
class ArrangementStatus {
public:
    ArrangementStatus() = delete;

    static inline const QString kPending = QStringLiteral("pending");
    static inline const QString kSigned = QStringLiteral("signed");
    static inline const QString kActive = QStringLiteral("active");
    static inline const QString kCompleted = QStringLiteral("completed");
    static inline const QString kBroken = QStringLiteral("broken");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
};

}  // namespace virav
