#pragma once

#include "core/collections/code_counts.h"
#include "core/collections/dpd_summary.h"
#include "core/state/async_value.h"
#include "features/common/next_turn.h"

#include <QWidget>

#include <optional>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class RingChart;
class ValueBarChart;

// Three charts over the collection portfolio, side by side: accounts by DPD bucket (a ring of
// shares), balances by bucket (bars) and accounts by status (a ring of counts). Without accounts
// (or before the buckets are read) a hint to import a masterlist stands in their place. The charts
// themselves are made a turn after the rest, so the window paints before they are.
class CollectionCharts : public QWidget {
    Q_OBJECT

public:
    explicit CollectionCharts(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool showsHint() const;
    // The charts, once made (always by the time they are shown).
    const RingChart& dpdRing() const { return *dpdRing_; }
    const ValueBarChart& portfolioBars() const { return *portfolioBars_; }
    const RingChart& statusRing() const { return *statusRing_; }
    // Whether the card shows its chart (not its spinner, nor an empty text).
    bool dpdShown() const;
    bool portfolioShown() const;
    bool statusShown() const;
    bool statusEmpty() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHint();
    void makeCharts();
    void takeDpd(const state::AsyncValue<std::vector<DpdSummary>>& value);
    void takeStatus(const state::AsyncValue<CodeCounts>& value);
    void showDpd(const state::AsyncValue<std::vector<DpdSummary>>& value);
    void showStatus(const state::AsyncValue<CodeCounts>& value);
    void showCardPage(QStackedWidget& card, int page);
    void showOwedChart();

    QStackedWidget* pages_;
    QStackedWidget* dpdCard_ = nullptr;
    QStackedWidget* portfolioCard_ = nullptr;
    QStackedWidget* statusCard_ = nullptr;
    RingChart* dpdRing_ = nullptr;
    QVBoxLayout* dpdLegend_ = nullptr;
    ValueBarChart* portfolioBars_ = nullptr;
    RingChart* statusRing_ = nullptr;
    QVBoxLayout* statusLegend_ = nullptr;
    // What arrived before the charts were made.
    std::optional<state::AsyncValue<std::vector<DpdSummary>>> dpd_;
    std::optional<state::AsyncValue<CodeCounts>> status_;
    NextTurn chartsMade_{this, &CollectionCharts::makeCharts};
    // The cards whose charts were drawn while hidden, in the order they show them.
    std::vector<QStackedWidget*> owedCharts_;
    // Shows the next owed chart once the window has served what came in meanwhile.
    NextTurn owedChartShown_{this, &CollectionCharts::showOwedChart};
};

}  // namespace virav
