#include "features/dashboard/dashboard_screen.h"

#include "core/finance/chart_values.h"
#include "core/money/money.h"
#include "core/state/provider_container.h"
#include "features/common/load_state_view.h"
#include "features/common/page_scroll_area.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/dashboard/aging_card.h"
#include "features/dashboard/chart_views.h"
#include "features/dashboard/collection_charts.h"
#include "features/dashboard/dashboard_look.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/key_figure_card.h"
#include "features/dashboard/quick_stats_card.h"
#include "features/dashboard/stage_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace virav {
namespace {

constexpr int kRefreshIconSize = 22;
constexpr int kTrendChartHeight = 200;
constexpr int kAgingShare = 3;  // the aging card takes three sevenths of its row, the trend four
constexpr int kTrendShare = 4;

}  // namespace

DashboardScreen::DashboardScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout, Space::Large);
    layout->addWidget(makeHeader());

    // Every part is made in the widget it stays in: one moved in later is styled again, with all
    // it holds.
    loadState_ = new LoadStateView(this);
    loadState_->setObjectName(QStringLiteral("dashboardLoadState"));
    auto* scroll = new PageScrollArea(loadState_);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setAccessibleName(tr("Dashboard"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Handed over empty: the scroll area takes what it is given into its viewport anew, which styles
    // it again with all it holds, and measures it.
    auto* content = new QWidget(scroll->viewport());
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    makeContent(*content);
    // The view measures every page it holds, and the cards are many: they join it a turn after the
    // window first paints, or as the first figures arrive if those come first.
    scroll->hide();
    pendingPage_ = scroll;
    layout->addWidget(loadState_, 1);
    pageAdded_.ask();

    container_.listen(
        dashboardDataProvider, this, [this](const state::AsyncValue<DashboardData>& value) { showData(value); }, true);
}

QWidget* DashboardScreen::makeHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    setLayoutMargins(*layout, Space::None);
    auto* titles = new QVBoxLayout;
    setLayoutSpacing(*titles, Space::Tight);
    QLabel* title = styledLabel(tr("Dashboard"), TextRole::Title, header);
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title);
    QLabel* subtitle = styledLabel(tr("Collection & recovery — performance summary."), TextRole::Subtitle, header);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    layout->addLayout(titles, 1);
    refresh_ = iconButton(LineIcon::Refresh, tr("Refresh"), AppTheme::light().primary, kRefreshIconSize, header);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    connect(refresh_, &QToolButton::clicked, this, &DashboardScreen::refresh);
    layout->addWidget(refresh_, 0, Qt::AlignTop);
    return header;
}

void DashboardScreen::makeContent(QWidget& content)
{
    auto* column = new QVBoxLayout(&content);
    setLayoutMargins(*column, Space::None);
    setLayoutSpacing(*column, Space::Large);

    auto* figures = new QHBoxLayout;
    setLayoutSpacing(*figures, Space::Large);
    const struct {
        LineIcon icon;
        TextTone tone;
        QString label;
        const char* name;
    } kinds[FigureCount] = {
        {LineIcon::Users, TextTone::Primary, tr("Total Accounts"), "totalAccountsFigure"},
        {LineIcon::Bank, TextTone::Accent, tr("Active Portfolio"), "activePortfolioFigure"},
        {LineIcon::Insights, TextTone::Success, tr("Collected (MTD)"), "collectedMonthFigure"},
        {LineIcon::Warning, TextTone::Danger, tr("Overdue Accounts"), "overdueAccountsFigure"},
    };
    for (int index = 0; index < FigureCount; ++index) {
        figures_[index] = new KeyFigureCard(kinds[index].icon, kinds[index].tone, kinds[index].label, &content);
        figures_[index]->setObjectName(QString::fromLatin1(kinds[index].name));
        figures->addWidget(figures_[index], 1);
    }
    column->addLayout(figures);

    charts_ = new CollectionCharts(container_, &content);
    column->addWidget(charts_);

    auto* money = new QHBoxLayout;
    setLayoutSpacing(*money, Space::Large);
    aging_ = new AgingCard(&content);
    money->addWidget(aging_, kAgingShare);
    TitledCard trendCard = titledCard(tr("Collection Trend (6 months)"), QStringLiteral("trendCard"), &content);
    trend_ = new ValueBarChart(
        tr("Collection Trend (6 months)"), [](qint64 cents) { return Money::format(cents); }, trendCard.card);
    trend_->setObjectName(QStringLiteral("trendChart"));
    trend_->setFixedHeight(kTrendChartHeight);
    trend_->setEmptyText(tr("No payments collected in these six months."));
    trendCard.content->addWidget(trend_);
    money->addWidget(trendCard.card, kTrendShare);
    column->addLayout(money);

    auto* people = new QHBoxLayout;
    setLayoutSpacing(*people, Space::Large);
    stages_ = new StageCard(&content);
    people->addWidget(stages_, 1);
    quickStats_ = new QuickStatsCard(&content);
    people->addWidget(quickStats_, 1);
    column->addLayout(people);
    column->addStretch(1);
}

void DashboardScreen::refresh()
{
    container_.invalidate(dashboardDataProvider);
    container_.invalidate(chartsDpdProvider);
    container_.invalidate(chartsStatusProvider);
}

void DashboardScreen::showData(const state::AsyncValue<DashboardData>& value)
{
    // The cards take their figures before the page shows them: hidden, they are laid out once, as
    // the page appears, rather than again for every card.
    if (value.hasValue())
        showFigures(value.value());
    // The page appears on a turn of its own: that first showing lays out every card and chart on it.
    const bool showsFigures = value.hasValue() && !(value.hasError() && !value.isLoading());
    if (showsFigures && loadState_->showing() == LoadStateView::Showing::Loading) {
        contentShown_.ask();
        return;
    }
    contentShown_.cancel();
    addContentPage();
    loadState_->follow(value, [](const DashboardData&) { return false; });
}

void DashboardScreen::addContentPage()
{
    pageAdded_.cancel();
    if (!pendingPage_)
        return;
    loadState_->setPages(std::exchange(pendingPage_, nullptr), new QWidget(loadState_));
}

void DashboardScreen::showContent()
{
    addContentPage();
    loadState_->showValue(false);
}

void DashboardScreen::showFigures(const DashboardData& shown)
{
    figures_[TotalAccounts]->setValue(QString::number(shown.totalContacts));
    figures_[ActivePortfolio]->setValue(Money::format(shown.outstandingCents));
    figures_[CollectedMonth]->setValue(Money::format(shown.collectedMonthCents));
    figures_[OverdueAccounts]->setValue(QString::number(shown.overdueContacts));
    aging_->showAging(shown.aging);
    const AppTheme& theme = AppTheme::light();
    trend_->setValues(ChartValues::collectionTrend(shown.trend),
                      std::vector<quint32>(shown.trend.size(), theme.primary));
    stages_->showStages(shown.stageCounts);
    quickStats_->showData(shown);
}

}  // namespace virav
