#pragma once

#include "core/collections/report_rows.h"
#include "core/state/future_provider.h"
#include "features/common/table_card.h"

#include <vector>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// A line of the commission table: an agent's row, or the TOTAL row with what the agency pays out
// in all (the sum of the agents' payouts).
struct CommissionTableRow {
    CommissionRow row;
    qint64 payoutCents = 0;
    bool total = false;

    // The agent rows in the report's order and the TOTAL row last; nothing when no agent had a
    // payment, so the table shows its empty state.
    static std::vector<CommissionTableRow> of(const CommissionReport& report);

    bool operator==(const CommissionTableRow&) const = default;
};

namespace detail {
QFuture<std::vector<CommissionTableRow>> buildCommissionTableRows(state::Ref& ref);
}  // namespace detail

// The lines of commissionReportProvider's report, for the table.
inline const state::FutureProvider<std::vector<CommissionTableRow>> commissionTableRowsProvider{
    "commissionTableRowsProvider", &detail::buildCommissionTableRows, state::Lifetime::AutoDispose};

// The report card of the commission screen: the table, or a spinner, "Error: …" or the block that
// says the period has no payments.
class CommissionTable : public TableCard {
    Q_OBJECT

public:
    explicit CommissionTable(state::ProviderContainer& container, QWidget* parent = nullptr);

    const RowTableModel<CommissionTableRow>& model() const { return *model_; }

    static TableColumns<CommissionTableRow> columns();

private:
    RowTableModel<CommissionTableRow>* model_;
};

}  // namespace virav
