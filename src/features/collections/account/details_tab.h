#pragma once

#include "tables/collection_accounts_table.h"
#include "tables/payment_arrangements_table.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class Chip;
class FullRecord;
class IconPill;
class MessageBar;

// One label and value line of the details tab; a row without a value is left out.
struct DetailRow {
    QString name;
    QString label;
    std::optional<QString> value;

    bool operator==(const DetailRow&) const = default;
};

// The Details tab of the account dialog: the assignment and status dropdowns, the do-not-contact
// and consent chips, the payment arrangement, the tracker fields, the account's figures and
// contacts, and its imported masterlist row. The inline controls write only when the user picks
// or toggles something: refilling them after a refresh writes nothing. A write that fails shows
// "Error: …" and puts the control back to the stored value.
class DetailsTab : public QWidget {
    Q_OBJECT

public:
    DetailsTab(state::ProviderContainer& container, const CollectionAccount& account, MessageBar& messageBar,
               QWidget* parent = nullptr);

    // Every row in order: the tracker, the account's ids, figures and contacts.
    static std::vector<DetailRow> rowsFor(const CollectionAccount& account);
    // The arrangement line's text and colour: "None" in grey without one.
    static std::pair<QString, quint32> arrangementLook(const std::optional<PaymentArrangement>& arrangement);

    void setAccount(const CollectionAccount& account);
    // The value shown for a row, or none when the row is left out.
    std::optional<QString> rowText(const QString& name) const;
    const FullRecord& fullRecord() const { return *fullRecord_; }

private:
    QWidget* controlRow(QWidget* parent);
    QWidget* flagRow(QWidget* parent);
    QWidget* arrangementRow(QWidget* parent);
    QWidget* trackerHeader(QWidget* parent);
    QWidget* rowsBlock(QWidget* parent);
    void showAccount();
    void showAssignment();
    void showStatus();
    void showFlags();
    void showArrangement();
    void showRows();
    void assign(int index);
    void changeStatus(int index);
    void toggleFlag(Chip* chip, bool on);
    void afterWrite(QFuture<void> write, std::function<void()> undo);
    void openArrangement();
    void openTracker();

    state::ProviderContainer& container_;
    CollectionAccount account_;
    MessageBar& messageBar_;
    QWidget* assignmentBox_ = nullptr;
    QComboBox* assignment_ = nullptr;
    IconPill* assigneeChip_ = nullptr;
    QComboBox* status_ = nullptr;
    QString shownAssignee_;  // what the boxes show, so that picking the same again writes nothing
    QString shownStatus_;
    Chip* doNotContact_ = nullptr;
    Chip* consentCall_ = nullptr;
    Chip* consentSms_ = nullptr;
    QLabel* attempts_ = nullptr;
    QLabel* arrangement_ = nullptr;
    QToolButton* arrangementButton_ = nullptr;
    // A row's place in the block and, once it has had a value, its label and value (children of
    // the block: no widget of its own per row).
    struct RowWidgets {
        QHBoxLayout* line = nullptr;
        QLabel* label = nullptr;
        QLabel* value = nullptr;
    };
    void fillRow(RowWidgets& row, const QString& name, const QString& label) const;

    QWidget* rowsBlock_ = nullptr;
    std::map<QString, RowWidgets> rows_;
    FullRecord* fullRecord_ = nullptr;
};

}  // namespace virav
