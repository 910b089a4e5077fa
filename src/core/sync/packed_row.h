#pragma once

#include "core/sync/sync_rows.h"

#include <optional>
#include <string_view>
#include <vector>

namespace virav {

class PlainRowPacker;

// One member of a row map as it is written into a table, whichever form the row is held in.
struct RowMember {
    // Other: true or false, a list, an object, or an integer beyond 64 bits; no column takes it.
    enum class Kind : quint8 { Null, Integer, Real, Text, Other };

    std::string_view key;
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view text;

    // The value as a row map holds it; an Other member comes back as null.
    RowMap value() const;
};

// A pulled row kept packed in one buffer (MessagePack, as a binary row map) from the moment it is
// parsed until it is written: a parsed object takes about four times the bytes of its JSON text,
// which for a page of tens of thousands of wide rows is hundreds of megabytes.
class PackedRow {
public:
    PackedRow() = delete;

    // The packed form of a row map object.
    static RowMap pack(const RowMap& object);
    // The packed form of a row's JSON text, written as the text is read, without the parsed object
    // in between. Only for a plain row: an object of scalars, each key once and none of them "enc"
    // (the mark of a sealed row). Anything else, and text that is not JSON, gives nothing; such a
    // row is parsed whole, which decides what it is.
    static std::optional<RowMap> packPlainJson(std::string_view text);
    // The same with the buffers of a packer that reads many rows.
    static std::optional<RowMap> packPlainJson(std::string_view text, PlainRowPacker& packer);
    static bool isPacked(const RowMap& row) { return row.is_binary(); }
    // The object again; a row that is not packed is returned as it is.
    static RowMap unpack(const RowMap& row);

    // The members of a row in either form, in order, into `members` (its views point into the
    // row). False when the row is neither an object nor a sound packed object.
    static bool members(const RowMap& row, std::vector<RowMember>& members);
};

}  // namespace virav
