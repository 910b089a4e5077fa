#pragma once

#include <QString>

#include <vector>

namespace virav {

class SharedStrings;

// Shared strings as cell texts. A text that many cells repeat (a status, a city, a client's name)
// is made once and then shared by them, as it was when the list itself held QStrings; the compact
// list would otherwise decode and allocate it again for every cell. Only short texts are kept, in a
// fixed number of slots, so the lookup holds little however large the list or its strings.
class SharedStringLookup {
public:
    explicit SharedStringLookup(const SharedStrings& strings);

    // The text at index; "" for an index outside the list.
    QString at(qint64 index);
    bool holds(qint64 index) const;

private:
    static constexpr qsizetype kSlots = 4096;
    static constexpr qsizetype kMaxKeptBytes = 128;

    struct Slot {
        qint64 index = -1;
        QString text;
    };

    const SharedStrings& strings_;
    std::vector<Slot> slots_;
};

}  // namespace virav
