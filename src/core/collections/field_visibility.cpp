/*
 * Builds and edits the rows of the field visibility dialog. rows() merges the detected raw-data
 * keys with the saved configuration, the edit functions change flags and order in place, and
 * inputs() turns the final order into sort numbers for saving. The fill figures on each row come
 * only from the detection counts.
 */
#include "core/collections/field_visibility.h"

#include <QCoreApplication>

#include <algorithm>

namespace virav {

bool FieldRow::nearEmpty() const
{
    // filled / total < 0.05, in whole numbers.
    return total <= 0 || filled * 20 < total;
}

qint64 FieldRow::fillPercent() const
{
    if (total <= 0)
        return 0;
    const qint64 scaled = filled * 100;
    // Adds half of total before dividing by doubling both sides: filled 1 of 8 gives scaled 100,
    // and (200+8)/16 = 13, so 12.5 rounds up. For a negative scaled, total is subtracted so the
    // half goes away from zero.
    return (2 * scaled + (scaled >= 0 ? total : -total)) / (2 * total);
}

QString FieldRow::fillText() const
{
    QString text = QCoreApplication::translate("FieldConfigDialog", "%1% may laman").arg(fillPercent());
    if (nearEmpty())
        text += QCoreApplication::translate("FieldConfigDialog", "  \u00B7 halos blangko");
    return text;
}

std::vector<FieldRow> FieldVisibility::rows(const std::vector<DetectedField>& detected,
                                            const std::vector<ClientFieldConfig>& saved)
{
    const auto detectedOf = [&detected](const QString& key) {
        return std::find_if(detected.begin(), detected.end(), [&key](const DetectedField& f) { return f.key == key; });
    };
    // Sorts pointers instead of copies; the stable sort keeps saved rows with an equal sortOrder
    // in the order they were given.
    std::vector<const ClientFieldConfig*> ordered;
    for (const ClientFieldConfig& config : saved)
        ordered.push_back(&config);
    std::stable_sort(ordered.begin(), ordered.end(), [](const ClientFieldConfig* a, const ClientFieldConfig* b) {
        return a->sortOrder < b->sortOrder;
    });

    std::vector<FieldRow> result;
    for (const ClientFieldConfig* config : ordered) {
        const auto found = detectedOf(config->fieldKey);
        // A saved key that detection no longer reports is dropped here.
        if (found == detected.end())
            continue;
        result.push_back({found->key, found->filled, found->total, config->visible, config->label.value_or(QString())});
    }
    for (const DetectedField& field : detected) {
        // Checks every saved entry for each detected key, so the cost grows with detected × saved.
        const bool savedAlready = std::any_of(saved.begin(), saved.end(),
                                              [&field](const ClientFieldConfig& c) { return c.fieldKey == field.key; });
        if (!savedAlready)
            result.push_back({field.key, field.filled, field.total, true, QString()});
    }
    return result;
}

qint64 FieldVisibility::scannedAccounts(const std::vector<DetectedField>& detected)
{
    // Taken from the first detected field only.
    return detected.empty() ? 0 : detected.front().total;
}

std::vector<FieldConfigInput> FieldVisibility::inputs(const std::vector<FieldRow>& rows)
{
    std::vector<FieldConfigInput> result;
    result.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        result.push_back({rows[i].key, rows[i].label, rows[i].visible, qint64(i)});
    return result;
}

void FieldVisibility::setAllVisible(std::vector<FieldRow>& rows, bool visible)
{
    for (FieldRow& row : rows)
        row.visible = visible;
}

void FieldVisibility::hideNearEmpty(std::vector<FieldRow>& rows)
{
    for (FieldRow& row : rows) {
        if (row.nearEmpty())
            row.visible = false;
    }
}

void FieldVisibility::move(std::vector<FieldRow>& rows, qsizetype from, qsizetype to)
{
    const auto size = qsizetype(rows.size());
    // Besides out-of-range indexes, a move onto the same place does nothing.
    if (from < 0 || from >= size || to < 0 || to >= size || from == to)
        return;
    FieldRow row = std::move(rows[size_t(from)]);
    rows.erase(rows.begin() + from);
    // The target is an index in the shortened vector: moving from 0 to 2 in [A,B,C] gives [B,C,A].
    rows.insert(rows.begin() + to, std::move(row));
}

QString FieldVisibility::summaryLine(const std::vector<FieldRow>& rows, qint64 scanned)
{
    const auto visible = std::count_if(rows.begin(), rows.end(), [](const FieldRow& row) { return row.visible; });
    return QCoreApplication::translate("FieldConfigDialog",
                                       "%1 / %2 column ang ipapakita sa VA  \u00B7  %3 account na-scan")
        .arg(visible)
        .arg(rows.size())
        .arg(scanned);
}

}  // namespace virav
