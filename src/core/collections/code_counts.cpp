/*
 * Keeps counts per code in a vector, so each lookup is a linear scan and insertion order is the
 * output order. entries() and codes() both walk that order.
 */
#include "core/collections/code_counts.h"

#include <algorithm>

namespace virav {

CodeCounts::CodeCounts(const QStringList& knownCodes)
{
    entries_.reserve(knownCodes.size());
    for (const QString& code : knownCodes)
        entries_.push_back({code, 0});
}

void CodeCounts::add(const QString& code, qint64 count)
{
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&code](const CodeCount& e) { return e.code == code; });
    // An unknown code is appended with its first count: add("x", 3) on an empty table gives one
    // entry, x = 3. A known code adds to its count instead.
    if (it == entries_.end())
        entries_.push_back({code, count});
    else
        it->count += count;
}

qint64 CodeCounts::value(QStringView code) const
{
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [code](const CodeCount& e) { return e.code == code; });
    return it == entries_.end() ? 0 : it->count;
}

QStringList CodeCounts::codes() const
{
    QStringList codes;
    for (const CodeCount& entry : entries_)
        codes << entry.code;
    return codes;
}

}  // namespace virav
