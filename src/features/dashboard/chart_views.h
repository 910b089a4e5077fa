#pragma once

#include "core/finance/chart_values.h"

#include <QChartView>

#include <functional>
#include <vector>

class QBarSet;
class QPieSeries;
class QStackedBarSeries;
class QValueAxis;

namespace virav {

class ChartEmptyNote;

// A bar chart of plain values: one bar per label, each in its own colour, the value axis from 0 to
// the values' axis maximum, no grid, frame or value labels. The figures are its accessible
// description, so assistive technology reads what the bars show.
class ValueBarChart : public QChartView {
    Q_OBJECT

public:
    using ValueText = std::function<QString(qint64)>;

    ValueBarChart(const QString& accessibleName, ValueText valueText, QWidget* parent = nullptr);

    // One colour per label.
    void setValues(const BarChartValues& values, const std::vector<quint32>& colors);
    const BarChartValues& values() const { return values_; }
    // The top of the value axis as drawn.
    double drawnAxisMax() const;
    // The text a pointer over the bar shows: its value.
    QString barText(int index) const;
    // Shows each bar's value in a tooltip while the pointer is over it.
    void setBarToolTips(bool shown);
    // The line shown over the chart, and read before the figures, while every bar is 0.
    void setEmptyText(const QString& text);
    bool showsEmptyText() const;

    QSize minimumSizeHint() const override;

private:
    void showBarToolTip(bool hovered, int index);
    void describeFigures();

    ValueText valueText_;
    BarChartValues values_;
    QStackedBarSeries* series_;
    QValueAxis* valueAxis_;
    ChartEmptyNote* emptyNote_ = nullptr;
    bool toolTips_ = false;
};

// A ring of slices with their texts written on them in white; the hole, slice thickness and gaps
// are fixed. The slices' legend texts and figures are its accessible description.
class RingChart : public QChartView {
    Q_OBJECT

public:
    static constexpr int kHoleRadius = 42;
    static constexpr int kThickness = 30;
    static constexpr int kGap = 2;
    static constexpr int kHeight = 160;

    RingChart(const QString& accessibleName, QWidget* parent = nullptr);

    void setSlices(const std::vector<RingSlice>& slices, const std::vector<quint32>& colors);
    const std::vector<RingSlice>& slices() const { return slices_; }
    // The texts written on the slices as drawn, in order.
    QStringList drawnSliceTexts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitRing();

    std::vector<RingSlice> slices_;
    QPieSeries* series_;
};

}  // namespace virav
