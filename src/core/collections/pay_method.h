#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Payment methods, default "cash". Anything outside the first five reads "Other".
class PayMethod {
public:
    PayMethod() = delete;

    static inline const QString kCash = QStringLiteral("cash");
    static inline const QString kBank = QStringLiteral("bank");
    static inline const QString kGcash = QStringLiteral("gcash");
    static inline const QString kCheck = QStringLiteral("check");
    static inline const QString kOnline = QStringLiteral("online");
    static inline const QString kOther = QStringLiteral("other");

    // The codes in display order, "other" last.
    static const QStringList& codes();
    static QString label(QStringView code);
};

}  // namespace virav
