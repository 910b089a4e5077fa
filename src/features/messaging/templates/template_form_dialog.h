#pragma once

#include "tables/message_templates_table.h"

#include "core/messaging/template_draft.h"
#include "features/common/form_dialog.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class FieldChecks;
class RichEditorToolbar;

// Creates or edits one template: its name, its optional category, the placeholder chips and the
// body: a rich editor with its toolbar for a demand letter, a plain field for an SMS. A new
// template belongs to the template scope shown at the moment it is saved; an edited one keeps its
// kind and client. A blank name or body is refused under its field. Closes with true once stored.
class TemplateFormDialog : public FormDialog {
    Q_OBJECT

public:
    TemplateFormDialog(state::ProviderContainer& container, const QString& kind,
                       std::optional<MessageTemplate> messageTemplate, QWidget* parent = nullptr);

    bool isLetter() const { return letter_ != nullptr; }
    bool isEdit() const { return template_.has_value(); }

    // Puts the placeholder where the caret is, replacing what is selected, and the caret after it.
    void insert(const QString& placeholder);

    // The letter body's editor (letters only) and the SMS body's field (SMS only).
    QTextEdit* letterEditor() const { return letter_; }
    QPlainTextEdit* smsField() const { return sms_; }
    RichEditorToolbar* toolbar() const { return toolbar_; }

protected:
    void save() override;

private:
    QWidget* makeLetterEditor(const QString& body);
    QWidget* makeSmsField(const QString& body);
    // The body as it would be stored, and what the form cannot store.
    QString typedBody() const;
    TemplateDraft::Problems problems() const;

    state::ProviderContainer& container_;
    QString kind_;
    std::optional<MessageTemplate> template_;
    FieldChecks* checks_;
    QLineEdit* name_;
    QLineEdit* category_;
    QTextEdit* letter_ = nullptr;
    RichEditorToolbar* toolbar_ = nullptr;
    QPlainTextEdit* sms_ = nullptr;
};

}  // namespace virav
