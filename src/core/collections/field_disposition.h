#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Outcomes of a field visit.
class FieldDisposition {
public:
    FieldDisposition() = delete;

    static inline const QString kFound = QStringLiteral("found");
    static inline const QString kNotFound = QStringLiteral("not_found");
    static inline const QString kPaid = QStringLiteral("paid");
    static inline const QString kPtp = QStringLiteral("ptp");
    static inline const QString kRefused = QStringLiteral("refused");
    static inline const QString kMoved = QStringLiteral("moved");
    static inline const QString kSkip = QStringLiteral("skip");
    static inline const QString kRestructure = QStringLiteral("restructure");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
};

}  // namespace virav
