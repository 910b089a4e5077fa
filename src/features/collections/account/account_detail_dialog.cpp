#include "features/collections/account/account_detail_dialog.h"

#include "core/collections/account_status.h"
#include "core/collections/template_kind.h"
#include "core/collections/template_merge.h"
#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/account_display.h"
#include "features/collections/account/activity_tab.h"
#include "features/collections/account/details_tab.h"
#include "features/collections/account/dpd_tab.h"
#include "features/collections/account/email_tab.h"
#include "features/collections/account/field_visit_tab.h"
#include "features/collections/account/header_strip.h"
#include "features/collections/account/sms_tab.h"
#include "features/collections/account/status_chip.h"
#include "features/collections/actions/endorse_dialog.h"
#include "features/collections/actions/field_dialog.h"
#include "features/collections/actions/log_activity_dialog.h"
#include "features/collections/actions/record_payment_dialog.h"
#include "features/collections/actions/sms_copy_dialog.h"
#include "features/collections/actions/template_chooser_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/elided_label.h"
#include "features/common/flow_layout.h"
#include "features/common/focus_reading.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/screen_links.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace virav {
namespace {

constexpr int kWidthAllowance = 60;
constexpr int kHeightAllowance = 190;
constexpr QSize kMinimumContent(640, 400);
constexpr QSize kMaximumContent(1600, 1200);
constexpr int kWindowMargin = 18;

// An outlined action of the row in a colour of the theme: navy, or one of the outlined variants.
QPushButton* actionButton(const QString& text, LineIcon icon, TextTone tone, const QString& name, QWidget* parent)
{
    const AppTheme& theme = AppTheme::light();
    auto* button = new QPushButton(lineIcon(icon, QColor::fromRgba(theme.toneColor(tone)), 18), text, parent);
    button->setObjectName(name);
    const char* variant = AppTheme::kOutlinedButton;
    if (tone == TextTone::Success)
        variant = AppTheme::kSuccessOutlinedButton;
    else if (tone == TextTone::Hint)
        variant = AppTheme::kMutedOutlinedButton;
    button->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(variant));
    // Seven actions share the row: buttons more compact than a form's, so that they keep to one
    // or two lines even in the narrowest dialog.
    button->setProperty(AppTheme::kCompactButtonProperty, true);
    button->setAutoDefault(false);
    return button;
}

QSize windowSizeFor(const QWidget* parent)
{
    if (parent)
        return parent->window()->size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : kMinimumContent;
}

}  // namespace

AccountDetailDialog::AccountDetailDialog(state::ProviderContainer& container, const CollectionAccount& account,
                                         QWidget* parent)
    : QDialog(parent),
      container_(container),
      shown_(account),
      name_(new ElidedLabel),
      status_(new StatusChip(account.status)),
      header_(new HeaderStrip),
      tabs_(new QTabWidget),
      content_(new QWidget),
      messageBar_(new MessageBar(this))
{
    setObjectName(QStringLiteral("AccountDetailDialog"));
    readFocusOnTheControlOnly();  // before the tabs: the current tab is focused only with the tab bar
    setWindowTitle(account.customerName);
    setModal(true);
    const AppTheme theme = AppTheme::light();
    name_->setObjectName(QStringLiteral("customerName"));
    // One line, cut with "…" when long (the whole name in its tooltip): a long name neither widens
    // the dialog nor pushes the action row over the tabs.
    name_->setTextFormat(Qt::PlainText);
    setTextRole(*name_, TextRole::Title);
    name_->setFullText(account.customerName);
    status_->setObjectName(QStringLiteral("statusChip"));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(name_, 1);
    titleRow->addWidget(status_, 0, Qt::AlignVCenter);

    tabs_->setObjectName(QStringLiteral("detailTabs"));
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    tabs_->tabBar()->setExpanding(false);
    const QStringList titles{tr("Details"), tr("DPD"), tr("SMS"), tr("Email"), tr("Field Visit"), tr("History")};
    for (int index = 0; index < TabCount; ++index) {
        pages_[size_t(index)] = new QWidget;
        auto* pageLayout = new QVBoxLayout(pages_[size_t(index)]);
        pageLayout->setContentsMargins(0, 12, 0, 0);
        tabs_->addTab(pages_[size_t(index)], titles[index]);
        tabs_->tabBar()->setTabTextColor(index, QColor::fromRgba(theme.primary));
    }

    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(header_);
    contentLayout->addWidget(tabs_, 1);
    content_->setFixedSize(contentSize(windowSizeFor(parent)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
    layout->setSpacing(12);
    layout->addLayout(titleRow);
    layout->addWidget(content_);
    QWidget* actions = actionRow();
    layout->addWidget(actions);
    // The buttons wrap onto a second line in a narrow dialog; the row keeps room for them, with
    // each button at its styled size.
    ensurePolished();
    actions->setMinimumHeight(actions->layout()->heightForWidth(content_->width()));

    // Each tab is built when it is first shown, the selected one as the dialog first shows.
    connect(tabs_, &QTabWidget::currentChanged, this, &AccountDetailDialog::buildTab);
    container_.listen(
        singleAccountProvider(shown_.uuid), this, [this](const auto&) { showAccount(); }, true);
    showAccount();
}

QSize AccountDetailDialog::contentSize(const QSize& window)
{
    return {std::clamp(window.width() - kWidthAllowance, kMinimumContent.width(), kMaximumContent.width()),
            std::clamp(window.height() - kHeightAllowance, kMinimumContent.height(), kMaximumContent.height())};
}

QWidget* AccountDetailDialog::actionRow()
{
    const AppTheme theme = AppTheme::light();
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool lettersMounted = ScreenLinks::has(container_.read(screenLinksProvider).openDemandLetter);
    auto* letter =
        actionButton(tr("Demand Letter"), LineIcon::Article, lettersMounted ? TextTone::Primary : TextTone::Hint,
                     QStringLiteral("demandLetter"), row);
    letter->setEnabled(lettersMounted);
    if (!lettersMounted)
        letter->setToolTip(tr("Demand letters are not available here."));
    auto* sms = actionButton(tr("SMS"), LineIcon::Sms, TextTone::Primary, QStringLiteral("smsAction"), row);
    auto* payment =
        actionButton(tr("Payment"), LineIcon::Payments, TextTone::Success, QStringLiteral("paymentAction"), row);
    auto* field =
        actionButton(tr("Field"), LineIcon::LocationPin, TextTone::Primary, QStringLiteral("fieldAction"), row);
    auto* endorse =
        actionButton(tr("Endorse"), LineIcon::ForwardToInbox, TextTone::Primary, QStringLiteral("endorseAction"), row);
    auto* log =
        new QPushButton(lineIcon(LineIcon::AddCall, QColor::fromRgba(theme.surface), 18), tr("Log Action"), row);
    log->setObjectName(QStringLiteral("logAction"));
    log->setProperty(AppTheme::kCompactButtonProperty, true);
    log->setDefault(true);
    auto* close = textButton(tr("Close"), std::nullopt, row);
    close->setObjectName(QStringLiteral("closeButton"));
    actionButtons_ = {letter, sms, payment, field, endorse, log, close};
    for (QWidget* button : actionButtons_)
        flow->addWidget(button);

    connect(letter, &QPushButton::clicked, this, &AccountDetailDialog::demandLetter);
    connect(sms, &QPushButton::clicked, this, &AccountDetailDialog::sms);
    connect(payment, &QPushButton::clicked, this,
            [this] { openDialog(new RecordPaymentDialog(container_, shown_, this)); });
    connect(field, &QPushButton::clicked, this, [this] { openDialog(new FieldDialog(container_, shown_, this)); });
    connect(endorse, &QPushButton::clicked, this, [this] { openDialog(new EndorseDialog(container_, shown_, this)); });
    connect(log, &QPushButton::clicked, this, [this] { openDialog(new LogActivityDialog(container_, shown_, this)); });
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    return row;
}

void AccountDetailDialog::openDialog(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AccountDetailDialog::buildTab(int index)
{
    QWidget* page = pages_.at(size_t(index));
    if (!page->layout()->isEmpty())
        return;
    // Each tab is made inside its page: moved into it afterwards, its whole subtree would have its
    // style worked out a second time.
    QWidget* tab = nullptr;
    switch (Tab(index)) {
    case Details:
        tab = details_ = new DetailsTab(container_, shown_, *messageBar_, page);
        break;
    case Dpd:
        tab = dpd_ = new DpdTab(page);
        dpd_->setAccount(shown_);
        break;
    case Sms:
        tab = sms_ = new SmsTab(container_, shown_, *messageBar_, page);
        break;
    case Email:
        tab = email_ = new EmailTab(container_, shown_, *messageBar_, page);
        break;
    case FieldVisit:
        tab = fieldVisit_ = new FieldVisitTab(container_, shown_, page);
        break;
    case History:
    case TabCount:
        tab = history_ = new ActivityTab(container_, shown_.uuid, *messageBar_, page);
        break;
    }
    page->layout()->addWidget(tab);
    // A widget added to a shown page would only show on a later turn of the event loop; show it
    // now, so a tab asked for on demand is complete when it is handed out.
    tab->show();
    keepActionsLastInTabOrder();
}

void AccountDetailDialog::keepActionsLastInTabOrder()
{
    // A tab made after the action row joins the Tab order behind its buttons; the buttons go back to
    // the end, so Tab runs from the tab bar through the page's fields to the actions under them.
    QWidget* last = previousInFocusChain();
    // Only a control that takes the focus can have another put after it.
    while (last != this && last->focusPolicy() == Qt::NoFocus)
        last = last->previousInFocusChain();
    for (QWidget* button : actionButtons_) {
        if (button != last)
            QWidget::setTabOrder(last, button);
        last = button;
    }
}

void AccountDetailDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (std::exchange(shownOnce_, true))
        return;
    // Before the first paint: the window then paints once, whole, while the tab's reads already run
    // on the database worker.
    buildTab(tabs_->currentIndex());
}

DetailsTab& AccountDetailDialog::detailsTab()
{
    buildTab(Details);
    return *details_;
}

void AccountDetailDialog::showTab(Tab tab)
{
    buildTab(tab);
    tabs_->setCurrentIndex(tab);
}

DpdTab& AccountDetailDialog::dpdTab()
{
    buildTab(Dpd);
    return *dpd_;
}

SmsTab& AccountDetailDialog::smsTab()
{
    buildTab(Sms);
    return *sms_;
}

EmailTab& AccountDetailDialog::emailTab()
{
    buildTab(Email);
    return *email_;
}

FieldVisitTab& AccountDetailDialog::fieldVisitTab()
{
    buildTab(FieldVisit);
    return *fieldVisit_;
}

ActivityTab& AccountDetailDialog::historyTab()
{
    buildTab(History);
    return *history_;
}

void AccountDetailDialog::showAccount()
{
    // Until the first read, and if the account is no longer found, the row the dialog was
    // opened with stands.
    const auto& stored = container_.read(singleAccountProvider(shown_.uuid));
    if (stored.hasValue() && stored.value())
        shown_ = *stored.value();
    name_->setFullText(shown_.customerName);
    status_->setStatus(shown_.status);
    header_->setAccount(shown_, container_.read(clockProvider)());
    if (details_)
        details_->setAccount(shown_);
    if (dpd_)
        dpd_->setAccount(shown_);
    if (sms_)
        sms_->setAccount(shown_);
    if (email_)
        email_->setAccount(shown_);
    if (fieldVisit_)
        fieldVisit_->setAccount(shown_);
}

QFuture<std::optional<MessageTemplate>> AccountDetailDialog::pickTemplate(std::vector<MessageTemplate> templates)
{
    std::function<void()> manage;
    if (ScreenLinks::has(container_.read(screenLinksProvider).openTemplateManager)) {
        manage = [this] {
            // Read again: the links of the moment, not those the chooser was opened with.
            const ScreenLinks links = container_.read(screenLinksProvider);
            if (links.openTemplateManager)
                links.openTemplateManager(container_, this);
        };
    }
    return TemplateChooserDialog::choose(std::move(templates), this, std::move(manage));
}

void AccountDetailDialog::demandLetter()
{
    // A letter that demands a balance of nothing, or less, would tell the debtor "you owe -₱…".
    if (shown_.outstandingCents <= 0) {
        messageBar_->warning(tr("No demand letter: this account owes nothing (outstanding balance %1).")
                                 .arg(Money::format(shown_.outstandingCents)));
        return;
    }
    handOver(container_.read(collectionsRepositoryProvider)
                 ->templates()
                 .templates(TemplateKind::kLetter, shown_.clientId, true))
        .then(this,
              [this](const std::vector<MessageTemplate>& templates) {
                  if (templates.empty()) {
                      messageBar_->warning(tr("No demand letter templates saved yet."));
                      return;
                  }
                  handOver(pickTemplate(templates)).then(this, [this](const std::optional<MessageTemplate>& chosen) {
                      if (!chosen)
                          return;
                      const ScreenLinks links = container_.read(screenLinksProvider);
                      if (links.openDemandLetter)
                          links.openDemandLetter(container_, this, shown_, chosen->body, chosen->name);
                  });
              })
        .onFailed(this, [this](const std::exception& error) { messageBar_->error(QString::fromUtf8(error.what())); });
}

void AccountDetailDialog::sms()
{
    handOver(container_.read(collectionsRepositoryProvider)
                 ->templates()
                 .templates(TemplateKind::kSms, shown_.clientId, true))
        .then(this,
              [this](const std::vector<MessageTemplate>& templates) {
                  if (templates.empty()) {
                      messageBar_->warning(tr("No SMS templates saved yet."));
                      return;
                  }
                  handOver(pickTemplate(templates)).then(this, [this](const std::optional<MessageTemplate>& chosen) {
                      if (!chosen)
                          return;
                      const QString filled = TemplateMerge::merge(
                          chosen->body, shown_, container_.read(clockProvider)().toLocalTime().date());
                      auto* copy = new SmsCopyDialog(chosen->name, filled, this);
                      connect(copy, &QDialog::accepted, this,
                              [this] { messageBar_->success(tr("Copied to clipboard.")); });
                      openDialog(copy);
                  });
              })
        .onFailed(this, [this](const std::exception& error) { messageBar_->error(QString::fromUtf8(error.what())); });
}

}  // namespace virav
