#pragma once

#include <QString>

#include <optional>

namespace virav {

// How masterlist and dialer cells become numbers. Unreadable cells never fail a row: they give 0.
class MasterlistValues {
public:
    MasterlistValues() = delete;

    // Whole centavos of a peso amount: "," and "₱" are dropped, the rest read as a decimal number
    // and rounded to the centavo, halves away from zero. None, blank or unreadable give 0;
    // negative amounts stay negative; amounts beyond the 64-bit range give 0.
    static qint64 money(const std::optional<QString>& text);
    // A cell read as a whole number ("45.0" is not one): 0 when none or unreadable.
    static qint64 wholeNumberOrZero(const std::optional<QString>& text);
};

}  // namespace virav
