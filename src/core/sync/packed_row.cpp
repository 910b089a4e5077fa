/*
 * Converts rows between a parsed object and a MessagePack binary buffer, and lists a row's members
 * in either form without unpacking it. PackedRowReader walks the bytes once and returns views into
 * the buffer for keys and texts. It reduces each value to Null, Integer, Real, Text or Other and
 * steps over nested lists and maps. packedRowMemberOf gives an object row the same kinds, so
 * callers treat both forms alike. The member views point into the row, which must outlive them.
 */
#include "core/sync/packed_row.h"

#include "core/sync/plain_row_packer.h"

#include <cstring>
#include <limits>

namespace virav {
namespace {

// Reads the MessagePack that RowMap writes, without building any value: one pass over the bytes.
class PackedRowReader {
public:
    // Reads from the row's buffer in place, so the buffer must stay alive and unchanged while the
    // member views are in use.
    explicit PackedRowReader(const std::vector<std::uint8_t>& bytes)
        : p_(bytes.data()),
          end_(bytes.data() + bytes.size())
    {}

    // Reads a map header, then each key (which must be a text) and its value. Bytes left over
    // after the last member make the row unsound. On false, `members` may still hold the members
    // read so far.
    bool readMembers(std::vector<RowMember>& members)
    {
        std::uint64_t count = 0;
        if (!mapSize(count))
            return false;
        members.clear();
        for (std::uint64_t i = 0; i < count; ++i) {
            RowMember member;
            if (!text(member.key) || !value(member))
                return false;
            members.push_back(member);
        }
        return p_ == end_;
    }

private:
    // Counts the bytes still unread; p_ only moves forward after a check like this, so it never
    // passes end_.
    bool has(std::uint64_t bytes) const { return std::uint64_t(end_ - p_) >= bytes; }

    // A big-endian unsigned number of `bytes` bytes.
    bool number(int bytes, std::uint64_t& out)
    {
        // Example: with bytes = 2, the bytes 0x01 0x02 give 258.
        if (!has(std::uint64_t(bytes)))
            return false;
        out = 0;
        for (int i = 0; i < bytes; ++i)
            out = (out << 8) | *p_++;
        return true;
    }

    // A fixmap (0x80 to 0x8f) carries the count in its low four bits, while 0xde and 0xdf carry it
    // in the 2 or 4 bytes that follow. Any other lead, a list included, is not an object.
    bool mapSize(std::uint64_t& count)
    {
        if (!has(1))
            return false;
        const std::uint8_t lead = *p_++;
        if ((lead & 0xf0) == 0x80) {
            count = lead & 0x0f;
            return true;
        }
        if (lead == 0xde)
            return number(2, count);
        if (lead == 0xdf)
            return number(4, count);
        return false;
    }

    // The length of a text whose lead byte has been read; false when it is no text.
    bool textLength(std::uint8_t lead, std::uint64_t& length)
    {
        // A fixstr (0xa0 to 0xbf) holds lengths 0 to 31 in its low five bits. 0xd9, 0xda and 0xdb
        // read the length from the next 1, 2 or 4 bytes.
        if ((lead & 0xe0) == 0xa0) {
            length = lead & 0x1f;
            return true;
        }
        if (lead == 0xd9)
            return number(1, length);
        if (lead == 0xda)
            return number(2, length);
        if (lead == 0xdb)
            return number(4, length);
        return false;
    }

    bool text(std::string_view& out)
    {
        if (!has(1))
            return false;
        std::uint64_t length = 0;
        if (!textLength(*p_++, length) || !has(length))
            return false;
        out = std::string_view(reinterpret_cast<const char*>(p_), size_t(length));
        p_ += length;
        return true;
    }

    bool value(RowMember& member)
    {
        using Kind = RowMember::Kind;
        if (!has(1))
            return false;
        const std::uint8_t lead = *p_++;
        std::uint64_t bits = 0;
        // A lead up to 0x7f is the integer itself, 0 to 127.
        if (lead <= 0x7f) {
            member.kind = Kind::Integer;
            member.integer = lead;
            return true;
        }
        // A lead from 0xe0 up is a negative fixint: 0xff read as int8 gives -1, and 0xe0 gives
        // -32.
        if (lead >= 0xe0) {
            member.kind = Kind::Integer;
            member.integer = qint64(std::int8_t(lead));
            return true;
        }
        switch (lead) {
        case 0xc0:
            member.kind = Kind::Null;
            return true;
        case 0xc2:
        case 0xc3:
            member.kind = Kind::Other;
            return true;
        case 0xcc:
        case 0xcd:
        case 0xce:
        case 0xcf:
            // 0xcc to 0xcf read 1, 2, 4 or 8 bytes. An unsigned value above qint64's largest
            // becomes Other, the same choice packedRowMemberOf makes.
            if (!number(1 << (lead - 0xcc), bits))
                return false;
            member.kind = bits <= std::uint64_t(std::numeric_limits<qint64>::max()) ? Kind::Integer : Kind::Other;
            member.integer = qint64(bits);
            return true;
        case 0xd0:
        case 0xd1:
        case 0xd2:
        case 0xd3: {
            const int bytes = 1 << (lead - 0xd0);
            if (!number(bytes, bits))
                return false;
            // Sign-extend from the number's own width.
            const int shift = 64 - 8 * bytes;
            member.kind = Kind::Integer;
            // Example: 0xd0 followed by 0xff gives bits 0xff and shift 56. Shifted left, the 0xff
            // lands on the sign bit, and the arithmetic shift back gives -1.
            member.integer = qint64(bits << shift) >> shift;
            return true;
        }
        case 0xca: {
            if (!number(4, bits))
                return false;
            const auto narrow = std::uint32_t(bits);
            float real = 0;
            std::memcpy(&real, &narrow, sizeof real);
            member.kind = Kind::Real;
            member.real = double(real);
            return true;
        }
        case 0xcb: {
            if (!number(8, bits))
                return false;
            member.kind = Kind::Real;
            std::memcpy(&member.real, &bits, sizeof member.real);
            return true;
        }
        default:
            break;
        }
        std::uint64_t length = 0;
        if (textLength(lead, length)) {
            if (!has(length))
                return false;
            member.kind = Kind::Text;
            member.text = std::string_view(reinterpret_cast<const char*>(p_), size_t(length));
            p_ += length;
            return true;
        }
        // The lead is put back so that skip can read it. The only scalar leads that get this far
        // are 0xd9 to 0xdb whose length bytes ran out.
        --p_;
        if (isScalar(lead))
            return false;  // a text cut short
        member.kind = Kind::Other;
        return skip();
    }

    // Steps over a list, an object or anything else no column takes.
    bool skip()
    {
        if (!has(1))
            return false;
        const std::uint8_t lead = *p_;
        std::uint64_t count = 0;
        // A list is a fixarray (0x90 to 0x9f), or 0xdc or 0xdd followed by a 2 or 4 byte count.
        // Each element is skipped in turn, with nested lists and maps handled by recursion.
        if ((lead & 0xf0) == 0x90 || lead == 0xdc || lead == 0xdd) {
            ++p_;
            if ((lead & 0xf0) == 0x90)
                count = lead & 0x0f;
            else if (!number(lead == 0xdc ? 2 : 4, count))
                return false;
            for (std::uint64_t i = 0; i < count; ++i) {
                if (!skip())
                    return false;
            }
            return true;
        }
        // A map has twice its count of items to skip, one key and one value per member. mapSize
        // reads the lead byte itself.
        if ((lead & 0xf0) == 0x80 || lead == 0xde || lead == 0xdf) {
            if (!mapSize(count))
                return false;
            for (std::uint64_t i = 0; i < 2 * count; ++i) {
                if (!skip())
                    return false;
            }
            return true;
        }
        if (lead >= 0xc4 && lead <= 0xc6) {  // bytes
            ++p_;
            std::uint64_t length = 0;
            // 0xc4, 0xc5 and 0xc6 are followed by 1, 2 or 4 length bytes.
            if (!number(1 << (lead - 0xc4), length) || !has(length))
                return false;
            p_ += length;
            return true;
        }
        if (!isScalar(lead))
            return false;  // an extension type: RowMap never writes one
        RowMember scalar;
        return value(scalar);
    }

    // Lists every lead that value() reads as a scalar: integers, null, booleans, reals and texts.
    static bool isScalar(std::uint8_t lead)
    {
        return lead <= 0x7f || lead >= 0xe0 || (lead & 0xe0) == 0xa0 || lead == 0xc0 || lead == 0xc2 || lead == 0xc3 ||
               (lead >= 0xca && lead <= 0xd3) || (lead >= 0xd9 && lead <= 0xdb);
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Gives an object member the same kinds the packed reader gives. The key and text views point at
// the row's own strings. An unsigned value above qint64's largest is Other, and so are booleans,
// lists, objects and binary values.
RowMember packedRowMemberOf(const std::string& key, const RowMap& value)
{
    using Kind = RowMember::Kind;
    RowMember member;
    member.key = key;
    if (value.is_null()) {
        member.kind = Kind::Null;
    } else if (value.is_number_unsigned()) {
        const auto bits = value.get<std::uint64_t>();
        member.kind = bits <= std::uint64_t(std::numeric_limits<qint64>::max()) ? Kind::Integer : Kind::Other;
        member.integer = qint64(bits);
    } else if (value.is_number_integer()) {
        member.kind = Kind::Integer;
        member.integer = value.get<qint64>();
    } else if (value.is_number_float()) {
        member.kind = Kind::Real;
        member.real = value.get<double>();
    } else if (value.is_string()) {
        member.kind = Kind::Text;
        member.text = value.get_ref<const std::string&>();
    } else {
        member.kind = Kind::Other;
    }
    return member;
}

}  // namespace

RowMap RowMember::value() const
{
    // Integers and reals come back as numbers and a text is copied into a string; Null and Other
    // fall through to null.
    switch (kind) {
    case Kind::Integer:
        return integer;
    case Kind::Real:
        return real;
    case Kind::Text:
        return std::string(text);
    case Kind::Null:
    case Kind::Other:
        break;
    }
    return nullptr;
}

RowMap PackedRow::pack(const RowMap& object)
{
    std::vector<std::uint8_t> bytes = RowMap::to_msgpack(object);
    // Grown by doubling while it was written: a page of rows would keep up to as much again unused.
    bytes.shrink_to_fit();
    return RowMap::binary(std::move(bytes));
}

RowMap PackedRow::unpack(const RowMap& row)
{
    if (!row.is_binary())
        return row;
    return RowMap::from_msgpack(row.get_binary(), true, false);
}

std::optional<RowMap> PackedRow::packPlainJson(std::string_view text)
{
    // Uses a packer of its own for this one row; the overload below reuses a caller's buffers
    // across many rows.
    PlainRowPacker packer;
    return packPlainJson(text, packer);
}

std::optional<RowMap> PackedRow::packPlainJson(std::string_view text, PlainRowPacker& packer)
{
    std::optional<std::vector<std::uint8_t>> bytes = packer.pack(text);
    if (!bytes)
        return std::nullopt;
    return RowMap::binary(std::move(*bytes));
}

bool PackedRow::members(const RowMap& row, std::vector<RowMember>& members)
{
    if (row.is_binary())
        return PackedRowReader(row.get_binary()).readMembers(members);
    if (!row.is_object())
        return false;
    members.clear();
    for (auto member = row.begin(); member != row.end(); ++member)
        members.push_back(packedRowMemberOf(member.key(), *member));
    return true;
}

}  // namespace virav
