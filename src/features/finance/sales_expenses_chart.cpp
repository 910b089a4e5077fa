/*
 * Draws the year's monthly sales and expenses as grouped bars. The constructor builds the chart
 * objects once: two bar sets in one series, a category axis of month labels, a value axis with
 * hidden labels, and a note shown over an empty year. setValues then refills those same objects
 * from each BarChartValues: series 0 becomes sales, series 1 becomes expenses, and a missing
 * series leaves its bars empty. Each call also rebuilds the accessible description through
 * describe, with the note's text in front when every figure is zero.
 */
#include "features/finance/sales_expenses_chart.h"

#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/common/chart_empty_note.h"
#include "features/common/pill.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QValueAxis>

#include <algorithm>

namespace virav {
namespace {

constexpr int kChartAnimationMs = 150;

// An em dash stands in when the series, or that month within it, is missing, so describe handles
// series shorter than the labels.
QString salesChartFigure(const std::vector<std::vector<qint64>>& series, size_t which, qsizetype month)
{
    if (which >= series.size() || size_t(month) >= series[which].size())
        return QStringLiteral("\u2014");
    return Money::format(series[which][size_t(month)]);
}

}  // namespace

SalesExpensesChart::SalesExpensesChart(QWidget* parent)
    : QChartView(new QChart, parent),  // the view's own default chart would outlive setChart()
      sales_(new QBarSet(tr("Sales"))),
      expenses_(new QBarSet(tr("Expenses"))),
      months_(new QBarCategoryAxis),
      amounts_(new QValueAxis)
{
    const AppTheme& theme = AppTheme::light();
    setObjectName(QStringLiteral("salesExpensesChart"));
    setAccessibleName(tr("Monthly Sales vs Expenses"));
    setFocusPolicy(Qt::TabFocus);
    setRenderHint(QPainter::Antialiasing);
    setFixedHeight(kHeight);
    setFrameShape(QFrame::NoFrame);

    sales_->setColor(QColor::fromRgba(theme.success));
    sales_->setBorderColor(QColor::fromRgba(theme.success));
    expenses_->setColor(QColor::fromRgba(theme.danger));
    expenses_->setBorderColor(QColor::fromRgba(theme.danger));
    auto* series = new QBarSeries;
    series->append(sales_);
    series->append(expenses_);
    // Bars take 0.6 of each month's group width.
    series->setBarWidth(0.6);

    QChart* const chart = this->chart();
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(kChartAnimationMs);

    months_->setGridLineVisible(false);
    months_->setLineVisible(false);
    QFont small = themeFont(theme.small);
    months_->setLabelsFont(small);
    months_->setLabelsColor(QColor::fromRgba(theme.captionInk));
    amounts_->setGridLineVisible(false);
    amounts_->setLineVisible(false);
    amounts_->setLabelsVisible(false);
    amounts_->setMinorGridLineVisible(false);
    chart->addAxis(months_, Qt::AlignBottom);
    chart->addAxis(amounts_, Qt::AlignLeft);
    series->attachAxis(months_);
    series->attachAxis(amounts_);
    emptyNote_ = new ChartEmptyNote(tr("No sales or expenses for this year."), *this);
    // Two lines of the small label font are given as the space the month axis takes below the
    // plot.
    emptyNote_->setBottomAxisSpace(2 * QFontMetrics(small).height());
    // Starts with no values. all_of over no series is true, so the empty note shows and the
    // description is set before any data arrives.
    setValues(BarChartValues{});
}

void SalesExpensesChart::setValues(const BarChartValues& values)
{
    values_ = values;
    months_->clear();
    months_->append(values.labels);
    const auto fill = [&values](QBarSet& set, size_t which) {
        QList<qreal> bars;
        if (which < values.series.size()) {
            for (const qint64 cents : values.series[which])
                bars << qreal(cents);
        }
        // The old bars are removed before the new ones are appended, so the set holds exactly this
        // call's figures.
        set.remove(0, set.count());
        set.append(bars);
    };
    fill(*sales_, 0);
    fill(*expenses_, 1);
    // Bars are plotted in cents, so axisMax is read on that same scale.
    amounts_->setRange(0, values.axisMax);
    // Empty when every figure of every series is zero, and also when there are no series or every
    // series has no figures.
    const bool empty = std::all_of(values.series.begin(), values.series.end(), [](const std::vector<qint64>& bars) {
        return std::all_of(bars.begin(), bars.end(), [](qint64 cents) { return cents == 0; });
    });
    emptyNote_->setVisible(empty);
    // For an empty year: the note's text, a space, then "Jan: sales …" for each month.
    setAccessibleDescription(empty ? emptyNote_->text() + u' ' + describe(values) : describe(values));
}

bool SalesExpensesChart::showsEmptyText() const
{
    return !emptyNote_->isHidden();
}

QString SalesExpensesChart::describe(const BarChartValues& values)
{
    QStringList months;
    // One sentence per label. A month beyond a series' end shows the em dash for that figure.
    for (qsizetype month = 0; month < values.labels.size(); ++month) {
        months << tr("%1: sales %2, expenses %3.")
                      .arg(values.labels[month], salesChartFigure(values.series, 0, month),
                           salesChartFigure(values.series, 1, month));
    }
    return months.join(u' ');
}

}  // namespace virav
