#pragma once

#include "core/collections/client_fields.h"
#include "tables/client_field_configs_table.h"

#include <QString>

#include <vector>

namespace virav {

// One raw-data key of a client's accounts in the field visibility dialog.
struct FieldRow {
    QString key;
    qint64 filled = 0;
    qint64 total = 0;
    bool visible = true;
    QString label;

    // No accounts scanned, or filled in fewer than 5 % of them.
    bool nearEmpty() const;
    // filled ÷ total × 100 to the nearest whole number, halves away from zero; 0 without accounts.
    qint64 fillPercent() const;
    // "<p>% may laman", followed by "  · halos blangko" when near empty.
    QString fillText() const;

    bool operator==(const FieldRow&) const = default;
};

// The rows of the field visibility dialog and what saving them stores. Pure functions.
class FieldVisibility {
public:
    FieldVisibility() = delete;

    // The saved rows whose key is still detected, in their sort order, with their flag and label;
    // then the detected keys without a saved row, in detection order, visible and unlabelled.
    // Saved keys no longer detected are dropped.
    static std::vector<FieldRow> rows(const std::vector<DetectedField>& detected,
                                      const std::vector<ClientFieldConfig>& saved);
    // The accounts scanned: the total of the first detected field, 0 when none.
    static qint64 scannedAccounts(const std::vector<DetectedField>& detected);

    // The configuration to save: one input per row in the current order, numbered from 0.
    static std::vector<FieldConfigInput> inputs(const std::vector<FieldRow>& rows);

    static void setAllVisible(std::vector<FieldRow>& rows, bool visible);
    // Unticks the near-empty rows and leaves the others as they are.
    static void hideNearEmpty(std::vector<FieldRow>& rows);
    // Takes the row out of its place and inserts it at the index; out-of-range indexes do nothing.
    static void move(std::vector<FieldRow>& rows, qsizetype from, qsizetype to);

    // "<v> / <r> column ang ipapakita sa VA  ·  <s> account na-scan".
    static QString summaryLine(const std::vector<FieldRow>& rows, qint64 scanned);
};

}  // namespace virav
