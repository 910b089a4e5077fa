#pragma once

#include "core/theme/app_theme.h"
#include "tables/collection_accounts_table.h"
#include "features/common/pill.h"
#include "features/common/row_table_model.h"

#include <QDate>

namespace virav {

// One page of the workspace's accounts, in the 24 columns of the accounts table.
class AccountsTableModel : public RowTableModel<CollectionAccount> {
    Q_OBJECT

public:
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

    // The colour of a cell drawn as a pill (the DPD bucket and the status), as 0xAARRGGBB.
    static constexpr int PillColorRole = PillDelegate::PillColorRole;

    explicit AccountsTableModel(QObject* parent = nullptr);

    // The day that follow-up colours compare with.
    void setToday(const QDate& today);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static bool isNumeric(int column);

private:
    QString text(const CollectionAccount& account, int column) const;
    std::optional<quint32> foreground(const CollectionAccount& account, int column) const;

    AppTheme theme_ = AppTheme::light();
    QDate today_;
};

}  // namespace virav
