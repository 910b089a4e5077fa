#pragma once

#include "core/state/subscription.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/column_remap.h"
#include "tables/collection_accounts_table.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QToolButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

using RecordRows = std::vector<std::pair<QString, QString>>;

// The account's masterlist row as it was imported, under a collapsed section "All masterlist
// fields (<n>)"; limited to the client's visible fields where the client has a field
// configuration. Nothing at all when there are no rows.
class FullRecord : public QWidget {
    Q_OBJECT

public:
    FullRecord(state::ProviderContainer& container, QWidget* parent = nullptr);

    // With visible fields: one row per field, its label and the record's text for its key ("—"
    // when the record has none). Without: every entry of the record, in stored order.
    static RecordRows rowsFor(const RawRecord& record, const std::optional<std::vector<VisibleField>>& visible);

    void setAccount(const CollectionAccount& account);
    const RecordRows& rows() const { return rows_; }
    QToolButton& toggle() const { return *toggle_; }
    bool isExpanded() const;

private:
    void showRows();
    void buildBody();

    state::ProviderContainer& container_;
    std::optional<QString> rawData_;
    std::optional<qint64> clientId_;
    state::Subscription visibleFields_;
    RecordRows rows_;
    bool shown_ = false;
    QToolButton* toggle_;
    QWidget* body_ = nullptr;
};

}  // namespace virav
