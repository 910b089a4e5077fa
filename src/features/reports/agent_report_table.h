#pragma once

#include "core/collections/report_rows.h"
#include "features/common/table_card.h"

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The per-agent card of the reports screen: one row per agent of the range, as agentReportProvider
// orders them, or a spinner, "Error: …" or "No activity in this period.". All rows on one page.
class AgentReportTable : public TableCard {
    Q_OBJECT

public:
    explicit AgentReportTable(state::ProviderContainer& container, QWidget* parent = nullptr);

    const RowTableModel<AgentReportRow>& model() const { return *model_; }

    static TableColumns<AgentReportRow> columns();

private:
    RowTableModel<AgentReportRow>* model_;
};

}  // namespace virav
