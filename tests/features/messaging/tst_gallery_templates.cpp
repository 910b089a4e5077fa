/*
 * Renders the messaging feature's template screens, dialogs and forms into named gallery
 * screenshots. QtTest checks only that each shot was saved and that a few states were reached
 * along the way. Each test function builds a Fixture, which puts template and client rows into the
 * account dialog fixture's database. The widget under test is then built on that fixture's
 * container, so the rows are added before it. Shots taken at kSmallestWindow show how the layouts
 * cope with long names and long text at the smallest size.
 */
#include "app/theme_installer.h"
#include "core/collections/template_kind.h"
#include "features/common/confirm_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/screen_links.h"
#include "features/common/template_providers.h"
#include "features/common/tile_list.h"
#include "features/messaging/letter_preview_dialog.h"
#include "features/messaging/templates/link_dialog.h"
#include "features/messaging/templates/rich_editor_toolbar.h"
#include "features/messaging/templates/template_form_dialog.h"
#include "features/messaging/templates/template_links.h"
#include "features/messaging/templates/template_list.h"
#include "features/messaging/templates/template_tabs.h"
#include "features/messaging/templates/templates_manager_dialog.h"
#include "features/messaging/templates/templates_screen.h"
#include "support/collections_rows.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/gallery.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

using namespace virav;

namespace {

// The smallest window size the shots use; it is passed as the size argument of saveGalleryShot.
constexpr QSize kSmallestWindow{960, 600};
// A fixed id for the seeded client, so the template scope provider can later be set to this
// client.
constexpr qint64 kGalleryClientId = 3;

// A template name long enough to show how tiles, forms and the preview handle eliding or wrapping.
const QString kLongName = QStringLiteral(
    "Second and final notice before endorsement to legal counsel for the Metro Manila accounts of this client");
// A rich letter body made of insert operations: a level-one heading, a bold placeholder, an
// underlined placeholder, a two-item ordered list and a centred italic line. One template
// therefore shows every format the editor and preview handle.
const QString kRichLetter = QStringLiteral(
    R"([{"insert":"Notice of Default"},{"insert":"\n","attributes":{"header":1}},)"
    R"({"insert":"Dear <CH Name>, your account "},{"insert":"<Account No>","attributes":{"bold":true}},)"
    R"({"insert":" carries an outstanding balance of "},{"insert":"<Outstanding>","attributes":{"underline":true}},)"
    R"({"insert":".\n"},{"insert":"Pay at any branch"},{"insert":"\n","attributes":{"list":"ordered"}},)"
    R"({"insert":"Call <Collector Name> at <Number>"},{"insert":"\n","attributes":{"list":"ordered"}},)"
    R"({"insert":"Settle today.","attributes":{"italic":true}},{"insert":"\n","attributes":{"align":"center"}}])");

// Each test builds a fresh Fixture, so rows added in one test never appear in another.
struct Fixture {
    test::AccountDialogFixture f{QStringLiteral("supervisor"), test::kDialogNow, {}};

    // Stores a template whose id is its name plus "-uuid", so "Reminder 1" gets the id "Reminder
    // 1-uuid" and two templates with the same name in one fixture would share an id. When no
    // category is given, the row is stored with no category.
    void addTemplate(const QString& name, const QString& kind, const QString& body,
                     std::optional<QString> category = std::nullopt)
    {
        auto row = MessageTemplatesCompanion::insert(name + QStringLiteral("-uuid"), name, body);
        row.type = kind;
        row.category = std::move(category);
        test::insertRow(f.temp, row);
    }

    void addClient(const QString& name)
    {
        auto client = ClientsCompanion::insert(QStringLiteral("gallery-client"), name);
        // The id is set by hand to kGalleryClientId instead of being left to the database, so the
        // scope set in templatesScreen names this client.
        client.id = kGalleryClientId;
        test::insertRow(f.temp, client);
    }
};

}  // namespace

class TestGalleryTemplates : public QObject {
    Q_OBJECT

private slots:
    // Applies the light theme once, before any test, so every shot uses the same palette.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void templatesScreen();
    void managerDialog();
    void templateForms();
    void letterPreview();
};

void TestGalleryTemplates::templatesScreen()
{
    {
        // The empty screen uses its own fixture in its own scope, and both are destroyed before
        // the seeded fixture below is made.
        Fixture x;
        TemplatesScreen screen(x.f.container);
        QVERIFY(test::saveGalleryShot(screen, QStringLiteral("templates_screen_empty")));
    }
    // Seeds two letters (one with a category, one with the long name) and one SMS template, so the
    // letters tab shows two tiles and the SMS tab shows one.
    Fixture x;
    x.addClient(QStringLiteral("Banco de Oro Unibank Collections and Recoveries Department, Makati Main"));
    x.addTemplate(QStringLiteral("Final Demand Letter"), TemplateKind::kLetter, kRichLetter, QStringLiteral("180 DPD"));
    x.addTemplate(kLongName, TemplateKind::kLetter,
                  QStringLiteral("FINAL DEMAND TO SETTLE OUTSTANDING OBLIGATION is hereby served concerning your "
                                 "delinquent <Client> Credit Card Account No. <Account No> with outstanding balance "
                                 "amounting to <Outstanding>. You are strongly urged to settle within twenty-four "
                                 "(24) hours from receipt of this notice."),
                  QStringLiteral("Legal endorsement, Metro Manila"));
    x.addTemplate(QStringLiteral("Reminder 1"), TemplateKind::kSms,
                  QStringLiteral("Dear <CH Name>, your card ending <Card No> is past due."));
    TemplatesScreen screen(x.f.container);
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("templates_screen_letters")));
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("templates_screen_smallest"), kSmallestWindow));
    {
        // Deleting the long-named template asks first.
        TemplateList& letters = screen.tabs().letters();
        // The list fills after the screen is built, so QTRY_COMPARE polls until both letter tiles
        // are there before one is picked.
        QTRY_COMPARE(letters.tiles().tiles().rowCount(), 2);
        // Row 1 is made current before it is removed, so the confirmation is shown with a
        // selection behind it.
        letters.tiles().setCurrentIndex(letters.tiles().tiles().index(1, 0));
        letters.remove(letters.templates().at(1));
        // The search starts from the top-level window, which finds the dialog wherever it is
        // parented under that window.
        auto* confirm = screen.window()->findChild<ConfirmDialog*>();
        QVERIFY(confirm);
        QTRY_VERIFY(confirm->isVisible());
        QVERIFY(test::saveGalleryShot(*confirm, QStringLiteral("template_delete_confirm"), confirm->sizeHint()));
        // Rejecting keeps the template, so the later shots still show both letters.
        confirm->reject();
    }
    // Index 1 is the SMS tab.
    screen.tabs().setCurrentIndex(1);
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("templates_screen_sms")));
    // Setting the scope provider to the seeded client's id narrows the screen to that client
    // before the last shot.
    x.f.container.notifier(templateScopeProvider).set(kGalleryClientId);
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("templates_screen_client_scope"), kSmallestWindow));
}

void TestGalleryTemplates::managerDialog()
{
    Fixture x;
    x.addTemplate(QStringLiteral("Final Demand Letter"), TemplateKind::kLetter, kRichLetter, QStringLiteral("180 DPD"));
    // One categorised letter fills the manager dialog, which is shot at a fixed 760 by 640.
    TemplatesManagerDialog dialog(x.f.container);
    QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("templates_manager_dialog"), QSize(760, 640)));
}

void TestGalleryTemplates::templateForms()
{
    Fixture x;
    {
        // A null template opens a blank letter form. Each form below lives in its own scope, so
        // only one form exists at a time.
        TemplateFormDialog form(x.f.container, TemplateKind::kLetter, std::nullopt);
        QVERIFY(test::saveGalleryShot(form, QStringLiteral("template_form_new_letter"), form.sizeHint()));
    }
    {
        MessageTemplate letter;
        letter.name = kLongName;
        letter.category = QStringLiteral("180 DPD");
        letter.type = TemplateKind::kLetter;
        letter.body = kRichLetter;
        // Passing an existing template opens the form filled with the long name, the category and
        // the rich body.
        TemplateFormDialog form(x.f.container, TemplateKind::kLetter, letter);
        QVERIFY(test::saveGalleryShot(form, QStringLiteral("template_form_edit_letter"), form.sizeHint()));
        // The search row open on the letter, with its count.
        form.show();
        // The form is shown first so that the search row opens and receives the typed keys on a
        // visible widget.
        form.toolbar()->openSearch();
        QTest::keyClicks(&form.toolbar()->searchField(), QStringLiteral("account"));
        // The body contains "account" once and "Account" once (inside the account-number
        // placeholder), so the expected " of 2" holds only if the search ignores case.
        QVERIFY(form.toolbar()->searchStatus().endsWith(QStringLiteral(" of 2")));
        QVERIFY(test::saveGalleryShot(form, QStringLiteral("template_form_search"), form.sizeHint()));
    }
    {
        // Pre-filled with a long address, to show how the field fits it at the dialog's size hint.
        LinkDialog dialog(QStringLiteral("https://pay.example.com/accounts/settle-online-today"));
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("link_dialog"), dialog.sizeHint()));
    }
    {
        TemplateFormDialog form(x.f.container, TemplateKind::kSms, std::nullopt);
        form.show();
        // Clicks save on an empty SMS form; the shot records the form after it refuses the save.
        QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(test::saveGalleryShot(form, QStringLiteral("template_form_sms_refused"), form.sizeHint()));
    }
    {
        TemplateFormDialog form(x.f.container, TemplateKind::kLetter, std::nullopt);
        form.show();
        // Does the same empty save for a letter form, giving a separate shot for that kind.
        QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(test::saveGalleryShot(form, QStringLiteral("template_form_letter_refused"), form.sizeHint()));
    }
}

void TestGalleryTemplates::letterPreview()
{
    Fixture x;
    auto row = test::accountRow(QStringLiteral("Maria Clara de los Santos-Villanueva y Rizal"));
    row.accountNo = std::optional<QString>(QStringLiteral("4111-2222-3333"));
    row.address = std::optional<QString>(QStringLiteral("Unit 12B, Tower 3, 8912 Ayala Avenue, Makati City"));
    // Amounts are in cents: 8754321 is 87,543.21 and 250000 is 2,500.00.
    row.outstandingCents = 8754321;
    row.minDueCents = 250000;
    const CollectionAccount account = x.f.addAccount(row);
    DemandLetterPreviewDialog preview(x.f.container, account, kRichLetter, kLongName);
    preview.show();
    // The preview becomes ready some time after it is shown. The test waits up to 10000 ms and
    // fails if it never becomes ready.
    QVERIFY(QTest::qWaitFor([&] { return preview.isReady(); }, 10000));
    QVERIFY(test::saveGalleryShot(preview, QStringLiteral("letter_preview"), QSize(840, 740)));
    QVERIFY(test::saveGalleryShot(preview, QStringLiteral("letter_preview_smallest"), kSmallestWindow));

    // A name of 280 letters without a blank, in the smallest window.
    QWidget window;
    window.resize(kSmallestWindow);
    window.show();
    // A name of 280 copies of one letter has no point where it can break. The dialog is parented
    // to a window held at the smallest size.
    DemandLetterPreviewDialog unbroken(x.f.container, x.f.addAccount(test::accountRow(QString(280, u'M'))), kRichLetter,
                                       kLongName, &window);
    unbroken.show();
    QVERIFY(QTest::qWaitFor([&] { return unbroken.isReady(); }, 10000));
    // The shot uses the size the dialog chose for itself, not a forced size.
    QVERIFY(test::saveGalleryShot(unbroken, QStringLiteral("letter_preview_unbroken_name_smallest"), unbroken.size()));
}

// QTEST_MAIN supplies main(), and the moc include is needed because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestGalleryTemplates)
#include "tst_gallery_templates.moc"
