/*
 * Maps stored report-group codes to translated labels by their place in one fixed list, so the
 * order of codes(), label's case numbers and choiceIndex must change together.
 */
#include "core/finance/report_group.h"

#include <QCoreApplication>

namespace virav {

const QStringList& ReportGroup::codes()
{
    static const QStringList codes{QStringLiteral("salary"), QStringLiteral("compliance"), QStringLiteral("cos"),
                                   QStringLiteral("purchase_order"), kOther};
    return codes;
}

QString ReportGroup::label(const QString& code)
{
    switch (choiceIndex(code)) {
    case 0:
        return QCoreApplication::translate("ReportGroup", "Salaries");
    case 1:
        return QCoreApplication::translate("ReportGroup", "Compliance");
    case 2:
        return QCoreApplication::translate("ReportGroup", "Cost of Sales");
    case 3:
        return QCoreApplication::translate("ReportGroup", "Purchase Order");
    default:
        return QCoreApplication::translate("ReportGroup", "Other");
    }
}

int ReportGroup::choiceIndex(const QString& code)
{
    // indexOf gives -1 for a missing code, which label's default branch turns into "Other".
    return int(codes().indexOf(code));
}

}  // namespace virav
