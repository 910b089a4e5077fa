#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <optional>

namespace virav {

// A column map as the column alignment edits it: per import field key a header, or none to unmap.
using ColumnMapInput = std::map<QString, std::optional<QString>>;

// The primary button of the column alignment: re-apply the map to the client's imported accounts,
// or save it and import the picked file.
struct ColumnMapPrimaryAction {
    enum class Kind { ApplyToExisting, SaveAndImport };
    Kind kind = Kind::SaveAndImport;
    QString text;
    bool enabled = false;

    bool operator==(const ColumnMapPrimaryAction&) const = default;
};

// What the column alignment dialog shows and saves, as pure functions of its state.
class ColumnAlignment {
public:
    ColumnAlignment() = delete;

    // Lower case, then only the letters a-z and digits 0-9 kept: "Customer_Name " -> "customername".
    static QString normalise(QStringView text);

    // Maps each import field without a header in the map (none counts as without) to the first of
    // its aliases whose normalised form matches a normalised header; of two headers that normalise
    // alike the later wins. A field that already has a header keeps it, also one missing from
    // these headers.
    static ColumnMapInput autoSuggest(const QStringList& headers, ColumnMapInput map);

    // The entries that are saved: those with a header that is not blank.
    static ColumnMapInput cleanMap(const ColumnMapInput& map);
    // The headers offered in a drop-down: each distinct header once, in order of first appearance.
    static QStringList distinctHeaders(const QStringList& headers);
    // "<n> columns · <m> mapped", n counting repeats.
    static QString columnsLine(const QStringList& headers, const ColumnMapInput& map);
    // True when customerName has a header: a file cannot be imported without it.
    static bool hasCustomerName(const ColumnMapInput& map);

    struct State {
        qint64 scannedAccounts = 0;
        bool filePicked = false;
        bool busy = false;
        bool headersEmpty = true;
        bool customerNameMapped = false;
    };
    static ColumnMapPrimaryAction primaryAction(const State& state);
    static bool saveMappingEnabled(const State& state) { return !state.busy && !state.headersEmpty; }

    // The red confirmation before re-applying a map to the client's imported accounts.
    static QString applyConfirmation(qint64 accounts);
    // The green message after it.
    static QString appliedMessage(qint64 accounts);
};

}  // namespace virav
