#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// The cash-flow report groups that an expense category belongs to, stored as lower-case codes.
class ReportGroup {
public:
    ReportGroup() = delete;

    static inline const QString kOther = QStringLiteral("other");

    // "salary", "compliance", "cos", "purchase_order", "other": the order the category editor offers.
    static const QStringList& codes();
    // The label of a code; a stored code outside the five reads "Other".
    static QString label(const QString& code);
    // The code's place in codes(), -1 for a code outside them: an editor then shows no choice and
    // keeps the stored code unless the user picks one.
    static int choiceIndex(const QString& code);
};

}  // namespace virav
