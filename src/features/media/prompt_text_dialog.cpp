#include "features/media/prompt_text_dialog.h"

#include "features/common/form_fields.h"

#include <QLabel>
#include <QLineEdit>

namespace virav {
namespace {

constexpr int kPromptFieldWidth = 380;

}  // namespace

PromptTextDialog::PromptTextDialog(const Texts& texts, Write write, QWidget* parent)
    : FormDialog(parent),
      longest_(texts.longest),
      write_(std::move(write))
{
    setObjectName(QStringLiteral("PromptTextDialog"));
    setWindowTitle(texts.title);
    setHeading(texts.title);
    field_ = new QLineEdit(texts.initial, this);
    field_->setObjectName(QStringLiteral("promptField"));
    field_->setAccessibleName(texts.fieldLabel);
    field_->setFixedWidth(kPromptFieldWidth);
    problem_ = fieldProblemLine(QStringLiteral("promptProblem"));
    problem_->setMaximumWidth(kPromptFieldWidth);
    addField(texts.fieldLabel, withProblemLine(field_, problem_));
    addButtons(texts.actionLabel, QStringLiteral("promptButton"));
    field_->selectAll();
    field_->setFocus();
}

void PromptTextDialog::save()
{
    const QString text = field_->text().trimmed();
    // A blank name is no answer: the dialog waits for one, or for Cancel.
    if (text.isEmpty()) {
        showFieldProblem(*problem_, std::nullopt);
        field_->setFocus();
        return;
    }
    // Refused here, in words: the store would refuse the whole row in its own.
    if (longest_ && text.size() > *longest_) {
        showFieldProblem(*problem_, tooLongText(tr("name"), *longest_), TextTone::Warning);
        field_->setFocus();
        return;
    }
    showFieldProblem(*problem_, std::nullopt);
    entered_ = text;
    submit(write_(text));
}

}  // namespace virav
