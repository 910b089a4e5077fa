/*
 * Packs one row's JSON text straight into MessagePack bytes in a single pass, and gives nothing
 * for any input it does not take. pack drives member, value, text and number, each of which
 * appends its encoding to bytes_ after five bytes left free at the front. The map header, known
 * only once the members are counted, is written at the end of that free room. Key offsets are
 * collected for the duplicate check, and the buffers stay on the packer for later rows to reuse.
 */
#include "core/sync/plain_row_packer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace virav {
namespace {

constexpr std::size_t kMapHeaderRoom = 5;  // the longest map header, written once members are counted

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the well-formed UTF-8 sequence that starts at `p` (a byte of 0x80 or above), or 0.
// These are the sequences a JSON parser takes: no overlong forms, no surrogates, nothing past
// U+10FFFF.
std::size_t utf8Length(const char* p, const char* end)
{
    const auto byte = [p](std::size_t i) { return std::uint8_t(p[i]); };
    const auto within = [&byte](std::size_t i, std::uint8_t low, std::uint8_t high) {
        return byte(i) >= low && byte(i) <= high;
    };
    const std::size_t left = std::size_t(end - p);
    const std::uint8_t lead = byte(0);
    if (lead >= 0xc2 && lead <= 0xdf)
        return left >= 2 && within(1, 0x80, 0xbf) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        if (left < 3 || !within(2, 0x80, 0xbf))
            return 0;
        // After 0xe0 the second byte must be at least 0xa0, otherwise the form is overlong. After
        // 0xed it must be at most 0x9f, otherwise it encodes a surrogate.
        const std::uint8_t low = lead == 0xe0 ? 0xa0 : 0x80;
        const std::uint8_t high = lead == 0xed ? 0x9f : 0xbf;
        return within(1, low, high) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        if (left < 4 || !within(2, 0x80, 0xbf) || !within(3, 0x80, 0xbf))
            return 0;
        // After 0xf0 the second byte must be at least 0x90, otherwise the form is overlong. After
        // 0xf4 it must be at most 0x8f, otherwise the code point is past U+10FFFF.
        const std::uint8_t low = lead == 0xf0 ? 0x90 : 0x80;
        const std::uint8_t high = lead == 0xf4 ? 0x8f : 0xbf;
        return within(1, low, high) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PlainRowPacker::pack(std::string_view text)
{
    p_ = text.data();
    end_ = text.data() + text.size();
    keys_.clear();
    bytes_.clear();
    bytes_.reserve(kMapHeaderRoom + text.size());
    // The first five bytes are reserved for the map header, so members can be written before they
    // are counted.
    bytes_.resize(kMapHeaderRoom);
    if (!take('{'))
        return std::nullopt;
    skipSpace();
    // An object with no members, such as "{}" or "{ }", skips the loop. A trailing comma, as in
    // {"a":1,}, fails in member, which expects a quote.
    if (p_ < end_ && *p_ != '}') {
        do {
            if (!member())
                return std::nullopt;
        } while (take(','));
    }
    if (!take('}'))
        return std::nullopt;
    skipSpace();
    // Text after the closing brace other than whitespace refuses the row, and so does a repeated
    // key.
    if (p_ != end_ || !keysAreUnique())
        return std::nullopt;

    const std::size_t count = keys_.size();
    std::uint8_t header[kMapHeaderRoom];
    std::size_t length = 0;
    const auto putCount = [&header, &length](std::uint64_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            header[length++] = std::uint8_t(value >> shift);
    };
    // Example: 3 members give the single byte 0x83, and 20 give 0xde 0x00 0x14. More than 65535
    // members take 0xdf and four bytes.
    if (count <= 15) {
        header[length++] = std::uint8_t(0x80 | count);
    } else if (count <= std::numeric_limits<std::uint16_t>::max()) {
        header[length++] = 0xde;
        putCount(count, 2);
    } else {
        header[length++] = 0xdf;
        putCount(count, 4);
    }
    // The header is placed to end where the first member starts: a one-byte header goes at offset
    // 4. The returned copy starts there, and bytes_ is kept for the next row.
    const std::size_t start = kMapHeaderRoom - length;
    std::memcpy(bytes_.data() + start, header, length);
    return std::vector<std::uint8_t>(bytes_.begin() + long(start), bytes_.end());
}

bool PlainRowPacker::member()
{
    skipSpace();
    if (p_ >= end_ || *p_ != '"')
        return false;
    std::string_view key;
    // A key that is not a text, or that is "enc", refuses the row.
    if (!text(key) || key == "enc")
        return false;
    putText(key);
    // The key is kept as an offset and length into bytes_, not as a view. bytes_ may move as it
    // grows, and the view from text may point into unescaped_, which the next escaped text
    // overwrites.
    keys_.emplace_back(bytes_.size() - key.size(), key.size());
    return take(':') && value();
}

bool PlainRowPacker::value()
{
    skipSpace();
    if (p_ >= end_)
        return false;
    switch (*p_) {
    case '"': {
        std::string_view content;
        if (!text(content))
            return false;
        putText(content);
        return true;
    }
    case 'n':
        return word("null", 0xc0);
    case 't':
        return word("true", 0xc3);
    case 'f':
        return word("false", 0xc2);
    default:
        // An object or a list inside the row is the parser's.
        return number();
    }
}

bool PlainRowPacker::text(std::string_view& out)
{
    // Called on the opening quote. A text without escapes is viewed in place in the input; at the
    // first backslash, the rest of the text goes to escapedText.
    const char* start = ++p_;
    while (p_ < end_) {
        const auto c = std::uint8_t(*p_);
        if (c == '"') {
            out = std::string_view(start, std::size_t(p_ - start));
            ++p_;
            return true;
        }
        if (c == '\\')
            return escapedText(start, out);
        // Raw control characters below 0x20 are not allowed inside a JSON text.
        if (c < 0x20)
            return false;
        if (c < 0x80) {
            ++p_;
            continue;
        }
        const std::size_t length = utf8Length(p_, end_);
        if (length == 0)
            return false;
        p_ += length;
    }
    return false;
}

// The rest of a text that holds an escape, from `start`, unescaped into a buffer of its own. A
// \u escape is left to the parser.
bool PlainRowPacker::escapedText(const char* start, std::string_view& out)
{
    // unescaped_ is reused across texts, so `out` stays valid only until the next escaped text.
    // For that reason, callers copy it into bytes_ straight away.
    unescaped_.assign(start, std::size_t(p_ - start));
    while (p_ < end_) {
        const auto c = std::uint8_t(*p_);
        if (c == '"') {
            ++p_;
            out = unescaped_;
            return true;
        }
        if (c == '\\') {
            if (end_ - p_ < 2)
                return false;
            char plain = 0;
            switch (p_[1]) {
            case '"':
            case '\\':
            case '/':
                plain = p_[1];
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            default:
                return false;
            }
            unescaped_.push_back(plain);
            p_ += 2;
            continue;
        }
        if (c < 0x20)
            return false;
        const std::size_t length = c < 0x80 ? 1 : utf8Length(p_, end_);
        if (length == 0)
            return false;
        unescaped_.append(p_, length);
        p_ += length;
    }
    return false;
}

bool PlainRowPacker::number()
{
    // JSON's grammar exactly: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    const char* start = p_;
    const bool negative = p_ < end_ && *p_ == '-';
    if (negative)
        ++p_;
    if (p_ >= end_ || !isDigit(*p_))
        return false;
    // A leading 0 takes no more digits. In "01" the number ends after the 0, and the "1" then
    // fails the comma or brace check.
    if (*p_++ != '0') {
        while (p_ < end_ && isDigit(*p_))
            ++p_;
    }
    bool integer = true;
    if (p_ < end_ && *p_ == '.') {
        integer = false;
        if (++p_ >= end_ || !isDigit(*p_))
            return false;
        while (p_ < end_ && isDigit(*p_))
            ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        integer = false;
        if (++p_ < end_ && (*p_ == '+' || *p_ == '-'))
            ++p_;
        if (p_ >= end_ || !isDigit(*p_))
            return false;
        while (p_ < end_ && isDigit(*p_))
            ++p_;
    }
    // An integer beyond 64 bits, a real beyond a double's range or below its least step: the
    // parser knows what each becomes.
    if (integer && negative) {
        std::int64_t parsed = 0;
        // from_chars reads the minus sign itself. A value below int64's least gives an error, and
        // then the row gives nothing.
        const auto [end, error] = std::from_chars(start, p_, parsed);
        if (error != std::errc() || end != p_)
            return false;
        putNegative(parsed);
        return true;
    }
    if (integer) {
        std::uint64_t parsed = 0;
        const auto [end, error] = std::from_chars(start, p_, parsed);
        if (error != std::errc() || end != p_)
            return false;
        putUnsigned(parsed);
        return true;
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(start, p_, parsed);
    if (error != std::errc() || end != p_ || parsed == std::numeric_limits<double>::infinity() ||
        parsed == -std::numeric_limits<double>::infinity())
        return false;
    putReal(parsed);
    return true;
}

bool PlainRowPacker::word(std::string_view expected, std::uint8_t packed)
{
    // The whole word must be present, so "nul" at the end of the text fails.
    if (std::size_t(end_ - p_) < expected.size() || std::memcmp(p_, expected.data(), expected.size()) != 0)
        return false;
    p_ += expected.size();
    bytes_.push_back(packed);
    return true;
}

// A key given twice keeps its last value in the parsed object, at its first place.
bool PlainRowPacker::keysAreUnique()
{
    // The views are built only now, from the offsets, because bytes_ no longer grows. Sorting them
    // puts any duplicate keys side by side.
    sortedKeys_.clear();
    for (const auto& [at, length] : keys_)
        sortedKeys_.emplace_back(reinterpret_cast<const char*>(bytes_.data() + at), length);
    std::sort(sortedKeys_.begin(), sortedKeys_.end());
    return std::adjacent_find(sortedKeys_.begin(), sortedKeys_.end()) == sortedKeys_.end();
}

// Example: lead 0xcd with value 300 in 2 bytes writes cd 01 2c, most significant byte first.
void PlainRowPacker::putLead(std::uint8_t lead, std::uint64_t value, int bytes)
{
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 1 + std::size_t(bytes));
    bytes_[at] = lead;
    for (int i = 0; i < bytes; ++i)
        bytes_[at + 1 + std::size_t(i)] = std::uint8_t(value >> (8 * (bytes - 1 - i)));
}

void PlainRowPacker::putText(std::string_view text)
{
    const std::size_t length = text.size();
    // Example: a text of 40 bytes gets the header d9 28. A text of up to 31 bytes keeps its length
    // in the lead's low five bits.
    if (length <= 31)
        bytes_.push_back(std::uint8_t(0xa0 | length));
    else if (length <= std::numeric_limits<std::uint8_t>::max())
        putLead(0xd9, length, 1);
    else if (length <= std::numeric_limits<std::uint16_t>::max())
        putLead(0xda, length, 2);
    else
        putLead(0xdb, length, 4);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void PlainRowPacker::putUnsigned(std::uint64_t value)
{
    // Example: 100 is the single byte 0x64, 200 is cc c8, and 70000 takes 0xce and four bytes.
    if (value < 128)
        bytes_.push_back(std::uint8_t(value));
    else if (value <= std::numeric_limits<std::uint8_t>::max())
        putLead(0xcc, value, 1);
    else if (value <= std::numeric_limits<std::uint16_t>::max())
        putLead(0xcd, value, 2);
    else if (value <= std::numeric_limits<std::uint32_t>::max())
        putLead(0xce, value, 4);
    else
        putLead(0xcf, value, 8);
}

// Example: -5 is the single byte 0xfb, and -200 is d1 ff 38. The cast to uint64 keeps the two's
// complement, whose low bytes putLead writes.
void PlainRowPacker::putNegative(std::int64_t value)
{
    // "-0" is an integer of its own kind to the parser, written as any zero is.
    if (value >= 0)
        putUnsigned(std::uint64_t(value));
    else if (value >= -32)
        bytes_.push_back(std::uint8_t(value));
    else if (value >= std::numeric_limits<std::int8_t>::min())
        putLead(0xd0, std::uint64_t(value), 1);
    else if (value >= std::numeric_limits<std::int16_t>::min())
        putLead(0xd1, std::uint64_t(value), 2);
    else if (value >= std::numeric_limits<std::int32_t>::min())
        putLead(0xd2, std::uint64_t(value), 4);
    else
        putLead(0xd3, std::uint64_t(value), 8);
}

void PlainRowPacker::putReal(double value)
{
    // Four bytes where a float holds the value exactly, as RowMap's writer chooses.
    const auto narrow = float(value);
    // Example: 1.5 fits a float exactly and is written as ca 3f c0 00 00, while 0.1 does not and
    // takes 0xcb and eight bytes. The range check keeps values beyond a float's range out of the
    // short form.
    if (value >= double(std::numeric_limits<float>::lowest()) && value <= double(std::numeric_limits<float>::max()) &&
        double(narrow) == value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &narrow, sizeof bits);
        putLead(0xca, bits, 4);
        return;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLead(0xcb, bits, 8);
}

void PlainRowPacker::skipSpace()
{
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
        ++p_;
}

bool PlainRowPacker::take(char c)
{
    skipSpace();
    if (p_ >= end_ || *p_ != c)
        return false;
    ++p_;
    return true;
}

}  // namespace virav
