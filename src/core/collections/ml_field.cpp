/*
 * Builds, once, the constant table of masterlist import fields: each entry pairs an MlFieldId with
 * its key, column label, value type and header aliases. all() hands out the table, and of()
 * indexes it by the enum's integer value. Because of that indexing, the order of the entries must
 * match the declaration order of MlFieldId exactly, one entry per enumerator.
 */
#include "core/collections/ml_field.h"

namespace virav {
namespace {

// Converts the ASCII literals with fromLatin1 and keeps the aliases in the order given, which is
// the order used to identify a column.
MlField field(MlFieldId id, const char* key, const char* label, MlType type, std::initializer_list<const char*> aliases)
{
    QStringList aliasTexts;
    for (const char* alias : aliases)
        aliasTexts << QString::fromLatin1(alias);
    // The values follow MlField's member order: id, key, label, type, aliases.
    return {id, QString::fromLatin1(key), QString::fromLatin1(label), type, aliasTexts};
}

std::vector<MlField> makeTable()
{
    using F = MlFieldId;
    using T = MlType;
    // Each entry must sit at the index of its id; for example, of(F::agingDays) reads index 8.
    // Reordering or inserting entries without the same change to MlFieldId makes of() return the
    // wrong field. The same alias can appear under two fields, as "agreement_id" does under
    // accountNo and cardNo, so this table alone does not make header matching unique.
    return {
        field(F::customerName, "customerName", "Customer Name *", T::text, {"customer name", "customername"}),
        field(F::accountNo, "accountNo", "Account No", T::text,
              {"account no", "lifetimeid", "agreement_id", "loan id"}),
        field(F::cardNo, "cardNo", "Card No / Ref", T::text, {"card no", "agreement_id"}),
        field(F::outstandingCents, "outstandingCents", "Outstanding Amount", T::money,
              {"outstanding amount", "os_current", "os"}),
        field(F::grandTotalCents, "grandTotalCents", "Grand Total", T::money, {"grand total", "target amnt"}),
        field(F::minDueCents, "minDueCents", "Minimum Amount Due", T::money, {"minimum amount due"}),
        field(F::creditLimitCents, "creditLimitCents", "Credit Limit", T::money, {"credit limit", "initialamount"}),
        field(F::pastDueCents, "pastDueCents", "Past Due", T::money, {"past due", "overdue_principal"}),
        field(F::agingDays, "agingDays", "Aging (DPD)", T::intVal, {"aging", "dpd", "dpd_current"}),
        field(F::paymentDueDate, "paymentDueDate", "Payment Due Date", T::date, {"payment due date", "initialduedate"}),
        field(F::phone, "phone", "Phone Number", T::text, {"phone number", "phone"}),
        field(F::mobile, "mobile", "Mobile Phone", T::text, {"mobile phone", "cp number", "mobilephone"}),
        field(F::email, "email", "Email Address", T::text, {"email address", "ch email", "email"}),
        field(F::address1, "address1", "Address 1", T::text, {"address 1", "address"}),
        field(F::address2, "address2", "Address 2", T::text, {"address 2", "address2"}),
        field(F::address3, "address3", "Address 3", T::text, {"address 3", "address3"}),
        field(F::employerName, "employerName", "Employer Name", T::text, {"employer name", "workplace"}),
        field(F::branch, "branch", "Branch", T::text, {"branch"}),
        field(F::collector, "collector", "Collector", T::text,
              {"collector name", "collector", "currently_assigned_to"}),
        field(F::lastAction, "lastAction", "Last Action", T::text, {"last action"}),
        field(F::lastActionDate, "lastActionDate", "Last Action Date", T::date, {"last action date"}),
        field(F::lastResult, "lastResult", "Last Result", T::text, {"last result"}),
        field(F::allocationDate, "allocationDate", "Allocation Date", T::date,
              {"allocation date", "date_of_assignment"}),
        field(F::currDueCents, "currDueCents", "Current Due", T::money, {"curr due"}),
        field(F::due30Cents, "due30Cents", "30 Days Due", T::money, {"30 days due"}),
        field(F::due60Cents, "due60Cents", "60 Days Due", T::money, {"60 days due"}),
        field(F::due90Cents, "due90Cents", "90 Days Due", T::money, {"90 days due"}),
        field(F::due120Cents, "due120Cents", "120 Days Due", T::money, {"120 days due"}),
        field(F::due150Cents, "due150Cents", "150 Days Due", T::money, {"150 days due"}),
        field(F::due180Cents, "due180Cents", "180 Days Due", T::money, {"180 days due"}),
        field(F::lastPaymentDate, "lastPaymentDate", "Last Payment Date", T::date,
              {"last payment date", "last_paid_date"}),
        field(F::lastPaymentCents, "lastPaymentCents", "Last Payment Amount", T::money,
              {"last payment amount", "last_paid_sum"}),
        field(F::gender, "gender", "Gender", T::text, {"gender"}),
        field(F::maritalStatus, "maritalStatus", "Marital Status", T::text, {"marital status"}),
        field(F::dateOfBirth, "dateOfBirth", "Date of Birth", T::date, {"date of birth", "birthdate"}),
        field(F::tin, "tin", "TIN / ID Number", T::text, {"tin number", "passport"}),
        field(F::spouseName, "spouseName", "Spouse / Contact Name", T::text, {"spouse name", "contactname"}),
        field(F::company, "company", "Company", T::text, {"company"}),
        field(F::homeNumber, "homeNumber", "Home Number", T::text, {"home number", "homephone"}),
        field(F::officeNumber, "officeNumber", "Office Number", T::text, {"office number", "corporate tel"}),
        field(F::otherNumber, "otherNumber", "Other Number", T::text, {"other number", "contactphone"}),
        field(F::area, "area", "Area", T::text, {"area"}),
        field(F::businessUnit, "businessUnit", "Business Unit / Product", T::text,
              {"business unit", "product", "product_type"}),
        field(F::campaign, "campaign", "Campaign", T::text, {"campaign", "clientname"}),
    };
}

}  // namespace

const std::vector<MlField>& MlField::all()
{
    // A function-local static, so it is built on the first call, with initialisation that C++
    // makes thread-safe. References to it stay valid for the rest of the program.
    static const std::vector<MlField> table = makeTable();
    return table;
}

const MlField& MlField::of(MlFieldId id)
{
    // Precondition: id must be a declared enumerator, because its underlying int is used directly
    // as the index.
    return all()[static_cast<size_t>(id)];
}

}  // namespace virav
