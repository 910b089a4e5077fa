#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Kinds of message template, default "sms".
class TemplateKind {
public:
    TemplateKind() = delete;

    static inline const QString kLetter = QStringLiteral("letter");
    static inline const QString kSms = QStringLiteral("sms");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
};

}  // namespace virav
