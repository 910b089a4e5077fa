#include "features/media/prompt_text_dialog.h"

#include "features/common/field_checks.h"
#include "features/common/form_fields.h"

#include <QLabel>
#include <QLineEdit>

namespace virav {
namespace {

constexpr int kPromptFieldWidth = 380;

}  // namespace

PromptTextDialog::PromptTextDialog(const Texts& texts, Write write, QWidget* parent)
    : FormDialog(parent),
      checks_(new FieldChecks(this)),
      fieldLabel_(texts.fieldLabel),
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
    QWidget* row =
        checks_->add(field_, QStringLiteral("promptProblem"), [this]() -> std::optional<FieldChecks::Problem> {
            const QString text = field_->text().trimmed();
            // A blank name is no answer: the dialog says so and waits for one, or for Cancel.
            if (text.isEmpty())
                return FieldChecks::Problem{tr("%1 is required").arg(fieldLabel_)};
            // Refused here, in words: the store would refuse the whole row in its own.
            if (longest_ && text.size() > *longest_)
                return FieldChecks::Problem{tooLongText(tr("name"), *longest_), TextTone::Warning};
            return std::nullopt;
        });
    checks_->line(*field_)->setMaximumWidth(kPromptFieldWidth);
    addField(texts.fieldLabel, row);
    addButtons(texts.actionLabel, QStringLiteral("promptButton"));
    field_->selectAll();
    field_->setFocus();
}

void PromptTextDialog::save()
{
    if (!checks_->passAll())
        return;
    entered_ = field_->text().trimmed();
    submit(write_(entered_));
}

}  // namespace virav
