#include "app/theme_installer.h"
#include "core/theme/app_theme.h"
#include "features/common/announcement.h"
#include "features/common/busy_button.h"
#include "features/common/confirm_dialog.h"
#include "features/common/deliberate_combo_box.h"
#include "features/common/elided_combo_box.h"
#include "features/common/focus_parking.h"
#include "features/common/form_fields.h"
#include "features/common/message_bar.h"
#include "features/common/text_replacement.h"
#include "support/ui/accessible_events.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace virav;

// What a keyboard and a screen reader meet in the kit: one confirmation at a time, a drop-down's
// Enter taken once, outcomes read as alerts, busy buttons keeping the focus, the focus kept in view.
class TestKitSpeech : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void anEnterSentOnAfterTheListClosedChoosesNothing_data();
    void anEnterSentOnAfterTheListClosedChoosesNothing();
    void oneReplaceConfirmationHoldsTheKeyboard();
    void messagesAndOutcomesAreReadAsAlerts();
    void aHeldMessageStaysPastItsTime();
    void aWarningOrErrorStaysLongerTheLongerItIs_data();
    void aWarningOrErrorStaysLongerTheLongerItIs();
    void aMessageStaysWhileItIsReadAndGoesWhenDismissed_data();
    void aMessageStaysWhileItIsReadAndGoesWhenDismissed();
    void eachMessageIsAnnouncedOnce();
    void aBusyButtonKeepsTheFocusAndTakesNoPress_data();
    void aBusyButtonKeepsTheFocusAndTakesNoPress();
    void aBusyButtonIsNeverNameless();
    void aRowRebuiltUnderADialogGetsTheFocusBack();
    void aScrollingColumnShowsAFieldFocusedFromOutside();
};

namespace {

QAccessibleInterface* readingOf(QWidget& widget)
{
    return QAccessible::queryAccessibleInterface(&widget);
}

// A window shown and active, for what needs the keyboard focus.
void showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

}  // namespace

void TestKitSpeech::anEnterSentOnAfterTheListClosedChoosesNothing_data()
{
    QTest::addColumn<bool>("deliberate");
    QTest::newRow("drop-down") << false;
    QTest::newRow("deliberate drop-down") << true;
}

// A screen reader's bridge holds each key while the reader looks at it and posts it on afterwards.
// The Enter that chose an item then reached the closed list again, and chose again: two "Replace
// the message?" confirmations, neither with the keyboard.
void TestKitSpeech::anEnterSentOnAfterTheListClosedChoosesNothing()
{
    QFETCH(bool, deliberate);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::unique_ptr<ElidedComboBox> made(deliberate ? new DeliberateComboBox : new ElidedComboBox);
    ElidedComboBox* box = made.release();
    layout->addWidget(box);
    box->addItems({QStringLiteral("Reminder"), QStringLiteral("Final notice")});
    box->setCurrentIndex(-1);
    QSignalSpy activated(box, &QComboBox::activated);
    showActive(window);
    box->setFocus();

    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    QVERIFY(!list->isVisible());

    // The same key, posted on as the bridge does.
    QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::processEvents();
    QCOMPARE(activated.size(), 1);
    QCOMPARE(box->currentIndex(), 1);

    // The list still chooses when it is open again.
    box->showPopup();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(box->currentIndex(), 0);
}

void TestKitSpeech::oneReplaceConfirmationHoldsTheKeyboard()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* picker = new QPushButton(QStringLiteral("Insert template"), &window);
    auto* message = textArea(4, &window);
    layout->addWidget(picker);
    layout->addWidget(message);
    showActive(window);
    message->setPlainText(QStringLiteral("typed by hand"));
    TextReplacement replacement(*message);
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());

    QList<bool> answers;
    for (int offer = 0; offer < 2; ++offer)
        replacement.offer(QStringLiteral("Dear customer"), QStringLiteral("Reminder"),
                          [&answers](bool replaced) { answers << replaced; });
    QTRY_COMPARE(window.findChildren<ConfirmDialog*>(QStringLiteral("replaceMessageConfirm")).size(), 1);
    QPointer<ConfirmDialog> confirm = window.findChild<ConfirmDialog*>(QStringLiteral("replaceMessageConfirm"));
    QTRY_COMPARE(QApplication::activeWindow(), confirm.data());
    QVERIFY(confirm->isAncestorOf(QApplication::focusWidget()));

    // Esc reaches it, and the focus goes back to where the user asked from.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!confirm);
    QCOMPARE(answers, QList<bool>{false});
    QCOMPARE(message->toPlainText(), QStringLiteral("typed by hand"));
    QApplication::setActiveWindow(&window);  // as the window manager does once the dialog is gone
    QTRY_VERIFY(picker->hasFocus());

    // Once answered, the next offer asks again.
    replacement.offer(QStringLiteral("Dear customer"), QStringLiteral("Reminder"),
                      [&answers](bool replaced) { answers << replaced; });
    confirm = window.findChild<ConfirmDialog*>(QStringLiteral("replaceMessageConfirm"));
    QVERIFY(confirm);
    QTRY_COMPARE(QApplication::activeWindow(), confirm.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!confirm);
    QCOMPARE(answers, (QList<bool>{false, true}));
    QCOMPARE(message->toPlainText(), QStringLiteral("Dear customer"));
}

void TestKitSpeech::messagesAndOutcomesAreReadAsAlerts()
{
    QWidget screen;
    screen.resize(600, 400);
    MessageBar bar(&screen);
    auto* outcome = new QLabel(&screen);
    readAsAlert(*outcome);
    showActive(screen);

    const QString said = QStringLiteral("Synced \u2014 pushed 3, pulled 0.");
    bar.success(said);
    outcome->setText(said);
    for (QWidget* widget : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(outcome)}) {
        QAccessibleInterface* reading = readingOf(*widget);
        QVERIFY(reading);
        QCOMPARE(reading->role(), QAccessible::AlertMessage);
        QCOMPARE(reading->text(QAccessible::Name), said);
        // The text is the alert's name, not read a second time as a part of it.
        QCOMPARE(reading->childCount(), 0);
        QVERIFY(!reading->state().invisible);
    }

    // A message longer than the bar shows is read whole.
    const QString long_ = QStringLiteral("Sync failed: ") + QString(400, QLatin1Char('x'));
    bar.error(long_);
    QCOMPARE(readingOf(bar)->text(QAccessible::Name), QStringLiteral("Error: ") + long_);
}

void TestKitSpeech::aHeldMessageStaysPastItsTime()
{
    QWidget screen;
    screen.resize(600, 400);
    MessageBar bar(&screen);
    bar.setDuration(20);
    showActive(screen);
    bar.warning(QStringLiteral("That username is already taken."));
    bar.hold();
    QTest::qWait(100);
    QVERIFY(bar.isVisible());
    // A newer message goes after its time again.
    bar.success(QStringLiteral("Saved."));
    QTRY_VERIFY(!bar.isVisible());
}

void TestKitSpeech::aWarningOrErrorStaysLongerTheLongerItIs_data()
{
    QTest::addColumn<MessageBar::Tone>("tone");
    QTest::addColumn<bool>("grows");
    QTest::newRow("a success") << MessageBar::Tone::Success << false;
    QTest::newRow("a neutral note") << MessageBar::Tone::Neutral << false;
    QTest::newRow("a warning") << MessageBar::Tone::Warning << true;
    QTest::newRow("an error") << MessageBar::Tone::Error << true;
}

// Every message hid after four seconds: a long refusal went before a screen reader had read it.
void TestKitSpeech::aWarningOrErrorStaysLongerTheLongerItIs()
{
    QFETCH(MessageBar::Tone, tone);
    QFETCH(bool, grows);
    QWidget screen;
    screen.resize(600, 400);
    MessageBar bar(&screen);
    const QString brief = QStringLiteral("Saved.");
    const QString long_ = QString(200, QLatin1Char('w')).replace(QStringLiteral("wwww"), QStringLiteral("word "));
    QVERIFY(bar.durationFor(brief, tone) >= MessageBar::kDefaultDurationMs);
    if (!grows) {
        QCOMPARE(bar.durationFor(long_, tone), MessageBar::kDefaultDurationMs);
        return;
    }
    // About the pace of a slow reader: 200 characters take far longer than four seconds.
    QVERIFY(bar.durationFor(long_, tone) >= MessageBar::kDefaultDurationMs + 10000);
    QVERIFY(bar.durationFor(long_ + long_, tone) > bar.durationFor(long_, tone));

    // Shown, it stays that long.
    bar.setDuration(20);
    showActive(screen);
    bar.showMessage(long_, tone);
    QTest::qWait(300);
    QVERIFY(bar.isVisible());
}

void TestKitSpeech::aMessageStaysWhileItIsReadAndGoesWhenDismissed_data()
{
    QTest::addColumn<QString>("dismissal");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("a click") << "click";
}

// The focus on a message keeps it past its time; Escape or a click dismisses it, and the focus goes
// where the owner asked, not to the next control in the chain.
void TestKitSpeech::aMessageStaysWhileItIsReadAndGoesWhenDismissed()
{
    QFETCH(QString, dismissal);
    QWidget screen;
    screen.resize(600, 400);
    auto* layout = new QVBoxLayout(&screen);
    auto* before = new QLineEdit(&screen);
    auto* then = new QPushButton(QStringLiteral("Send"), &screen);
    layout->addWidget(before);
    layout->addWidget(then);
    MessageBar bar(&screen);
    bar.setDuration(20);
    showActive(screen);
    before->setFocus();
    bar.success(QStringLiteral("Blast done."));
    bar.takeFocus(*then);
    QTRY_VERIFY(bar.hasFocus());
    QTest::qWait(200);
    QVERIFY(bar.isVisible());
    if (dismissal == u"escape")
        QTest::keyClick(&bar, Qt::Key_Escape);
    else
        QTest::mouseClick(&bar, Qt::LeftButton);
    QVERIFY(!bar.isVisible());
    QCOMPARE(QApplication::focusWidget(), then);
}

// A bar that shows anew, and one that shows another message, are each spoken once; staying on
// screen, or moving with its owner, says nothing more.
void TestKitSpeech::eachMessageIsAnnouncedOnce()
{
    QWidget screen;
    screen.resize(600, 400);
    MessageBar bar(&screen);
    showActive(screen);
    test::AccessibleEvents told;
    const auto spoken = [&told, &bar] { return told.of(QAccessible::ObjectShow, &bar).size(); };
    const QString first = QStringLiteral("Error: ") + QString(120, QLatin1Char('x'));
    bar.showMessage(first, MessageBar::Tone::Error);
    QCOMPARE(spoken(), 1);
    QCOMPARE(told.of(QAccessible::ObjectShow, &bar).front().name, first);
    screen.resize(640, 420);
    QTest::qWait(100);
    QCOMPARE(spoken(), 1);
    bar.warning(QStringLiteral("Enter a note."));
    QCOMPARE(spoken(), 2);
    QCOMPARE(told.of(QAccessible::ObjectShow, &bar).back().name, QStringLiteral("Enter a note."));
    QVERIFY(told.of(QAccessible::Alert, &bar).size() <= 1);
}

void TestKitSpeech::aBusyButtonKeepsTheFocusAndTakesNoPress_data()
{
    QTest::addColumn<int>("press");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("click") << 0;
}

// Clock In, LAN Sync's Save, Test connection and Sync now: disabled while their action ran, they sent
// the focus to a nameless panel.
void TestKitSpeech::aBusyButtonKeepsTheFocusAndTakesNoPress()
{
    QFETCH(int, press);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* clock = new QPushButton(QStringLiteral("Clock In"), &window);
    auto* other = new QPushButton(QStringLiteral("Test connection"), &window);
    auto* signOut = new QPushButton(QStringLiteral("Sign out"), &window);
    clock->setAutoDefault(true);
    layout->addWidget(clock);
    layout->addWidget(other);
    layout->addWidget(signOut);
    QSignalSpy clicked(clock, &QPushButton::clicked);
    showActive(window);
    clock->setFocus();
    QTRY_VERIFY(clock->hasFocus());

    setBusyKeepingFocus(*clock, true);
    setBusyKeepingFocus(*other, true);
    QVERIFY(clock->hasFocus());
    QCOMPARE(readingOf(*clock)->text(QAccessible::Name), QStringLiteral("Clock In"));
    QCOMPARE(readingOf(*clock)->text(QAccessible::Description), QStringLiteral("Working"));
    QVERIFY(readingOf(*clock)->state().focused);
    // The button without the focus is simply unavailable.
    QVERIFY(!other->isEnabled());
    if (press == 0)
        QTest::mouseClick(clock, Qt::LeftButton);
    else
        QTest::keyClick(clock, Qt::Key(press));
    QCOMPARE(clicked.size(), 0);
    QVERIFY(clock->hasFocus());

    setBusyKeepingFocus(*clock, false);
    setBusyKeepingFocus(*other, false);
    QVERIFY(other->isEnabled());
    QCOMPARE(readingOf(*clock)->text(QAccessible::Description), QString());
    if (press == 0)
        QTest::mouseClick(clock, Qt::LeftButton);
    else
        QTest::keyClick(clock, Qt::Key(press));
    QCOMPARE(clicked.size(), 1);
}

// Save went nameless for a moment as its spinner took the text's place, and a screen reader said
// only "button".
void TestKitSpeech::aBusyButtonIsNeverNameless()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* save = new BusyButton(QStringLiteral("Save"), &window);
    layout->addWidget(save);
    showActive(window);
    test::AccessibleEvents told;
    save->setBusy(true);
    QCOMPARE(readingOf(*save)->text(QAccessible::Name), QStringLiteral("Save"));
    save->setBusy(false);
    QCOMPARE(readingOf(*save)->text(QAccessible::Name), QStringLiteral("Save"));
    QCOMPARE(readingOf(*save)->text(QAccessible::Description), QString());
    const QList<test::AccessibleEvents::Event> names = told.of(QAccessible::NameChanged, save);
    QVERIFY(!names.isEmpty());
    for (const test::AccessibleEvents::Event& event : names)
        QCOMPARE(event.name, QStringLiteral("Save"));
}

// Saving a role rebuilt the cards while its dialog was open; once the dialog closed, the focus went
// to "Hide menu": the window's focus widget, a new card's button, was not shown yet.
void TestKitSpeech::aRowRebuiltUnderADialogGetsTheFocusBack()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("Hide menu"), &window);
    auto* list = new QWidget(&window);
    auto* rows = new QVBoxLayout(list);
    layout->addWidget(first);
    layout->addWidget(list);
    const auto addRow = [list, rows](const QString& key) {
        auto* row = new QWidget;
        setFocusRowKey(*row, key);
        auto* edit = new QPushButton(QStringLiteral("Edit ") + key, row);
        edit->setObjectName(QStringLiteral("edit"));
        auto* inside = new QVBoxLayout(row);
        inside->addWidget(edit);
        rows->addWidget(row);
        Q_UNUSED(list);
        return edit;
    };
    addRow(QStringLiteral("a"));
    QPushButton* editB = addRow(QStringLiteral("b"));
    showActive(window);
    editB->setFocus();
    QTRY_VERIFY(editB->hasFocus());

    QDialog dialog(&window);
    dialog.setModal(true);
    auto* name = new QLineEdit(&dialog);
    Q_UNUSED(name);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);

    {
        const FocusReturn keep(*list);
        while (QLayoutItem* item = rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        addRow(QStringLiteral("a"));
        addRow(QStringLiteral("b"));
    }
    dialog.accept();
    QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), QStringLiteral("edit"));
    QCOMPARE(static_cast<QPushButton*>(focused)->text(), QStringLiteral("Edit b"));
    QVERIFY(!first->hasFocus());
}

// Tab from a tab bar above a form that scrolls, or assistive technology, put the focus on a field
// far out of sight ("Assigned agent" at y = -173).
void TestKitSpeech::aScrollingColumnShowsAFieldFocusedFromOutside()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* above = new QPushButton(QStringLiteral("Details"), &window);
    auto* content = new QWidget;
    auto* fields = new QVBoxLayout(content);
    QList<QLineEdit*> edits;
    for (int field = 0; field < 30; ++field) {
        edits << new QLineEdit(content);
        fields->addWidget(edits.back());
    }
    QScrollArea* column = scrollingColumn(content, &window);
    layout->addWidget(above);
    layout->addWidget(column);
    window.resize(300, 240);
    showActive(window);
    above->setFocus();

    const auto inView = [column](QWidget* field) {
        const QRect shown(field->mapTo(column->viewport(), QPoint(0, 0)), field->size());
        return column->viewport()->rect().contains(shown);
    };
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    QVERIFY(!inView(edits.front()));
    edits.front()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(inView(edits.front()));
    edits.back()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(inView(edits.back()));
}

QTEST_MAIN(TestKitSpeech)
#include "tst_kit_speech.moc"
