#pragma once

#include "core/collections/ml_field.h"
#include "data/repositories/masterlist_import.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace virav {

// What a masterlist's header row says: which column feeds each import field, and under which key
// each column goes into the raw data. It turns the file's data rows into parsed rows. It keeps
// scratch space between rows, so each thread that converts rows needs its own copy.
class MasterlistLayout {
public:
    MasterlistLayout(const QStringList& headers, const ColumnMap& columnMap);

    // The parsed row of a data row whose cells are trimmed in place; none when the row has no
    // customer name (or one of control characters alone) and is skipped.
    std::optional<ParsedRow> convert(QStringList& cells);

    // Whether some column of the file feeds the field.
    bool feeds(MlFieldId id) const { return columns_[size_t(id)] >= 0; }
    // The trimmed cell of a field, none when the field has no column, the row is shorter or the
    // cell is empty.
    std::optional<QString> cell(const QStringList& cells, MlFieldId id) const;
    // The column of a field; -1 when it has none.
    int column(MlFieldId id) const { return columns_[size_t(id)]; }
    // Every non-empty (header, cell) pair of a trimmed row as a JSON object. A repeated header
    // keeps the place of its first pair and the value of its last one.
    std::optional<QByteArray> rawJson(const QStringList& cells);

private:
    std::array<int, MlField::kCount> columns_{};
    std::vector<int> keyOfColumn_;      // per header column, an index into rawKeys_; -1 for a blank header
    std::vector<QString> rawKeys_;      // distinct trimmed headers in first-seen order
    std::vector<QByteArray> jsonKeys_;  // the same as UTF-8 JSON keys with their colon
    std::vector<int> valueColumn_;      // per key, the column whose cell it takes in the current row
    std::vector<int> order_;            // keys of the current row in first-pair order
    qsizetype lastJsonSize_ = 0;
};

}  // namespace virav
