#pragma once

#include "tables/collection_accounts_table.h"
#include "tables/message_templates_table.h"

#include <QDialog>
#include <QFuture>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActivityTab;
class DetailsTab;
class DpdTab;
class ElidedLabel;
class EmailTab;
class FieldVisitTab;
class HeaderStrip;
class MessageBar;
class SmsTab;
class StatusChip;

// The collector's working view of one account: its state in a strip of pills under the title, six
// tabs (Details, DPD, SMS, Email, Field Visit, History) and the per-account actions. It shows the
// account as last read from the database, so every change, made here or anywhere else, shows as
// soon as it is committed. Opening it writes nothing. Open it with open(); it closes with no result.
class AccountDetailDialog : public QDialog {
    Q_OBJECT

public:
    enum Tab { Details, Dpd, Sms, Email, FieldVisit, History, TabCount };

    AccountDetailDialog(state::ProviderContainer& container, const CollectionAccount& account,
                        QWidget* parent = nullptr);

    // The content area for a window of this size: 60 narrower and 190 lower, kept within
    // 640…1600 by 400…1200: at the smallest window, 960 by 600, the whole dialog stays on the screen.
    static QSize contentSize(const QSize& window);

    const CollectionAccount& shownAccount() const { return shown_; }
    MessageBar& messageBar() const { return *messageBar_; }
    const HeaderStrip& headerStrip() const { return *header_; }
    QWidget& content() const { return *content_; }

    // Selects a tab, building it on first use.
    void showTab(Tab tab);
    DetailsTab& detailsTab();
    DpdTab& dpdTab();
    SmsTab& smsTab();
    EmailTab& emailTab();
    FieldVisitTab& fieldVisitTab();
    ActivityTab& historyTab();

    // The template chooser over this dialog: the chosen template, or none when dismissed.
    QFuture<std::optional<MessageTemplate>> pickTemplate(std::vector<MessageTemplate> templates);
    // The "SMS" action: fills a chosen SMS template for the account and offers it for copying.
    void sms();
    // The "Demand Letter" action: the preview of the account's letter from a chosen letter template.
    void demandLetter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* actionRow();
    void keepActionsLastInTabOrder();
    void buildTab(int index);
    void showAccount();
    void openDialog(QDialog* dialog);

    state::ProviderContainer& container_;
    CollectionAccount shown_;
    ElidedLabel* name_;
    StatusChip* status_;
    HeaderStrip* header_;
    QTabWidget* tabs_;
    QWidget* content_;
    MessageBar* messageBar_;
    std::array<QWidget*, TabCount> pages_{};
    std::vector<QWidget*> actionButtons_;
    DetailsTab* details_ = nullptr;
    DpdTab* dpd_ = nullptr;
    SmsTab* sms_ = nullptr;
    EmailTab* email_ = nullptr;
    FieldVisitTab* fieldVisit_ = nullptr;
    ActivityTab* history_ = nullptr;
    bool shownOnce_ = false;
};

}  // namespace virav
