#include "app/theme_installer.h"
#include "core/theme/app_theme.h"
#include "features/clients/compliance_settings_dialog.h"
#include "features/collections/actions/log_activity_dialog.h"
#include "features/common/action_runner.h"
#include "features/common/busy_button.h"
#include "features/common/confirm_dialog.h"
#include "features/common/elided_combo_box.h"
#include "features/common/form_dialog.h"
#include "features/common/form_fields.h"
#include "features/common/line_under_field.h"
#include "features/common/message_bar.h"
#include "features/common/theme_roles.h"
#include "features/finance/cash_position_dialogs.h"
#include "features/team/leave_dialog.h"
#include "features/team/manual_time_card_dialog.h"
#include "features/team/moment_row.h"
#include "features/team/stand_in_time_pickers.h"
#include "features/team/time_pickers.h"
#include "features/users/role_form_dialog.h"
#include "features/users/user_form_dialog.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/assistive_input.h"
#include "support/ui/gallery.h"
#include "support/ui/refusal_reading.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/user_rows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace virav;

namespace {

// How the note field of NoteDialog is made: captioned as required, given a problem line of its own.
struct NoteField {
    bool required = false;
    bool problemLine = false;
};

// A form with one field whose save hands the write to the test, or refuses an empty field, or
// refuses the form as a whole when the note is "whole".
class NoteDialog : public FormDialog {
public:
    explicit NoteDialog(const QString& heading = QStringLiteral("Note"), QWidget* parent = nullptr, NoteField made = {})
        : FormDialog(parent),
          note(new QLineEdit)
    {
        setHeading(heading);
        note->setObjectName(QStringLiteral("note"));
        addField(made.required ? QStringLiteral("Note *") : QStringLiteral("Note"),
                 made.problemLine ? withProblemLine(note, fieldProblemLine(QStringLiteral("noteProblem"))) : note);
        addField(QStringLiteral("Second"), second);
        addButtons(QStringLiteral("Save"));
    }

    QLineEdit* note;
    QLineEdit* second = new QLineEdit;
    QPromise<void> write;
    int saves = 0;

protected:
    void save() override
    {
        ++saves;
        if (note->text().isEmpty()) {
            refuse(QStringLiteral("Enter a note."), *note);
            return;
        }
        if (note->text() == u"whole") {
            refuseForm(QStringLiteral("Nothing changed."));
            return;
        }
        write = QPromise<void>();
        write.start();
        submit(write.future());
    }
};

// A dialog with a one-line heading over a body of a given height that holds a list taller than it.
class ListDialog : public FormDialog {
public:
    // With a wrapped summary over the list, and a button beside it at the right end of the body.
    ListDialog(const QString& heading, HeadingLines lines, int bodyHeight, bool summary = false) : FormDialog(nullptr)
    {
        setHeading(heading, TextRole::Heading, lines);
        setBodyWidth(400);
        if (bodyHeight > 0)
            setBodyHeight(bodyHeight);
        if (summary) {
            auto* top = new QHBoxLayout;
            auto* line = new QLabel(QStringLiteral("33 / 33 columns shown \u00B7 1 account scanned"));
            line->setWordWrap(true);
            top->addWidget(line, 1);
            hideEmpty = new QPushButton(QStringLiteral("Hide empty"));
            top->addWidget(hideEmpty);
            body().addLayout(top);
        }
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        auto* intro = new QLabel(QString(60, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")));
        intro->setWordWrap(true);
        rows->addWidget(intro);
        for (int row = 0; row < 60; ++row)
            rows->addWidget(new QLabel(QStringLiteral("Row %1").arg(row)));
        column = scrollingColumn(list);
        body().addWidget(column, 1);
        addButtons(QStringLiteral("Save"));
    }

    QPushButton* hideEmpty = nullptr;  // with the summary only
    QScrollArea* column = nullptr;
};

// A form of so many one-line fields, for the room it takes.
class FieldsDialog : public FormDialog {
public:
    FieldsDialog(int fields, QWidget* parent) : FormDialog(parent)
    {
        setHeading(QStringLiteral("Fields"));
        addFields(fields);
        addButtons(QStringLiteral("Save"));
    }

    void addFields(int fields)
    {
        for (int field = 0; field < fields; ++field) {
            auto* edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("field"));
            addField(QStringLiteral("Field %1").arg(form().rowCount()), edit);
        }
    }
};

QRect inDialog(const QWidget& dialog, const QWidget& widget)
{
    return QRect(widget.mapTo(&dialog, QPoint(0, 0)), widget.size());
}

// Where each control that stands above `field` or beside it is, from the field: a refusal under the
// field must move none of them (a row made taller must not push down the field beside).
QMap<const QWidget*, QPoint> controlsAbove(const QWidget& dialog, const QWidget& field)
{
    const QRect at = inDialog(dialog, field);
    QMap<const QWidget*, QPoint> places;
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        const QRect place = inDialog(dialog, *control);
        if (control != &field && control->isVisible() && (control->focusPolicy() & Qt::TabFocus) &&
            place.top() <= at.bottom())
            places.insert(control, place.topLeft() - at.topLeft());
    }
    return places;
}

}  // namespace

Q_DECLARE_METATYPE(NoteField)

namespace {

// The fixture the application's dialogs open in: signed in as an administrator, with stand-ins for
// the date and time pickers.
struct DialogsFixture {
    std::shared_ptr<test::StandInTimePickers> times = std::make_shared<test::StandInTimePickers>();
    test::AccountDialogFixture f{QStringLiteral("admin"),
                                 test::kDialogNow,
                                 {timePickersProvider.overrideWithValue(std::shared_ptr<TimePickers>(times))}};
};

// A refusal of one of the application's dialogs: how the dialog opens, the change to a field that
// it refuses and the change that mends it, and what it then tells under which field.
struct DialogRefusal {
    std::function<FormDialog*(DialogsFixture&, QWidget& host)> open;
    std::function<void(DialogsFixture&, FormDialog&)> spoil;
    std::function<void(DialogsFixture&, FormDialog&)> mend;
    QString field;  // told with the refusal, focused
    QString text;
    QString line = QLatin1String(LineUnderField::kLineName);
    QString described = {};  // the field's own description, given back
};

QLineEdit& lineEdit(const FormDialog& dialog, const char* name)
{
    return *test::child<QLineEdit>(dialog, QLatin1String(name));
}

// Picks a moment for a team dialog's row through its "Change" button.
void pickMoment(DialogsFixture& fixture, FormDialog& dialog, const char* row, QDate day, QTime time = {})
{
    fixture.f.pickers->answer = day;
    fixture.times->answer = time;
    QTest::mouseClick(&test::child<MomentRow>(dialog, QLatin1String(row))->changeButton(), Qt::LeftButton);
}

}  // namespace

Q_DECLARE_METATYPE(DialogRefusal)

class TestFormDialog : public QObject {
    Q_OBJECT

private slots:
    // As the application shows them: Fusion under the theme's style sheet.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void fieldsAreCaptionedOnce();
    void enterSavesEscapeWritesNothing();
    void aWriteThatSucceedsCloses();
    void aWriteThatFailsKeepsTheForm();
    void whileBusyTheFocusWaitsOnTheNamedPrimaryButton();
    void aRefusalIsToldWithItsFieldUntilTheNextEdit_data();
    void aRefusalIsToldWithItsFieldUntilTheNextEdit();
    void everyDialogShowsItsRefusalUnderTheField_data();
    void everyDialogShowsItsRefusalUnderTheField();
    void aFocusedFieldOfATallFormComesIntoView();
    void theMessageBarHasItsOwnRoom();
    void aFloatingMessageCoversNoButton_data();
    void aFloatingMessageCoversNoButton();
    void aLongHeadingStaysOnScreen();
    void aHeadingOnOneLineAndABodyHeightKeepTheDialogShort();
    void aBodyOfAGivenHeightScrollsItsListNotItself();
    void aFormTakesTheRoomItsContentAsksFor_data();
    void aFormTakesTheRoomItsContentAsksFor();
    void aFormGrowsWithFieldsThatAppear();
    void aLongErrorKeepsTheDialogInItsWindow_data();
    void aLongErrorKeepsTheDialogInItsWindow();
    void runnerRunsOneActionAndTellsItsOutcome_data();
    void runnerRunsOneActionAndTellsItsOutcome();
    void runnerStepsDieWithTheirOwner();
    void confirmationsEnter_data();
    void confirmationsEnter();
    void aNarrowChoiceEndsInAnEllipsis();
    void aLongChoiceAsksForNoMoreRoomThanTheWidest();
    void aListOpensWithEveryChoiceInSight_data();
    void aListOpensWithEveryChoiceInSight();
    void aListIsMadeOnceItsBoxIsOnScreen_data();
    void aListIsMadeOnceItsBoxIsOnScreen();
    void aDisabledButtonLooksDisabled_data();
    void aDisabledButtonLooksDisabled();
};

void TestFormDialog::fieldsAreCaptionedOnce()
{
    NoteDialog dialog;
    auto* caption = qobject_cast<QLabel*>(dialog.findChild<QFormLayout*>()->labelForField(dialog.note));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Note"));
    QCOMPARE(caption->buddy(), dialog.note);
    QCOMPARE(dialog.note->accessibleName(), QStringLiteral("Note"));
    QCOMPARE(dialog.second->accessibleName(), QStringLiteral("Second"));
    // Cancel comes before the primary button, on screen and for Tab.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.cancelButton().x() < dialog.primaryButton().x());
    QCOMPARE(dialog.cancelButton().nextInFocusChain(), &dialog.primaryButton());
}

void TestFormDialog::enterSavesEscapeWritesNothing()
{
    {
        NoteDialog dialog;
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.note->setFocus();
        QTest::keyClicks(dialog.note, QStringLiteral("x"));
        QTest::keyClick(dialog.note, Qt::Key_Escape);
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(dialog.saves, 0);
    }
    NoteDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.note->setFocus();
    QTest::keyClicks(dialog.note, QStringLiteral("x"));
    QTest::keyClick(dialog.note, Qt::Key_Return);
    QCOMPARE(dialog.saves, 1);
    QVERIFY(dialog.isBusy());
    // A second Enter while the write runs saves nothing more.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(dialog.saves, 1);
}

void TestFormDialog::aWriteThatSucceedsCloses()
{
    NoteDialog dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    dialog.note->setText(QStringLiteral("called"));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    QVERIFY(dialog.isBusy());
    QVERIFY(dialog.primaryButton().isBusy());
    QVERIFY(!dialog.cancelButton().isEnabled());
    QVERIFY(!dialog.note->isEnabled());
    dialog.write.finish();
    QTRY_COMPARE(accepted.size(), 1);
    QVERIFY(!dialog.isBusy());
}

void TestFormDialog::aWriteThatFailsKeepsTheForm()
{
    NoteDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.note->setText(QStringLiteral("called"));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    dialog.write.setException(std::make_exception_ptr(std::runtime_error("disk full")));
    dialog.write.finish();
    QTRY_VERIFY(!dialog.isBusy());
    QCOMPARE(dialog.messageBar().text(), QStringLiteral("Error: disk full"));
    QCOMPARE(dialog.messageBar().tone(), MessageBar::Tone::Error);
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.size(), 0);
    QVERIFY(dialog.note->isEnabled());
    QCOMPARE(dialog.note->text(), QStringLiteral("called"));
    QVERIFY(dialog.cancelButton().isEnabled());
    QVERIFY(dialog.primaryButton().isEnabled());
}

void TestFormDialog::whileBusyTheFocusWaitsOnTheNamedPrimaryButton()
{
    NoteDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.note->setText(QStringLiteral("called"));
    dialog.second->setFocus();
    QTest::keyClick(dialog.second, Qt::Key_Return);
    QVERIFY(dialog.isBusy());
    // Not a disabled field's next control, nor a nameless panel: the button, read as working.
    QCOMPARE(QApplication::focusWidget(), &dialog.primaryButton());
    QAccessibleInterface* save = QAccessible::queryAccessibleInterface(&dialog.primaryButton());
    QCOMPARE(save->text(QAccessible::Name), QStringLiteral("Save"));
    QCOMPARE(save->text(QAccessible::Description), QStringLiteral("Working"));
    QCOMPARE(test::focusedReadings(dialog), QStringList{QStringLiteral("Save")});
    // A second Enter on it writes nothing more.
    QTest::keyClick(&dialog.primaryButton(), Qt::Key_Return);
    QCOMPARE(dialog.saves, 1);
    dialog.write.finish();
}

void TestFormDialog::aRefusalIsToldWithItsFieldUntilTheNextEdit_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<NoteField>("made");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QString>("message");
    QTest::addColumn<MessageBar::Tone>("tone");
    QTest::addColumn<QString>("atFault");    // the field told with the refusal, focused; none: the focus stays
    QTest::addColumn<QString>("line");       // the line under the field that shows it; none: the bar alone
    QTest::addColumn<QString>("described");  // the note's own description, before and after
    const QString made = QLatin1String(LineUnderField::kLineName);
    // A failed write is the first field's to mend, but not its fault.
    QTest::newRow("the store refuses the write")
        << "called" << NoteField{} << true << "Error: disk full" << MessageBar::Tone::Error << "note"
        << ""
        << "";
    QTest::newRow("the form refuses what a field holds")
        << "" << NoteField{} << false << "Enter a note." << MessageBar::Tone::Warning << "note" << made << "";
    QTest::newRow("the form refuses a required field") << "" << NoteField{.required = true} << false << "Enter a note."
                                                       << MessageBar::Tone::Warning << "note" << made << "Required";
    QTest::newRow("the field's own problem line shows it")
        << "" << NoteField{.problemLine = true} << false << "Enter a note." << MessageBar::Tone::Warning << "note"
        << "noteProblem"
        << "";
    QTest::newRow("the form refuses itself as a whole")
        << "whole" << NoteField{} << false << "Nothing changed." << MessageBar::Tone::Warning << ""
        << ""
        << "";
}

// A refusal from the store showed four seconds in a bar read as a frame, with the focus dropped.
void TestFormDialog::aRefusalIsToldWithItsFieldUntilTheNextEdit()
{
    QFETCH(QString, note);
    QFETCH(NoteField, made);
    QFETCH(bool, writeFails);
    QFETCH(QString, message);
    QFETCH(MessageBar::Tone, tone);
    QFETCH(QString, atFault);
    QFETCH(QString, line);
    QFETCH(QString, described);
    NoteDialog dialog(QStringLiteral("Note"), nullptr, made);
    QCOMPARE(dialog.note->accessibleDescription(), described);
    dialog.messageBar().setDuration(20);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.note->setText(note);
    dialog.second->setFocus();
    QTest::keyClick(dialog.second, Qt::Key_Return);
    if (writeFails) {
        dialog.write.setException(std::make_exception_ptr(std::runtime_error("disk full")));
        dialog.write.finish();
    }
    QTRY_VERIFY(!dialog.isBusy());
    QCOMPARE(dialog.messageBar().text(), message);
    QCOMPARE(dialog.messageBar().tone(), tone);
    // The field at fault (the first one for a failed write) has the focus and says why; a refusal
    // of no field leaves the focus where it was, and no field says it.
    if (atFault.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), dialog.second);
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog.second)->text(QAccessible::Description), QString());
    } else {
        QTRY_COMPARE(test::refusalMisread(*dialog.note, message, line), QString());
    }
    // The bar alone: no line under any field says it.
    if (line.isEmpty()) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            QVERIFY2(!label->isVisible() || label->text() != message || label->parentWidget() == &dialog.messageBar(),
                     qPrintable(label->objectName()));
    }
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&dialog.messageBar());
    QCOMPARE(bar->role(), QAccessible::AlertMessage);
    QCOMPARE(bar->text(QAccessible::Name), message);
    // It stays past the bar's time, until the next edit.
    QTest::qWait(100);
    QVERIFY(dialog.messageBar().isVisible());
    QTest::keyClicks(dialog.note, QStringLiteral("x"));
    QVERIFY(!dialog.messageBar().isVisible());
    QCOMPARE(test::refusalLeftOver(*dialog.note, message, described,
                                   line.isEmpty() ? QLatin1String(LineUnderField::kLineName) : line),
             QString());
    if (!line.isEmpty() && line != QLatin1String(LineUnderField::kLineName))
        QVERIFY(!dialog.findChild<QLabel*>(line)->isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QLatin1String(LineUnderField::kLineName)), nullptr);
}

void TestFormDialog::everyDialogShowsItsRefusalUnderTheField_data()
{
    QTest::addColumn<DialogRefusal>("refusal");
    const QString badAmount = QStringLiteral("Enter a valid amount.");
    QTest::newRow("log action: the promised amount") << DialogRefusal{
        .open =
            [](DialogsFixture& d, QWidget& host) {
                return new LogActivityDialog(d.f.container, d.f.addAccount(QStringLiteral("Juan")), &host);
            },
        .spoil =
            [](DialogsFixture&, FormDialog& dialog) {
                test::chooseData(*test::child<QComboBox>(dialog, QStringLiteral("actionType")), QStringLiteral("ptp"));
                lineEdit(dialog, "ptpAmount").setText(QStringLiteral("12x"));
            },
        .mend = [](DialogsFixture&,
                   FormDialog& dialog) { lineEdit(dialog, "ptpAmount").setText(QStringLiteral("12")); },
        .field = QStringLiteral("ptpAmount"),
        .text = badAmount};
    QTest::newRow("compliance: the past-due override") << DialogRefusal{
        .open = [](DialogsFixture& d, QWidget& host) { return new ComplianceSettingsDialog(d.f.container, &host); },
        .spoil =
            [](DialogsFixture&, FormDialog& dialog) {
                QVERIFY(QTest::qWaitFor([&] { return lineEdit(dialog, "pastDueOverride").isEnabled(); }));
                test::retype(lineEdit(dialog, "pastDueOverride"), QStringLiteral("1x"));
            },
        .mend = [](DialogsFixture&,
                   FormDialog& dialog) { test::retype(lineEdit(dialog, "pastDueOverride"), QStringLiteral("10")); },
        .field = QStringLiteral("pastDueOverride"),
        .text = QStringLiteral("Past-due override (days) must be a whole number from 0 to 2147483647.")};
    QTest::newRow("compliance: an end before the start") << DialogRefusal{
        .open = [](DialogsFixture& d, QWidget& host) { return new ComplianceSettingsDialog(d.f.container, &host); },
        .spoil =
            [](DialogsFixture&, FormDialog& dialog) {
                auto* end = test::child<QComboBox>(dialog, QStringLiteral("endHour"));
                QVERIFY(QTest::qWaitFor([&] { return end->isEnabled(); }));
                test::chooseData(*end, 3);
            },
        .mend =
            [](DialogsFixture&, FormDialog& dialog) {
                test::chooseData(*test::child<QComboBox>(dialog, QStringLiteral("endHour")), 20);
            },
        .field = QStringLiteral("endHour"),
        .text = QStringLiteral("The call window must end after it starts.")};
    QTest::newRow("new fund: the amount") << DialogRefusal{
        .open = [](DialogsFixture& d, QWidget& host) { return new FundDialog(d.f.container, &host); },
        .spoil =
            [](DialogsFixture&, FormDialog& dialog) {
                test::retype(lineEdit(dialog, "locationField"), QStringLiteral("Bank"));
                test::retype(lineEdit(dialog, "amountField"), QStringLiteral("fifty"));
            },
        .mend = [](DialogsFixture&,
                   FormDialog& dialog) { test::retype(lineEdit(dialog, "amountField"), QStringLiteral("50")); },
        .field = QStringLiteral("amountField"),
        .text = badAmount};
    QTest::newRow("new liability: the amount") << DialogRefusal{
        .open = [](DialogsFixture& d, QWidget& host) { return new LiabilityDialog(d.f.container, &host); },
        .spoil =
            [](DialogsFixture&, FormDialog& dialog) {
                test::retype(lineEdit(dialog, "groupField"), QStringLiteral("Payables"));
                test::retype(lineEdit(dialog, "labelField"), QStringLiteral("Phase 2"));
                test::retype(lineEdit(dialog, "amountField"), QStringLiteral("1e400"));
            },
        .mend = [](DialogsFixture&,
                   FormDialog& dialog) { test::retype(lineEdit(dialog, "amountField"), QStringLiteral("-50")); },
        .field = QStringLiteral("amountField"),
        .text = badAmount};
    QTest::newRow("manual time card: a clock-out before the clock-in") << DialogRefusal{
        .open =
            [](DialogsFixture& d, QWidget& host) {
                return new ManualTimeCardDialog(
                    d.f.container, {test::storeUser(d.f.temp.db(), {.username = QStringLiteral("mia")})}, &host);
            },
        .spoil = [](DialogsFixture& d,
                    FormDialog& dialog) { pickMoment(d, dialog, "clockOut", QDate(2026, 3, 9), QTime(9, 0)); },
        .mend = [](DialogsFixture& d,
                   FormDialog& dialog) { pickMoment(d, dialog, "clockOut", QDate(2026, 3, 10), QTime(10, 0)); },
        .field = QStringLiteral("clockOutChange"),
        .text = QStringLiteral("The clock-out is before the clock-in.")};
    QTest::newRow("leave: an end before the start") << DialogRefusal{
        .open = [](DialogsFixture& d,
                   QWidget& host) { return new LeaveDialog(d.f.container, QStringLiteral("agent-1"), &host); },
        .spoil = [](DialogsFixture& d, FormDialog& dialog) { pickMoment(d, dialog, "to", QDate(2026, 3, 8)); },
        .mend = [](DialogsFixture& d, FormDialog& dialog) { pickMoment(d, dialog, "to", QDate(2026, 3, 12)); },
        .field = QStringLiteral("toChange"),
        .text = QStringLiteral("The leave ends before it starts.")};
    QTest::newRow("role: a name too long") << DialogRefusal{
        .open = [](DialogsFixture& d, QWidget& host) { return new RoleFormDialog(d.f.container, std::nullopt, &host); },
        .spoil = [](DialogsFixture&,
                    FormDialog& dialog) { test::retype(lineEdit(dialog, "roleName"), QString(200, QLatin1Char('r'))); },
        .mend = [](DialogsFixture&,
                   FormDialog& dialog) { test::retype(lineEdit(dialog, "roleName"), QStringLiteral("Collector")); },
        .field = QStringLiteral("roleName"),
        .text = QStringLiteral("Role Name: at most %1 characters.").arg(RoleFormDialog::kLongestName)};
    // Told on the field's own problem line, in red; the field is described as required before and after.
    QTest::newRow("user: a user name taken") << DialogRefusal{
        .open =
            [](DialogsFixture& d, QWidget& host) {
                test::storeUser(d.f.temp.db(), {.username = QStringLiteral("mia")});
                return new UserFormDialog(d.f.container, std::nullopt, &host);
            },
        .spoil =
            [](DialogsFixture&, FormDialog& dialog) {
                test::retype(lineEdit(dialog, "fullName"), QStringLiteral("Mia"));
                test::retype(lineEdit(dialog, "username"), QStringLiteral("mia"));
                test::retype(lineEdit(dialog, "password"), QStringLiteral("123456"));
            },
        .mend = [](DialogsFixture&,
                   FormDialog& dialog) { test::retype(lineEdit(dialog, "username"), QStringLiteral("mia2")); },
        .field = QStringLiteral("username"),
        .text = QStringLiteral("That username is already taken."),
        .line = QStringLiteral("usernameProblem"),
        .described = QStringLiteral("Required")};
}

// Each dialog that refuses what a field holds shows why under that field, where the eye is, and
// keeps to its room; the next change to the form takes it away.
void TestFormDialog::everyDialogShowsItsRefusalUnderTheField()
{
    QFETCH(DialogRefusal, refusal);
    DialogsFixture fixture;
    QWidget host;
    host.resize(1280, 800);
    host.show();
    FormDialog* dialog = refusal.open(fixture, host);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    refusal.spoil(fixture, *dialog);
    auto* field = test::child<QWidget>(*dialog, refusal.field);
    QCOMPARE(field->accessibleDescription(), refusal.described);
    // As read before the refusal (a text box with none of its own is read by its hint).
    const QString readBefore = QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
    test::settleLayouts();
    const QMap<const QWidget*, QPoint> above = controlsAbove(*dialog, *field);
    QVERIFY(!above.isEmpty());
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(test::refusalMisread(*field, refusal.text, refusal.line), QString());
    test::settleLayouts();
    QVERIFY(QRect(QPoint(0, 0), host.size()).contains(QRect(QPoint(0, 0), dialog->size())));
    QVERIFY(dialog->rect().contains(inDialog(*dialog, dialog->primaryButton())));
    QCOMPARE(test::refusalMisread(*field, refusal.text, refusal.line), QString());
    QCOMPARE(controlsAbove(*dialog, *field), above);
    refusal.mend(fixture, *dialog);
    QCOMPARE(test::refusalLeftOver(*field, refusal.text, readBefore, refusal.line), QString());
    QCOMPARE(field->accessibleDescription(), refusal.described);
    QVERIFY(dialog->isVisible());
}

// Edit Role's name, the account dialog's "Assigned agent": focused from outside the body's scroll
// area, a field stayed out of sight.
void TestFormDialog::aFocusedFieldOfATallFormComesIntoView()
{
    QWidget parent;
    parent.resize(960, 600);
    parent.show();
    FieldsDialog dialog(40, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    test::settleLayouts();
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("formScroll"));
    const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>(QStringLiteral("field"));
    const auto inView = [scroll](const QWidget* field) {
        return scroll->viewport()->rect().contains(
            QRect(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size()));
    };
    dialog.primaryButton().setFocus();
    QVERIFY(!inView(edits.back()));
    edits.back()->setFocus(Qt::BacktabFocusReason);
    QTRY_VERIFY(inView(edits.back()));
    dialog.primaryButton().setFocus();
    edits.front()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(inView(edits.front()));
}

void TestFormDialog::theMessageBarHasItsOwnRoom()
{
    NoteDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);  // empty: refused
    QCOMPARE(dialog.messageBar().text(), QStringLiteral("Enter a note."));
    QCOMPARE(dialog.messageBar().tone(), MessageBar::Tone::Warning);
    QTRY_VERIFY(dialog.messageBar().isVisible());
    QTRY_VERIFY(dialog.buttonBox().geometry().top() >= dialog.messageBar().geometry().bottom());
    const QRect bar = inDialog(dialog, dialog.messageBar());
    for (QWidget* covered :
         std::initializer_list<QWidget*>{&dialog.cancelButton(), &dialog.primaryButton(), dialog.note, dialog.second})
        QVERIFY2(!bar.intersects(inDialog(dialog, *covered)), qPrintable(covered->objectName()));
}

void TestFormDialog::aFloatingMessageCoversNoButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("disabledAtTheBottom");
    QTest::newRow("nothing at the bottom") << 0 << false;
    QTest::newRow("a bottom row of buttons") << 3 << false;
    QTest::newRow("a bottom row of many buttons") << 7 << false;
    // A disabled button is no control to keep free.
    QTest::newRow("disabled buttons only") << 3 << true;
}

void TestFormDialog::aFloatingMessageCoversNoButton()
{
    QFETCH(int, buttons);
    QFETCH(bool, disabledAtTheBottom);
    // A screen at the smallest window's size: its content above a row of buttons at the bottom.
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLabel(QStringLiteral("content")), 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch();
    for (int i = 0; i < buttons; ++i) {
        auto* button = new QPushButton(QStringLiteral("Action %1").arg(i));
        button->setEnabled(!disabledAtTheBottom);
        row->addWidget(button);
    }
    auto* bar = new MessageBar(&page);
    page.resize(960, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    bar->success(QStringLiteral("Saved. ") + QString(40, QLatin1Char('x')));
    QVERIFY(bar->isVisible());
    const QRect box = bar->geometry();
    QVERIFY(page.rect().contains(box));
    bool lifted = false;
    for (const QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->isEnabled())
            QVERIFY2(!box.intersects(button->geometry()), qPrintable(button->text()));
        lifted = lifted || box.bottom() < button->geometry().top();
    }
    // Nothing to keep free: it stays at the bottom, over the row.
    QCOMPARE(lifted, buttons > 0 && !disabledAtTheBottom);

    // A resize places it again.
    page.resize(1100, 640);
    QTRY_COMPARE(page.width(), 1100);
    for (const QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->isEnabled())
            QVERIFY2(!bar->geometry().intersects(button->geometry()), qPrintable(button->text()));
    }
}

void TestFormDialog::aLongHeadingStaysOnScreen()
{
    const QString name(300, QLatin1Char('W'));
    NoteDialog dialog(name);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.width() <= dialog.screen()->availableGeometry().width());
    auto* heading = dialog.findChild<QLabel*>(QStringLiteral("dialogTitle"));
    QVERIFY(heading);
    QVERIFY(heading->text().endsWith(QChar(0x2026)));
    QCOMPARE(heading->toolTip(), name);
    QCOMPARE(heading->accessibleName(), name);
    // The buttons are inside the dialog, not pushed off its edge.
    QVERIFY(dialog.rect().contains(inDialog(dialog, dialog.primaryButton())));
}

void TestFormDialog::aHeadingOnOneLineAndABodyHeightKeepTheDialogShort()
{
    const QString heading = QStringLiteral("Align columns \u00B7 ") +
                            QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("Bank "));
    ListDialog tall(heading, FormDialog::HeadingLines::Wrap, 0);
    ListDialog kept(heading, FormDialog::HeadingLines::One, 300);
    kept.show();
    QVERIFY(QTest::qWaitForWindowExposed(&kept));
    auto* title = kept.findChild<QLabel*>(QStringLiteral("dialogTitle"));
    QVERIFY(title);
    QVERIFY(title->text().endsWith(QChar(0x2026)));
    QVERIFY(heading.startsWith(title->text().chopped(1)));
    QVERIFY(title->height() < 2 * title->fontMetrics().lineSpacing());
    QCOMPARE(title->toolTip(), heading);
    QCOMPARE(title->accessibleName(), heading);
    // Without a body height the dialog asks for all of its list, as far as the screen has room; with
    // one, for that height alone.
    QVERIFY(tall.sizeHint().height() > kept.sizeHint().height() + 50);
    QVERIFY(tall.sizeHint().height() <= tall.screen()->availableGeometry().height());
    QVERIFY2(kept.sizeHint().height() < 500, qPrintable(QString::number(kept.sizeHint().height())));
    // Squeezed, the body gives up room and the list scrolls; the buttons stay inside the dialog.
    kept.resize(kept.width(), kept.minimumSizeHint().height());
    QTRY_VERIFY(kept.height() < 300);
    QVERIFY(kept.rect().contains(inDialog(kept, kept.primaryButton())));
}

// A wrapped summary over the list must not make the body as tall as the whole list: the dialog's
// own scroll area would then scroll, its bar cutting into the body's width, the body scrolling
// sideways and the button at the right end cut.
void TestFormDialog::aBodyOfAGivenHeightScrollsItsListNotItself()
{
    ListDialog dialog(QStringLiteral("Columns"), FormDialog::HeadingLines::One, 300, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    test::settleLayouts();
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("formScroll"));
    QVERIFY(scroll);
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    QVERIFY(dialog.column->verticalScrollBar()->maximum() > 0);
    const QRect button(dialog.hideEmpty->mapTo(scroll->viewport(), QPoint(0, 0)), dialog.hideEmpty->size());
    QVERIFY(scroll->viewport()->rect().contains(button));
}

void TestFormDialog::aFormTakesTheRoomItsContentAsksFor_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("a short form in the smallest window") << 2 << QSize(960, 600) << false;
    QTest::newRow("a form taller than 410 pixels in a larger window") << 7 << QSize(1280, 800) << false;
    QTest::newRow("a tall form in the smallest window") << 40 << QSize(960, 600) << true;
    QTest::newRow("a tall form in a larger window") << 40 << QSize(1280, 800) << true;
    // With its own title bar, a dialog as tall as such a window ran below the screen's edge.
    QTest::newRow("a tall form over a window that fills the screen")
        << 40 << QGuiApplication::primaryScreen()->availableGeometry().size() << true;
}

void TestFormDialog::aFormTakesTheRoomItsContentAsksFor()
{
    QFETCH(int, fields);
    QFETCH(QSize, window);
    QFETCH(bool, scrolls);
    QWidget parent;
    parent.resize(window);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    FieldsDialog dialog(fields, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    test::settleLayouts();

    QVERIFY2(dialog.height() <= window.height(), qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.width() <= window.width());
    // Room is left on the screen for the dialog's title bar.
    const QSize screen = dialog.screen()->availableGeometry().size();
    QVERIFY2(dialog.height() + 40 <= screen.height(), qPrintable(QString::number(dialog.height())));
    // The buttons stay in view whatever the body holds.
    QVERIFY(dialog.rect().contains(inDialog(dialog, dialog.buttonBox())));
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("formScroll"));
    QVERIFY(scroll);
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>(QStringLiteral("field"));
    QCOMPARE(edits.size(), fields);
    if (scrolls) {
        // All the room there is, less what a window's frame takes.
        QVERIFY2(dialog.height() >= std::min(window.height(), screen.height()) - 60,
                 qPrintable(QString::number(dialog.height())));
        return;
    }
    // Every field in view without scrolling, at the height it asks for.
    for (const QLineEdit* edit : edits) {
        QVERIFY(
            scroll->viewport()->rect().contains(QRect(edit->mapTo(scroll->viewport(), QPoint(0, 0)), edit->size())));
        QCOMPARE(edit->height(), edit->sizeHint().height());
    }
}

void TestFormDialog::aFormGrowsWithFieldsThatAppear()
{
    QWidget parent;
    parent.resize(960, 600);
    parent.show();
    FieldsDialog dialog(2, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int shortHeight = dialog.height();
    // Shown low on the screen, as a dialog centred on a short one is: growing must not take its
    // buttons past the screen's edge, whether it grows to its content or its layout grows it.
    const QRect available = dialog.screen()->availableGeometry();
    const auto onScreen = [&dialog, &available] { return available.contains(dialog.frameGeometry()); };
    dialog.move(dialog.x(), available.bottom() - shortHeight - 60);
    dialog.addFields(4);
    QTRY_VERIFY(dialog.height() > shortHeight);
    test::settleLayouts();
    QTRY_VERIFY(onScreen());
    dialog.move(dialog.x(), available.bottom() - dialog.height() - 10);
    QVERIFY(onScreen());
    dialog.setMinimumHeight(dialog.height() + 40);
    QTRY_VERIFY(dialog.height() >= dialog.minimumHeight());
    QTRY_VERIFY(onScreen());
    dialog.setMinimumHeight(0);
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("formScroll"));
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    // Past the room, it stops at the window's height and the body scrolls.
    dialog.addFields(40);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(dialog.height() <= 600);
    QVERIFY(dialog.rect().contains(inDialog(dialog, dialog.buttonBox())));
}

void TestFormDialog::aLongErrorKeepsTheDialogInItsWindow_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("a stored row without a blank") << QStringLiteral("CHECK failed: OperationalExpense{uuid=") +
                                                         QString(1600, QLatin1Char('x')) + QStringLiteral("}");
    QTest::newRow("many words") << QStringLiteral("row ").repeated(500).trimmed();
    QTest::newRow("one word of 280 letters") << QString(280, QLatin1Char('M'));
}

void TestFormDialog::aLongErrorKeepsTheDialogInItsWindow()
{
    QFETCH(QString, message);
    QWidget parent;
    parent.resize(960, 600);
    parent.show();
    NoteDialog dialog(QStringLiteral("Note"), &parent);
    dialog.resize(400, dialog.sizeHint().height());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int width = dialog.width();
    dialog.note->setText(QStringLiteral("called"));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    dialog.write.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    dialog.write.finish();
    QTRY_VERIFY(!dialog.isBusy());
    test::settleLayouts();

    const QString whole = QStringLiteral("Error: ") + message;
    QCOMPARE(dialog.messageBar().text(), whole);
    QCOMPARE(dialog.messageBar().accessibleName(), whole);
    QCOMPARE(dialog.width(), width);
    QVERIFY2(dialog.height() <= 600, qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.rect().contains(inDialog(dialog, dialog.buttonBox())));
    QVERIFY(dialog.rect().contains(inDialog(dialog, dialog.messageBar())));
    // Past a few lines it is cut with "…"; the whole of it is in the tooltip.
    auto* shown = dialog.messageBar().findChild<QLabel*>(QStringLiteral("messageText"));
    QVERIFY(shown);
    if (whole.size() > 300) {
        QVERIFY(shown->text().endsWith(QChar(0x2026)));
        QCOMPARE(shown->toolTip(), whole);
    }
    QVERIFY(shown->height() >= shown->heightForWidth(shown->width()));
}

void TestFormDialog::runnerRunsOneActionAndTellsItsOutcome_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    QTest::newRow("done") << false << "Done: 7." << int(MessageBar::Tone::Success);
    QTest::newRow("failed") << true << "Error: hub down" << int(MessageBar::Tone::Error);
}

void TestFormDialog::runnerRunsOneActionAndTellsItsOutcome()
{
    QFETCH(bool, fails);
    QFETCH(QString, text);
    QFETCH(int, tone);
    QObject owner;
    QStringList told;
    QList<int> tones;
    ActionRunner runner(
        [&](const QString& message, ActionRunner::Tone given) {
            told << message;
            tones << int(given);
        },
        &owner);
    QSignalSpy busy(&runner, &ActionRunner::busyChanged);

    QVERIFY(runner.begin());
    QVERIFY(!runner.begin());  // one at a time
    QPromise<int> step;
    step.start();
    bool nextRan = false;
    runner.after(step.future(), [&](int value) {
        nextRan = true;
        runner.finish(QStringLiteral("Done: %1.").arg(value), ActionRunner::Tone::Success);
    });
    if (fails)
        step.setException(std::make_exception_ptr(std::runtime_error("hub down")));
    else
        step.addResult(7);
    step.finish();
    QTRY_VERIFY(!runner.isBusy());
    QCOMPARE(nextRan, !fails);
    QCOMPARE(told, QStringList{text});
    QCOMPARE(tones, QList<int>{tone});
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    // A step that throws fails the action too.
    QVERIFY(runner.begin());
    runner.after(QtFuture::makeReadyFuture(), [] { throw std::runtime_error("bad file"); });
    QTRY_VERIFY(!runner.isBusy());
    QCOMPARE(told.back(), QStringLiteral("Error: bad file"));
}

void TestFormDialog::runnerStepsDieWithTheirOwner()
{
    bool ran = false;
    QPromise<void> step;
    step.start();
    {
        QObject owner;
        auto* runner = new ActionRunner([](const QString&, ActionRunner::Tone) {}, &owner);
        QVERIFY(runner->begin());
        runner->after(step.future(), [&] { ran = true; });
    }
    step.finish();
    test::settle();  // serves the step's continuation, were it still queued: it must stay dropped
    QVERIFY(!ran);
}

void TestFormDialog::confirmationsEnter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("drawnRed");
    QTest::addColumn<QString>("read");
    QTest::newRow("destructive: Enter cancels")
        << int(ConfirmDialog::Kind::Destructive) << "cancelButton" << int(QDialog::Rejected) << true << "Cancel";
    QTest::newRow("normal: Enter confirms")
        << int(ConfirmDialog::Kind::Normal) << "confirmButton" << int(QDialog::Accepted) << false << "Delete all";
}

void TestFormDialog::confirmationsEnter()
{
    QFETCH(int, kind);
    QFETCH(QString, focused);
    QFETCH(int, result);
    QFETCH(bool, drawnRed);
    QFETCH(QString, read);
    QWidget parent;
    parent.show();
    ConfirmDialog dialog(QStringLiteral("Clear All Accounts?"), QStringLiteral("Sure?"), QStringLiteral("Delete all"),
                         ConfirmDialog::Kind(kind), &parent);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Drawn, not only marked: the kind is set after the button box has styled the button.
    const QImage button = dialog.confirmButton().grab().toImage();
    const QColor fill = button.pixelColor(button.width() / 8, button.height() / 2);
    QCOMPARE(fill.rgb() == QColor::fromRgba(AppTheme::light().danger).rgb(), drawnRed);
    QVERIFY(dialog.focusWidget());
    QCOMPARE(dialog.focusWidget()->objectName(), focused);
    // A screen reader finds the focus on the button alone, not also on the box of buttons around it.
    QCOMPARE(test::focusedReadings(dialog), QStringList{read});
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toInt(), result);
}

void TestFormDialog::aNarrowChoiceEndsInAnEllipsis()
{
    const QString name = QStringLiteral("Banco de Oro Universal Savings and Loans Association of the Philippines");
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    ElidedComboBox elided;
    elided.addItem(name);
    QComboBox reference;  // what the elided box must look like: the cut text, drawn plainly
    for (QComboBox* box : {static_cast<QComboBox*>(&elided), &reference}) {
        box->setFixedWidth(180);
        box->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(box);
    }
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QStyleOptionComboBox option;
    option.initFrom(&elided);
    option.editable = false;
    const QRect field =
        elided.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &elided);
    const QString shown = elided.fontMetrics().elidedText(name, Qt::ElideRight, field.width());
    QVERIFY(shown.endsWith(QChar(0x2026)));
    reference.addItem(shown);
    QCOMPARE(elided.grab().toImage(), reference.grab().toImage());
    QCOMPARE(elided.currentText(), name);  // the value itself stays whole
}

void TestFormDialog::aLongChoiceAsksForNoMoreRoomThanTheWidest()
{
    const auto hintWith = [](QComboBox&& box, const QString& choice) {
        box.addItem(choice);
        return box.sizeHint().width();
    };
    const QString shortChoice = QStringLiteral("Metro Savings Bank");
    // Choices of usual length ask for what a plain box asks for.
    QCOMPARE(hintWith(ElidedComboBox(), shortChoice), hintWith(QComboBox(), shortChoice));
    // A name of 300 letters without a blank asks for no more than one of 80 would.
    const QString longChoice = QStringLiteral("Metropolitan").repeated(25);
    const int longHint = hintWith(ElidedComboBox(), longChoice);
    QVERIFY2(longHint < hintWith(QComboBox(), longChoice) / 4, qPrintable(QString::number(longHint)));
    QCOMPARE(longHint, hintWith(ElidedComboBox(), longChoice.left(80)));
    ElidedComboBox box;
    box.addItem(longChoice);
    QCOMPARE(box.minimumSizeHint().width(), longHint);
}

void TestFormDialog::aListIsMadeOnceItsBoxIsOnScreen_data()
{
    QTest::addColumn<bool>("dense");
    QTest::addColumn<bool>("opened");
    QTest::newRow("made after the first drawing") << false << false;
    QTest::newRow("a dense filter's") << true << false;
    QTest::newRow("opened before that") << false << true;
}

// A drop-down made by a screen makes its pop-up list once it is on screen, not while the screen is
// styled; the list then looks as a plain box's list does and offers every choice.
void TestFormDialog::aListIsMadeOnceItsBoxIsOnScreen()
{
    QFETCH(bool, dense);
    QFETCH(bool, opened);
    const auto listWindow = [](const QComboBox& box) {
        const QList<QWidget*> children = box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        const auto found =
            std::find_if(children.begin(), children.end(), [](const QWidget* child) { return child->isWindow(); });
        return found == children.end() ? nullptr : *found;
    };
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* elided = new ElidedComboBox(&page);
    auto* plain = new QComboBox(&page);
    const QStringList choices{QStringLiteral("All agents"), QStringLiteral("Maria Santos"),
                              QStringLiteral("Jose Reyes"), QStringLiteral("Ana Cruz")};
    for (QComboBox* box : {static_cast<QComboBox*>(elided), plain}) {
        box->setProperty(AppTheme::kDenseProperty, dense);
        box->addItems(choices);
        layout->addWidget(box);
    }
    page.ensurePolished();
    QVERIFY(listWindow(*plain) != nullptr);  // a plain box makes its list as the style sheet sets its font
    QCOMPARE(listWindow(*elided), nullptr);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    if (opened)
        elided->showPopup();
    QTRY_VERIFY(listWindow(*elided) != nullptr);
    QCOMPARE(elided->view()->font(), plain->view()->font());
    QCOMPARE(listWindow(*elided)->font(), listWindow(*plain)->font());
    QCOMPARE(elided->view()->model()->rowCount(), qsizetype(choices.size()));
    for (int row = 0; row < choices.size(); ++row)
        QCOMPARE(elided->view()->model()->index(row, 0).data().toString(), choices[row]);
    QCOMPARE(elided->sizeHint(), plain->sizeHint());
    if (opened) {
        QTRY_VERIFY(elided->view()->isVisible());
        elided->hidePopup();
    }
}

void TestFormDialog::aListOpensWithEveryChoiceInSight_data()
{
    QTest::addColumn<int>("choices");
    QTest::addColumn<bool>("dense");
    QTest::newRow("the four access roles") << 4 << false;
    QTest::newRow("a filter's few choices") << 3 << true;
    QTest::newRow("more than the list shows scrolls") << 14 << false;
}

void TestFormDialog::aListOpensWithEveryChoiceInSight()
{
    QFETCH(int, choices);
    QFETCH(bool, dense);
    QWidget page;
    auto* box = new ElidedComboBox(&page);
    box->setProperty(AppTheme::kDenseProperty, dense);
    for (int choice = 1; choice <= choices; ++choice)
        box->addItem(QStringLiteral("Choice %1").arg(choice));
    page.resize(400, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    test::settleLayouts();
    const int shown = std::min(choices, box->maxVisibleItems());
    // Every row up to the list's limit lies whole inside the open list; only a longer list scrolls.
    for (int row = 0; row < shown; ++row) {
        const QRect rect = list->visualRect(box->model()->index(row, 0));
        QVERIFY2(rect.top() >= 0 && rect.bottom() < list->viewport()->height(),
                 qPrintable(QStringLiteral("row %1 at %2-%3 of %4")
                                .arg(row + 1)
                                .arg(rect.top())
                                .arg(rect.bottom())
                                .arg(list->viewport()->height())));
    }
    QCOMPARE(list->verticalScrollBar()->maximum() > 0, choices > box->maxVisibleItems());
    box->hidePopup();
}

void TestFormDialog::aDisabledButtonLooksDisabled_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("filled") << QString();
    QTest::newRow("outlined") << QString::fromLatin1(AppTheme::kOutlinedButton);
    QTest::newRow("danger outlined") << QString::fromLatin1(AppTheme::kDangerOutlinedButton);
    QTest::newRow("danger") << QString::fromLatin1(AppTheme::kDangerButton);
}

void TestFormDialog::aDisabledButtonLooksDisabled()
{
    QFETCH(QString, kind);
    QWidget page;
    page.setStyleSheet(AppTheme::light().styleSheet(QApplication::font().family(), {}));
    auto* layout = new QVBoxLayout(&page);
    QPushButton* buttons[2];
    for (QPushButton*& button : buttons) {
        button = new QPushButton(QStringLiteral("Compliance"), &page);
        if (!kind.isEmpty())
            button->setProperty(AppTheme::kButtonStyleProperty, kind);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    buttons[1]->setEnabled(false);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(buttons[0]->size(), buttons[1]->size());
    QVERIFY(buttons[0]->grab().toImage() != buttons[1]->grab().toImage());
}

QTEST_MAIN(TestFormDialog)
#include "tst_form_dialog.moc"
