/*
 * Builds the small parts of a form and ties each field to its caption for assistive technology.
 * fieldCaption makes the label the field's buddy and names the field (or its focus proxy) by the
 * caption without its " *". A starred caption marks the field required through its accessible
 * description, and setCaptionText keeps that name and mark in step when the caption changes. A
 * problem line is found from its field through a property holding a guarded pointer, so the line
 * can stand anywhere in the form. The amount and length checks return the message to show, or
 * none.
 */
#include "features/common/form_fields.h"

#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/common/date_field.h"
#include "features/common/focus_in_view.h"
#include "features/common/focus_reading.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "tables/schema_types.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace virav {
namespace {

// The field's problem line, kept on the field: where it stands in the form is the form's affair.
constexpr char kProblemLineProperty[] = "problemLine";

}  // namespace

QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    return styledLabel(text, TextRole::SectionHeading, parent);
}

namespace {

// A scroll area that asks for its content's whole height, so a layout sized to hints grows it with
// the content up to its maximum height.
class ColumnScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        QSize size = QScrollArea::sizeHint();
        // Only the height changes: the content's hint plus the frame above and below, capped by
        // maximumHeight. For example, content asking 500 with no frame and a maximum of 300 gives
        // 300.
        if (widget())
            size.setHeight(std::min(widget()->sizeHint().height() + 2 * frameWidth(), maximumHeight()));
        return size;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content's layout asking for new room (a field shown or hidden) makes the area ask
        // again for its own hint. The area sees these events only because scrollingColumn installs
        // it as the content's event filter.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

QScrollArea* scrollingColumn(QWidget* content, QWidget* parent)
{
    auto* scroll = new ColumnScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the area's width, which with no horizontal bar keeps it from running off
    // the side.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // Without this filter the area would not follow its content's growth.
    content->installEventFilter(scroll);
    // Tab from outside the column (a tab bar above it) would otherwise leave a field out of sight.
    new FocusInView(*scroll);
    return scroll;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // One pixel high, whatever room the layout offers.
    line->setFixedHeight(1);
    setSurface(*line, Surface::Rule);
    return line;
}

void fillWithScrollingColumn(QWidget* tab, QWidget* content)
{
    auto* layout = new QVBoxLayout(tab);
    // No margins, so the column fills the tab edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollingColumn(content, tab));
}

QHBoxLayout* noteBeside(const QString& note, QWidget* action)
{
    auto* label = styledLabel(note, TextRole::Small);
    label->setWordWrap(true);
    auto* row = new QHBoxLayout;
    // The note gets stretch 1, so it takes the spare width and wraps there, while the action
    // button keeps its own width at the right.
    row->addWidget(label, 1);
    row->addWidget(action);
    return row;
}

QLabel* fieldCaption(const QString& caption, QWidget* field, CaptionStyle style, QWidget* parent)
{
    QLabel* label = nullptr;
    // Form captions stay on one line, while Strong and Page captions wrap. Strong gives the Ink
    // tone explicitly; the others take their role's tone.
    switch (style) {
    case CaptionStyle::Form:
        label = styledLabel(caption, TextRole::CaptionStrong, parent);
        break;
    case CaptionStyle::Strong:
        label = styledLabel(caption, TextRole::CaptionStrong, TextTone::Ink, parent);
        label->setWordWrap(true);
        break;
    case CaptionStyle::Page:
        label = styledLabel(caption, TextRole::FieldLabel, parent);
        label->setWordWrap(true);
        break;
    }
    // As the buddy, the label's mnemonic sends the focus to the field.
    label->setBuddy(field);
    // A date field is read by its button, with the caption and the date.
    if (auto* date = qobject_cast<DateField*>(field)) {
        date->setCaption(spokenCaption(caption));
        markRequired(date->field(), marksRequired(caption));
        return label;
    }
    // A field given with its problem line under it is named itself, not the box around both.
    QWidget* named = field->focusProxy() ? field->focusProxy() : field;
    // A name already set is kept. For example, "Amount *" names an unnamed field "Amount" and
    // marks it required.
    if (named->accessibleName().isEmpty())
        named->setAccessibleName(spokenCaption(caption));
    if (marksRequired(caption))
        markRequired(*named, true);
    return label;
}

QLabel* unseenCaption(const QString& caption, QWidget* field)
{
    Q_ASSERT(field->parentWidget());
    // A sibling of the field, as Qt looks for a field's label among its siblings.
    QLabel* label = fieldCaption(caption, field, CaptionStyle::Form, field->parentWidget());
    // Hidden, yet as the buddy it still names the field.
    label->hide();
    return label;
}

void setCaptionText(QLabel& caption, const QString& text)
{
    // A field named apart from its caption keeps its own name.
    QWidget* field = caption.buddy();
    if (auto* date = qobject_cast<DateField*>(field)) {
        date->setCaption(spokenCaption(text));
        markRequired(date->field(), marksRequired(text));
        caption.setText(text);
        return;
    }
    // Works on the same widget fieldCaption named.
    if (field && field->focusProxy())
        field = field->focusProxy();
    // The name follows only while it is still the old caption's. For example, "Name *" to "Full
    // name" renames a field called "Name" to "Full name" and drops its required mark, while a
    // field named otherwise keeps its name.
    if (field && field->accessibleName() == spokenCaption(caption.text()))
        field->setAccessibleName(spokenCaption(text));
    if (field && marksRequired(caption.text()) != marksRequired(text))
        markRequired(*field, marksRequired(text));
    caption.setText(text);
}

bool marksRequired(const QString& caption)
{
    // Only a space and star at the very end count: "Total *" marks, "Total*" and "* Total" do not.
    return caption.endsWith(QLatin1String(" *"));
}

QString spokenCaption(const QString& caption)
{
    // Drops those two characters: "Total *" gives "Total".
    return marksRequired(caption) ? caption.chopped(2) : caption;
}

QString requiredText()
{
    return QCoreApplication::translate("virav::FormFields", "Required");
}

void markRequired(QWidget& field, bool required)
{
    const QString mark = requiredText();
    const QString joined = mark + QStringLiteral(". ");
    const QString description = field.accessibleDescription();
    // Marked when the description is the mark alone or starts with the mark and ". ". A call that
    // would change nothing returns, so marks never stack.
    const bool marked = description == mark || description.startsWith(joined);
    if (required == marked)
        return;
    if (required)
        field.setAccessibleDescription(description.isEmpty() ? mark : joined + description);
    else
        field.setAccessibleDescription(description == mark ? QString() : description.mid(joined.size()));
}

QWidget* labelled(const QString& caption, QWidget* field, QWidget* parent, CaptionStyle style, const QString& help)
{
    // The field moves into a fresh box from fieldBox, which is the empty parent captionField
    // expects.
    field->setParent(fieldBox(parent));
    return captionField(caption, field, style, help);
}

QWidget* fieldBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Tight);
    return box;
}

QWidget* captionField(const QString& caption, QWidget* field, CaptionStyle style, const QString& help)
{
    QWidget* box = field->parentWidget();
    // The box is the field's parent but its layout is still empty, so the order is set here:
    // caption, optional help, then field.
    Q_ASSERT(box && box->layout() && box->layout()->isEmpty());
    box->layout()->addWidget(fieldCaption(caption, field, style, box));
    if (!help.isEmpty()) {
        auto* note = styledLabel(help, TextRole::Caption, box);
        note->setWordWrap(true);
        box->layout()->addWidget(note);
    }
    box->layout()->addWidget(field);
    return box;
}

QPlainTextEdit* textArea(int lines, QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    readFocusOnTheControlOnly();  // the box has the focus, not its viewport
    auto* edit = new QPlainTextEdit(parent);
    edit->setTabChangesFocus(true);  // Tab moves on through the form, as in every other field
    const QFontMetrics metrics(edit->font());
    // Lines times line spacing, plus the theme's field padding above and below, plus 8. For
    // example, 3 lines at spacing 17 with padding 6 give 51 + 12 + 8 = 71.
    edit->setFixedHeight(lines * metrics.lineSpacing() + 2 * theme.fieldPadding + 8);
    return edit;
}

QString amountTooLargeText()
{
    return QCoreApplication::translate("virav::FormFields", "Enter an amount of at most %1.")
        .arg(Money::format(kLargestFormAmountCents));
}

std::optional<QString> positiveAmountProblem(const std::optional<qint64>& cents)
{
    // No parsed amount and an amount at or below zero get the same message.
    // kLargestFormAmountCents itself passes, and one cent more gets the too-large text.
    if (!cents || *cents <= 0)
        return QCoreApplication::translate("virav::FormFields", "Enter a valid amount.");
    if (*cents > kLargestFormAmountCents)
        return amountTooLargeText();
    return std::nullopt;
}

std::optional<int> longestText(const TableDef& table, QStringView column)
{
    const ColumnDef* found = table.column(column);
    // None both when the table has no such column and when the column sets no length.
    return found ? found->maxLength : std::nullopt;
}

QString tooLongText(const QString& what, int longest)
{
    return QCoreApplication::translate("virav::FormFields", "The %1 can have at most %2 characters.")
        .arg(what)
        .arg(longest);
}

QLabel* fieldProblemLine(const QString& objectName, QWidget* parent)
{
    // Starts empty, red and hidden, until showFieldProblem gives it a problem.
    auto* line = styledLabel(QString(), TextRole::Caption, TextTone::Danger, parent);
    line->setObjectName(objectName);
    line->setWordWrap(true);
    line->hide();
    return line;
}

QWidget* withProblemLine(QWidget* field, QLabel* problem, QWidget* parent)
{
    // A caption given the box names and focuses the field inside.
    auto* column = new FocusBox(field, parent);
    auto* layout = new QVBoxLayout(column);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Hairline);
    layout->addWidget(field);
    layout->addWidget(problem);
    // Linked here so a refusal of the field finds this line through problemLineOf.
    setProblemLine(*field, *problem);
    return column;
}

void setProblemLine(QWidget& field, QLabel& line)
{
    // A guarded pointer in a dynamic property: the field does not own the line, and a destroyed
    // line reads as nullptr, as does a field never given one.
    field.setProperty(kProblemLineProperty, QVariant::fromValue(QPointer<QLabel>(&line)));
}

QLabel* problemLineOf(const QWidget& field)
{
    return field.property(kProblemLineProperty).value<QPointer<QLabel>>();
}

void showFieldProblem(QLabel& line, const std::optional<QString>& problem, TextTone tone)
{
    setTextTone(line, tone);
    // With no problem the text is emptied as the line hides, so it keeps no stale message.
    line.setText(problem.value_or(QString()));
    line.setVisible(problem.has_value());
}

QLineEdit* amountField(const QString& hint, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    // Asks an on-screen keyboard for digits with separators; the text is checked only when it is
    // read.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

}  // namespace virav
