#pragma once

#include "core/finance/chart_values.h"
#include "core/finance/dashboard_data.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace virav {

// "Aging (Days Past Due)": one row per bucket with its label, a bar filled in the bucket's colour
// to its share of the largest bucket, and its amount.
class AgingCard : public QWidget {
    Q_OBJECT

public:
    explicit AgingCard(QWidget* parent = nullptr);

    void showAging(const AgingBuckets& aging);
    const FillBarValues& values() const { return values_; }
    // The amount written on a row.
    QString amountText(int row) const;

private:
    FillBarValues values_;
    std::vector<QWidget*> bars_;
    std::vector<QLabel*> amounts_;
};

}  // namespace virav
