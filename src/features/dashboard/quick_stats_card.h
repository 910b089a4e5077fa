#pragma once

#include "core/finance/dashboard_data.h"

#include <QWidget>

class QLabel;

namespace virav {

// "Quick Stats": unread leads, open tasks and this month's expenses, each value in its own colour.
class QuickStatsCard : public QWidget {
    Q_OBJECT

public:
    explicit QuickStatsCard(QWidget* parent = nullptr);

    void showData(const DashboardData& figures);
    QString unreadLeads() const;
    QString openTasks() const;
    QString expensesMonth() const;

private:
    QLabel* unreadLeads_;
    QLabel* openTasks_;
    QLabel* expensesMonth_;
};

}  // namespace virav
