#pragma once

#include "features/common/line_icons.h"
#include "tables/collection_accounts_table.h"

#include <QDateTime>
#include <QWidget>

#include <vector>

namespace virav {

class FlowLayout;

// One pill of the header strip.
struct HeaderPill {
    QString name;  // "balance", "aging", "assignee", "ptp", "followUp", "endorsement"
    LineIcon icon;
    QString text;
    quint32 color;

    bool operator==(const HeaderPill&) const = default;
};

// The account's state at a glance, under the account dialog's title: balance, aging, assignee,
// then the promise, the follow-up and the endorsement where the account has them. Wraps onto a
// second line when the dialog is narrow.
class HeaderStrip : public QWidget {
    Q_OBJECT

public:
    explicit HeaderStrip(QWidget* parent = nullptr);

    // The pills of an account, in order; the follow-up is red once it lies before now.
    static std::vector<HeaderPill> pillsFor(const CollectionAccount& account, const QDateTime& now);

    void setAccount(const CollectionAccount& account, const QDateTime& now);
    const std::vector<HeaderPill>& pills() const { return pills_; }

private:
    FlowLayout* layout_;
    std::vector<HeaderPill> pills_;
};

}  // namespace virav
