/*
 * Checks a push body and splits it into rows without building a JSON tree. readPushBody first
 * rejects bytes that are not UTF-8, then walks the text with JsonScanner: it takes device_id and,
 * under changes, each table name with its rows, while other keys are checked and skipped. Each row
 * is kept as a string_view of its raw JSON text inside body, so the returned PushedRows is usable
 * only while that QByteArray lives unchanged. Any grammar breach throws std::invalid_argument with
 * a reason, which the push route answers with 400.
 */
#include "push_body_reader.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <cstring>
#include <stdexcept>

namespace hub {
namespace {

// Nesting deeper than 64 containers is refused, which bounds the recursion in value.
constexpr int kMaxDepth = 64;

// A recursive-descent walk over JSON text that checks its grammar and hands back the bytes of
// each value.
class JsonScanner {
public:
    JsonScanner(const char* begin, const char* end) : p_(begin), end_(end) {}

    void skipSpace()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    bool atEnd() const { return p_ == end_; }
    // Skips whitespace first, so every token check ignores spaces; reaching the end where a
    // character is needed is an error.
    char peek()
    {
        skipSpace();
        if (p_ == end_)
            fail("the body ends too early");
        return *p_;
    }
    void expect(char c)
    {
        if (peek() != c)
            fail("the body is not JSON");
        ++p_;
    }
    // True (and consumed) when the next character is c.
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++p_;
        return true;
    }

    // A string token with its quotes.
    std::string_view string()
    {
        // The returned view includes both quotes, so decoded can parse it as a JSON string.
        const char* start = p_;
        expect('"');
        while (p_ < end_ && *p_ != '"') {
            const auto byte = static_cast<unsigned char>(*p_);
            if (byte < 0x20)
                fail("a text holds a control character");
            if (byte == '\\') {
                ++p_;
                // The '\0' test is needed because strchr would otherwise match the string's
                // terminator.
                if (p_ == end_ || *p_ == '\0' || !std::strchr("\"\\/bfnrtu", *p_))
                    fail("a text holds a bad escape");
                if (*p_ == 'u') {
                    escapedCodeUnit();
                    continue;
                }
            }
            // Moves past an ordinary byte, or past the escape letter after a backslash. Bytes of
            // 0x80 and above pass, as the whole body was already checked as UTF-8.
            ++p_;
        }
        if (p_ == end_)
            fail("a text does not end");
        ++p_;
        return {start, size_t(p_ - start)};
    }

    // Any value, checked through and through.
    std::string_view value(int depth = 0)
    {
        // depth counts enclosing containers; readPushBody starts rows at 2 and other values at 1
        // for the objects around them.
        if (depth > kMaxDepth)
            fail("the body nests too deep");
        const char next = peek();
        const char* start = p_;
        if (next == '"') {
            string();
        } else if (take('{')) {
            if (!take('}')) {
                do {
                    string();
                    expect(':');
                    value(depth + 1);
                } while (take(','));
                expect('}');
            }
        } else if (take('[')) {
            if (!take(']')) {
                do
                    value(depth + 1);
                while (take(','));
                expect(']');
            }
        } else {
            // Anything else must be a scalar, which also rejects stray characters: in "[1,]" the
            // value after the comma sees ']', scalar consumes nothing, and it fails.
            scalar();
        }
        return {start, size_t(p_ - start)};
    }

    [[noreturn]] static void fail(const char* reason) { throw std::invalid_argument(reason); }

private:
    // Four hex digits after "\\u" (p_ on the "u"), leaving p_ after them; a surrogate must come
    // in a pair, high then low, or every PC that pulls the row would fail to read the whole page.
    void escapedCodeUnit()
    {
        const unsigned unit = hexDigits();
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            fail("a text holds a lone low surrogate");
        if (unit < 0xD800 || unit > 0xDBFF)
            return;
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
            fail("a text holds a lone high surrogate");
        // Steps over the backslash so hexDigits starts on the 'u' it expects.
        ++p_;
        const unsigned low = hexDigits();
        if (low < 0xDC00 || low > 0xDFFF)
            fail("a text holds a lone high surrogate");
    }

    unsigned hexDigits()
    {
        ++p_;  // the "u"
        if (end_ - p_ < 4)
            fail("a text holds a bad \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const char c = *p_;
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                fail("a text holds a bad \\u escape");
            value = value * 16 + unsigned(digit);
        }
        return value;
    }

    // A number, true, false or null: the characters they may hold, then checked as JSON.
    void scalar()
    {
        const char* start = p_;
        // Takes a run of characters a number or literal may hold, then lets nlohmann::json::accept
        // judge it: "tru", "01" and a lone "-" are refused.
        while (p_ < end_ && std::strchr("0123456789+-.eEtruefalsn", *p_))
            ++p_;
        if (p_ == start || !nlohmann::json::accept(std::string_view(start, size_t(p_ - start))))
            fail("the body is not JSON");
    }

    const char* p_;
    const char* end_;
};

std::string decoded(std::string_view quoted)
{
    // Resolves the escapes of a token the scanner has already checked.
    return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace

size_t PushedRows::rowCount() const
{
    size_t count = 0;
    // A table name that appears twice is two entries, and both are counted.
    for (const auto& [table, rows] : tables)
        count += rows.size();
    return count;
}

PushedRows readPushBody(const QByteArray& body)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decodedBody = utf8.decode(body);
    // Checked first, so the scanner can let any byte of 0x80 and above through inside strings.
    if (utf8.hasError())
        JsonScanner::fail("the body is not UTF-8");

    JsonScanner scanner(body.constData(), body.constData() + body.size());
    PushedRows pushed;
    bool hasDevice = false;
    bool hasChanges = false;
    scanner.expect('{');
    if (!scanner.take('}')) {
        do {
            const std::string key = decoded(scanner.string());
            scanner.expect(':');
            // A device_id that is not a string is only checked and skipped, leaving hasDevice
            // false. If device_id appears twice, the later string wins.
            if (key == "device_id" && scanner.peek() == '"') {
                pushed.deviceId = decoded(scanner.string());
                hasDevice = true;
            } else if (key == "changes" && scanner.take('{')) {
                hasChanges = true;
                // continue jumps to the loop's take(',') test, so an empty changes object moves on
                // to the next key.
                if (scanner.take('}'))
                    continue;
                do {
                    std::vector<std::string_view>& rows =
                        pushed.tables.emplace_back(decoded(scanner.string()), std::vector<std::string_view>()).second;
                    scanner.expect(':');
                    scanner.expect('[');
                    // A table with no rows still gets an entry, with an empty row list.
                    if (scanner.take(']'))
                        continue;
                    do {
                        if (scanner.peek() != '{')
                            JsonScanner::fail("a row is not an object");
                        // Depth 2, because the row sits inside the top object and the changes
                        // object.
                        rows.push_back(scanner.value(2));
                    } while (scanner.take(','));
                    scanner.expect(']');
                } while (scanner.take(','));
                scanner.expect('}');
            } else {
                scanner.value(1);
            }
        } while (scanner.take(','));
        scanner.expect('}');
    }
    // Trailing whitespace is allowed; anything else after the closing brace fails.
    scanner.skipSpace();
    if (!scanner.atEnd())
        JsonScanner::fail("the body is not JSON");
    // Both keys are required, but {"device_id":"pc1","changes":{}} passes with zero rows.
    if (!hasDevice || !hasChanges)
        JsonScanner::fail("the body must hold device_id and changes: {table: [row, ...]}");
    return pushed;
}

}  // namespace hub
