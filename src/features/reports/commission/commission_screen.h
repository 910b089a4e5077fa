#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class CfRatesNote;
class CommissionTable;
class MessageBar;
class ReportRangeButton;

// What each agent earns on the payments credited to him or her over a period: the period, the agent
// rate and the base allowance (held in commissionParamsProvider, so they outlast the screen), the
// collection-fee rates new payments are charged, the table per agent with its TOTAL row, and its
// export as a CSV file.
class CommissionScreen : public QWidget {
    Q_OBJECT

public:
    explicit CommissionScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }
    CommissionTable& table() const { return *table_; }

    // The rate text as the report takes it: a real number, 0 when it does not read as one.
    static double readRate(const QString& text);

private:
    QWidget* makeParameters();
    void pickRange();
    void showReportState();
    void exportCsv();

    state::ProviderContainer& container_;
    ReportRangeButton* rangeButton_ = nullptr;
    QLineEdit* rate_ = nullptr;
    QLineEdit* allowance_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    CfRatesNote* ratesNote_ = nullptr;
    CommissionTable* table_;
    MessageBar* messageBar_;
    ActionRunner* runner_;
};

}  // namespace virav
