#pragma once

#include "core/finance/dashboard_data.h"
#include "core/state/async_value.h"
#include "features/common/next_turn.h"

#include <QWidget>

#include <array>

class QToolButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class AgingCard;
class CollectionCharts;
class KeyFigureCard;
class LoadStateView;
class QuickStatsCard;
class StageCard;
class ValueBarChart;

// The home page: the key figures of the customer records, the collection charts, how old the
// money owed is, the six-month collection trend, the pipeline stages and quick counts. It only
// reads; everything on it follows committed writes, and the refresh button computes it all again.
class DashboardScreen : public QWidget {
    Q_OBJECT

public:
    enum Figure { TotalAccounts, ActivePortfolio, CollectedMonth, OverdueAccounts, FigureCount };

    explicit DashboardScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    const LoadStateView& loadState() const { return *loadState_; }
    const KeyFigureCard& figure(Figure figure) const { return *figures_[figure]; }
    const CollectionCharts& charts() const { return *charts_; }
    const AgingCard& aging() const { return *aging_; }
    const ValueBarChart& trend() const { return *trend_; }
    const StageCard& stages() const { return *stages_; }
    const QuickStatsCard& quickStats() const { return *quickStats_; }

private:
    QWidget* makeHeader();
    void makeContent(QWidget& content);
    void refresh();
    void showData(const state::AsyncValue<DashboardData>& value);
    void showFigures(const DashboardData& shown);
    void addContentPage();
    void showContent();

    state::ProviderContainer& container_;
    LoadStateView* loadState_ = nullptr;
    QToolButton* refresh_ = nullptr;
    std::array<KeyFigureCard*, FigureCount> figures_{};
    CollectionCharts* charts_ = nullptr;
    AgingCard* aging_ = nullptr;
    ValueBarChart* trend_ = nullptr;
    StageCard* stages_ = nullptr;
    QuickStatsCard* quickStats_ = nullptr;
    // The cards' page until the loading view takes it.
    QWidget* pendingPage_ = nullptr;
    NextTurn pageAdded_{this, &DashboardScreen::addContentPage};
    // Turns the page from its spinner to the cards a turn after their first figures arrive.
    NextTurn contentShown_{this, &DashboardScreen::showContent};
};

}  // namespace virav
