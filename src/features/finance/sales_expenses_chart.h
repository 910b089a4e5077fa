#pragma once

#include "core/finance/chart_values.h"

#include <QChartView>

class QBarCategoryAxis;
class QBarSet;
class QValueAxis;

namespace virav {

class ChartEmptyNote;

// The year's sales and expenses as twelve groups of two bars, January to December, sales in green
// then expenses in red, over a value axis from 0 to the values' axis maximum. What it draws is kept
// as plain values, and assistive technology reads the figures as text.
class SalesExpensesChart : public QChartView {
    Q_OBJECT

public:
    static constexpr int kHeight = 240;

    explicit SalesExpensesChart(QWidget* parent = nullptr);

    void setValues(const BarChartValues& values);
    const BarChartValues& values() const { return values_; }
    // "Jan: sales ₱1,000.00, expenses ₱250.00. Feb: …", one sentence per month.
    static QString describe(const BarChartValues& values);
    // Whether the line for a year without sales or expenses shows over the chart.
    bool showsEmptyText() const;

private:
    BarChartValues values_;
    QBarSet* sales_;
    QBarSet* expenses_;
    QBarCategoryAxis* months_;
    QValueAxis* amounts_;
    ChartEmptyNote* emptyNote_ = nullptr;
};

}  // namespace virav
