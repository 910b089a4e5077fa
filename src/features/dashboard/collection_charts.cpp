/*
 * Shows the dashboard's collection charts: a hint card on the outer page until the DPD figures
 * hold any accounts, then a row of three cards (accounts by DPD as a ring, portfolio by DPD as
 * bars, accounts by status as a ring). Each card is a stack of spinner, chart and empty pages.
 * Provider values are listened to from construction. Until makeCharts has built the cards, the
 * latest values are parked in dpd_ and status_, and makeCharts replays them. A card that would
 * turn from spinner to chart while the widget is hidden is owed instead. Owed cards are turned one
 * per turn after the widget shows.
 */
#include "features/dashboard/collection_charts.h"

#include "core/collections/dpd.h"
#include "core/finance/chart_values.h"
#include "core/money/money.h"
#include "core/state/provider_container.h"
#include "features/common/busy_spinner.h"
#include "features/common/color_dot.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/dashboard/chart_views.h"
#include "features/dashboard/dashboard_look.h"
#include "features/dashboard/dashboard_providers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace virav {
namespace {

constexpr int kChartSpinnerHeight = 180;
constexpr int kBarChartHeight = 200;
constexpr int kHintIconSize = 40;
// Page indices in the order the pages are added: spinner 0, chart 1, empty text 2.
enum ChartCardPage { kChartSpinnerPage, kChartPage, kChartEmptyPage };

// A card's pages, made in parent: the spinner in a space 180 high, then the chart and (for the
// status ring) a text when there is nothing to draw, which the caller adds in that order.
QStackedWidget* chartPages(QWidget* parent)
{
    auto* pages = new QStackedWidget(parent);
    auto* waiting = new QWidget(pages);
    waiting->setMinimumHeight(kChartSpinnerHeight);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new BusySpinner(QColor::fromRgba(AppTheme::light().primary), 20, waiting), 0,
                             Qt::AlignCenter);
    pages->addWidget(waiting);
    return pages;
}

void clearChartLegend(QVBoxLayout& legend)
{
    // Takes items from the front until none are left, deleting each row widget with its item, so
    // every refresh rebuilds the legend from nothing.
    while (QLayoutItem* item = legend.takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void addChartLegendRow(QVBoxLayout& legend, quint32 color, const QString& text)
{
    // Parented to the widget the legend layout sits in, so the row lives on the card's chart page.
    auto* row = new QWidget(legend.parentWidget());
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    layout->addWidget(new ColorDot(color, 10, row), 0, Qt::AlignVCenter);
    QLabel* label = styledLabel(text, TextRole::Caption, TextTone::Ink, row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    legend.addWidget(row);
}

// The chart page of a ring's card: the ring with its legend under it.
RingChart* ringWithLegend(const QString& accessibleName, QStackedWidget& pages, QVBoxLayout*& legend)
{
    auto* box = new QWidget(&pages);
    auto* layout = new QVBoxLayout(box);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Medium);
    auto* ring = new RingChart(accessibleName, box);
    layout->addWidget(ring);
    // legend is an out-parameter: the caller's pointer receives the layout that clearChartLegend
    // and addChartLegendRow fill later.
    legend = new QVBoxLayout;
    setLayoutSpacing(*legend, Space::Tight);
    layout->addLayout(legend);
    layout->addStretch(1);
    pages.addWidget(box);
    return ring;
}

}  // namespace

CollectionCharts::CollectionCharts(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      pages_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("collectionCharts"));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(pages_);
    // The hint is page 0 of pages_, the index showsHint tests and showDpd turns back to when there
    // are no accounts.
    pages_->addWidget(makeHint());
    chartsMade_.ask();

    // Read from the start, whether or not the charts are made yet.
    container.listen(
        chartsDpdProvider, this, [this](const state::AsyncValue<std::vector<DpdSummary>>& value) { takeDpd(value); },
        true);
    container.listen(
        chartsStatusProvider, this, [this](const state::AsyncValue<CodeCounts>& value) { takeStatus(value); }, true);
}

void CollectionCharts::takeDpd(const state::AsyncValue<std::vector<DpdSummary>>& value)
{
    // dpdCard_ being set marks that makeCharts has run; before that only the latest value is kept,
    // replacing any earlier one.
    if (dpdCard_)
        showDpd(value);
    else
        dpd_ = value;
}

void CollectionCharts::takeStatus(const state::AsyncValue<CodeCounts>& value)
{
    if (statusCard_)
        showStatus(value);
    else
        status_ = value;
}

QWidget* CollectionCharts::makeHint()
{
    auto* card = new QFrame(pages_);
    card->setObjectName(QStringLiteral("chartsHint"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* layout = new QHBoxLayout(card);
    setLayoutMargins(*layout, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout, Space::Large);
    auto* icon = new QLabel(card);
    icon->setPixmap(lineIcon(LineIcon::PieChart, QColor::fromRgba(AppTheme::light().hintInk), kHintIconSize)
                        .pixmap(kHintIconSize, kHintIconSize));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel* text = styledLabel(
        tr("Import a masterlist in Accounts to see collection charts (DPD distribution, portfolio, status)."),
        TextRole::Body, TextTone::Caption, card);
    text->setObjectName(QStringLiteral("chartsHintText"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return card;
}

void CollectionCharts::makeCharts()
{
    chartsMade_.cancel();
    // Once the cards exist, a call from a later show returns here and builds nothing twice.
    if (dpdCard_)
        return;
    auto* row = new QWidget(pages_);
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Large);

    TitledCard dpd = titledCard(tr("Accounts by DPD"), QStringLiteral("dpdChartCard"), row);
    dpdCard_ = chartPages(dpd.card);
    dpdRing_ = ringWithLegend(tr("Accounts by DPD"), *dpdCard_, dpdLegend_);
    dpdRing_->setObjectName(QStringLiteral("dpdRing"));
    // A blank third page keeps this card's page indices the same as the status card's.
    dpdCard_->addWidget(new QWidget(dpdCard_));
    dpd.content->addWidget(dpdCard_);
    layout->addWidget(dpd.card, 1);

    TitledCard portfolio = titledCard(tr("Portfolio by DPD"), QStringLiteral("portfolioChartCard"), row);
    portfolioCard_ = chartPages(portfolio.card);
    auto* barsBox = new QWidget(portfolioCard_);
    auto* barsLayout = new QVBoxLayout(barsBox);
    setLayoutMargins(*barsLayout, Space::None);
    portfolioBars_ = new ValueBarChart(
        tr("Portfolio by DPD"), [](qint64 cents) { return Money::format(cents); }, barsBox);
    portfolioBars_->setObjectName(QStringLiteral("portfolioBars"));
    portfolioBars_->setFixedHeight(kBarChartHeight);
    portfolioBars_->setBarToolTips(true);
    // This text covers the bars while every bar is 0.
    portfolioBars_->setEmptyText(tr("No outstanding balance."));
    barsLayout->addWidget(portfolioBars_);
    barsLayout->addStretch(1);
    portfolioCard_->addWidget(barsBox);
    portfolioCard_->addWidget(new QWidget(portfolioCard_));
    portfolio.content->addWidget(portfolioCard_);
    layout->addWidget(portfolio.card, 1);

    TitledCard status = titledCard(tr("Accounts by Status"), QStringLiteral("statusChartCard"), row);
    statusCard_ = chartPages(status.card);
    statusRing_ = ringWithLegend(tr("Accounts by Status"), *statusCard_, statusLegend_);
    statusRing_->setObjectName(QStringLiteral("statusRing"));
    QLabel* none = styledLabel(tr("No accounts."), TextRole::Body, TextTone::Caption, statusCard_);
    none->setObjectName(QStringLiteral("statusChartEmpty"));
    none->setAlignment(Qt::AlignCenter);
    statusCard_->addWidget(none);
    status.content->addWidget(statusCard_);
    layout->addWidget(status.card, 1);
    // The charts row becomes index 1 of pages_, the index showDpd selects when the DPD total is
    // above zero.
    pages_->addWidget(row);
    // Styled now rather than when first shown, which has enough to do.
    row->ensurePolished();
    // Values that arrived before the cards existed are drawn now; std::exchange empties the parked
    // value in the same step, so it is never replayed twice.
    if (dpd_)
        showDpd(*std::exchange(dpd_, std::nullopt));
    if (status_)
        showStatus(*std::exchange(status_, std::nullopt));
}

bool CollectionCharts::showsHint() const
{
    return pages_->currentIndex() == 0;
}

bool CollectionCharts::dpdShown() const
{
    return dpdCard_ && dpdCard_->currentIndex() == kChartPage;
}

bool CollectionCharts::portfolioShown() const
{
    return portfolioCard_ && portfolioCard_->currentIndex() == kChartPage;
}

bool CollectionCharts::statusShown() const
{
    return statusCard_ && statusCard_->currentIndex() == kChartPage;
}

bool CollectionCharts::statusEmpty() const
{
    return statusCard_ && statusCard_->currentIndex() == kChartEmptyPage;
}

void CollectionCharts::showDpd(const state::AsyncValue<std::vector<DpdSummary>>& value)
{
    // A failed or first load counts as no accounts; a reload keeps the charts drawn until it ends.
    const bool usable = value.hasValue() && !(value.hasError() && !value.isLoading());
    qint64 total = 0;
    if (usable) {
        for (const DpdSummary& bucket : value.value())
            total += bucket.count;
    }
    // Only the DPD total picks between hint and charts: a zero total, from no accounts or unusable
    // data, returns to the hint and puts both DPD cards back on their spinners, whatever the
    // status data holds.
    pages_->setCurrentIndex(total > 0 ? 1 : 0);
    if (total <= 0) {
        showCardPage(*dpdCard_, kChartSpinnerPage);
        showCardPage(*portfolioCard_, kChartSpinnerPage);
        return;
    }
    const AppTheme& theme = AppTheme::light();
    const std::vector<RingSlice> slices = ChartValues::accountsByDpd(value.value());
    std::vector<quint32> sliceColors;
    // The legend is rebuilt in slice order, so each row's dot has the same colour as its slice in
    // the ring.
    clearChartLegend(*dpdLegend_);
    for (const RingSlice& slice : slices) {
        sliceColors.push_back(chartBucketColor(slice.code, theme));
        addChartLegendRow(*dpdLegend_, sliceColors.back(), slice.legendText);
    }
    dpdRing_->setSlices(slices, sliceColors);
    showCardPage(*dpdCard_, kChartPage);

    std::vector<quint32> barColors;
    for (const DpdSummary& bucket : value.value())
        barColors.push_back(chartBucketColor(bucket.bucket, theme));
    portfolioBars_->setValues(ChartValues::portfolioByDpd(value.value()), barColors);
    showCardPage(*portfolioCard_, kChartPage);
}

void CollectionCharts::showStatus(const state::AsyncValue<CodeCounts>& value)
{
    // A missing value or a finished error sends the status card back to its spinner; usable data
    // with no slices shows "No accounts." instead.
    if (!value.hasValue() || (value.hasError() && !value.isLoading())) {
        showCardPage(*statusCard_, kChartSpinnerPage);
        return;
    }
    const AppTheme& theme = AppTheme::light();
    const std::vector<RingSlice> slices = ChartValues::accountsByStatus(value.value());
    if (slices.empty()) {
        showCardPage(*statusCard_, kChartEmptyPage);
        return;
    }
    std::vector<quint32> colors;
    clearChartLegend(*statusLegend_);
    for (const RingSlice& slice : slices) {
        colors.push_back(chartStatusColor(slice.code, theme));
        addChartLegendRow(*statusLegend_, colors.back(), slice.legendText);
    }
    statusRing_->setSlices(slices, colors);
    showCardPage(*statusCard_, kChartPage);
}

// A chart shown for the first time lays itself out with its data. While the charts are hidden
// (behind the dashboard's loading spinner) a card still on its spinner keeps it; once the charts
// show, each such card turns to its chart in a turn of its own, after the page has appeared, so
// that no single stretch holds up the window. A card that already shows its chart keeps it.
void CollectionCharts::showCardPage(QStackedWidget& card, int page)
{
    // The card leaves the owed list first, so the newest request for a card wins: a spinner
    // request after a deferred chart request cancels the chart.
    std::erase(owedCharts_, &card);
    // Deferred only when the chart page is wanted, the widget is hidden and the card is still on
    // its spinner; every other change happens at once.
    if (page == kChartPage && !isVisible() && card.currentIndex() == kChartSpinnerPage) {
        owedCharts_.push_back(&card);
        return;
    }
    card.setCurrentIndex(page);
}

void CollectionCharts::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every show; only the first call builds the cards and replays parked values.
    makeCharts();
    // Starts turning the owed cards, which showOwedChart does one at a time.
    if (!owedCharts_.empty())
        owedChartShown_.ask();
}

void CollectionCharts::showOwedChart()
{
    // If the widget was hidden again before this turn, the remaining cards stay owed until the
    // next show.
    if (owedCharts_.empty() || !isVisible())
        return;
    // Owed cards turn in the order they were deferred.
    QStackedWidget* card = owedCharts_.front();
    owedCharts_.erase(owedCharts_.begin());
    card->setCurrentIndex(kChartPage);
    // Each turn turns one card and asks again while any card is still owed.
    if (!owedCharts_.empty())
        owedChartShown_.ask();
}

}  // namespace virav
