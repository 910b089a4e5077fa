#pragma once

#include "core/finance/cash_flow_report.h"
#include "core/theme/app_theme.h"

#include <QFrame>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace virav {

// A card of the cash position: a bold title with "Add" at its right, one line per entry with its
// amount and a delete button, then a divider and the total. The owner says what the buttons do.
class CashPositionCard : public QFrame {
    Q_OBJECT

public:
    struct Line {
        QString title;
        std::optional<QString> detail;
        qint64 amountCents = 0;
    };

    // tone is the amounts' and total's colour (navy for funds, red for debt).
    CashPositionCard(const QString& title, const QString& totalCaption, TextTone tone, QWidget* parent = nullptr);

    void setLines(const std::vector<Line>& lines, qint64 totalCents);
    QString totalText() const;

signals:
    void addRequested();
    // The line at that place was asked to go.
    void deleteRequested(int line);

private:
    QString totalCaption_;
    TextTone tone_;
    QVBoxLayout* lines_;
    QLabel* total_;
};

// "Actual Fund": the fund accounts with their total.
class FundsCard : public CashPositionCard {
    Q_OBJECT

public:
    explicit FundsCard(QWidget* parent = nullptr);
    void showReport(const CashFlowReport& report);
};

// "Year-to-Date Debt / Liabilities": the liabilities with their total.
class LiabilitiesCard : public CashPositionCard {
    Q_OBJECT

public:
    explicit LiabilitiesCard(QWidget* parent = nullptr);
    void showReport(const CashFlowReport& report);
};

}  // namespace virav
