#include "features/media/prompt_text_dialog.h"

#include <QLineEdit>

namespace virav {
namespace {

constexpr int kPromptFieldWidth = 380;

}  // namespace

PromptTextDialog::PromptTextDialog(const Texts& texts, Write write, QWidget* parent)
    : FormDialog(parent),
      write_(std::move(write))
{
    setObjectName(QStringLiteral("PromptTextDialog"));
    setWindowTitle(texts.title);
    setHeading(texts.title);
    field_ = new QLineEdit(texts.initial, this);
    field_->setObjectName(QStringLiteral("promptField"));
    field_->setAccessibleName(texts.fieldLabel);
    field_->setFixedWidth(kPromptFieldWidth);
    addField(texts.fieldLabel, field_);
    addButtons(texts.actionLabel, QStringLiteral("promptButton"));
    field_->selectAll();
    field_->setFocus();
}

void PromptTextDialog::save()
{
    const QString text = field_->text().trimmed();
    // A blank name is no answer: the dialog waits for one, or for Cancel.
    if (text.isEmpty()) {
        field_->setFocus();
        return;
    }
    entered_ = text;
    submit(write_(text));
}

}  // namespace virav
