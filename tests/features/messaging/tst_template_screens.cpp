/*
 * Exercises the template screens, the template form with its rich editor toolbar, the
 * demand-letter preview and the account detail dialog's demand-letter button through simulated
 * mouse and keyboard input, then reads back the stored message template rows. Each test builds a
 * Fixture. It wraps an account dialog fixture whose provider container gets the template screen
 * links, a file dialog answerer and a print dialog answerer, and it seeds one client with id
 * kAcmeId. Templates go straight into the table through addTemplate and come back through named or
 * templates. List contents are awaited with shownNames and waitForNames, because the lists load
 * and reload on their own. PDF output is checked by running pdfinfo and pdftotext on the written
 * file.
 */
#include "core/collections/template_kind.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/actions/template_chooser_dialog.h"
#include "features/common/confirm_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/screen_links.h"
#include "features/common/template_providers.h"
#include "features/common/tile_list.h"
#include "features/messaging/letter_preview_dialog.h"
#include "features/messaging/letter_preview_printing.h"
#include "features/messaging/rich_text_document.h"
#include "features/messaging/templates/link_dialog.h"
#include "features/messaging/templates/rich_editor_toolbar.h"
#include "features/messaging/templates/template_form_dialog.h"
#include "features/messaging/templates/template_links.h"
#include "features/messaging/templates/template_list.h"
#include "features/messaging/templates/template_scope_selector.h"
#include "features/messaging/templates/template_tabs.h"
#include "features/messaging/templates/templates_manager_dialog.h"
#include "features/messaging/templates/templates_screen.h"
#include "support/collections_rows.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/gallery.h"
#include "support/ui/shown_widget.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "tables/clients_table.h"
#include "tables/message_templates_table.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace virav;

namespace {

// The id forced onto the one client row Fixture inserts. Templates and accounts given this id
// belong to that client, and kAcmeId + 1 names a client that has no row.
constexpr qint64 kAcmeId = 7;

// Answers the print dialog without showing it: prints into a PDF file, or declines.
class PrintDialogsStandIn : public LetterPrintDialogs {
public:
    // When set, the printer is switched to PDF output at this path and the future reports true.
    // When empty, the future reports false, which the preview takes as a declined dialog.
    std::optional<QString> printTo;
    // Counts every call, declined or not, so a test can wait until printing was asked for.
    int asked = 0;

    // The future is already finished when returned, so the preview's follow-up runs without a real
    // dialog. The printer is set up before the answer is given.
    QFuture<bool> askToPrint(QWidget*, QPrinter& printer) override
    {
        ++asked;
        if (printTo) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(*printTo);
        }
        return QtFuture::makeReadyFuture(printTo.has_value());
    }
};

// Fills ScreenLinks with the template links. Without them the detail dialog's demand-letter button
// stays disabled, as the last test shows.
ScreenLinks templateLinks()
{
    ScreenLinks links;
    TemplateLinks::fill(links);
    return links;
}

// An account dialog fixture whose links, file dialogs and print dialog are this test's.
struct Fixture {
    // Held here as well as in the provider override, so a test can queue answers and read the
    // requests on the same object the screens use.
    std::shared_ptr<test::FileDialogsStandIn> files = std::make_shared<test::FileDialogsStandIn>();
    std::shared_ptr<PrintDialogsStandIn> printing = std::make_shared<PrintDialogsStandIn>();
    // Members are initialised in declaration order, so files and printing exist before these
    // overrides read them. The overrides replace the screen links, file dialogs and print dialogs
    // providers in f's container.
    test::AccountDialogFixture f{
        QStringLiteral("supervisor"),
        test::kDialogNow,
        {screenLinksProvider.overrideWithValue(templateLinks()),
         fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(files)),
         letterPrintDialogsProvider.overrideWithValue(std::shared_ptr<LetterPrintDialogs>(printing))}};
    // Holds the PDFs the tests write. The folder goes away with the Fixture.
    QTemporaryDir dir;

    Fixture()
    {
        // The id is forced so that kAcmeId, used by scope choices and by templates, matches this
        // row.
        auto client = ClientsCompanion::insert(QStringLiteral("acme-uuid"), QStringLiteral("Acme Bank"));
        client.id = kAcmeId;
        test::insertRow(f.temp, client);
    }

    state::ProviderContainer& container() { return f.container; }

    // The uuid is built from the name, so names must be unique within one Fixture. An empty
    // clientId makes a global template. The inserted row's id is returned.
    qint64 addTemplate(const QString& name, const QString& kind, const QString& body,
                       std::optional<qint64> clientId = std::nullopt, std::optional<QString> category = std::nullopt)
    {
        auto row = MessageTemplatesCompanion::insert(name + QStringLiteral("-uuid"), name, body);
        row.type = kind;
        row.clientId = clientId;
        row.category = std::move(category);
        return test::insertRow(f.temp, row);
    }

    // Reads every row afresh. The delete test reads deletedAt through named, so soft-deleted rows
    // are still returned.
    std::vector<MessageTemplate> templates() { return test::allRows<MessageTemplate>(f.temp); }

    // Finds the first row with that exact name, or nullopt, with a fresh read on each call.
    std::optional<MessageTemplate> named(const QString& name)
    {
        for (const MessageTemplate& row : templates()) {
            if (row.name == name)
                return row;
        }
        return std::nullopt;
    }

    // The account number gives the proposed PDF name DemandLetter-ACC-77.pdf. The 1234500 cents
    // outstanding is what the preview shows as 12,345.00. The address is linked to the client so
    // its templates apply.
    CollectionAccount account(const QString& name = QStringLiteral("Juan dela Cruz"))
    {
        auto row = test::accountRow(name);
        row.accountNo = std::optional<QString>(QStringLiteral("ACC-77"));
        row.clientId = std::optional<qint64>(kAcmeId);
        row.address = std::optional<QString>(QStringLiteral("12 Mabini St, Manila"));
        row.outstandingCents = 1234500;
        return f.addAccount(row);
    }
};

// The list's shown template names once it has loaded.
QStringList shownNames(TemplateList& list)
{
    // Waits up to 5 seconds for the list to leave the loading state. It throws rather than using
    // QVERIFY because it returns a value and runs inside QTRY_COMPARE.
    if (!QTest::qWaitFor([&] { return list.loadState().showing() != LoadStateView::Showing::Loading; }, 5000))
        throw std::runtime_error("the template list did not load");
    QStringList names;
    for (const MessageTemplate& row : list.templates())
        names << row.name;
    return names;
}

void waitForNames(TemplateList& list, const QStringList& expected)
{
    // QTRY_COMPARE re-reads the names until they match in this exact order or the wait runs out,
    // so a list that reloads after a write is caught once it settles.
    QTRY_COMPARE(shownNames(list), expected);
}

// Returns the form shown under window after the list's newTemplate button is pressed, or null,
// which callers check.
TemplateFormDialog* openNewForm(QWidget& window, TemplateList& list)
{
    QTest::mouseClick(test::child<QPushButton>(list, QStringLiteral("newTemplate")), Qt::LeftButton);
    return test::shownChild<TemplateFormDialog>(window);
}

void clickSave(TemplateFormDialog& form)
{
    QTest::mouseClick(test::child<QPushButton>(form, QStringLiteral("saveButton")), Qt::LeftButton);
}

// The anchor goes to from and the caret to to, so to < from gives a backwards selection.
void selectRange(QTextEdit& editor, int from, int to)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

QJsonArray opsOf(const QString& body)
{
    return QJsonDocument::fromJson(body.toUtf8()).array();
}

// Runs a command-line tool with a 20-second limit. It throws with the tool's stderr on a timeout
// or a non-zero exit, and otherwise returns stdout decoded as UTF-8.
QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        throw std::runtime_error(tool.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Every slot builds its own Fixture, so no rows carry over between tests. Each _data slot feeds
// the slot of the same name.
class TestTemplateScreens : public QObject {
    Q_OBJECT

private slots:
    void scopeListsOnlyItsOwnTemplates();
    void newLetterBelongsToTheScopeShownAtSave();
    void smsBodyIsStoredTrimmed();
    void emptyNameOrBodyIsRefused_data();
    void emptyNameOrBodyIsRefused();
    void editChangesTextsOnly();
    void plainSeededLetterOpensAsOneParagraphAndSavesRich();
    void deleteAsksFirst();
    void tileShowsPlainTextOfALetter();
    void toolbarFormattingRoundTrips_data();
    void toolbarFormattingRoundTrips();
    void unknownAttributesSurviveEditing();
    void storedLineKindsShowAndSurviveEditing();
    void searchFindsRoundTheLetter();
    void styleKeysFormatTheSelection_data();
    void styleKeysFormatTheSelection();
    void tabFollowsTheLayout();
    void placeholderChipInsertion_data();
    void placeholderChipInsertion();
    void previewSavesTheWholePdf();
    void aLongNameKeepsThePreviewInItsWindow_data();
    void theLetterFormShowsItsEditorInItsWindow_data();
    void theLetterFormShowsItsEditorInItsWindow();
    void aLongNameKeepsThePreviewInItsWindow();
    void refusedSavePathShowsAnError();
    void printGoesThroughThePrintDialog();
    void demandLetterOpensChooserThenPreview();
    void demandLetterWithoutTemplatesWarns();
    void demandLetterForNothingOwedIsRefused_data();
    void demandLetterForNothingOwedIsRefused();
    void manageTemplatesOpensTheManagerAndNoPreview();
    void demandLetterIsUnusableWithoutTheLink();
};

void TestTemplateScreens::scopeListsOnlyItsOwnTemplates()
{
    Fixture x;
    // One global letter, one client letter and one global SMS. Each tab and scope must show only
    // its own.
    x.addTemplate(QStringLiteral("Global letter"), TemplateKind::kLetter, QStringLiteral("G"));
    x.addTemplate(QStringLiteral("Acme letter"), TemplateKind::kLetter, QStringLiteral("A"), kAcmeId);
    x.addTemplate(QStringLiteral("Global SMS"), TemplateKind::kSms, QStringLiteral("S"));
    TemplatesScreen screen(x.container());
    screen.show();

    waitForNames(screen.tabs().letters(), {QStringLiteral("Global letter")});
    waitForNames(screen.tabs().sms(), {QStringLiteral("Global SMS")});
    QComboBox& scope = screen.scope().box();
    // Two entries: the global scope and the single client that exists.
    QTRY_COMPARE(scope.count(), 2);
    QCOMPARE(scope.itemText(0), QStringLiteral("Global (all clients)"));
    QCOMPARE(screen.scope().explanation(),
             QStringLiteral("Default templates \u2014 used when a client has no custom template."));

    // Choosing the client switches both tabs. Its SMS tab is then empty and shows the empty-state
    // line.
    test::chooseData(scope, kAcmeId);
    waitForNames(screen.tabs().letters(), {QStringLiteral("Acme letter")});
    waitForNames(screen.tabs().sms(), {});
    QCOMPARE(screen.scope().explanation(),
             QStringLiteral("Custom templates for this client (override the global default)."));
    QCOMPARE(test::child<QLabel>(screen.tabs().sms(), QStringLiteral("emptyLine"))->text(),
             QStringLiteral("No SMS templates yet."));

    // The manager dialog shares the scope: it opens on the client chosen on the screen.
    TemplatesManagerDialog manager(x.container());
    manager.show();
    QTRY_COMPARE(manager.scope().box().currentText(), QStringLiteral("Acme Bank"));
    waitForNames(manager.tabs().letters(), {QStringLiteral("Acme letter")});
}

void TestTemplateScreens::newLetterBelongsToTheScopeShownAtSave()
{
    Fixture x;
    TemplatesScreen screen(x.container());
    screen.show();
    TemplateList& letters = screen.tabs().letters();
    waitForNames(letters, {});
    TemplateFormDialog* form = openNewForm(screen, letters);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("New Demand Letter Template"));
    QCOMPARE(test::child<QPushButton>(*form, QStringLiteral("saveButton"))->text(), QStringLiteral("Create"));
    // The name is typed with surrounding blanks and is later looked up as "Second Notice", so the
    // save trims it.
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("templateName")), QStringLiteral(" Second Notice "));
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("templateCategory")), QStringLiteral("60 DPD"));
    QTextEdit& editor = *form->letterEditor();
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("Pay now"));

    // The scope changes while the form is open: the template goes where the selector shows now.
    QTRY_VERIFY(screen.scope().box().findData(kAcmeId) >= 0);
    test::chooseData(screen.scope().box(), kAcmeId);
    clickSave(*form);
    QTRY_VERIFY(x.named(QStringLiteral("Second Notice")).has_value());
    const MessageTemplate stored = *x.named(QStringLiteral("Second Notice"));
    QCOMPARE(stored.type, TemplateKind::kLetter);
    QCOMPARE(stored.clientId, std::optional<qint64>(kAcmeId));
    QCOMPARE(stored.category, std::optional<QString>(QStringLiteral("60 DPD")));
    // Plain typed text is stored as a single insert that ends in the closing newline.
    QCOMPARE(opsOf(stored.body), QJsonArray({QJsonObject{{QStringLiteral("insert"), QStringLiteral("Pay now\n")}}}));
    waitForNames(letters, {QStringLiteral("Second Notice")});
}

void TestTemplateScreens::smsBodyIsStoredTrimmed()
{
    Fixture x;
    TemplatesScreen screen(x.container());
    screen.show();
    TemplateList& sms = screen.tabs().sms();
    waitForNames(sms, {});
    TemplateFormDialog* form = openNewForm(screen, sms);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("New SMS Template"));
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("templateName")), QStringLiteral("Reminder"));
    // The surrounding blanks and the trailing newline must all be cut from the stored SMS body.
    form->smsField()->setPlainText(QStringLiteral("  Hi <CH Name>, please pay.  \n"));
    clickSave(*form);
    QTRY_VERIFY(x.named(QStringLiteral("Reminder")).has_value());
    const MessageTemplate stored = *x.named(QStringLiteral("Reminder"));
    QCOMPARE(stored.body, QStringLiteral("Hi <CH Name>, please pay."));
    QCOMPARE(stored.type, TemplateKind::kSms);
    // Saved in the global scope with no category given, so both fields stay empty rather than
    // holding empty strings.
    QVERIFY(!(stored.clientId).has_value());
    QVERIFY(!(stored.category).has_value());
}

void TestTemplateScreens::emptyNameOrBodyIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // These are the expected texts under the name and body fields. An empty string means no
    // problem is shown for that field.
    QTest::addColumn<QString>("body");  // stored form, opened as the body to edit
    QTest::addColumn<QString>("nameProblem");
    QTest::addColumn<QString>("bodyProblem");
    const QString nameRequired = QStringLiteral("Template name is required");
    const QString bodyRequired = QStringLiteral("Body is required");
    // A name of only spaces counts as missing.
    QTest::newRow("letter without name") << TemplateKind::kLetter << QStringLiteral("  ") << QStringLiteral("Text")
                                         << nameRequired << QString();
    // Bold spaces and header lines make a letter that is still blank, so its body is refused.
    QTest::newRow("letter of blank lines and formatting")
        << TemplateKind::kLetter << QStringLiteral("Notice")
        << QStringLiteral(R"([{"insert":"  ","attributes":{"bold":true}},{"insert":"\n\n","attributes":{"header":1}}])")
        << QString() << bodyRequired;
    QTest::newRow("sms of blanks") << TemplateKind::kSms << QStringLiteral("Reminder") << QStringLiteral(" \n\t ")
                                   << QString() << bodyRequired;
    QTest::newRow("sms without name") << TemplateKind::kSms << QString() << QStringLiteral("Text") << nameRequired
                                      << QString();
    // Both problems are reported at once, each under its own field.
    QTest::newRow("sms of neither") << TemplateKind::kSms << QString() << QStringLiteral(" ") << nameRequired
                                    << bodyRequired;
}

void TestTemplateScreens::emptyNameOrBodyIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, body);
    QFETCH(QString, nameProblem);
    QFETCH(QString, bodyProblem);
    Fixture x;
    // The template is stored first and then opened for editing, so a refused save can be checked
    // against the row as it was.
    x.addTemplate(QStringLiteral("Stored"), kind, body);
    const MessageTemplate before = *x.named(QStringLiteral("Stored"));
    TemplateFormDialog form(x.container(), kind, before);
    form.show();
    test::child<QLineEdit>(form, QStringLiteral("templateName"))->setText(name);
    clickSave(form);
    // Each refusal is said under its own field; the message bar stays free.
    const auto under = [&form](const char* line) {
        auto* label = test::child<QLabel>(form, QString::fromLatin1(line));
        // A hidden problem label counts as no problem, whatever text it still holds.
        return label->isVisible() ? label->text() : QString();
    };
    QCOMPARE(under("templateNameProblem"), nameProblem);
    QCOMPARE(under("templateBodyProblem"), bodyProblem);
    QCOMPARE(form.messageBar().lastText(), QString());
    QVERIFY(form.isVisible());
    QVERIFY(!form.isBusy());
    // The stored row is unchanged in every field.
    QCOMPARE(*x.named(QStringLiteral("Stored")), before);
}

void TestTemplateScreens::editChangesTextsOnly()
{
    Fixture x;
    x.addTemplate(QStringLiteral("Reminder"), TemplateKind::kSms, QStringLiteral("Old text"), kAcmeId,
                  QStringLiteral("Soft"));
    // The scope is set to the client before the screen opens, so the SMS list shows the client's
    // template.
    x.container().notifier(templateScopeProvider).set(kAcmeId);
    TemplatesScreen screen(x.container());
    screen.show();
    TemplateList& sms = screen.tabs().sms();
    waitForNames(sms, {QStringLiteral("Reminder")});
    // With a single row, the row actions sit on row 0.
    QCOMPARE(sms.tiles().actionRow(), 0);
    QTest::mouseClick(test::child<QToolButton>(sms.tiles(), QStringLiteral("editTemplate")), Qt::LeftButton);
    TemplateFormDialog* form = test::shownChild<TemplateFormDialog>(screen);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Edit SMS Template"));
    QCOMPARE(form->smsField()->toPlainText(), QStringLiteral("Old text"));
    QCOMPARE(test::child<QLineEdit>(*form, QStringLiteral("templateCategory"))->text(), QStringLiteral("Soft"));
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("templateName")), QStringLiteral("Reminder 2"));
    // A cleared category must be stored as no category, not as an empty string.
    test::child<QLineEdit>(*form, QStringLiteral("templateCategory"))->clear();
    form->smsField()->setPlainText(QStringLiteral("New text"));

    // Saving from another scope does not move the template.
    x.container().notifier(templateScopeProvider).set(std::nullopt);
    clickSave(*form);
    QTRY_VERIFY(x.named(QStringLiteral("Reminder 2")).has_value());
    const MessageTemplate stored = *x.named(QStringLiteral("Reminder 2"));
    QCOMPARE(stored.body, QStringLiteral("New text"));
    QVERIFY(!(stored.category).has_value());
    // The client stays the one the template had, not the global scope that was current at save
    // time.
    QCOMPARE(stored.clientId, std::optional<qint64>(kAcmeId));
    QCOMPARE(stored.type, TemplateKind::kSms);
    // The edit marks the row pending, and a single row remains, so the edit updated the row in
    // place rather than inserting a new one.
    QCOMPARE(stored.syncStatus, QStringLiteral("pending"));
    QCOMPARE(x.templates().size(), size_t(1));
}

void TestTemplateScreens::plainSeededLetterOpensAsOneParagraphAndSavesRich()
{
    Fixture x;
    // A body that is not JSON, as seeded rows may hold.
    const QString plain = QStringLiteral("FINAL DEMAND is hereby served. Contact <Collector Name> at <Number>.");
    x.addTemplate(QStringLiteral("Final Demand Letter"), TemplateKind::kLetter, plain);
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, *x.named(QStringLiteral("Final Demand Letter")));
    form.show();
    // Plain text opens as one block holding the whole text.
    QCOMPARE(form.letterEditor()->document()->blockCount(), 1);
    QCOMPARE(form.letterEditor()->toPlainText(), plain);
    clickSave(form);
    QTRY_VERIFY(!form.isVisible());
    const MessageTemplate stored = *x.named(QStringLiteral("Final Demand Letter"));
    // Saving turns the plain text into the operation form, one insert with the closing newline.
    QCOMPARE(opsOf(stored.body), QJsonArray({QJsonObject{{QStringLiteral("insert"), plain + QLatin1Char('\n')}}}));
}

void TestTemplateScreens::deleteAsksFirst()
{
    Fixture x;
    x.addTemplate(QStringLiteral("First"), TemplateKind::kLetter, QStringLiteral("1"));
    x.addTemplate(QStringLiteral("Second"), TemplateKind::kLetter, QStringLiteral("2"));
    TemplatesScreen screen(x.container());
    screen.show();
    TemplateList& letters = screen.tabs().letters();
    waitForNames(letters, {QStringLiteral("First"), QStringLiteral("Second")});
    // The row actions are put on the second template.
    letters.tiles().setCurrentIndex(letters.tiles().model()->index(1, 0));
    QCOMPARE(letters.tiles().actionRow(), 1);

    // A write reloads the list with a template before the current one: the row actions stay on it.
    auto zeroth =
        MessageTemplatesCompanion::insert(QStringLiteral("zeroth-uuid"), QStringLiteral("Zeroth"), QStringLiteral("0"));
    zeroth.type = TemplateKind::kLetter;
    // Sort order -1 places the new row first, moving "Second" from row 1 to row 2. actionRow must
    // follow the template, not the index.
    zeroth.sortOrder = -1;
    test::insertRow(x.f.temp, zeroth);
    waitForNames(letters, {QStringLiteral("Zeroth"), QStringLiteral("First"), QStringLiteral("Second")});
    QCOMPARE(letters.tiles().actionRow(), 2);
    auto* remove = test::child<QToolButton>(letters.tiles(), QStringLiteral("deleteTemplate"));

    // Cancel, then Esc: nothing goes.
    for (const bool escape : {false, true}) {
        QTest::mouseClick(remove, Qt::LeftButton);
        ConfirmDialog* confirm = test::shownChild<ConfirmDialog>(screen);
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete template?"));
        QCOMPARE(confirm->text(), QStringLiteral("Delete \"Second\"? This cannot be undone."));
        if (escape)
            QTest::keyClick(confirm, Qt::Key_Escape);
        else
            QTest::mouseClick(&confirm->cancelButton(), Qt::LeftButton);
        // Waiting only 50 ms, shownChild returns null once the confirm dialog has closed.
        QTRY_VERIFY(!test::shownChild<ConfirmDialog>(screen, 50));
    }
    QVERIFY(!(x.named(QStringLiteral("Second"))->deletedAt).has_value());

    QTest::mouseClick(remove, Qt::LeftButton);
    ConfirmDialog* confirm = test::shownChild<ConfirmDialog>(screen);
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    // Confirming removes the template from the list. The row stays in the table with deletedAt
    // set, while its neighbour keeps none.
    waitForNames(letters, {QStringLiteral("Zeroth"), QStringLiteral("First")});
    QVERIFY(x.named(QStringLiteral("Second"))->deletedAt.has_value());
    QVERIFY(!(x.named(QStringLiteral("First"))->deletedAt).has_value());
}

void TestTemplateScreens::tileShowsPlainTextOfALetter()
{
    Fixture x;
    x.addTemplate(QStringLiteral("Rich"), TemplateKind::kLetter,
                  QStringLiteral(R"([{"insert":"Dear "},{"insert":"debtor","attributes":{"bold":true}},)"
                                 R"({"insert":"\n","attributes":{"header":1}}])"),
                  std::nullopt, QStringLiteral("180 DPD"));
    TemplatesScreen screen(x.container());
    screen.show();
    waitForNames(screen.tabs().letters(), {QStringLiteral("Rich")});
    const Tile& tile = screen.tabs().letters().tiles().tiles().rowAt(0);
    // The category shows as the tile's tag.
    QCOMPARE(tile.tag, QStringLiteral("180 DPD"));
    // The tile's first line is the letter's plain text, with the bold and the header dropped, and
    // it may wrap to 2 lines.
    QCOMPARE(tile.lines.at(0).text, QStringLiteral("Dear debtor"));
    QCOMPARE(tile.lines.at(0).maxLines, 2);
}

void TestTemplateScreens::toolbarFormattingRoundTrips_data()
{
    // Buttons, or "header:<level>", "size:<index>", "link:<address>", one after another.
    QTest::addColumn<QString>("control");
    // key and value are the attribute expected in the saved body. lineAttribute tells whether it
    // sits on the final newline operation or on the selected word.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("lineAttribute");
    QTest::newRow("bold") << QStringLiteral("bold") << QStringLiteral("bold") << QJsonValue(true) << false;
    QTest::newRow("italic") << QStringLiteral("italic") << QStringLiteral("italic") << QJsonValue(true) << false;
    QTest::newRow("underline") << QStringLiteral("underline") << QStringLiteral("underline") << QJsonValue(true)
                               << false;
    QTest::newRow("strike") << QStringLiteral("strike") << QStringLiteral("strike") << QJsonValue(true) << false;
    // Index 2 of the size box is stored as "large".
    QTest::newRow("large") << QStringLiteral("size:2") << QStringLiteral("size") << QJsonValue(QStringLiteral("large"))
                           << false;
    // Index 2 of the header box is stored as header 2.
    QTest::newRow("header 2") << QStringLiteral("header:2") << QStringLiteral("header") << QJsonValue(2) << true;
    QTest::newRow("numbered list") << QStringLiteral("listOrdered") << QStringLiteral("list")
                                   << QJsonValue(QStringLiteral("ordered")) << true;
    QTest::newRow("bullet list") << QStringLiteral("listBullet") << QStringLiteral("list")
                                 << QJsonValue(QStringLiteral("bullet")) << true;
    QTest::newRow("centre") << QStringLiteral("alignCenter") << QStringLiteral("align")
                            << QJsonValue(QStringLiteral("center")) << true;
    QTest::newRow("right") << QStringLiteral("alignRight") << QStringLiteral("align")
                           << QJsonValue(QStringLiteral("right")) << true;
    QTest::newRow("justify") << QStringLiteral("alignJustify") << QStringLiteral("align")
                             << QJsonValue(QStringLiteral("justify")) << true;
    // A new checklist item starts unchecked.
    QTest::newRow("check list") << QStringLiteral("checkList") << QStringLiteral("list")
                                << QJsonValue(QStringLiteral("unchecked")) << true;
    // Two steps: the checklist is made first, then turned into a bullet list, and only the bullet
    // kind remains.
    QTest::newRow("check list made bullets") << QStringLiteral("checkList,listBullet") << QStringLiteral("list")
                                             << QJsonValue(QStringLiteral("bullet")) << true;
    QTest::newRow("code block") << QStringLiteral("codeBlock") << QStringLiteral("code-block") << QJsonValue(true)
                                << true;
    QTest::newRow("quote") << QStringLiteral("quote") << QStringLiteral("blockquote") << QJsonValue(true) << true;
    QTest::newRow("link") << QStringLiteral("link:https://pay.example.com/acc") << QStringLiteral("link")
                          << QJsonValue(QStringLiteral("https://pay.example.com/acc")) << false;
}

void TestTemplateScreens::toolbarFormattingRoundTrips()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, lineAttribute);
    Fixture x;
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, std::nullopt);
    form.show();
    test::child<QLineEdit>(form, QStringLiteral("templateName"))->setText(QStringLiteral("Formatted"));
    QTextEdit& editor = *form.letterEditor();
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("Pay the balance"));
    selectRange(editor, 4, 7);  // "the"
    RichEditorToolbar& toolbar = *form.toolbar();
    // Steps run in the order given, split on commas.
    for (const QString& step : control.split(QLatin1Char(','))) {
        if (step.startsWith(QStringLiteral("header:"))) {
            // The number after the colon is the combo index to choose.
            test::chooseItem(toolbar.headerBox(), step.section(QLatin1Char(':'), 1).toInt());
        } else if (step.startsWith(QStringLiteral("size:"))) {
            test::chooseItem(toolbar.sizeBox(), step.section(QLatin1Char(':'), 1).toInt());
        } else if (step.startsWith(QStringLiteral("link:"))) {
            QTest::mouseClick(toolbar.button(QStringLiteral("link")), Qt::LeftButton);
            LinkDialog* dialog = test::shownChild<LinkDialog>(form);
            QVERIFY(dialog);
            // The link dialog opens empty because the selection has no link yet. Return accepts
            // it, and the link button then shows as checked.
            QVERIFY(dialog->addressField().text().isEmpty());
            QTest::keyClicks(&dialog->addressField(), step.section(QLatin1Char(':'), 1));
            QTest::keyClick(&dialog->addressField(), Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
            QVERIFY(toolbar.button(QStringLiteral("link"))->isChecked());
        } else {
            QToolButton* button = toolbar.button(step);
            QVERIFY(button);
            // Every toolbar button used here must carry an accessible name.
            QVERIFY(!button->accessibleName().isEmpty());
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    clickSave(form);
    QTRY_VERIFY(x.named(QStringLiteral("Formatted")).has_value());
    const MessageTemplate stored = *x.named(QStringLiteral("Formatted"));
    const QJsonArray ops = opsOf(stored.body);
    if (lineAttribute) {
        // A line attribute lives on the final operation, which must be the lone newline.
        QCOMPARE(ops.last().toObject().value(QStringLiteral("insert")).toString(), QStringLiteral("\n"));
        QCOMPARE(ops.last().toObject().value(QStringLiteral("attributes")).toObject().value(key), value);
    } else {
        // Character attributes split the text into "Pay ", "the" and " balance\n". The middle
        // insert carries exactly the one attribute.
        QCOMPARE(ops.size(), qsizetype(3));
        QCOMPARE(ops.at(1).toObject().value(QStringLiteral("insert")).toString(), QStringLiteral("the"));
        QCOMPARE(ops.at(1).toObject().value(QStringLiteral("attributes")).toObject(), QJsonObject({{key, value}}));
    }

    // Opened again and saved untouched, the body is stored as it was.
    TemplateFormDialog again(x.container(), TemplateKind::kLetter, stored);
    again.show();
    QCOMPARE(again.letterEditor()->toPlainText(), QStringLiteral("Pay the balance"));
    clickSave(again);
    QTRY_VERIFY(!again.isVisible());
    // The body is compared as a string, so the untouched save must reproduce it character for
    // character.
    QCOMPARE(x.named(QStringLiteral("Formatted"))->body, stored.body);
}

void TestTemplateScreens::unknownAttributesSurviveEditing()
{
    Fixture x;
    const QString body = QStringLiteral(
        R"([{"insert":"Red","attributes":{"color":"#e60000","bold":true}},)"
        R"({"insert":{"image":"data:x"}},{"insert":" note"},{"insert":"\n","attributes":{"blockquote":true}}])");
    x.addTemplate(QStringLiteral("Unknown"), TemplateKind::kLetter, body);
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, *x.named(QStringLiteral("Unknown")));
    form.show();
    // An edit elsewhere in the letter keeps what the editor does not know.
    QTextEdit& editor = *form.letterEditor();
    QTextCursor end = editor.textCursor();
    end.movePosition(QTextCursor::End);
    editor.setTextCursor(end);
    editor.setFocus();
    // The "!" is typed at the end of the text, before the final newline, so it joins the " note"
    // insert.
    QTest::keyClicks(&editor, QStringLiteral("!"));
    clickSave(form);
    QTRY_VERIFY(!form.isVisible());
    const QJsonArray ops = opsOf(x.named(QStringLiteral("Unknown"))->body);
    // The colour the editor does not know is kept beside bold after the edit.
    QCOMPARE(ops.at(0).toObject().value(QStringLiteral("attributes")).toObject(),
             QJsonObject({{QStringLiteral("color"), QStringLiteral("#e60000")}, {QStringLiteral("bold"), true}}));
    // The image embed keeps its place as the second operation.
    QCOMPARE(ops.at(1).toObject().value(QStringLiteral("insert")).toObject(),
             QJsonObject({{QStringLiteral("image"), QStringLiteral("data:x")}}));
    QCOMPARE(ops.last().toObject().value(QStringLiteral("attributes")).toObject(),
             QJsonObject({{QStringLiteral("blockquote"), true}}));
    QCOMPARE(ops.at(2).toObject().value(QStringLiteral("insert")).toString(), QStringLiteral(" note!"));
}

void TestTemplateScreens::storedLineKindsShowAndSurviveEditing()
{
    Fixture x;
    // A ticked and an unticked item, a list kind the editor does not know, a code block that names
    // its language, a quote, and a link.
    const QString body =
        QStringLiteral(R"([{"insert":"Call back"},{"insert":"\n","attributes":{"list":"checked"}},)"
                       R"({"insert":"Send letter"},{"insert":"\n","attributes":{"list":"unchecked"}},)"
                       R"({"insert":"First"},{"insert":"\n","attributes":{"list":"alpha"}},)"
                       R"({"insert":"ref 42"},{"insert":"\n","attributes":{"code-block":"plain"}},)"
                       R"({"insert":"Quoted"},{"insert":"\n","attributes":{"blockquote":true}},)"
                       R"({"insert":"Pay "},{"insert":"online","attributes":{"link":"https://pay.example.com"}},)"
                       R"({"insert":"\n"}])");
    x.addTemplate(QStringLiteral("Kinds"), TemplateKind::kLetter, body);
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, *x.named(QStringLiteral("Kinds")));
    form.show();
    const QTextDocument& document = *form.letterEditor()->document();
    // Six lines, one for each newline operation in the body.
    QCOMPARE(document.blockCount(), 6);
    QCOMPARE(document.findBlockByNumber(0).blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
    QCOMPARE(document.findBlockByNumber(1).blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
    QVERIFY(document.findBlockByNumber(2).textList());
    // The unknown "alpha" kind still opens as a list, but with no check marker.
    QCOMPARE(document.findBlockByNumber(2).blockFormat().marker(), QTextBlockFormat::MarkerType::NoMarker);
    QVERIFY(RichTextDocument::isCodeBlock(document.findBlockByNumber(3).blockFormat()));
    QVERIFY(RichTextDocument::isQuote(document.findBlockByNumber(4).blockFormat()));
    QTextCursor onLink(document.findBlockByNumber(5));
    // Six positions into the last line falls inside "online". A cursor's format is that of the
    // character before it, so it reads the link.
    onLink.setPosition(onLink.position() + 6);
    QCOMPARE(onLink.charFormat().anchorHref(), QStringLiteral("https://pay.example.com"));

    // The caret on each line shows its kind in the toolbar.
    RichEditorToolbar& toolbar = *form.toolbar();
    const auto caretOn = [&form](int line) {
        // The caret goes to the start of the given line. The toolbar then reflects that line's
        // kind.
        form.letterEditor()->setTextCursor(QTextCursor(form.letterEditor()->document()->findBlockByNumber(line)));
    };
    caretOn(1);
    QVERIFY(toolbar.button(QStringLiteral("checkList"))->isChecked());
    QVERIFY(!toolbar.button(QStringLiteral("listBullet"))->isChecked());
    caretOn(3);
    QVERIFY(toolbar.button(QStringLiteral("codeBlock"))->isChecked());
    QVERIFY(!toolbar.button(QStringLiteral("quote"))->isChecked());
    caretOn(4);
    QVERIFY(toolbar.button(QStringLiteral("quote"))->isChecked());

    // Saved untouched, the body is stored as it was; items ticked and unticked and the quote taken
    // away, only they change.
    clickSave(form);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(opsOf(x.named(QStringLiteral("Kinds"))->body), opsOf(body));
    TemplateFormDialog again(x.container(), TemplateKind::kLetter, *x.named(QStringLiteral("Kinds")));
    again.show();
    // A click on an item's box ticks it.
    const QTextBlock item = again.letterEditor()->document()->findBlockByNumber(1);
    const QRect itemLine = again.letterEditor()->cursorRect(QTextCursor(item));
    QTest::mouseClick(again.letterEditor()->viewport(), Qt::LeftButton, {},
                      QPoint(itemLine.left() - itemLine.height() / 2 - 4, itemLine.center().y()));
    QCOMPARE(item.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
    // Ctrl+Enter unticks the item at the caret.
    QVERIFY(QTest::qWaitForWindowActive(&again));
    again.letterEditor()->setFocus();
    again.letterEditor()->setTextCursor(QTextCursor(again.letterEditor()->document()->findBlockByNumber(0)));
    QTest::keyClick(again.letterEditor(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(again.letterEditor()->document()->findBlockByNumber(0).blockFormat().marker(),
             QTextBlockFormat::MarkerType::Unchecked);
    // Ctrl+Enter toggles the tick without adding a line, so the count stays at six.
    QCOMPARE(again.letterEditor()->document()->blockCount(), 6);
    again.letterEditor()->setTextCursor(QTextCursor(again.letterEditor()->document()->findBlockByNumber(4)));
    QTest::mouseClick(again.toolbar()->button(QStringLiteral("quote")), Qt::LeftButton);
    clickSave(again);
    QTRY_VERIFY(!again.isVisible());
    // The quoted line's end joins the texts around it, as neighbouring texts of equal attributes do.
    QJsonArray expected = opsOf(body);
    expected.replace(1, QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                                    {QStringLiteral("attributes"),
                                     QJsonObject{{QStringLiteral("list"), QStringLiteral("unchecked")}}}});
    expected.replace(3, QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                                    {QStringLiteral("attributes"),
                                     QJsonObject{{QStringLiteral("list"), QStringLiteral("checked")}}}});
    // Operation 8 is "Quoted", 9 its quote newline and 10 "Pay ". Removing at 9 twice drops the
    // newline and "Pay ", and operation 8 becomes the joined "Quoted\nPay ".
    expected.removeAt(9);
    expected.removeAt(9);
    expected.replace(8, QJsonObject{{QStringLiteral("insert"), QStringLiteral("Quoted\nPay ")}});
    QCOMPARE(opsOf(x.named(QStringLiteral("Kinds"))->body), expected);
}

void TestTemplateScreens::searchFindsRoundTheLetter()
{
    Fixture x;
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, std::nullopt);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTextEdit& editor = *form.letterEditor();
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("Pay now. Pay later. Or pay"));
    RichEditorToolbar& toolbar = *form.toolbar();
    // The search row stays hidden until asked for.
    QVERIFY(!toolbar.searchRow().isVisible());

    // The Find keys in the editor open the row with the focus in its field.
    QTest::keySequence(&editor, QKeySequence::Find);
    QVERIFY(toolbar.searchRow().isVisible());
    QTRY_VERIFY(toolbar.searchField().hasFocus());
    QTest::keyClicks(&toolbar.searchField(), QStringLiteral("pay"));
    const auto selectedAt = [&editor] { return editor.textCursor().selectionStart(); };
    // The search ignores case and finds "Pay", "Pay" and "pay" at 0, 9 and 23. The first one is
    // selected straight away.
    QCOMPARE(toolbar.searchStatus(), QStringLiteral("1 of 3"));
    QCOMPARE(selectedAt(), 0);
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("Pay"));

    // Enter goes on and round the end; Shift+Enter goes back. The dialog neither saves nor closes.
    QTest::keyClick(&toolbar.searchField(), Qt::Key_Return);
    QCOMPARE(selectedAt(), 9);
    QCOMPARE(toolbar.searchStatus(), QStringLiteral("2 of 3"));
    QTest::keyClick(&toolbar.searchField(), Qt::Key_Return);
    // Two more presses move to the match at 23 and then wrap round to 0.
    QTest::keyClick(&toolbar.searchField(), Qt::Key_Return);
    QCOMPARE(selectedAt(), 0);
    QCOMPARE(toolbar.searchStatus(), QStringLiteral("1 of 3"));
    // Going back from the first match wraps to the last one, at 23.
    QTest::keyClick(&toolbar.searchField(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(selectedAt(), 23);
    QCOMPARE(toolbar.searchStatus(), QStringLiteral("3 of 3"));
    QVERIFY(form.isVisible());
    QVERIFY(form.messageBar().lastText().isEmpty());

    test::retype(toolbar.searchField(), QStringLiteral("owed"));
    QCOMPARE(toolbar.searchStatus(), QStringLiteral("No matches"));

    // Esc closes the row only, and the letter is as typed.
    QTest::keyClick(&toolbar.searchField(), Qt::Key_Escape);
    QVERIFY(!toolbar.searchRow().isVisible());
    QVERIFY(form.isVisible());
    QVERIFY(editor.hasFocus());
    QCOMPARE(editor.toPlainText(), QStringLiteral("Pay now. Pay later. Or pay"));
    // Searching never saved anything, so the table holds no template.
    QVERIFY(x.templates().empty());
}

void TestTemplateScreens::styleKeysFormatTheSelection_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("button");

    QTest::newRow("Ctrl+B") << QKeySequence(Qt::CTRL | Qt::Key_B) << "bold";
    QTest::newRow("Ctrl+I") << QKeySequence(Qt::CTRL | Qt::Key_I) << "italic";
    QTest::newRow("Ctrl+U") << QKeySequence(Qt::CTRL | Qt::Key_U) << "underline";
}

void TestTemplateScreens::styleKeysFormatTheSelection()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, button);
    Fixture x;
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, std::nullopt);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTextEdit& editor = *form.letterEditor();
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("Pay now"));
    // Ctrl+Shift+Left from the end selects the last word, positions 4 to 7.
    QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("now"));
    // The format of the "o" of "now", inside the selection: a cursor's own format is the one of
    // the character before it, outside the selection.
    const auto styled = [&editor, &button] {
        QTextCursor inside(editor.document());
        inside.setPosition(6);
        const QTextCharFormat format = inside.charFormat();
        // Bold is taken as any weight from Bold up.
        return button == u"bold"     ? format.fontWeight() >= QFont::Bold
               : button == u"italic" ? format.fontItalic()
                                     : format.fontUnderline();
    };
    QVERIFY(!styled());

    QTest::keySequence(&editor, keys);
    QVERIFY(styled());
    // The toolbar button follows the key's style.
    QVERIFY(form.toolbar()->button(button)->isChecked());
    QCOMPARE(editor.toPlainText(), QStringLiteral("Pay now"));
    QVERIFY(editor.hasFocus());
    // Pressed again, the style goes.
    QTest::keySequence(&editor, keys);
    QVERIFY(!styled());
    QVERIFY(!form.toolbar()->button(button)->isChecked());
}

void TestTemplateScreens::tabFollowsTheLayout()
{
    Fixture x;
    // The screen in a window with a control after it, as in the shell.
    QWidget window;
    // Both widgets are owned by window and are deleted with it.
    auto* screen = new TemplatesScreen(x.container(), &window);
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(screen);
    column->addWidget(after);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // From the scope selector the keyboard goes down into the tabs, as they stand.
    screen->scope().box().setFocus();
    // Tab from the selector must move focus somewhere inside the tabs.
    QTest::keyClick(&screen->scope().box(), Qt::Key_Tab);
    QVERIFY(screen->tabs().isAncestorOf(QApplication::focusWidget()));

    // In the letter form: the chips, then the toolbar above the editor, then the editor.
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, std::nullopt);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The "<Date>" chip is taken as the last chip, so Tab from it enters the toolbar.
    auto* lastChip = test::child<QAbstractButton>(form, QStringLiteral("placeholder <Date>"));
    lastChip->setFocus();
    QTest::keyClick(lastChip, Qt::Key_Tab);
    QVERIFY(form.toolbar()->isAncestorOf(QApplication::focusWidget()));
    // The 40-step bound stops the loop if focus never leaves the toolbar. The first widget focused
    // after the toolbar must be the editor.
    for (int step = 0; step < 40 && form.toolbar()->isAncestorOf(QApplication::focusWidget()); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.letterEditor());
}

void TestTemplateScreens::placeholderChipInsertion_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("anchor");  // -1: the caret as the form opened it
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    // The untouched caret is at the start in a letter and at the end in an SMS.
    QTest::newRow("letter, caret untouched: at the start")
        << TemplateKind::kLetter << -1 << -1 << QStringLiteral("<Outstanding>Pay now");
    QTest::newRow("letter, selection replaced")
        << TemplateKind::kLetter << 4 << 7 << QStringLiteral("Pay <Outstanding>");
    // With the anchor at 7 and the caret at 4, "now" is kept and the placeholder goes in at
    // position 7.
    QTest::newRow("letter, backwards selection replaces nothing")
        << TemplateKind::kLetter << 7 << 4 << QStringLiteral("Pay now<Outstanding>");
    QTest::newRow("sms, caret untouched: at the end")
        << TemplateKind::kSms << -1 << -1 << QStringLiteral("Pay now<Outstanding>");
    QTest::newRow("sms, selection replaced") << TemplateKind::kSms << 0 << 3 << QStringLiteral("<Outstanding> now");
    // An empty selection at 4 inserts there without removing anything.
    QTest::newRow("sms, caret inside") << TemplateKind::kSms << 4 << 4 << QStringLiteral("Pay <Outstanding>now");
}

void TestTemplateScreens::placeholderChipInsertion()
{
    QFETCH(QString, kind);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, expected);
    Fixture x;
    MessageTemplate given;
    given.name = QStringLiteral("Given");
    given.type = kind;
    given.body = QStringLiteral("Pay now");
    TemplateFormDialog form(x.container(), kind, given);
    form.show();
    // -1 leaves the caret where the form put it on opening.
    if (anchor >= 0) {
        if (form.isLetter()) {
            selectRange(*form.letterEditor(), anchor, position);
        } else {
            QTextCursor cursor = form.smsField()->textCursor();
            cursor.setPosition(anchor);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
            form.smsField()->setTextCursor(cursor);
        }
    }
    auto* chip = test::child<QAbstractButton>(form, QStringLiteral("placeholder <Outstanding>"));
    QTest::mouseClick(chip, Qt::LeftButton);
    const QString text = form.isLetter() ? form.letterEditor()->toPlainText() : form.smsField()->toPlainText();
    QCOMPARE(text, expected);
    const int caret =
        form.isLetter() ? form.letterEditor()->textCursor().position() : form.smsField()->textCursor().position();
    // The caret must end right after the inserted placeholder, which is 13 characters long. For
    // example, "Pay <Outstanding>" puts it at 4 + 13 = 17.
    QCOMPARE(caret, int(expected.indexOf(QStringLiteral("<Outstanding>")) + 13));
}

void TestTemplateScreens::previewSavesTheWholePdf()
{
    Fixture x;
    const CollectionAccount account = x.account();
    DemandLetterPreviewDialog preview(x.container(), account, QStringLiteral("Please settle <Outstanding>."),
                                      QStringLiteral("Final Demand"));
    preview.show();
    QCOMPARE(test::child<QLabel>(preview, QStringLiteral("subtitle"))->text(),
             QStringLiteral("Final Demand  \u00B7  Juan dela Cruz"));
    QTRY_VERIFY(preview.isReady());
    const QString path = x.dir.filePath(QStringLiteral("letter.pdf"));
    // The next save dialog is answered with this path.
    x.files->answer(path);
    QTest::mouseClick(test::child<QPushButton>(preview, QStringLiteral("savePdfButton")), Qt::LeftButton);
    QTRY_COMPARE(preview.messageBar().tone(), MessageBar::Tone::Success);
    // The proposed file name comes from the account number, and only the pdf extension is offered.
    QCOMPARE(x.files->requests().at(0).proposedName, QStringLiteral("DemandLetter-ACC-77.pdf"));
    QCOMPARE(x.files->requests().at(0).extensions, QStringList{QStringLiteral("pdf")});
    // pdfinfo reports the page as A4, 595 by 841 or 842 points, with any fraction allowed.
    QVERIFY(poppler(QStringLiteral("pdfinfo"), {path})
                .contains(QRegularExpression(QStringLiteral("595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))));
    const QString text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The placeholder is filled with the 1234500 cents outstanding, written as 12,345.00 after the
    // currency sign.
    QVERIFY2(text.contains(QStringLiteral("Please settle \u20B112,345.00.")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("12 Mabini St, Manila")));
}

void TestTemplateScreens::aLongNameKeepsThePreviewInItsWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("window");
    // 280 letters with no space cannot wrap. The many-word name can. Both use the smallest window
    // size.
    QTest::newRow("280 letters without a blank, smallest window") << QString(280, QLatin1Char('M')) << QSize(960, 600);
    QTest::newRow("many words, smallest window")
        << QStringLiteral("Juan dela Cruz ").repeated(20).trimmed() << QSize(960, 600);
}

void TestTemplateScreens::aLongNameKeepsThePreviewInItsWindow()
{
    QFETCH(QString, name);
    QFETCH(QSize, window);
    Fixture x;
    QWidget parent;
    parent.resize(window);
    parent.show();
    DemandLetterPreviewDialog preview(x.container(), x.account(name), QStringLiteral("Body"),
                                      QStringLiteral("Final Demand"), &parent);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY(preview.isReady());
    // The preview must fit inside its parent's size in both directions.
    QVERIFY2(preview.width() <= window.width(), qPrintable(QString::number(preview.width())));
    QVERIFY2(preview.height() <= window.height(), qPrintable(QString::number(preview.height())));
    for (const QString& button :
         {QStringLiteral("printButton"), QStringLiteral("savePdfButton"), QStringLiteral("closeButton")}) {
        const auto* shown = test::child<QWidget>(preview, button);
        // Each button must lie wholly inside the preview, not cut off or pushed out.
        QVERIFY2(preview.rect().contains(QRect(shown->mapTo(&preview, QPoint(0, 0)), shown->size())),
                 qPrintable(button));
    }
    // The subtitle keeps to one line, cut with "…"; the whole of it is in its tooltip.
    const QString whole = QStringLiteral("Final Demand  \u00B7  ") + name;
    auto* subtitle = test::child<QLabel>(preview, QStringLiteral("subtitle"));
    QVERIFY(subtitle->text().endsWith(QChar(0x2026)));
    QCOMPARE(subtitle->toolTip(), whole);
    QCOMPARE(subtitle->accessibleName(), whole);
}

void TestTemplateScreens::theLetterFormShowsItsEditorInItsWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("smallest window") << QSize(960, 600);
    QTest::newRow("larger window") << QSize(1280, 800);
}

void TestTemplateScreens::theLetterFormShowsItsEditorInItsWindow()
{
    QFETCH(QSize, window);
    Fixture x;
    QWidget parent;
    parent.resize(window);
    parent.show();
    TemplateFormDialog form(x.container(), TemplateKind::kLetter, std::nullopt, &parent);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Layouts settle before anything is measured.
    test::settleLayouts();
    QVERIFY2(form.height() <= window.height(), qPrintable(QString::number(form.height())));
    QVERIFY(form.width() <= window.width());
    // The button box must lie wholly inside the form.
    QVERIFY(form.rect().contains(QRect(form.buttonBox().mapTo(&form, QPoint(0, 0)), form.buttonBox().size())));
    // The editor is in view as the form opens, without scrolling: the form took the room there is.
    auto* scroll = test::child<QScrollArea>(form, QStringLiteral("formScroll"));
    const QRect editor(form.letterEditor()->mapTo(scroll->viewport(), QPoint(0, 0)), form.letterEditor()->size());
    const QRect shown = editor & scroll->viewport()->rect();
    // At least 120 pixels of the editor must be visible in the scroll area's viewport.
    QVERIFY2(shown.height() >= 120, qPrintable(QString::number(shown.height())));
    // The form must grow beyond 500 pixels tall, using the room in both window sizes.
    QVERIFY(form.height() > 500);
}

void TestTemplateScreens::refusedSavePathShowsAnError()
{
    Fixture x;
    DemandLetterPreviewDialog preview(x.container(), x.account(), QStringLiteral("Body"), QStringLiteral("T"));
    preview.show();
    QTRY_VERIFY(preview.isReady());
    // A file in a folder that is not there cannot be made; one already there stays as it was.
    const QString missing = x.dir.filePath(QStringLiteral("no-such-folder/letter.pdf"));
    x.files->answer(missing);
    QTest::mouseClick(test::child<QPushButton>(preview, QStringLiteral("savePdfButton")), Qt::LeftButton);
    QTRY_COMPARE(preview.messageBar().tone(), MessageBar::Tone::Error);
    // The error text starts with this prefix, followed by the path.
    QVERIFY(preview.messageBar().lastText().startsWith(QStringLiteral("Error: Cannot write ")));
    QVERIFY(!QFile::exists(missing));

    // Cancelling the save dialog writes nothing and says nothing.
    const QString before = preview.messageBar().lastText();
    QTest::mouseClick(test::child<QPushButton>(preview, QStringLiteral("savePdfButton")), Qt::LeftButton);
    // Two requests show the second save dialog was asked, yet the message bar still holds the
    // earlier error.
    QTRY_COMPARE(x.files->requests().size(), size_t(2));
    QCOMPARE(preview.messageBar().lastText(), before);
}

void TestTemplateScreens::printGoesThroughThePrintDialog()
{
    Fixture x;
    DemandLetterPreviewDialog preview(x.container(), x.account(), QStringLiteral("Body"), QStringLiteral("T"));
    preview.show();
    QTRY_VERIFY(preview.isReady());
    auto* print = test::child<QPushButton>(preview, QStringLiteral("printButton"));

    // Declined: nothing is printed.
    QTest::mouseClick(print, Qt::LeftButton);
    QTRY_COMPARE(x.printing->asked, 1);
    // A declined print writes no file into the folder.
    QVERIFY(QDir(x.dir.path()).isEmpty());

    const QString path = x.dir.filePath(QStringLiteral("printed.pdf"));
    x.printing->printTo = path;
    QTest::mouseClick(print, Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(path));
    // One page is printed, and it carries this heading although the body is only "Body".
    QVERIFY(poppler(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    QVERIFY(poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                .contains(QStringLiteral("FINAL DEMAND LETTER WITH NOTICE OF LEGAL ACTION")));
}

void TestTemplateScreens::demandLetterOpensChooserThenPreview()
{
    Fixture x;
    x.addTemplate(QStringLiteral("Acme letter"), TemplateKind::kLetter, QStringLiteral("Acme words"), kAcmeId);
    x.addTemplate(QStringLiteral("Global letter"), TemplateKind::kLetter, QStringLiteral("Global words"));
    // A template for a client that has no row must not be offered.
    x.addTemplate(QStringLiteral("Other client letter"), TemplateKind::kLetter, QStringLiteral("No"), kAcmeId + 1);
    auto dialog = x.f.openDetailDialog(x.account());
    auto* letter = test::child<QPushButton>(*dialog, QStringLiteral("demandLetter"));
    QVERIFY(letter->isEnabled());
    QTest::mouseClick(letter, Qt::LeftButton);
    TemplateChooserDialog* chooser = test::shownChild<TemplateChooserDialog>(*dialog);
    QVERIFY(chooser);
    // Two templates are offered: the client's own first, then the global one.
    QCOMPARE(chooser->list().tiles().rowCount(), 2);
    QCOMPARE(chooser->list().tiles().rowAt(0).title, QStringLiteral("Acme letter"));
    const QModelIndex second = chooser->list().model()->index(1, 0);
    // activated is emitted directly on the list, as opening a tile would. list() returns a const
    // reference, hence the cast.
    emit const_cast<TileListView&>(chooser->list()).activated(second);
    DemandLetterPreviewDialog* preview = test::shownChild<DemandLetterPreviewDialog>(*dialog);
    QVERIFY(preview);
    QCOMPARE(test::child<QLabel>(*preview, QStringLiteral("subtitle"))->text(),
             QStringLiteral("Global letter  \u00B7  Juan dela Cruz"));
    // The preview's file name comes from the account number.
    QCOMPARE(preview->fileName(), QStringLiteral("DemandLetter-ACC-77.pdf"));
    QCOMPARE(preview->letter().body.at(0).text(), QStringLiteral("Global words"));

    // The page is a picture: its text is given to assistive technology on the view that takes the
    // keyboard focus.
    QGraphicsView* page = preview->preview().findChild<QGraphicsView*>();
    // The page view must accept keyboard focus, so its accessible text can be reached.
    QVERIFY(page && page->focusPolicy() != Qt::NoFocus);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(page);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Letter preview"));
    QCOMPARE(read->text(QAccessible::Description), preview->letter().plainText());
    QVERIFY(read->text(QAccessible::Description).contains(QStringLiteral("Global words")));
}

void TestTemplateScreens::demandLetterWithoutTemplatesWarns()
{
    Fixture x;
    x.addTemplate(QStringLiteral("An SMS"), TemplateKind::kSms, QStringLiteral("Text"));
    auto dialog = x.f.openDetailDialog(x.account());
    QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("demandLetter")), Qt::LeftButton);
    // With only an SMS template stored, the dialog warns instead of opening the chooser.
    QTRY_COMPARE(dialog->messageBar().lastText(), QStringLiteral("No demand letter templates saved yet."));
    QCOMPARE(dialog->messageBar().tone(), MessageBar::Tone::Warning);
    QVERIFY(!test::shownChild<TemplateChooserDialog>(*dialog, 100));
}

// A letter demanding a balance of nothing, or less, would read "you owe -₱…": it is refused with
// the reason, before any template is offered.
void TestTemplateScreens::demandLetterForNothingOwedIsRefused_data()
{
    QTest::addColumn<qint64>("outstanding");
    QTest::addColumn<QString>("shown");

    // Values are in cents: 0 shows as 0.00, and -123456 shows as -1,234.56 with the minus before
    // the currency sign.
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("\u20B10.00");
    QTest::newRow("in credit") << qint64(-123456) << QStringLiteral("-\u20B11,234.56");
}

void TestTemplateScreens::demandLetterForNothingOwedIsRefused()
{
    QFETCH(qint64, outstanding);
    QFETCH(QString, shown);
    Fixture x;
    x.addTemplate(QStringLiteral("Global letter"), TemplateKind::kLetter, QStringLiteral("You owe <Outstanding>."));
    // A global letter template exists, so the refusal comes from the balance alone.
    auto row = test::accountRow(QStringLiteral("Ana"));
    row.outstandingCents = outstanding;
    auto dialog = x.f.openDetailDialog(x.f.addAccount(row));
    QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("demandLetter")), Qt::LeftButton);
    QTRY_COMPARE(dialog->messageBar().lastText(),
                 QStringLiteral("No demand letter: this account owes nothing (outstanding balance %1).").arg(shown));
    QCOMPARE(dialog->messageBar().tone(), MessageBar::Tone::Warning);
    QVERIFY(!test::shownChild<TemplateChooserDialog>(*dialog, 100));
}

void TestTemplateScreens::manageTemplatesOpensTheManagerAndNoPreview()
{
    Fixture x;
    x.addTemplate(QStringLiteral("Global letter"), TemplateKind::kLetter, QStringLiteral("Words"));
    auto dialog = x.f.openDetailDialog(x.account());
    QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("demandLetter")), Qt::LeftButton);
    TemplateChooserDialog* chooser = test::shownChild<TemplateChooserDialog>(*dialog);
    QVERIFY(chooser);
    auto* manage = test::child<QToolButton>(*chooser, QStringLiteral("manageTemplates"));
    QVERIFY(manage->isEnabled());
    QTest::mouseClick(manage, Qt::LeftButton);
    TemplatesManagerDialog* manager = test::shownChild<TemplatesManagerDialog>(*dialog);
    QVERIFY(manager);
    // Opening the manager closes the chooser.
    QTRY_VERIFY(!test::shownChild<TemplateChooserDialog>(*dialog, 50));
    QTest::mouseClick(test::child<QToolButton>(*manager, QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(!test::shownChild<TemplatesManagerDialog>(*dialog, 50));
    // Closing the manager leaves no preview open, since no template was chosen.
    QVERIFY(!test::shownChild<DemandLetterPreviewDialog>(*dialog, 100));
}

void TestTemplateScreens::demandLetterIsUnusableWithoutTheLink()
{
    // This fixture has none of the template screen links, so the demand-letter button stays
    // disabled.
    test::AccountDialogFixture f;
    auto dialog = f.openDetailDialog(f.addAccount(QStringLiteral("Maria")));
    QVERIFY(!test::child<QPushButton>(*dialog, QStringLiteral("demandLetter"))->isEnabled());
}

QTEST_MAIN(TestTemplateScreens)
#include "tst_template_screens.moc"
