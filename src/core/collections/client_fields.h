#pragma once

#include <QString>

namespace virav {

// One row of a client's field configuration to be saved.
struct FieldConfigInput {
    QString fieldKey;
    QString label;  // as typed; a blank label shows the field key
    bool visible = true;
    qint64 sortOrder = 0;

    bool operator==(const FieldConfigInput&) const = default;
};

// A raw column found in a client's accounts: filled of total accounts hold a non-blank value.
struct DetectedField {
    QString key;
    qint64 filled = 0;
    qint64 total = 0;

    bool operator==(const DetectedField&) const = default;
};

}  // namespace virav
