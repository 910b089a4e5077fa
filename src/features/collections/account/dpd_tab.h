#pragma once

#include "tables/collection_accounts_table.h"

#include <QWidget>

#include <array>

class QLabel;
class QVBoxLayout;

namespace virav {

// One bar of the aging breakdown: how full it is (0 to 1) and what it says.
class AgingBar : public QWidget {
    Q_OBJECT

public:
    AgingBar(const QString& label, quint32 color, QWidget* parent = nullptr);

    void setAmount(qint64 cents, double fill);
    double fill() const { return fill_; }
    QString amountText() const { return amount_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString amount_;
    quint32 color_;
    double fill_ = 0;
};

// The DPD tab of the account dialog: aging, bucket and balance boxes, the seven bucket amounts as
// bars against the largest of them, and the due amounts.
class DpdTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBuckets = 7;

    explicit DpdTab(QWidget* parent = nullptr);

    // How full each bar is: amount over the largest amount (at least 1), kept within 0 and 1.
    static std::array<double, kBuckets> fills(const std::array<qint64, kBuckets>& amounts);
    // The bucket amounts in bar order: current, then 30 to 180 days.
    static std::array<qint64, kBuckets> bucketAmounts(const CollectionAccount& account);

    void setAccount(const CollectionAccount& account);
    const AgingBar& bar(int bucket) const { return *bars_.at(size_t(bucket)); }

private:
    QLabel* stat(const QString& caption, const QString& name, QLayout* row);
    QLabel* line(const QString& label, const QString& name, QVBoxLayout* column);

    QLabel* aging_;
    QLabel* bucket_;
    QLabel* outstanding_;
    std::array<AgingBar*, kBuckets> bars_{};
    QLabel* pastDue_;
    QLabel* minDue_;
    QLabel* creditLimit_;
    QLabel* grandTotal_;
    QWidget* dueDateRow_;
    QLabel* dueDate_;
};

}  // namespace virav
