#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// What an inbound contact amounted to.
class ResponseType {
public:
    ResponseType() = delete;

    static inline const QString kPtp = QStringLiteral("ptp");
    static inline const QString kNiop = QStringLiteral("niop");
    static inline const QString kNego = QStringLiteral("nego");
    static inline const QString kDispute = QStringLiteral("dispute");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
};

}  // namespace virav
