#pragma once

#include "core/collections/today_segregation.h"

#include <QWidget>

#include <optional>

namespace virav {

class FlowLayout;

// Today's six contact counts as small pills ("Today 12", "Conn 8", ...), wrapping onto a second
// line when space is short. Shows nothing while the counts load or when they failed.
class SegregationStrip : public QWidget {
    Q_OBJECT

public:
    explicit SegregationStrip(QWidget* parent = nullptr);

    void showCounts(const std::optional<TodaySegregation>& counts);
    // The pills' texts in order, for tests and assistive technology.
    QStringList texts() const;

private:
    FlowLayout* layout_;
};

}  // namespace virav
