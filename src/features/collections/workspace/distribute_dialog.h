#pragma once

#include "data/repositories/collections_bulk.h"
#include "tables/users_table.h"

#include "features/common/form_dialog.h"

#include <vector>

class QCheckBox;
class QLabel;
class QListView;
class QStandardItemModel;

namespace virav {

// Who receives the accounts that match the workspace's filters: one check box per assignable
// user, "Select all", the share each picked user can expect, and the button that deals them.
// Nobody is picked at first; the button needs at least one pick and at least one account.
class DistributeDialog : public FormDialog {
    Q_OBJECT

public:
    // matching: the accounts the current filters match; assignable: the users to offer, in order.
    DistributeDialog(qint64 matching, std::vector<User> assignable, QWidget* parent = nullptr);

    // The picked users in the order they are offered.
    std::vector<DistributionTarget> targets() const;

    // "≈ 3–4 kada tao", or empty when there is no estimate to give (fewer than two picked users or
    // no accounts).
    static QString estimateText(qint64 matching, qint64 picked);
    // "Distribute 10 → 3", or "Assign 10" for a single user.
    static QString buttonText(qint64 matching, qint64 picked);

private:
    bool isPicked(int row) const;
    qint64 pickedCount() const;
    void setEveryPick(bool picked);
    void showPicks();

    qint64 matching_;
    std::vector<User> users_;
    QStandardItemModel* model_;
    QCheckBox* selectAll_;
    QListView* list_;
    QLabel* estimate_;
};

}  // namespace virav
