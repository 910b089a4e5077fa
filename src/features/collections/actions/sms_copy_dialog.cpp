/*
 * Shows a filled SMS text to copy and puts it on the clipboard when the primary button is used.
 * The constructor makes the text selectable within a fixed width and moves focus to Copy. save
 * copies the label's text and accepts.
 */
#include "features/collections/actions/sms_copy_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

// The text wraps inside this fixed width.
constexpr int kSmsCopyTextWidth = 460;

}  // namespace

SmsCopyDialog::SmsCopyDialog(const QString& templateName, const QString& text, QWidget* parent)
    : FormDialog(parent),
      text_(styledLabel(text, TextRole::Body))
{
    setObjectName(QStringLiteral("SmsCopyDialog"));
    setWindowTitle(templateName);
    const AppTheme theme = AppTheme::light();
    setHeading(templateName);
    text_->setObjectName(QStringLiteral("filledText"));
    text_->setWordWrap(true);
    text_->setFixedWidth(kSmsCopyTextWidth);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body().addWidget(text_);
    addButtons(tr("Copy"), QStringLiteral("copyButton"), tr("Close"));
    cancelButton().setObjectName(QStringLiteral("closeButton"));
    // The copy icon is drawn in the theme's surface colour at size 18 and placed on the primary
    // button.
    primaryButton().setIcon(lineIcon(LineIcon::Copy, QColor::fromRgba(theme.surface), 18));
    // Enter copies: the focus starts on "Copy", not on the selectable text.
    primaryButton().setFocus();
}

void SmsCopyDialog::save()
{
    // The clipboard gets exactly what the label shows, which is the same text that text() returns.
    QGuiApplication::clipboard()->setText(text_->text());
    accept();
}

QString SmsCopyDialog::text() const
{
    return text_->text();
}

}  // namespace virav
