#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Kinds of activity on an account, default "call". Only calls, SMS and field visits are
// contact attempts: they raise the attempt count, count toward the daily cap and count as contacts.
class ActivityType {
public:
    ActivityType() = delete;

    static inline const QString kCall = QStringLiteral("call");
    static inline const QString kSms = QStringLiteral("sms");
    static inline const QString kField = QStringLiteral("field");
    static inline const QString kEmail = QStringLiteral("email");
    static inline const QString kNote = QStringLiteral("note");
    static inline const QString kPtp = QStringLiteral("ptp");
    static inline const QString kPayment = QStringLiteral("payment");
    static inline const QString kAssign = QStringLiteral("assign");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kEndorse = QStringLiteral("endorse");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
    // The seven types the log-action dialog offers, in its order.
    static const QStringList& loggableCodes();
    // "call", "sms" and "field".
    static const QStringList& contactAttemptCodes();
    static bool isContactAttempt(QStringView code);
};

}  // namespace virav
