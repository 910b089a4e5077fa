/*
 * Each name's earlier value, or its absence, is saved before the new one is applied, and the
 * destructor writes the saved values back in reverse order.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace virav::test {

// Sets (or, with none, clears) environment variables for the life of the object and restores
// them afterwards.
class ScopedEnvironment {
public:
    using Entry = std::pair<const char*, std::optional<QString>>;

    explicit ScopedEnvironment(std::initializer_list<Entry> values)
    {
        for (const auto& [name, value] : values) {
            // Unset is saved as nullopt and set-but-empty as an empty string, so restoring tells
            // the two apart.
            saved_.push_back(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt});
            apply(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        // Reverse order matters when a name is listed twice: its first save, the original value,
        // is applied last and wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            apply(it->first, it->second);
    }
    // A copy would restore the same variables a second time.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void apply(const char* name, const std::optional<QString>& value)
    {
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }

    std::vector<Entry> saved_;
};

}  // namespace virav::test
