#include "features/dashboard/chart_views.h"

#include "core/theme/app_theme.h"
#include "features/common/chart_empty_note.h"
#include "features/common/pill.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

namespace virav {
namespace {

constexpr qreal kValueBarWidth = 0.55;

QChart* bareChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

void prepareChartView(QChartView& view, const QString& accessibleName)
{
    view.setRenderHint(QPainter::Antialiasing);
    view.setFrameShape(QFrame::NoFrame);
    view.setBackgroundBrush(Qt::NoBrush);
    view.viewport()->setAutoFillBackground(false);
    view.setAccessibleName(accessibleName);
    view.setFocusPolicy(Qt::NoFocus);
}

}  // namespace

ValueBarChart::ValueBarChart(const QString& accessibleName, ValueText valueText, QWidget* parent)
    : QChartView(bareChart(), parent),
      valueText_(std::move(valueText)),
      series_(new QStackedBarSeries),
      valueAxis_(new QValueAxis)
{
    prepareChartView(*this, accessibleName);
    series_->setBarWidth(kValueBarWidth);
    chart()->addSeries(series_);

    const AppTheme& theme = AppTheme::light();
    auto* categories = new QBarCategoryAxis;
    categories->setGridLineVisible(false);
    categories->setLineVisible(false);
    categories->setLabelsFont(themeFont(theme.caption));
    categories->setLabelsColor(QColor::fromRgba(theme.captionInk));
    // Bucket and month names are short: cut to their first letter they would name nothing.
    categories->setTruncateLabels(false);
    chart()->addAxis(categories, Qt::AlignBottom);
    series_->attachAxis(categories);

    valueAxis_->setGridLineVisible(false);
    valueAxis_->setLineVisible(false);
    valueAxis_->setLabelsVisible(false);
    valueAxis_->setMinorGridLineVisible(false);
    valueAxis_->setRange(0, values_.axisMax);
    chart()->addAxis(valueAxis_, Qt::AlignLeft);
    series_->attachAxis(valueAxis_);

    connect(series_, &QStackedBarSeries::hovered, this,
            [this](bool hovered, int index, QBarSet*) { showBarToolTip(hovered, index); });
}

void ValueBarChart::setValues(const BarChartValues& values, const std::vector<quint32>& colors)
{
    values_ = values;
    series_->clear();
    const std::vector<qint64> bars = values.series.empty() ? std::vector<qint64>{} : values.series.front();
    // One set per bar, holding its value at its own place only: a stacked series then draws each
    // bar in its own colour. The sets join the series at once: the chart then lays itself out once,
    // not once per set.
    QList<QBarSet*> sets;
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        auto* set = new QBarSet(values.labels.value(int(bar)));
        for (std::size_t place = 0; place < bars.size(); ++place)
            set->append(place == bar ? double(bars[bar]) : 0.0);
        const QColor color = QColor::fromRgba(bar < colors.size() ? colors[bar] : AppTheme::light().primary);
        set->setColor(color);
        set->setBorderColor(color);
        sets << set;
    }
    series_->append(sets);
    auto* categories = static_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).constFirst());
    categories->setCategories(values.labels);
    valueAxis_->setRange(0, values.axisMax);
    describeFigures();
    updateGeometry();
}

QSize ValueBarChart::minimumSizeHint() const
{
    // The toolkit drops a name under a bar that would touch its neighbour's, and with it the
    // bucket: the chart never narrows below the room its names ask for.
    const QFontMetrics metrics(themeFont(AppTheme::light().caption));
    int widest = 0;
    for (const QString& label : values_.labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const int namesWidth = int(values_.labels.size()) * (widest + metrics.averageCharWidth());
    return QChartView::minimumSizeHint().expandedTo(QSize(namesWidth, 0));
}

void ValueBarChart::setEmptyText(const QString& text)
{
    if (!emptyNote_) {
        emptyNote_ = new ChartEmptyNote(text, *this);
        // The month or bucket names under the bars stay readable below the note.
        emptyNote_->setBottomAxisSpace(2 * QFontMetrics(themeFont(AppTheme::light().caption)).height());
    }
    emptyNote_->setText(text);
    describeFigures();
}

bool ValueBarChart::showsEmptyText() const
{
    return emptyNote_ && !emptyNote_->isHidden();
}

void ValueBarChart::describeFigures()
{
    const std::vector<qint64> bars = values_.series.empty() ? std::vector<qint64>{} : values_.series.front();
    QStringList figures;
    for (std::size_t bar = 0; bar < bars.size(); ++bar)
        figures << values_.labels.value(int(bar)) + QStringLiteral(": ") + valueText_(bars[bar]);
    QString description = figures.join(QStringLiteral("; "));
    const bool empty = std::all_of(bars.begin(), bars.end(), [](qint64 value) { return value == 0; });
    if (emptyNote_) {
        emptyNote_->setVisible(empty);
        if (empty)
            description = emptyNote_->text() + (description.isEmpty() ? QString() : QStringLiteral(" ") + description);
    }
    setAccessibleDescription(description);
}

double ValueBarChart::drawnAxisMax() const
{
    return valueAxis_->max();
}

QString ValueBarChart::barText(int index) const
{
    if (values_.series.empty() || index < 0 || std::size_t(index) >= values_.series.front().size())
        return {};
    return valueText_(values_.series.front()[std::size_t(index)]);
}

void ValueBarChart::setBarToolTips(bool shown)
{
    toolTips_ = shown;
}

void ValueBarChart::showBarToolTip(bool hovered, int index)
{
    if (!toolTips_)
        return;
    if (hovered)
        QToolTip::showText(QCursor::pos(), barText(index), this);
    else
        QToolTip::hideText();
}

RingChart::RingChart(const QString& accessibleName, QWidget* parent)
    : QChartView(bareChart(), parent),
      series_(new QPieSeries)
{
    prepareChartView(*this, accessibleName);
    setFixedHeight(kHeight);
    // Only as wide as the ring itself: three charts side by side then fit beside the sidebar in the
    // smallest window.
    setMinimumWidth(2 * (kHoleRadius + kThickness + kGap));
    fitRing();
    chart()->addSeries(series_);
}

void RingChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    fitRing();
}

void RingChart::fitRing()
{
    // The toolkit sizes a ring as a share of the plot's shorter side; the share is worked out
    // again whenever that side changes, so the ring keeps its size in pixels.
    const qreal side = std::max(1, std::min(width(), kHeight));
    series_->setPieSize(std::min(1.0, 2.0 * (kHoleRadius + kThickness) / side));
    series_->setHoleSize(std::min(1.0, 2.0 * kHoleRadius / side));
}

void RingChart::setSlices(const std::vector<RingSlice>& slices, const std::vector<quint32>& colors)
{
    slices_ = slices;
    series_->clear();
    const AppTheme& theme = AppTheme::light();
    QStringList figures;
    // The slices join the ring at once: the chart then lays itself out once, not once per slice.
    QList<QPieSlice*> pieces;
    for (std::size_t index = 0; index < slices.size(); ++index) {
        const RingSlice& slice = slices[index];
        auto* piece = new QPieSlice(slice.sliceText, double(slice.count));
        piece->setColor(QColor::fromRgba(index < colors.size() ? colors[index] : theme.hintInk));
        // The gap between slices is a border in the card's colour.
        piece->setBorderColor(QColor::fromRgba(theme.surface));
        piece->setBorderWidth(kGap);
        piece->setLabelVisible(true);
        piece->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        piece->setLabelColor(QColor::fromRgba(theme.onDark));
        piece->setLabelFont(themeFont(theme.smallBold));
        figures << slice.legendText + QStringLiteral(": ") + slice.sliceText;
        pieces << piece;
    }
    series_->append(pieces);
    setAccessibleDescription(figures.join(QStringLiteral("; ")));
}

QStringList RingChart::drawnSliceTexts() const
{
    QStringList texts;
    for (const QPieSlice* slice : series_->slices())
        texts << slice->label();
    return texts;
}

}  // namespace virav
