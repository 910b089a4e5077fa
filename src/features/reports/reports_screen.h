#pragma once

#include "core/collections/report_rows.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class AgentReportTable;
class CallLogExport;
class FlowLayout;
class MessageBar;
class ReportRangeButton;

// The office's results over a period: the summary figures as tiles, the same per agent in a table,
// and the export of the period's call log. The period lives in reportRangeProvider, so it stays as
// chosen while the user works elsewhere. The screen only reads.
class ReportsScreen : public QWidget {
    Q_OBJECT

public:
    explicit ReportsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }
    AgentReportTable& agentTable() const { return *agentTable_; }

private:
    QWidget* makeButtons();
    void pickRange();
    void showSummary();

    state::ProviderContainer& container_;
    ReportRangeButton* rangeButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QWidget* tiles_ = nullptr;
    FlowLayout* tileFlow_ = nullptr;
    std::optional<ReportSummary> shownSummary_;
    AgentReportTable* agentTable_;
    CallLogExport* export_ = nullptr;
    MessageBar* messageBar_;
};

}  // namespace virav
