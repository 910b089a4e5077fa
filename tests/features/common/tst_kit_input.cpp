/*
 * Qt Test cases for the shared form-input helpers: required-field checks with a problem line under
 * each field, captions that name fields and mark them required for screen readers, focus
 * reporting, a combo box that chooses only on a pick, Enter on the focused button, template
 * replacement with confirmation and undo, first-control lookup, and a keyboard walk through a date
 * range dialog. Each slot builds its own window on the stack, so no widget state passes between
 * cases. The only shared state is what initTestCase installs on the application once, before any
 * case runs. Each data-driven case pairs a _data slot that declares columns and rows with a test
 * that fetches those columns by name.
 */
#include "app/theme_installer.h"
#include "core/theme/app_theme.h"
#include "features/common/button_keys.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_field.h"
#include "features/common/date_range_dialog.h"
#include "features/common/deliberate_combo_box.h"
#include "features/common/field_checks.h"
#include "features/common/first_control.h"
#include "features/common/focus_reading.h"
#include "features/common/form_fields.h"
#include "features/common/text_replacement.h"
#include "support/ui/assistive_input.h"
#include "support/ui/shown_widget.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace virav;

namespace {

// How a field that shows a problem is put right.
enum class Correction { Typing, AssistiveValue, AssistiveEditableText, Undo };

// A form of two required fields, a line and a box of several lines, checked by FieldChecks.
struct CheckedForm {
    // Declared first because members are built in order: checks below takes &window as its parent.
    // At destruction the window goes last and deletes its children.
    QWidget window;
    // Both fields start without a parent and are only placed through the layout in the
    // constructor.
    QLineEdit* line = new QLineEdit;
    QPlainTextEdit* box = new QPlainTextEdit;
    // Parented to the window, so it is deleted with the form.
    FieldChecks* checks = new FieldChecks(&window);

    CheckedForm()
    {
        auto* layout = new QVBoxLayout(&window);
        // Blank counts as empty: "   " trims to "" and yields the "Required" problem, while " a"
        // trims to "a" and passes.
        const auto required = [](const QString& text) -> std::optional<FieldChecks::Problem> {
            if (text.trimmed().isEmpty())
                return FieldChecks::Problem{QStringLiteral("Required")};
            return std::nullopt;
        };
        // Each add takes the field, an object name for its problem label, and a check that reads
        // the field's text when it runs, through the captured this. The widget it returns is what
        // goes into the layout.
        layout->addWidget(
            checks->add(line, QStringLiteral("lineProblem"), [this, required] { return required(line->text()); }));
        layout->addWidget(
            checks->add(box, QStringLiteral("boxProblem"), [this, required] { return required(box->toPlainText()); }));
        // Gives the line a description of its own, so the first case can see it come back once the
        // problem is cleared.
        line->setAccessibleDescription(QStringLiteral("Your name"));
        // Shown so that isVisible on a problem label can be true at all; nothing is visible in a
        // window that was never shown.
        window.show();
    }

    // Looks the problem label up through FieldChecks instead of keeping pointers to it.
    QLabel* problemOf(QWidget* field) const { return checks->line(*field); }
};

// Only for the two kinds in CheckedForm: anything that is not a QLineEdit is cast to
// QPlainTextEdit unchecked, so callers must pass line or box.
QString typedText(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    return static_cast<QPlainTextEdit*>(field)->toPlainText();
}

}  // namespace

// Needed so QTest::addColumn<Correction> and QFETCH can carry the enum through QVariant.
Q_DECLARE_METATYPE(Correction)

class TestKitInput : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first case. The theme and button key handling go onto the application
    // itself, so every later case runs with both.
    void initTestCase()
    {
        ThemeInstaller::apply(*qApp, AppTheme::light());
        ButtonKeys::install(*qApp);
    }
    void aProblemShowsUnderItsFieldOnSubmitOnly();
    void aProblemGoesAsSoonAsTheFieldIsPutRight_data();
    void aProblemGoesAsSoonAsTheFieldIsPutRight();
    void aHiddenFieldIsNotChecked();
    void aCaptionNamesTheFieldInsideItsProblemRow();
    void aStarredCaptionTellsTheFieldIsRequired_data();
    void aStarredCaptionTellsTheFieldIsRequired();
    void theFocusIsReadOnTheNamedFieldAlone_data();
    void theFocusIsReadOnTheNamedFieldAlone();
    void aDeliberateBoxChoosesOnlyWhenAnItemIsPicked_data();
    void aDeliberateBoxChoosesOnlyWhenAnItemIsPicked();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void aReplacementAsksBeforeTypedTextAndCanBeUndone_data();
    void aReplacementAsksBeforeTypedTextAndCanBeUndone();
    void theFirstControlIsTheFirstTabStopShown();
    void enterWalksTheDateRangeToOk();
};

void TestKitInput::aProblemShowsUnderItsFieldOnSubmitOnly()
{
    // The form starts with both fields empty and no problem shown.
    CheckedForm form;
    // What is typed first is not judged: emptied again, the field says nothing until a submit.
    QTest::keyClicks(form.line, QStringLiteral("a"));
    form.line->clear();
    QVERIFY(!form.problemOf(form.line)->isVisible());

    // The submit fails with both fields empty, and only now are the problem labels revealed.
    QVERIFY(!form.checks->passAll());
    QVERIFY(form.problemOf(form.line)->isVisible());
    QCOMPARE(form.problemOf(form.line)->text(), QStringLiteral("Required"));
    QVERIFY(form.problemOf(form.box)->isVisible());
    // The keyboard goes to the first field to put right, and a screen reader hears why.
    QCOMPARE(form.window.focusWidget(), form.line);
    QCOMPARE(QAccessible::queryAccessibleInterface(form.line)->text(QAccessible::Description),
             QStringLiteral("Required"));

    // Filling both fields lets the next submit pass.
    QTest::keyClicks(form.line, QStringLiteral("Ana"));
    QTest::keyClicks(form.box, QStringLiteral("Notes"));
    QVERIFY(form.checks->passAll());
    // With the problem gone, the line's own description is back in place of "Required".
    QCOMPARE(form.line->accessibleDescription(), QStringLiteral("Your name"));
}

void TestKitInput::aProblemGoesAsSoonAsTheFieldIsPutRight_data()
{
    // multiLine picks the box over the line. There is no row with an assistive value change for
    // the box.
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<Correction>("correction");
    QTest::newRow("line, typed") << false << Correction::Typing;
    QTest::newRow("line, value set by assistive technology") << false << Correction::AssistiveValue;
    QTest::newRow("line, text edited by assistive technology") << false << Correction::AssistiveEditableText;
    QTest::newRow("line, undo") << false << Correction::Undo;
    QTest::newRow("box, typed") << true << Correction::Typing;
    QTest::newRow("box, text edited by assistive technology") << true << Correction::AssistiveEditableText;
    QTest::newRow("box, undo") << true << Correction::Undo;
}

void TestKitInput::aProblemGoesAsSoonAsTheFieldIsPutRight()
{
    QFETCH(bool, multiLine);
    QFETCH(Correction, correction);
    CheckedForm form;
    // field is the one emptied and corrected; other stays empty to show that correcting one field
    // leaves the other's problem alone.
    QWidget* field = multiLine ? static_cast<QWidget*>(form.box) : form.line;
    QWidget* other = multiLine ? static_cast<QWidget*>(form.line) : form.box;
    field->setFocus();
    // Typed, then emptied by the user: undo brings the text back.
    QTest::keyClicks(field, QStringLiteral("Ana"));
    // Select-all then Delete empties the field in one edit, so a single Ctrl+Z in the Undo row
    // brings back "Ana".
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(typedText(field), QString());
    // The problem only appears after this failed submit, which gives every correction below
    // something to clear.
    QVERIFY(!form.checks->passAll());
    QVERIFY(form.problemOf(field)->isVisible());

    switch (correction) {
    case Correction::Typing:
        QTest::keyClicks(field, QStringLiteral("B"));
        break;
    case Correction::AssistiveValue:
        QVERIFY(test::setTextAssistively(*field, QStringLiteral("Ben"), test::AssistiveEdit::Value));
        break;
    case Correction::AssistiveEditableText:
        QVERIFY(test::setTextAssistively(*field, QStringLiteral("Ben"), test::AssistiveEdit::EditableText));
        break;
    case Correction::Undo:
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(typedText(field), QStringLiteral("Ana"));
        break;
    }
    // No second passAll follows: the problem must clear on the edit itself, whichever way the text
    // arrived.
    QVERIFY(!typedText(field).isEmpty());
    QVERIFY(!form.problemOf(field)->isVisible());
    // Checked as not "Required" rather than equal to one value: the line goes back to "Your name",
    // and the box has no description of its own.
    QVERIFY(field->accessibleDescription() != QStringLiteral("Required"));
    // The other field keeps its problem until it is put right too.
    QVERIFY(form.problemOf(other)->isVisible());
}

// Hides the widget that holds the box, so the box is left empty yet the submit still passes.
void TestKitInput::aHiddenFieldIsNotChecked()
{
    CheckedForm form;
    form.box->parentWidget()->hide();
    QTest::keyClicks(form.line, QStringLiteral("Ana"));
    QVERIFY(form.checks->passAll());
    // isVisibleTo ignores whether the window is shown and is false when the label or any parent
    // below the window is hidden.
    QVERIFY(!form.problemOf(form.box)->isVisibleTo(&form.window));
}

void TestKitInput::aCaptionNamesTheFieldInsideItsProblemRow()
{
    // The window is never shown: the accessible name and focusWidget are still readable on hidden
    // widgets.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    // The caption is made for the row, yet the name must reach the line edit inside it.
    QWidget* row = withProblemLine(field, fieldProblemLine(QStringLiteral("problem")));
    QLabel* caption = fieldCaption(QStringLiteral("Client name"), row);
    layout->addWidget(caption);
    layout->addWidget(row);
    QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), QStringLiteral("Client name"));
    // Renaming the caption later renames the field too.
    setCaptionText(*caption, QStringLiteral("Name"));
    QCOMPARE(field->accessibleName(), QStringLiteral("Name"));
    // Focus given to the row lands on the field within it.
    row->setFocus();
    QCOMPARE(window.focusWidget(), field);
}

void TestKitInput::aStarredCaptionTellsTheFieldIsRequired_data()
{
    // kind picks what gets the caption: a bare line, the line wrapped with a problem line, or a
    // DateField. described is what a screen reader should hear.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ownDescription");
    QTest::addColumn<QString>("described");
    QTest::newRow("a line") << "line"
                            << "Client name *"
                            << ""
                            << "Required";
    QTest::newRow("a line over its problem line") << "row"
                                                  << "Client name *"
                                                  << ""
                                                  << "Required";
    QTest::newRow("a date") << "date"
                            << "Client name *"
                            << ""
                            << "Required";
    // An own description is kept after "Required" and joined with ". ", giving "Required. As on
    // the contract".
    QTest::newRow("a line with a description of its own") << "line"
                                                          << "Client name *"
                                                          << "As on the contract"
                                                          << "Required. As on the contract";
    QTest::newRow("no star") << "line"
                             << "Client name"
                             << ""
                             << "";
}

// The star is for the eye: a screen reader, told no required state by Qt, hears "Required" with
// the field, and a name without "star" in it.
void TestKitInput::aStarredCaptionTellsTheFieldIsRequired()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, ownDescription);
    QFETCH(QString, described);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    // The DateField is always created, but it is only laid out and read in the date row.
    auto* date = new DateField(QStringLiteral("Pick a day"), false);
    // given is the widget the caption is made for and laid out; read is the one whose accessible
    // text is checked. For a date that is the inner field.
    QWidget* given = kind == u"date" ? static_cast<QWidget*>(date) : line;
    QWidget* read = kind == u"date" ? static_cast<QWidget*>(&date->field()) : line;
    // Set before the caption is attached, so the expected text shows the caption keeping it rather
    // than overwriting it.
    read->setAccessibleDescription(ownDescription);
    if (kind == u"row")
        given = withProblemLine(line, fieldProblemLine(QStringLiteral("problem")));
    QLabel* label = fieldCaption(caption, given);
    layout->addWidget(label);
    layout->addWidget(given);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(read);
    QVERIFY(reading->text(QAccessible::Name).startsWith(QStringLiteral("Client name")));
    QVERIFY(!reading->text(QAccessible::Name).contains(QLatin1Char('*')));
    QCOMPARE(reading->text(QAccessible::Description), described);
    QCOMPARE(label->text(), caption);
    // A caption that drops the star takes "Required" away, and one that gains it gives it back.
    setCaptionText(*label, QStringLiteral("Name"));
    // Without the star the description falls back to exactly the field's own. In the "no star" row
    // both values are empty.
    QCOMPARE(reading->text(QAccessible::Description), ownDescription);
    setCaptionText(*label, caption);
    QCOMPARE(reading->text(QAccessible::Description), described);
}

// A screen reader finds the focus on the field, by its caption: not also on the box around it
// and its problem line, nor on the viewport inside a box of several lines.
void TestKitInput::theFocusIsReadOnTheNamedFieldAlone_data()
{
    // kind picks the field: "lines" is textArea(3), "rich" a QTextEdit, anything else a QLineEdit.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("problemLine");
    QTest::newRow("lines") << "lines" << false;
    QTest::newRow("lines over a problem line") << "lines" << true;
    QTest::newRow("rich text") << "rich" << false;
    QTest::newRow("rich text over a problem line") << "rich" << true;
    QTest::newRow("one line over a problem line") << "line" << true;
}

void TestKitInput::theFocusIsReadOnTheNamedFieldAlone()
{
    QFETCH(QString, kind);
    QFETCH(bool, problemLine);
    // Called before any widget of this case is made.
    readFocusOnTheControlOnly();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit);
    // Only the chosen kind is created, so no unused widget is left without a parent.
    QWidget* field = kind == QLatin1String("lines")  ? static_cast<QWidget*>(textArea(3))
                     : kind == QLatin1String("rich") ? static_cast<QWidget*>(new QTextEdit)
                                                     : static_cast<QWidget*>(new QLineEdit);
    QWidget* row = problemLine ? withProblemLine(field, fieldProblemLine(QStringLiteral("problem"))) : field;
    layout->addWidget(fieldCaption(QStringLiteral("Notes"), row));
    layout->addWidget(row);
    window.show();
    // QApplication::focusWidget is null unless the window is active, hence the wait for activation
    // and not just exposure.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    row->setFocus();
    // Polled because the focus change is delivered through events.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // One reading, "Notes", and nothing for the row or a viewport.
    QCOMPARE(test::focusedReadings(window), QStringList{QStringLiteral("Notes")});
}

void TestKitInput::aDeliberateBoxChoosesOnlyWhenAnItemIsPicked_data()
{
    // shown is the starting index, and -1 leaves the box with nothing shown.
    QTest::addColumn<int>("key");  // 0: the wheel
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shown");
    QTest::newRow("down, nothing shown") << int(Qt::Key_Down) << QString() << -1;
    QTest::newRow("down") << int(Qt::Key_Down) << QString() << 0;
    QTest::newRow("up") << int(Qt::Key_Up) << QString() << 2;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << QString() << 0;
    QTest::newRow("end") << int(Qt::Key_End) << QString() << 0;
    QTest::newRow("home") << int(Qt::Key_Home) << QString() << 2;
    QTest::newRow("a letter") << int(Qt::Key_B) << QStringLiteral("b") << 0;
    QTest::newRow("the wheel") << 0 << QString() << 0;
}

void TestKitInput::aDeliberateBoxChoosesOnlyWhenAnItemIsPicked()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, shown);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new DeliberateComboBox;
    box->addItems({QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
    // The starting item decides where Up, Down, Home and End would otherwise move, for example Up
    // from index 2.
    box->setCurrentIndex(shown);
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    // activated counts only choices of the user, not programmatic index changes.
    QSignalSpy chosen(box, &QComboBox::activated);

    if (key == 0) {
        // One wheel notch down: angleDelta is (0, -120), pixelDelta is zero and inverted is false.
        // It must neither change the index nor open the list.
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), shown);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(!box->view()->isVisible());
        return;
    }
    QTest::keyClick(box, Qt::Key(key), Qt::NoModifier);
    // The key opened the list and chose nothing.
    QCOMPARE(box->currentIndex(), shown);
    QCOMPARE(chosen.count(), 0);
    // Polled because the popup may only show after events are processed.
    QTRY_VERIFY(box->view()->isVisible());
    if (!text.isEmpty())
        QCOMPARE(box->view()->currentIndex().data().toString(), QStringLiteral("Bravo"));
    // A pick in the open list chooses.
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 1);
    QCOMPARE(box->currentIndex(), 1);
}

void TestKitInput::enterPressesTheFocusedButton_data()
{
    // kind is push, tool, dialog or check; repeated sends an autorepeat press; pressed is whether
    // exactly one click is expected.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<bool>("pressed");
    QTest::newRow("push button, Return") << "push" << int(Qt::Key_Return) << false << true;
    QTest::newRow("push button, keypad Enter") << "push" << int(Qt::Key_Enter) << false << true;
    QTest::newRow("tool button") << "tool" << int(Qt::Key_Return) << false << true;
    QTest::newRow("Cancel beside a dialog's default") << "dialog" << int(Qt::Key_Return) << false << true;
    QTest::newRow("a held key presses once") << "push" << int(Qt::Key_Return) << true << false;
    QTest::newRow("check box") << "check" << int(Qt::Key_Return) << false << false;
}

void TestKitInput::enterPressesTheFocusedButton()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(bool, repeated);
    QFETCH(bool, pressed);
    // Only the "dialog" row uses a real QDialog, where Return would normally go to the default
    // button.
    std::unique_ptr<QWidget> window = kind == u"dialog" ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    QAbstractButton* button = nullptr;
    auto* defaultButton = new QPushButton(QStringLiteral("Save"));
    if (kind == u"tool") {
        button = new QToolButton;
    } else if (kind == u"check") {
        button = new QCheckBox(QStringLiteral("Signed"));
    } else {
        // The "push" and "dialog" rows share this branch and differ only in the window type.
        auto* push = new QPushButton(QStringLiteral("Cancel"));
        // As the form dialogs have it: Cancel never becomes the default.
        push->setAutoDefault(false);
        button = push;
    }
    layout->addWidget(button);
    layout->addWidget(defaultButton);
    // Save is the default in every row, so a stray Return would click it.
    defaultButton->setDefault(true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    button->setFocus();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QSignalSpy defaultClicks(defaultButton, &QAbstractButton::clicked);

    if (repeated) {
        // A single press marked as autorepeat, with "\r" as its text, must give no click at all.
        QKeyEvent held(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(button, &held);
    } else {
        // Keypad Enter carries KeypadModifier, as it does from a real keypad.
        QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
    // The check box gets no click and stays unchecked: Enter does not toggle it.
    QCOMPARE(clicks.count(), pressed ? 1 : 0);
    if (kind == u"check")
        QVERIFY(!button->isChecked());
    // Never the other button's action instead.
    if (kind != u"check")
        QCOMPARE(defaultClicks.count(), 0);
}

void TestKitInput::aReplacementAsksBeforeTypedTextAndCanBeUndone_data()
{
    // typed is entered first; asks says whether a confirmation should appear; agree is the answer
    // given; shown is the expected text afterwards.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty box") << QString() << false << true << "Template";
    // Blanks alone count as nothing typed, so the template goes in without asking.
    QTest::newRow("blanks only") << QStringLiteral("   ") << false << true << "Template";
    QTest::newRow("typed, agreed") << QStringLiteral("My own words") << true << true << "Template";
    QTest::newRow("typed, declined") << QStringLiteral("My own words") << true << false << "My own words";
}

void TestKitInput::aReplacementAsksBeforeTypedTextAndCanBeUndone()
{
    QFETCH(QString, typed);
    QFETCH(bool, asks);
    QFETCH(bool, agree);
    QFETCH(QString, shown);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QPlainTextEdit;
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* replacement = new TextReplacement(*box);
    QTest::keyClicks(box, typed);

    // Stays empty until the callback runs, which proves that an asking offer waits for the answer.
    std::optional<bool> outcome;
    replacement->offer(QStringLiteral("Template"), QStringLiteral("Reminder"),
                       [&](bool replaced) { outcome = replaced; });
    if (asks) {
        QVERIFY(!outcome);
        // The confirmation is found as a shown child of the window.
        auto* confirm = test::shownChild<ConfirmDialog>(window);
        QVERIFY(confirm);
        // The dialog quotes the offer's second argument.
        QVERIFY(confirm->text().contains(QStringLiteral("\"Reminder\"")));
        QTest::mouseClick(agree ? &confirm->confirmButton() : &confirm->cancelButton(), Qt::LeftButton);
    }
    // Polled, so the answer may arrive either at once or through queued events.
    QTRY_VERIFY(outcome.has_value());
    QCOMPARE(*outcome, agree);
    QCOMPARE(box->toPlainText(), shown);
    if (!agree)
        return;
    // Put in by the box, not typed: the next template takes its place without asking.
    replacement->offer(QStringLiteral("Second"), QStringLiteral("Second"), [&](bool replaced) { outcome = replaced; });
    QCOMPARE(box->toPlainText(), QStringLiteral("Second"));
    // Each replacement is one step back.
    box->setFocus();
    // Two undos step back through both replacements: "Second" to "Template", then to whatever was
    // typed, which may be empty or blanks.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), QStringLiteral("Template"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), typed);
}

void TestKitInput::theFirstControlIsTheFirstTabStopShown()
{
    // The area is never shown, so only explicit hide and setEnabled calls affect the lookup.
    QWidget area;
    auto* layout = new QVBoxLayout(&area);
    auto* hidden = new QPushButton(QStringLiteral("Hidden"));
    auto* disabled = new QPushButton(QStringLiteral("Disabled"));
    auto* label = new QLabel(QStringLiteral("Caption"));
    auto* field = new QLineEdit;
    for (QWidget* each : {static_cast<QWidget*>(hidden), static_cast<QWidget*>(disabled), static_cast<QWidget*>(label),
                          static_cast<QWidget*>(field)})
        layout->addWidget(each);
    hidden->hide();
    disabled->setEnabled(false);
    // The hidden button, the disabled button and the label are all passed over for the line edit.
    QCOMPARE(firstControl(area), field);
    field->hide();
    // With no control left the result is nullptr, not the area or the label.
    QCOMPARE(firstControl(area), nullptr);

    // A scrolling page holds the controls; it is not one itself.
    auto* page = new QScrollArea;
    // Inserted first, so its button comes before everything else.
    layout->insertWidget(0, page);
    auto* inner = new QWidget;
    // The button is a child of inner before the scroll area takes inner.
    auto* button = new QPushButton(QStringLiteral("Choose dates"), inner);
    page->setWidget(inner);
    QCOMPARE(firstControl(area), button);
}

void TestKitInput::enterWalksTheDateRangeToOk()
{
    // The initial range runs from the first to the last day of one month, inside wider bounds.
    const DateRange initial{QDate(2026, 12, 1), QDate(2026, 12, 31)};
    DateRangeDialog dialog(initial, QDate(2020, 1, 1), QDate(2027, 12, 31));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Finds a calendar by object name, then the item view that holds its day grid and takes key
    // focus.
    const auto days = [&](const char* name) {
        return dialog.findChild<QCalendarWidget*>(QString::fromLatin1(name))->findChild<QAbstractItemView*>();
    };
    QTRY_VERIFY(days("startCalendar")->hasFocus());

    // A day moved with the arrows, then Enter: on to the last day, the dialog still open.
    QTest::keyClick(days("startCalendar"), Qt::Key_Right);
    QTest::keyClick(days("startCalendar"), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QTRY_VERIFY(days("endCalendar")->hasFocus());

    // Left moves the end from the 31st to the 30th, and keypad Enter accepts, giving the range
    // from the 2nd to the 30th.
    QTest::keyClick(days("endCalendar"), Qt::Key_Left);
    QTest::keyClick(days("endCalendar"), Qt::Key_Enter);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.range(), (DateRange{QDate(2026, 12, 2), QDate(2026, 12, 30)}));
}

// QTEST_MAIN creates the QApplication and runs the slots. The class is declared in this file, so
// its moc output is included here.
QTEST_MAIN(TestKitInput)
#include "tst_kit_input.moc"
