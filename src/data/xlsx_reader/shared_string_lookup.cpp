/*
 * Keeps decoded short texts in a direct-mapped table: index modulo kSlots picks the only slot that
 * may hold it, and a later short text of another index in that slot replaces it.
 */
#include "data/xlsx_reader/shared_string_lookup.h"

#include "data/xlsx_reader/shared_strings.h"
#include "data/xlsx_reader/utf8_text.h"

namespace virav {

SharedStringLookup::SharedStringLookup(const SharedStrings& strings) : strings_(strings), slots_(size_t(kSlots))
{}

bool SharedStringLookup::holds(qint64 index) const
{
    return index >= 0 && index < strings_.size();
}

QString SharedStringLookup::at(qint64 index)
{
    if (!holds(index))
        return {};
    // Indexes 5 and 4101 share a slot and evict each other.
    Slot& slot = slots_[size_t(index % kSlots)];
    if (slot.index == index)
        return slot.text;
    const QByteArrayView utf8 = strings_.utf8At(index);
    QString text = exactFromUtf8(utf8);
    if (utf8.size() <= kMaxKeptBytes) {
        slot.index = index;
        slot.text = text;
    }
    return text;
}

}  // namespace virav
