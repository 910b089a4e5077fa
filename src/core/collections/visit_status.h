#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Statuses of a field visit, default "scheduled". The engine writes only the first two;
// "cancelled" is shown and filtered.
class VisitStatus {
public:
    VisitStatus() = delete;

    static inline const QString kScheduled = QStringLiteral("scheduled");
    static inline const QString kCompleted = QStringLiteral("completed");
    static inline const QString kCancelled = QStringLiteral("cancelled");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
};

}  // namespace virav
