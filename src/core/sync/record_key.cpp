/*
 * Judges a record key by its shape alone. It takes either a 36-character UUID text, with hyphens
 * at 8, 13, 18 and 23 and hex digits in either case elsewhere, or a fixed key. A fixed key is at
 * most kLongestFixedKey characters of lower-case words and digits joined by single hyphens, with
 * "seed" somewhere after the first word and before the last.
 */
#include "core/sync/record_key.h"

#include <algorithm>

namespace virav {
namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUuidText(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isHexDigit(text[i]))
            return false;
    }
    return true;
}

bool isFixedKeyWord(std::string_view word)
{
    if (word.empty())
        return false;
    for (const char c : word) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// "<words>-seed-<words>"
bool isFixedKey(std::string_view text)
{
    if (text.size() > RecordKey::kLongestFixedKey)
        return false;
    bool seeded = false;
    bool first = true;
    size_t start = 0;
    // The loop runs to start == size, so the word after the last hyphen is checked too. A leading,
    // trailing or doubled hyphen gives an empty word and fails.
    while (start <= text.size()) {
        const size_t hyphen = std::min(text.find('-', start), text.size());
        const std::string_view word = text.substr(start, hyphen - start);
        if (!isFixedKeyWord(word))
            return false;
        // In "role-seed-finance-staff", "seed" is the second word with more after it, so the key
        // passes; "x-seed" and "seed-x" fail.
        seeded = seeded || (!first && word == "seed" && hyphen < text.size());
        first = false;
        start = hyphen + 1;
    }
    return seeded;
}

}  // namespace

bool RecordKey::isValid(std::string_view text)
{
    return isUuidText(text) || isFixedKey(text);
}

}  // namespace virav
