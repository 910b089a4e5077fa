#pragma once

#include "features/common/pill.h"

namespace virav {

// An account status as a small pill: its label in the status colour on that colour at 14 %.
// A code without a label shows as stored, in grey.
class StatusChip : public Pill {
    Q_OBJECT

public:
    explicit StatusChip(const QString& status, QWidget* parent = nullptr);

    void setStatus(const QString& status);
};

}  // namespace virav
