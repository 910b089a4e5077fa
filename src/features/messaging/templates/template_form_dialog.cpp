/*
 * Builds the dialog that creates or edits one message template: name and category fields,
 * placeholder chips, and a body that is either a QTextEdit driven by a RichEditorToolbar (letters)
 * or a plain text area (SMS). Exactly one of letter_ and sms_ is set by the constructor, and
 * insert, typedBody and problems choose their path by testing letter_. The name and body fields
 * are registered with FieldChecks through checks that call problems() again each time they run, so
 * they judge the current text. save runs those checks, lets TemplateDraft::prepare turn the typed
 * body into what is stored, and submits an update or a create through the templates repository
 * read from the container.
 */
#include "features/messaging/templates/template_form_dialog.h"

#include "core/collections/template_kind.h"
#include "core/state/provider_container.h"
#include "features/common/field_checks.h"
#include "features/common/focus_reading.h"
#include "features/common/form_fields.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/template_providers.h"
#include "features/common/theme_roles.h"
#include "features/messaging/rich_text_document.h"
#include "features/messaging/templates/placeholder_chips.h"
#include "features/messaging/templates/rich_editor_toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace virav {
namespace {

constexpr int kTemplateFormWidth = 560;
constexpr int kLetterEditorHeight = 240;
constexpr int kSmsMinimumLines = 6;
constexpr int kSmsMaximumLines = 9;
constexpr int kTemplateNameShare = 3;
constexpr int kTemplateCategoryShare = 2;

// Adapts a function that yields an optional message into a FieldChecks check: a message becomes a
// Problem carrying that text, and no message means the field passes.
FieldChecks::Check templateProblemCheck(std::function<std::optional<QString>()> problem)
{
    return [problem = std::move(problem)]() -> std::optional<FieldChecks::Problem> {
        if (const std::optional<QString> found = problem())
            return FieldChecks::Problem{*found};
        return std::nullopt;
    };
}

// The wrapping caption label placed above the placeholder chips and above the letter body.
QLabel* templateFormNote(const QString& text, QWidget* parent)
{
    auto* note = styledLabel(text, TextRole::CaptionStrong, TextTone::Caption, parent);
    note->setWordWrap(true);
    return note;
}

}  // namespace

// Any kind other than the letter kind builds an SMS form, so an unknown kind string still gives a
// working dialog.
TemplateFormDialog::TemplateFormDialog(state::ProviderContainer& container, const QString& kind,
                                       std::optional<MessageTemplate> messageTemplate, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      kind_(kind == TemplateKind::kLetter ? TemplateKind::kLetter : TemplateKind::kSms),
      template_(std::move(messageTemplate)),
      checks_(new FieldChecks(this)),
      name_(new QLineEdit),
      category_(new QLineEdit)
{
    setObjectName(QStringLiteral("TemplateFormDialog"));
    const bool letter = kind_ == TemplateKind::kLetter;
    const QString title = TemplateDraft::title(kind_, isEdit());
    setWindowTitle(title);
    setHeading(title);

    name_->setObjectName(QStringLiteral("templateName"));
    name_->setPlaceholderText(tr("e.g. Second Notice"));
    category_->setObjectName(QStringLiteral("templateCategory"));
    category_->setPlaceholderText(tr("e.g. 60 DPD"));
    // Only when editing are the fields prefilled; a template without a category shows an empty
    // category field.
    if (template_) {
        name_->setText(template_->name);
        category_->setText(template_->category.value_or(QString()));
    }
    auto* names = new QHBoxLayout;
    setLayoutSpacing(*names, Space::Medium);
    // The name takes three parts of the row's width and the category two; both stay top-aligned so
    // the name's problem text under its field does not shift the category.
    names->addWidget(
        labelled(tr("Template name"), checks_->add(name_, QStringLiteral("templateNameProblem"),
                                                   templateProblemCheck([this] { return problems().name; }))),
        kTemplateNameShare, Qt::AlignTop);
    names->addWidget(labelled(tr("Category (optional)"), category_), kTemplateCategoryShare, Qt::AlignTop);
    addRow(names);

    auto* chipsColumn = new QWidget;
    auto* chipsLayout = new QVBoxLayout(chipsColumn);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*chipsLayout, Space::Compact);
    chipsLayout->addWidget(templateFormNote(tr("Insert placeholder (auto-filled per account):"), chipsColumn));
    auto* chips = new PlaceholderChips(chipsColumn);
    chipsLayout->addWidget(chips);
    addRow(chipsColumn);
    // A chosen chip goes to insert, which writes into whichever body editor this form built.
    connect(chips, &PlaceholderChips::placeholderChosen, this, &TemplateFormDialog::insert);

    const QString body = template_ ? template_->body : QString();
    // A new template starts with an empty body.
    addRow(letter ? makeLetterEditor(body) : makeSmsField(body));

    setBodyWidth(kTemplateFormWidth);
    addButtons(isEdit() ? tr("Save") : tr("Create"));
    name_->setFocus();
}

QWidget* TemplateFormDialog::makeLetterEditor(const QString& body)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*layout, Space::Compact);
    layout->addWidget(templateFormNote(tr("Body (formatting shows in the printed letter):"), column));

    // Parented after the toolbar, so that Tab reaches the toolbar first, as it stands above.
    readFocusOnTheControlOnly();
    letter_ = new QTextEdit;
    letter_->setObjectName(QStringLiteral("letterBody"));
    letter_->setAccessibleName(tr("Body"));
    // Pasted text arrives plain: formatting from elsewhere that the letter cannot print would
    // otherwise be kept unseen.
    letter_->setAcceptRichText(false);
    letter_->setTabChangesFocus(true);
    letter_->setFixedHeight(kLetterEditorHeight);
    letter_->setProperty(AppTheme::kCardProperty, true);
    letter_->document()->setDocumentMargin(space(Space::Small));
    // The stored body is loaded into the document, and then the undo history is cleared so that
    // the first Ctrl+Z cannot undo the load and empty the editor. The caret starts at the top.
    RichTextDocument::load(*letter_->document(), body);
    letter_->document()->clearUndoRedoStacks();
    letter_->moveCursor(QTextCursor::Start);
    // The toolbar needs letter_ to exist, since it binds to that editor.
    toolbar_ = new RichEditorToolbar(*letter_, column);
    layout->addWidget(toolbar_);
    // The checked wrapper around the editor is added after the toolbar, so the toolbar sits above
    // the text.
    layout->addWidget(checks_->add(letter_, QStringLiteral("templateBodyProblem"),
                                   templateProblemCheck([this] { return problems().body; })));
    return column;
}

QWidget* TemplateFormDialog::makeSmsField(const QString& body)
{
    sms_ = textArea(kSmsMinimumLines);
    sms_->setObjectName(QStringLiteral("smsBody"));
    sms_->setPlaceholderText(tr("Dear <CH Name>, kindly settle <Outstanding> ..."));
    sms_->setTabChangesFocus(true);
    const int lineHeight = sms_->fontMetrics().lineSpacing();
    // The field starts at six lines and may grow by three more: with a line spacing of 16 pixels,
    // the maximum height is the minimum plus 48.
    sms_->setMaximumHeight(sms_->minimumHeight() + (kSmsMaximumLines - kSmsMinimumLines) * lineHeight);
    sms_->setPlainText(body);
    // With no caret placed by the user, a placeholder goes to the end of the text.
    sms_->moveCursor(QTextCursor::End);
    return labelled(tr("Body"), checks_->add(sms_, QStringLiteral("templateBodyProblem"),
                                             templateProblemCheck([this] { return problems().body; })));
}

// For a forward selection with anchor 4 and caret 9, replaced is 5, so text 4 to 9 gives way to
// the placeholder; a nine-character placeholder leaves the caret at 13. With anchor 9 and caret 4,
// replaced is 0 and the placeholder goes in at 9.
void TemplateFormDialog::insert(const QString& placeholder)
{
    if (letter_) {
        QTextCursor cursor = letter_->textCursor();
        const int base = std::max(0, cursor.anchor());
        // A selection made backwards (caret before its anchor) replaces nothing.
        const int replaced = std::max(0, cursor.position() - cursor.anchor());
        cursor.setPosition(base);
        cursor.setPosition(base + replaced, QTextCursor::KeepAnchor);
        cursor.insertText(placeholder);
        cursor.setPosition(base + int(placeholder.size()));
        letter_->setTextCursor(cursor);
        letter_->setFocus();
        return;
    }
    // On the SMS path, QTextCursor::insertText replaces any selection and leaves the caret after
    // the inserted text.
    QTextCursor cursor = sms_->textCursor();
    cursor.insertText(placeholder);
    sms_->setTextCursor(cursor);
    sms_->setFocus();
}

// A letter is encoded from its document through RichTextDocument; an SMS is stored as its plain
// text.
QString TemplateFormDialog::typedBody() const
{
    return letter_ ? RichTextDocument::encode(*letter_->document()) : sms_->toPlainText();
}

TemplateDraft::Problems TemplateFormDialog::problems() const
{
    // Only a letter asks whether its document is blank; an SMS body is judged by its text alone.
    const bool letterIsBlank = letter_ && RichTextDocument::isBlank(*letter_->document());
    return TemplateDraft::problems(kind_, name_->text(), letter_ ? QString() : sms_->toPlainText(), letterIsBlank);
}

// Nothing is stored while any field check fails, or when prepare yields no Stored value; in both
// cases the dialog stays open.
void TemplateFormDialog::save()
{
    if (!checks_->passAll())
        return;
    const bool letterIsBlank = letter_ && RichTextDocument::isBlank(*letter_->document());
    const auto prepared = TemplateDraft::prepare(kind_, name_->text(), typedBody(), letterIsBlank, category_->text());
    const auto* stored = std::get_if<TemplateDraft::Stored>(&prepared);
    if (!stored)
        return;
    const auto& repository = container_.read(messageTemplatesRepositoryProvider);
    // An edit passes the original template to the repository along with the new name, body and
    // category.
    if (template_) {
        submit(repository->updateTemplate(*template_, stored->name, stored->body, stored->category,
                                          sessionActor(container_)));
        return;
    }
    // A new template takes the template scope that is current when Save is pressed, not the one
    // current when the dialog opened.
    submit(repository->createTemplate(stored->name, kind_, stored->body, stored->category,
                                      container_.read(templateScopeProvider), sessionActor(container_)));
}

}  // namespace virav
