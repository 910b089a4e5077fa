#pragma once

#include "core/finance/cash_flow_report.h"
#include "features/finance/cash_flow_tables.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class FundsCard;
class LiabilitiesCard;
class LoadStateView;
class MessageBar;
class SalesExpensesChart;
class TileListView;

// The yearly cash summary: a year selector, sales, expenses and their balance, the monthly chart,
// expenses by category and month, sales per client, open payables, and the fund accounts and
// liabilities that the office keeps by hand (added and deleted here).
class CashFlowScreen : public QWidget {
    Q_OBJECT

public:
    explicit CashFlowScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }
    const SalesExpensesChart& chart() const { return *chart_; }

private:
    QWidget* makeHeader();
    QWidget* makeContent();
    QWidget* makeSummary();
    QWidget* makeChartCard();
    void showYears();
    void showReport();
    void showPayables(const CashFlowReport& report);
    void deleteFund(int line);
    void deleteLiability(int line);

    state::ProviderContainer& container_;
    std::optional<CashFlowReport> report_;
    QComboBox* yearBox_ = nullptr;
    LoadStateView* states_ = nullptr;
    QLabel* sales_ = nullptr;
    QLabel* expenses_ = nullptr;
    QLabel* balance_ = nullptr;
    QLabel* unreadable_ = nullptr;
    SalesExpensesChart* chart_ = nullptr;
    QLabel* noCategories_ = nullptr;
    ReportTable<CategoryRow>* categories_ = nullptr;
    QLabel* noClients_ = nullptr;
    ReportTable<ClientRow>* clients_ = nullptr;
    QLabel* noPayables_ = nullptr;
    QWidget* payablesBlock_ = nullptr;
    TileListView* payableList_ = nullptr;
    QLabel* payablesTotal_ = nullptr;
    FundsCard* funds_ = nullptr;
    LiabilitiesCard* liabilities_ = nullptr;
    MessageBar* messageBar_;
    ActionRunner* runner_;
};

}  // namespace virav
