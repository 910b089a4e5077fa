#pragma once

#include "core/money/money.h"
#include "core/theme/app_theme.h"

#include <QString>
#include <QStringView>

#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

namespace virav {

struct TableDef;

// The pieces the account dialogs build their forms from.

// How a field's caption looks: Form in dialogs, Strong where it stands alone over its field, Page
// on a full page's form.
enum class CaptionStyle { Form, Strong, Page };

// The caption of a field: it is the field's buddy and names the field for assistive technology
// (unless the field has a name of its own). Every labelled field is captioned through this.
// A caption that ends in " *" marks its field required: the star is for the eye, the name leaves
// it out, and the field's accessible description starts with "Required" (see markRequired).
QLabel* fieldCaption(const QString& caption, QWidget* field, CaptionStyle style = CaptionStyle::Form,
                     QWidget* parent = nullptr);
// A caption that is not shown, for a control whose place and choices tell the eye what it is for
// (a list's period, its order): it names the control for assistive technology and is linked to it
// as its label, as fieldCaption's is. A drop-down needs the link: on Linux it is read by its choice,
// and its label only through the link. The control must have its parent already.
QLabel* unseenCaption(const QString& caption, QWidget* field);
// Gives a caption made by fieldCaption another text; the name its field is read by follows it.
void setCaptionText(QLabel& caption, const QString& text);
// Whether a caption marks its field required (it ends in " *"), and the caption as the field is
// named by it, without the mark.
bool marksRequired(const QString& caption);
QString spokenCaption(const QString& caption);
// Tells assistive technology that `field` must be filled, or no longer: its accessible
// description starts with "Required", before any description of its own. Qt passes on no
// "required" state, so the description is what a screen reader says.
void markRequired(QWidget& field, bool required);
// "Required", as a required field's description starts.
QString requiredText();

// A caption over a field, with a help text between them when there is one.
QWidget* labelled(const QString& caption, QWidget* field, QWidget* parent = nullptr,
                  CaptionStyle style = CaptionStyle::Form, const QString& help = {});
// The same for a field made inside its box: make the box with fieldBox(), the field with the box as
// its parent, then captionField() puts the caption over it and returns the box. A field moved into
// its box by labelled() has its whole subtree styled once more under the application's style
// sheet, which for a combo box (its list comes with it) costs more than making it.
QWidget* fieldBox(QWidget* parent = nullptr);
QWidget* captionField(const QString& caption, QWidget* field, CaptionStyle style = CaptionStyle::Form,
                      const QString& help = {});

// A multi-line text box of the given height in lines.
QPlainTextEdit* textArea(int lines, QWidget* parent = nullptr);

// The largest amount a form takes: the largest a record holds.
inline constexpr qint64 kLargestFormAmountCents = Money::kLargestCents;
// The amber refusal of an amount above it.
QString amountTooLargeText();
// Why a typed amount that must be above zero cannot be saved, or none when it can.
std::optional<QString> positiveAmountProblem(const std::optional<qint64>& cents);

// The longest text a column of the store takes (its declared length), or none when it sets none.
// A form refuses a longer text under its field before the store would refuse the whole write.
std::optional<int> longestText(const TableDef& table, QStringView column);
// "The <what> can have at most <longest> characters."
QString tooLongText(const QString& what, int longest);

// The line under a field that says why the form cannot take what is in it; hidden while nothing is
// wrong. It wraps, and its text is plain.
QLabel* fieldProblemLine(const QString& objectName, QWidget* parent = nullptr);
// The field with its problem line under it, as one row of a form. A caption given the row names and
// focuses the field.
QWidget* withProblemLine(QWidget* field, QLabel* problem, QWidget* parent = nullptr);
// Makes `line` the problem line of `field`, where a refusal of the field shows too (withProblemLine
// does it; a form that places the line itself says so through this).
void setProblemLine(QWidget& field, QLabel& line);
// The problem line of `field`, or nullptr when it has none.
QLabel* problemLineOf(const QWidget& field);
// Shows the problem in the tone given (red for what is missing, amber for what is refused), or
// hides the line when there is none.
void showFieldProblem(QLabel& line, const std::optional<QString>& problem, TextTone tone = TextTone::Danger);

// A one-line field for an amount in pesos, with a hint; what is typed is read with Money::parse.
QLineEdit* amountField(const QString& hint, QWidget* parent = nullptr);

// A bold heading over a list ("History", "SMS history").
QLabel* sectionHeading(const QString& text, QWidget* parent = nullptr);

// A column that scrolls up and down when it is taller than its place, never sideways. It asks for
// the column's whole height (up to its maximum height), so a dialog sized to its content shows as
// much as it can and grows with fields that appear. The scroll area itself takes no keyboard
// focus: Tab goes from field to field, and the area follows, wherever the focus comes from.
QScrollArea* scrollingColumn(QWidget* content, QWidget* parent = nullptr);
// Fills a tab with content in a scrolling column, edge to edge.
void fillWithScrollingColumn(QWidget* tab, QWidget* content);

// A small grey note that wraps at the left and the action button at the right of one row.
QHBoxLayout* noteBeside(const QString& note, QWidget* action);

// A thin horizontal rule in the divider colour.
QFrame* divider(QWidget* parent = nullptr);

}  // namespace virav
