/*
 * Holds the eight field-visit outcome codes with their labels in one table that is built on first
 * use. codes() returns them in the listed order, and label() falls back to the code itself for an
 * unlisted code.
 */
#include "core/collections/field_disposition.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& dispositionTable()
{
    static const CodeTable table({
        {FieldDisposition::kFound, QStringLiteral("Found / Contacted")},
        {FieldDisposition::kNotFound, QStringLiteral("Not Found")},
        {FieldDisposition::kPaid, QStringLiteral("Paid on-site")},
        {FieldDisposition::kPtp, QStringLiteral("Promise to Pay")},
        {FieldDisposition::kRefused, QStringLiteral("Refused")},
        {FieldDisposition::kMoved, QStringLiteral("Moved / Relocated")},
        {FieldDisposition::kSkip, QStringLiteral("Skip (unlocatable)")},
        {FieldDisposition::kRestructure, QStringLiteral("Restructure / Settlement")},
    });
    return table;
}

}  // namespace

const QStringList& FieldDisposition::codes()
{
    return dispositionTable().codes();
}

QString FieldDisposition::label(QStringView code)
{
    // For example, "found" reads "Found / Contacted", while an unlisted "gone" comes back as
    // "gone".
    return dispositionTable().labelOrCode(code);
}

}  // namespace virav
