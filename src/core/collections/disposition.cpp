/*
 * Answers label, group and connected-flag questions about contact-attempt codes from one constant
 * table kept in display order. Every lookup goes through find, so each function decides for itself
 * what an unlisted code gets: its own text as the label, the group "other", and not connected.
 */
#include "core/collections/disposition.h"

#include <array>

namespace virav {
namespace {

struct Entry {
    QStringView code;
    QStringView label;
    QStringView group;
    bool connected;
};

// One table for label, group and connected flag, so the three can never disagree.
constexpr std::array<Entry, 19> kEntries{{
    {u"rpc", u"Right Party Contact", u"rpc", true},
    {u"tpc", u"Third Party Contact", u"tpc", true},
    {u"callback", u"Call Back", u"callback", true},
    {u"rejected", u"Rejected Call", u"other", true},
    {u"dropped", u"Dropped Call", u"other", true},
    {u"busy", u"User is Busy", u"other", true},
    {u"voicemail", u"Voice Mail", u"other", true},
    {u"left_msg", u"Left Message", u"other", true},
    {u"ptp", u"Promise to Pay", u"ptp", true},
    {u"refused", u"Refused to Pay", u"other", true},
    {u"dispute", u"Dispute", u"other", true},
    {u"paid", u"Paid / Settled", u"other", true},
    {u"no_answer", u"No Answer", u"unconnected", false},
    {u"wrong_number", u"Wrong Number", u"unconnected", false},
    {u"unattended", u"Unattended / Unreachable", u"unconnected", false},
    {u"ooca", u"Out of Coverage (OOCA)", u"unconnected", false},
    {u"invalid", u"Invalid Number", u"unconnected", false},
    {u"fast_busy", u"Fast Busy", u"unconnected", false},
    {u"follow_up", u"For Follow-up", u"other", true},
}};

// Linear scan over the nineteen entries that returns the first entry with an equal code; nullptr
// means the code is unlisted, and each caller turns that into its own fallback.
const Entry* find(QStringView code)
{
    for (const Entry& entry : kEntries) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

}  // namespace

const QStringList& Disposition::codes()
{
    // Built once, on the first call, from the table's own order, so the codes list and the lookups
    // can never drift apart.
    static const QStringList codes = [] {
        QStringList list;
        for (const Entry& entry : kEntries)
            list << entry.code.toString();
        return list;
    }();
    return codes;
}

const QStringList& Disposition::groups()
{
    // A fixed order of the six group constants; each of them is used by at least one entry of the
    // table.
    static const QStringList groups{kGroupRpc, kGroupTpc, kGroupCallback, kGroupPtp, kGroupOther, kGroupUnconnected};
    return groups;
}

QString Disposition::label(QStringView code)
{
    const Entry* entry = find(code);
    // An unlisted code reads as it was stored, e.g. "xyz" comes back as "xyz".
    return entry ? entry->label.toString() : code.toString();
}

QString Disposition::group(QStringView code)
{
    const Entry* entry = find(code);
    return entry ? entry->group.toString() : kGroupOther;
}

bool Disposition::isConnected(QStringView code)
{
    const Entry* entry = find(code);
    // A listed but unconnected code such as "no_answer" and an unlisted code both give false, so
    // this result alone cannot tell them apart.
    return entry && entry->connected;
}

}  // namespace virav
