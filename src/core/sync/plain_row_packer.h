#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace virav {

// Reads the JSON text of a plain row straight into the MessagePack that RowMap::to_msgpack writes
// for the parsed row, byte for byte: a page of tens of thousands of rows is packed without an
// object being built for each, nor a general parser's token buffers.
//
// Only the common case is read here: one object of scalars, each key once and none of them "enc"
// (the mark of a sealed row), its texts plain UTF-8 with the short escapes, its integers within
// 64 bits and its reals finite. Anything else gives nothing, and the row is parsed whole, which
// decides what it is, error included.
//
// One packer reads row after row, keeping its buffers between them.
class PlainRowPacker {
public:
    std::optional<std::vector<std::uint8_t>> pack(std::string_view text);

private:
    bool member();
    bool value();
    bool text(std::string_view& out);
    bool escapedText(const char* start, std::string_view& out);
    bool number();
    bool word(std::string_view expected, std::uint8_t packed);
    bool keysAreUnique();

    void putLead(std::uint8_t lead, std::uint64_t value, int bytes);
    void putText(std::string_view text);
    void putUnsigned(std::uint64_t value);
    void putNegative(std::int64_t value);
    void putReal(double value);

    void skipSpace();
    bool take(char c);

    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::pair<std::size_t, std::size_t>> keys_;  // where each key's text starts in bytes_, its length
    std::vector<std::string_view> sortedKeys_;
    std::string unescaped_;
};

}  // namespace virav
