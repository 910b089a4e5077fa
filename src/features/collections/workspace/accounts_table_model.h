#pragma once

#include "core/theme/app_theme.h"
#include "features/common/row_table_model.h"
#include "tables/collection_accounts_table.h"

#include <QDate>

namespace virav {

// One page of the workspace's accounts, in the 24 columns of the accounts table, declared in
// accountsTableColumns() in this order.
class AccountsTableModel : public RowTableModel<CollectionAccount> {
    Q_OBJECT

public:
    // Where each column stands, for code that points at a cell.
    enum Column {
        Lead,
        AccountNo,
        CardNo,
        Client,
        Outstanding,
        MinDue,
        CurrentDue,
        PastDue,
        Aging,
        DpdBucket,
        Status,
        Collector,
        Branch,
        Mobile,
        Assigned,
        LastContact,
        NextFollowUp,
        Campaign,
        Level,
        PlusOb,
        DiscountedAmount,
        DateField,
        StatusField,
        DateOfStatus,
        ColumnCount
    };

    explicit AccountsTableModel(QObject* parent = nullptr);

    // The day that follow-up colours compare with.
    void setToday(const QDate& today);

private:
    TableColumns<CollectionAccount> declareColumns();

    AppTheme theme_ = AppTheme::light();
    QDate today_;
};

}  // namespace virav
