#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace virav {

// The conversion that the masterlist import applies to a field's cell.
enum class MlType { text, money, intVal, date };

// The import fields, in the order of MlField::all().
enum class MlFieldId : int {
    customerName,
    accountNo,
    cardNo,
    outstandingCents,
    grandTotalCents,
    minDueCents,
    creditLimitCents,
    pastDueCents,
    agingDays,
    paymentDueDate,
    phone,
    mobile,
    email,
    address1,
    address2,
    address3,
    employerName,
    branch,
    collector,
    lastAction,
    lastActionDate,
    lastResult,
    allocationDate,
    currDueCents,
    due30Cents,
    due60Cents,
    due90Cents,
    due120Cents,
    due150Cents,
    due180Cents,
    lastPaymentDate,
    lastPaymentCents,
    gender,
    maritalStatus,
    dateOfBirth,
    tin,
    spouseName,
    company,
    homeNumber,
    officeNumber,
    otherNumber,
    area,
    businessUnit,
    campaign,
};

// One field of a client masterlist: its key (the column map's key and, but for the three address
// parts, the account column in lower camel case), the label the column alignment shows, its value
// type, and the lower-case header texts that identify its column, most specific first.
struct MlField {
    static constexpr int kCount = 44;

    MlFieldId id;
    QString key;
    QString label;
    MlType type;
    QStringList aliases;

    // The constant table, in the order of MlFieldId.
    static const std::vector<MlField>& all();
    static const MlField& of(MlFieldId id);
};

}  // namespace virav
