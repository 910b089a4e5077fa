#include "features/collections/actions/account_action_dialog.h"

#include "core/theme/app_theme.h"
#include "features/collections/state/acting_user.h"
#include "features/common/form_fields.h"
#include "features/common/busy_button.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace virav {

AccountActionDialog::AccountActionDialog(state::ProviderContainer& container, const CollectionAccount& account,
                                         const QString& name, int contentWidth, QWidget* parent)
    : QDialog(parent),
      container_(container),
      account_(account),
      formWidget_(new QWidget),
      form_(new QVBoxLayout(formWidget_)),
      frame_(new QVBoxLayout(this)),
      messageBar_(new MessageBar(this))
{
    const AppTheme theme = AppTheme::light();
    const QString title = name + QStringLiteral(" \u2014 ") + account.customerName;
    setWindowTitle(title);
    setModal(true);
    auto* heading = textLabel(title, theme.ink, theme.heading, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    // The dialog is as large as its form: it grows when fields appear, up to the form's maximum.
    frame_->setSizeConstraint(QLayout::SetFixedSize);
    frame_->setSpacing(16);
    frame_->addWidget(heading);
    formWidget_->setFixedWidth(contentWidth);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setSpacing(12);
    frame_->addWidget(formWidget_);
}

void AccountActionDialog::setScrolling(int maximumHeight)
{
    // The form keeps its place in the frame; only its parent changes.
    const int index = frame_->indexOf(formWidget_);
    auto* scroll = scrollingColumn(formWidget_, this);
    scroll->setObjectName(QStringLiteral("formScroll"));
    frame_->insertWidget(index, scroll);
    scroll->setFixedWidth(formWidget_->width() + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMaximumHeight(maximumHeight);
}

void AccountActionDialog::addActions(const QString& cancelText, const QString& primaryText)
{
    auto* cancel = new QPushButton(cancelText, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    cancel->setAutoDefault(false);
    cancel_ = cancel;
    primary_ = new BusyButton(primaryText, this);
    primary_->setObjectName(QStringLiteral("saveButton"));
    primary_->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(primary_);
    frame_->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            save();
    });
}

bool AccountActionDialog::isBusy() const
{
    return primary_ && primary_->isBusy();
}

void AccountActionDialog::setBusy(bool busy)
{
    primary_->setBusy(busy);
    cancel_->setEnabled(!busy);
}

void AccountActionDialog::submit(QFuture<void> write)
{
    setBusy(true);
    write.then(this, [this] { accept(); }).onFailed(this, [this](const std::exception& error) {
        setBusy(false);
        messageBar_->error(QString::fromUtf8(error.what()));
    });
}

void AccountActionDialog::refuse(const QString& text)
{
    messageBar_->warning(text);
}

Actor AccountActionDialog::actor() const
{
    return actingUser(container_);
}

}  // namespace virav
