#pragma once

#include <string_view>

namespace virav {

// The key (`uuid`) of a record that travels between PCs, as a PC takes it from the hub: it names the
// record in every table, in the held-row store and in media file names, so a key that could be
// anything (empty, "../..", a megabyte of text) is refused with its row.
class RecordKey {
public:
    RecordKey() = delete;

    // The longest fixed key a PC seeds.
    static constexpr size_t kLongestFixedKey = 64;

    // A UUID in its text form (8-4-4-4-12 hexadecimal digits, either case), or one of the fixed keys
    // of the records every PC seeds for itself ("template-seed-0", "role-seed-finance-staff"):
    // lower-case letters and digits in words joined by single hyphens, "seed" among them.
    static bool isValid(std::string_view text);
};

}  // namespace virav
