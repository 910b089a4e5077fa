#include "features/common/form_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/elided_label.h"
#include "features/common/focus_parking.h"
#include "features/common/message_bar.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kFormCaptionGap = 4;  // between a caption and its field
constexpr int kFormRowGap = 12;     // between one row of the form and the next
constexpr int kFormFrameSpacing = 16;

// A heading that never asks for more width than the body has: it is cut to the width it gets.
class FormHeading : public ElidedLabel {
public:
    using ElidedLabel::ElidedLabel;

    QSize sizeHint() const override { return {minimumSizeHint().width(), ElidedLabel::sizeHint().height()}; }
};

}  // namespace

FormDialog::FormDialog(QWidget* parent)
    : QDialog(parent),
      frame_(new QVBoxLayout(this)),
      body_(new QWidget(this)),
      bodyLayout_(new QVBoxLayout(body_)),
      messageBar_(new MessageBar(this, MessageBar::Placement::InLayout)),
      buttons_(new QDialogButtonBox(this)),
      runner_(new ActionRunner(*messageBar_, this))
{
    setModal(true);
    frame_->setSpacing(kFormFrameSpacing);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(kFormRowGap);
    buttons_->setObjectName(QStringLiteral("dialogButtons"));
    // "Cancel" before the primary button on every platform, as the rest of the application has it.
    buttons_->setStyleSheet(
        QStringLiteral("QDialogButtonBox { button-layout: %1; }").arg(int(QDialogButtonBox::GnomeLayout)));
    frame_->addWidget(body_);
    frame_->addWidget(messageBar_);
    frame_->addWidget(buttons_);
    buttons_->hide();
    connect(runner_, &ActionRunner::busyChanged, this, &FormDialog::showBusy);
}

void FormDialog::setHeading(const QString& text, AppTheme::TextStyle style)
{
    if (!heading_) {
        heading_ = new FormHeading(this);
        heading_->setObjectName(QStringLiteral("dialogTitle"));
        heading_->setTextFormat(Qt::PlainText);
        heading_->setStyleSheet(
            QStringLiteral("color: %1; %2").arg(AppTheme::css(AppTheme::light().ink), AppTheme::css(style)));
        frame_->insertWidget(0, heading_);
    }
    heading_->setFullText(text);
}

QFormLayout& FormDialog::form()
{
    if (!form_) {
        form_ = new QFormLayout;
        form_->setContentsMargins(0, 0, 0, 0);
        form_->setRowWrapPolicy(QFormLayout::WrapAllRows);
        form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form_->setLabelAlignment(Qt::AlignLeft);
        form_->setVerticalSpacing(kFormCaptionGap);
        bodyLayout_->addLayout(form_);
    }
    return *form_;
}

QBoxLayout* FormDialog::spacedRow()
{
    auto* row = new QVBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, form().rowCount() > 0 ? kFormRowGap - kFormCaptionGap : 0, 0, 0);
    return row;
}

void FormDialog::addField(const QString& caption, QWidget* field)
{
    QLabel* label = fieldCaption(caption, field, CaptionStyle::Form, body_);
    if (form().rowCount() > 0)
        label->setContentsMargins(0, kFormRowGap - kFormCaptionGap, 0, 0);
    form().addRow(label, field);
}

void FormDialog::addRow(QWidget* widget)
{
    QBoxLayout* row = spacedRow();
    row->addWidget(widget);
    form().addRow(row);
}

void FormDialog::addRow(QLayout* layout)
{
    QBoxLayout* row = spacedRow();
    row->addLayout(layout);
    form().addRow(row);
}

void FormDialog::setBodyWidth(int width)
{
    body_->setFixedWidth(width);
}

void FormDialog::setScrolling(int maximumHeight)
{
    // The body keeps its place in the frame; only its parent changes.
    const int index = frame_->indexOf(body_);
    auto* scroll = scrollingColumn(body_, this);
    scroll->setObjectName(QStringLiteral("formScroll"));
    frame_->insertWidget(index, scroll);
    if (body_->minimumWidth() == body_->maximumWidth())
        scroll->setFixedWidth(body_->width() + scroll->verticalScrollBar()->sizeHint().width());
    scroll->setMaximumHeight(maximumHeight);
}

void FormDialog::addButtons(const QString& primaryText, const QString& primaryName, const QString& cancelText)
{
    cancel_ = buttons_->addButton(cancelText.isEmpty() ? tr("Cancel") : cancelText, QDialogButtonBox::RejectRole);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    cancel_->setAutoDefault(false);
    primary_ = new BusyButton(primaryText, buttons_);
    primary_->setObjectName(primaryName);
    buttons_->addButton(primary_, QDialogButtonBox::AcceptRole);
    primary_->setDefault(true);
    buttons_->show();
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            save();
    });
}

void FormDialog::save()
{
    accept();
}

void FormDialog::refuse(const QString& text)
{
    messageBar_->warning(text);
}

void FormDialog::setBusy(bool busy)
{
    if (busy)
        runner_->begin();
    else
        runner_->finish();
}

void FormDialog::showBusy(bool busy)
{
    setEnabledKeepingFocus(*body_, !busy);
    if (primary_)
        primary_->setBusy(busy);
    if (cancel_)
        cancel_->setEnabled(!busy);
}

}  // namespace virav
