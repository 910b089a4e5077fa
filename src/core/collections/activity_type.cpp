/*
 * Holds the activity-type codes and their screen labels in one CodeTable, built on first use, and
 * derives from it the subsets the screens use. Because loggableCodes() slices codes(), the order
 * of the table's entries decides which types the log dialog offers.
 */
#include "core/collections/activity_type.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& activityTypes()
{
    static const CodeTable table({
        {ActivityType::kCall, QStringLiteral("Call")},
        {ActivityType::kSms, QStringLiteral("SMS")},
        {ActivityType::kField, QStringLiteral("Field Visit")},
        {ActivityType::kEmail, QStringLiteral("Email")},
        {ActivityType::kNote, QStringLiteral("Note")},
        {ActivityType::kPtp, QStringLiteral("Promise to Pay")},
        {ActivityType::kPayment, QStringLiteral("Payment")},
        {ActivityType::kAssign, QStringLiteral("Assignment")},
        {ActivityType::kStatus, QStringLiteral("Status Change")},
        {ActivityType::kEndorse, QStringLiteral("Endorsement")},
    });
    return table;
}

}  // namespace

const QStringList& ActivityType::codes()
{
    return activityTypes().codes();
}

QString ActivityType::label(QStringView code)
{
    return activityTypes().labelOrCode(code);
}

const QStringList& ActivityType::loggableCodes()
{
    // Takes the first seven codes in table order, call through payment, so moving or inserting an
    // entry ahead of payment changes what the dialog offers.
    static const QStringList loggable = codes().mid(0, 7);
    return loggable;
}

const QStringList& ActivityType::contactAttemptCodes()
{
    static const QStringList attempts{kCall, kSms, kField};
    return attempts;
}

bool ActivityType::isContactAttempt(QStringView code)
{
    // Matching is exact and case-sensitive, so "Call" is not a contact attempt.
    return contactAttemptCodes().contains(code);
}

}  // namespace virav
