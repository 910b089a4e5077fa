/*
 * Drives MediaScreen and MediaTrashScreen through real clicks and keys, then checks what they
 * show: table rows, folder cards, breadcrumb, message bar text and tone, focus, and also the store
 * folder on disk and the audit trail in the database. Each test builds its own MediaFixture;
 * answers for FileDialogsStandIn are queued before the click that asks, and RecordingFileOpener
 * records each path handed to it. The helpers find widgets by objectName, so those names are part
 * of what the screens must keep. Most checks use QTRY_ because the screens update only after
 * repository futures and database work finish; data-driven cases pair each slot with a _data slot
 * of rows.
 */
#include "app/theme_installer.h"
#include "core/media/export_name.h"
#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/confirm_dialog.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/media/destination_dialog.h"
#include "features/media/folder_card.h"
#include "features/media/media_icons.h"
#include "features/media/media_screen.h"
#include "features/media/media_trash_screen.h"
#include "features/media/prompt_text_dialog.h"
#include "media_fixture.h"
#include "support/audit_log_reader.h"
#include "support/ui/assistive_input.h"
#include "support/ui/shown_widget.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace virav;

namespace {

using Fixture = test::MediaFixture;

// Returns ownership so a test can destroy the screen mid-test; 1100×760 is enough room that
// nothing is hidden by size unless a test resizes.
std::unique_ptr<MediaScreen> openScreen(Fixture& f)
{
    // Built after any seeding, so the screen's first load already includes rows and view state set
    // through the fixture.
    auto screen = std::make_unique<MediaScreen>(f.container);
    screen->resize(1100, 760);
    screen->show();
    test::drainDatabase(f.temp.db());
    return screen;
}

DataTableView& filesTable(const QWidget& screen)
{
    return *test::child<DataTableView>(screen, QStringLiteral("filesTable"));
}

QStringList folderCardNames(const QWidget& screen)
{
    // Only visible cards count, in findChildren order, so the list matches what the screen shows
    // rather than every card object still alive.
    QStringList names;
    for (const FolderCard* card : screen.findChildren<FolderCard*>())
        if (card->isVisible())
            names << card->folder().name;
    return names;
}

FolderCard* folderCard(const QWidget& screen, const QString& name)
{
    // Gives nullptr when no visible card has that name, which lets QTRY_VERIFY wait for the card
    // to appear.
    for (FolderCard* card : screen.findChildren<FolderCard*>())
        if (card->isVisible() && card->folder().name == name)
            return card;
    return nullptr;
}

void click(const QWidget& root, const char* name)
{
    // Button names are given as Latin-1 C strings; the click lands at the button's centre.
    QTest::mouseClick(test::child<QAbstractButton>(root, QString::fromLatin1(name)), Qt::LeftButton);
}

int rowNamed(const QAbstractItemView& table, const QString& name)
{
    // -1 when the name is not shown; clicking that row would hit an invalid index.
    return int(test::shownNames(table).indexOf(name));
}

// Answers the text dialog the action opened, by typing and pressing Enter.
void answerPrompt(const QWidget& root, const QString& text)
{
    // QVERIFY inside this void helper leaves the helper only; the test that called it goes on and
    // fails at its next check.
    auto* dialog = test::shownChild<PromptTextDialog>(root);
    QVERIFY(dialog);
    test::retype(dialog->field(), text);
    QTest::keyClick(&dialog->field(), Qt::Key_Return);
}

}  // namespace

// Each pair of name_data and name slots is one data-driven test; QTest runs the name slot once for
// each row the _data slot adds.
class TestMediaScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }

    void uploadShowsTheFileInTheListAndTheStore();
    void refusedUploadStoresNothing_data();
    void refusedUploadStoresNothing();
    void cancelledUploadChangesNothing();
    void newFolderTakesTheTrimmedNameAndRefusesABlankOne();
    void renameFolderAndFile();
    void tooLongFolderNameIsRefusedUnderTheField_data();
    void tooLongFolderNameIsRefusedUnderTheField();
    void moveFileOffersTheReachableFoldersInWalkOrder();
    void foldersOpenAndTheBreadcrumbLeadsBack();
    void favoritesViewLeavesThroughAFolderCrumb();
    void folderCardsWithoutFilesShowNoEmptyMessage();
    void searchLetsWildcardCharactersMatch();
    void searchFollowsTextSetByAssistiveTechnology_data();
    void searchFollowsTextSetByAssistiveTechnology();
    void choicesAreLabelled_data();
    void choicesAreLabelled();
    void viewSurvivesLeavingTheSection();
    void openHandsTheStoredPathToTheOpener();
    void openingARowThatNamesNoCopyOpensNothing_data();
    void openingARowThatNamesNoCopyOpensNothing();
    void openSaysWhyNothingOpened_data();
    void openSaysWhyNothingOpened();
    void exportCopiesThroughTheSaveDialog();
    void exportOfAMissingCopyShowsTheError();
    void exportProposesAPlainNameInTheShownFolder_data();
    void exportProposesAPlainNameInTheShownFolder();
    void deleteFolderTrashesItWithItsFilesAndRestoreBringsTheFolderAlone();
    void trashAndRestoreAFile();
    void deleteForGoodAsksFirstAndRemovesTheCopy();
    void deleteForGoodOfARowNamingAnotherCopyLeavesThatCopy();
    void emptyTrashShowsNoneUnderBothHeadings();
    void fileTypeIconsFollowTheExtension_data();
    void fileTypeIconsFollowTheExtension();
    void filesTableFitsTheSmallestWindow();
    void tabReachesFolderCardsBetweenTheToolbarAndTheFiles();
    void enterOnACardLeavesTheFocusInTheOpenedFolder_data();
    void enterOnACardLeavesTheFocusInTheOpenedFolder();
    void trashingTheFocusedFileKeepsTheFocusOnTheFiles();
    void longFolderCrumbIsCutToTheBreadcrumb();
};

void TestMediaScreens::uploadShowsTheFileInTheListAndTheStore()
{
    Fixture f;
    auto screen = openScreen(f);
    // 18 bytes ("%PDF-1.4" is 8, a space 1, "statement" 9), which is why the stats line ends in
    // "18 B".
    const QByteArray bytes("%PDF-1.4 statement");
    // Upper-case extension on purpose: the stored name below is checked to end in ".pdf", so the
    // extension is stored in lower case.
    const QString picked = test::writeTestFile(f.picked, QStringLiteral("Scan.PDF"), bytes);
    // Queued before the click, because the upload button asks the dialogs for files as soon as it
    // is clicked.
    f.dialogs->answerFiles({picked});

    click(*screen, "uploadButton");

    QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("Scan.PDF")});
    QTRY_COMPARE(screen->messageBar().lastText(),
                 QStringLiteral("Uploaded: 1 file(s). Skipped: 0 (not allowed/too large)."));
    QCOMPARE(screen->messageBar().tone(), MessageBar::Tone::Success);
    const std::vector<MediaFile> stored = f.files();
    QCOMPARE(stored.size(), size_t(1));
    // Stored copies are named after the row's uuid and not the picked name, so two uploads with
    // the same name cannot clash in the store folder.
    QCOMPARE(stored.front().storedName, stored.front().uuid + QStringLiteral(".pdf"));
    QFile copy(QDir(f.storeFolder()).filePath(stored.front().storedName));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    QTRY_COMPARE(test::child<QLabel>(*screen, QStringLiteral("statsLine"))->text(),
                 QStringLiteral("0 folder(s) · 1 file(s) · 18 B"));
    // contains() on the list matches one whole audit line, its fields joined by "|", not a
    // fragment of it.
    QVERIFY(test::auditTrail(f.temp.db())
                .contains(QStringLiteral("upload|media_file|-|user-ana|Ana|Uploaded 1 file(s), 0 skipped.")));
}

void TestMediaScreens::refusedUploadStoresNothing_data()
{
    QTest::addColumn<QStringList>("names");
    // Sizes line up with names by index; refusedUploadStoresNothing reads them pairwise.
    QTest::addColumn<QList<qint64>>("sizes");

    QTest::newRow("type not allowed") << QStringList{QStringLiteral("setup.exe")} << QList<qint64>{100};
    QTest::newRow("no extension") << QStringList{QStringLiteral("notes")} << QList<qint64>{100};
    // 50 MiB is 52,428,800 bytes, so 52,428,801 is the smallest size that must be refused.
    QTest::newRow("one byte over 50 MiB") << QStringList{QStringLiteral("big.pdf")} << QList<qint64>{52'428'801};
    // All three are refused together, so the message must count 3 skipped and the tone must still
    // be Warning.
    QTest::newRow("three refused") << QStringList{QStringLiteral("a.exe"), QStringLiteral("b"),
                                                  QStringLiteral("archive.tar.gz")}
                                   << QList<qint64>{10, 10, 10};
}

void TestMediaScreens::refusedUploadStoresNothing()
{
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, sizes);
    Fixture f;
    auto screen = openScreen(f);
    QStringList paths;
    for (qsizetype i = 0; i < names.size(); ++i)
        paths << f.pickedFile(names[i], sizes[i]);
    f.dialogs->answerFiles(paths);

    click(*screen, "uploadButton");

    // The skipped count comes from the number of picked names, so every refused file is counted
    // once.
    QTRY_COMPARE(screen->messageBar().lastText(),
                 QStringLiteral("Uploaded: 0 file(s). Skipped: %1 (not allowed/too large).").arg(names.size()));
    QCOMPARE(screen->messageBar().tone(), MessageBar::Tone::Warning);
    // Drained before the negative checks, so "nothing stored" is not a write that just had not
    // landed yet.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.files().empty());
    QVERIFY(f.storedCopies().isEmpty());
    QVERIFY(test::shownNames(filesTable(*screen)).isEmpty());
}

void TestMediaScreens::cancelledUploadChangesNothing()
{
    Fixture f;
    auto screen = openScreen(f);
    // An empty answer stands for the dialog being cancelled.
    f.dialogs->answerFiles({});

    click(*screen, "uploadButton");

    // Exactly one request shows that the dialog was asked; the empty message bar and the absent
    // audit entry show that nothing was done with the empty answer.
    QCOMPARE(f.dialogs->requests().size(), size_t(1));
    test::drainDatabase(f.temp.db());
    QVERIFY(screen->messageBar().lastText().isEmpty());
    // The lines are joined before contains(), so this looks for the substring anywhere in the
    // trail rather than a whole line.
    QVERIFY(!test::auditTrail(f.temp.db()).join(u'\n').contains(QStringLiteral("upload")));
}

void TestMediaScreens::newFolderTakesTheTrimmedNameAndRefusesABlankOne()
{
    Fixture f;
    auto screen = openScreen(f);

    click(*screen, "newFolderButton");
    auto* dialog = test::shownChild<PromptTextDialog>(*screen);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("New Folder"));
    QCOMPARE(dialog->primaryButton().text(), QStringLiteral("Create"));
    QVERIFY(dialog->field().text().isEmpty());
    QCOMPARE(dialog->field().accessibleName(), QStringLiteral("Folder name"));

    // Blanks only: neither Enter nor the button takes it, and the field says what is missing.
    auto* problem = test::child<QLabel>(*dialog, QStringLiteral("promptProblem"));
    // Spaces only: trimmed to nothing, they count as a blank name.
    QTest::keyClicks(&dialog->field(), QStringLiteral("   "));
    QTest::keyClick(&dialog->field(), Qt::Key_Return);
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), QStringLiteral("Folder name is required"));
    // The button is refused just as Enter is, the dialog stays open, and no folder row appears.
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    test::drainDatabase(f.temp.db());
    QVERIFY(dialog->isVisible());
    QVERIFY(problem->isVisible());
    QVERIFY(f.folders().empty());

    // retype replaces the spaces already in the field; the padding around the name must be trimmed
    // off before the folder is created.
    test::retype(dialog->field(), QStringLiteral("  Invoices 2026  "));
    QTest::keyClick(&dialog->field(), Qt::Key_Return);

    QTRY_COMPARE(folderCardNames(*screen), QStringList{QStringLiteral("Invoices 2026")});
    QCOMPARE(f.folders().front().name, QStringLiteral("Invoices 2026"));
    QVERIFY(test::auditTrail(f.temp.db()).join(u'\n').contains(QStringLiteral("New folder: Invoices 2026")));
}

void TestMediaScreens::renameFolderAndFile()
{
    Fixture f;
    f.folderNow(QStringLiteral("Invoices"));
    f.uploadNow({QStringLiteral("scan.pdf")});
    auto screen = openScreen(f);
    QTRY_VERIFY(folderCard(*screen, QStringLiteral("Invoices")));

    QTest::mouseClick(&folderCard(*screen, QStringLiteral("Invoices"))->menuButton(), Qt::LeftButton);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("renameFolderAction")));
    auto* dialog = test::shownChild<PromptTextDialog>(*screen);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename Folder"));
    QCOMPARE(dialog->field().text(), QStringLiteral("Invoices"));
    answerPrompt(*screen, QStringLiteral("Receipts"));
    QTRY_COMPARE(folderCardNames(*screen), QStringList{QStringLiteral("Receipts")});

    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("scan.pdf")});
    // Column 4 holds the row's menu button; clicking there opens the menu that triggerMenuEntry
    // then works.
    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("renameFileAction")));
    auto* fileDialog = test::shownChild<PromptTextDialog>(*screen);
    QVERIFY(fileDialog);
    QCOMPARE(fileDialog->windowTitle(), QStringLiteral("Rename File"));
    // A rename to a different extension changes the shown name only; the checks below show that
    // the stored extension and the type name stay PDF.
    answerPrompt(*screen, QStringLiteral("statement.txt"));
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("statement.txt")});
    // The type stays the stored one: still a PDF, red.
    QCOMPARE(f.files().front().extension, std::optional<QString>(QStringLiteral("pdf")));
    QCOMPARE(fileTypeName(f.files().front().extension), QStringLiteral("PDF document"));
}

void TestMediaScreens::tooLongFolderNameIsRefusedUnderTheField_data()
{
    QTest::addColumn<bool>("rename");
    QTest::newRow("new folder") << false;
    QTest::newRow("rename folder") << true;
}

void TestMediaScreens::tooLongFolderNameIsRefusedUnderTheField()
{
    QFETCH(bool, rename);
    Fixture f;
    if (rename)
        f.folderNow(QStringLiteral("Invoices"));
    auto screen = openScreen(f);
    if (rename) {
        QTRY_VERIFY(folderCard(*screen, QStringLiteral("Invoices")));
        QTest::mouseClick(&folderCard(*screen, QStringLiteral("Invoices"))->menuButton(), Qt::LeftButton);
        QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("renameFolderAction")));
    } else {
        click(*screen, "newFolderButton");
    }
    auto* dialog = test::shownChild<PromptTextDialog>(*screen);
    QVERIFY(dialog);
    // The width is kept so the dialog can be shown not to grow when the problem line appears.
    const int width = dialog->width();
    // setText rather than typing, so the field holds 201 characters even if it limits typed input.
    dialog->field().setText(QString(201, u'x'));
    QTest::keyClick(&dialog->field(), Qt::Key_Return);

    auto* problem = test::child<QLabel>(*dialog, QStringLiteral("promptProblem"));
    QTRY_VERIFY(problem->isVisible());
    QCOMPARE(problem->text(), QStringLiteral("The name can have at most 200 characters."));
    // The refusal shows under the field and not in the dialog's message bar, and the field stays
    // enabled for a retry.
    QCOMPARE(dialog->messageBar().lastText(), QString());
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->field().isEnabled());
    QCOMPARE(dialog->width(), width);
    // Nothing is written: no folder for a new folder, and the existing one keeps its old name for
    // a rename.
    QCOMPARE(f.folders().size(), size_t(rename ? 1 : 0));
    if (rename)
        QCOMPARE(f.folders().front().name, QStringLiteral("Invoices"));

    // At the limit it is taken.
    answerPrompt(*screen, QString(200, u'y'));
    QTRY_COMPARE(f.folders().size(), size_t(1));
    QTRY_COMPARE(f.folders().front().name, QString(200, u'y'));
}

void TestMediaScreens::moveFileOffersTheReachableFoldersInWalkOrder()
{
    Fixture f;
    const MediaFolder a = f.folderNow(QStringLiteral("A"));
    // A2 is created before A1, yet the dialog lists A1 first, so children are ordered by name
    // under their parent, not by creation.
    f.folderNow(QStringLiteral("A2"), a.uuid);
    const MediaFolder a1 = f.folderNow(QStringLiteral("A1"), a.uuid);
    f.folderNow(QStringLiteral("B"));
    const MediaFolder gone = f.folderNow(QStringLiteral("Gone"));
    f.folderNow(QStringLiteral("Inside gone"), gone.uuid);
    // Trashed folders and their children are left out of the offered destinations.
    test::awaitOnUiThread(f.repository().softDeleteFolder(gone, sessionActor(f.container)));
    f.uploadNow({QStringLiteral("scan.pdf")});
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("scan.pdf")});

    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("moveFileAction")));
    auto* dialog = test::shownChild<DestinationDialog>(*screen);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Move to folder"));
    QStringList offered;
    for (int row = 0; row < dialog->list().count(); ++row)
        offered << dialog->list().item(row)->text();
    // The root comes first, then each folder followed by its subfolders: a walk from the top.
    QCOMPARE(offered, (QStringList{QStringLiteral("Root (Home)"), QStringLiteral("A"), QStringLiteral("A1"),
                                   QStringLiteral("A2"), QStringLiteral("B")}));

    // Esc answers nothing.
    QTest::keyClick(&dialog->list(), Qt::Key_Escape);
    test::drainDatabase(f.temp.db());
    QCOMPARE(f.files().size(), size_t(1));

    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("moveFileAction")));
    dialog = test::shownChild<DestinationDialog>(*screen);
    QVERIFY(dialog);
    QListWidget& list = dialog->list();
    // Item 2 is "A1" in the list above; a single click on it moves the file at once, with no
    // further confirmation.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());

    QTRY_VERIFY(test::shownNames(table).isEmpty());
    QCOMPARE(f.files(a1.uuid).size(), size_t(1));
    // The root listing is now empty and A1 holds the one file, so the file moved rather than being
    // copied.
    QVERIFY(f.files().empty());
}

void TestMediaScreens::enterOnACardLeavesTheFocusInTheOpenedFolder_data()
{
    QTest::addColumn<bool>("subfolder");
    QTest::addColumn<bool>("file");
    // The expected focus: a card's folder name when a card has it, otherwise the focused widget's
    // objectName.
    QTest::addColumn<QString>("focused");

    QTest::newRow("a folder with folders: its first card") << true << true << "Inner";
    QTest::newRow("a folder of files: the files") << false << true << "filesTable";
    QTest::newRow("an empty folder: Upload") << false << false << "uploadButton";
}

void TestMediaScreens::enterOnACardLeavesTheFocusInTheOpenedFolder()
{
    QFETCH(bool, subfolder);
    QFETCH(bool, file);
    QFETCH(QString, focused);
    Fixture f;
    const MediaFolder outer = f.folderNow(QStringLiteral("Outer"));
    if (subfolder)
        f.folderNow(QStringLiteral("Inner"), outer.uuid);
    if (file)
        f.uploadNow({QStringLiteral("inside.pdf")}, outer.uuid);
    // A root file keeps the root listing from being empty, so the focus check is about the opened
    // folder alone.
    f.uploadNow({QStringLiteral("root.png")});
    auto screen = openScreen(f);
    // Focus checks need an active window, or focusWidget stays null.
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    QTRY_VERIFY(folderCard(*screen, QStringLiteral("Outer")));
    FolderCard* card = folderCard(*screen, QStringLiteral("Outer"));
    card->setFocus();
    QTRY_VERIFY(card->hasFocus());

    QTest::keyClick(card, Qt::Key_Return);
    // The folder crumb appears only once the screen is inside a folder, so the focus is read after
    // the change of folder.
    QTRY_VERIFY(screen->findChild<QToolButton*>(QStringLiteral("folderCrumb")));
    const auto focusName = [] {
        QWidget* widget = QApplication::focusWidget();
        auto* shownCard = qobject_cast<FolderCard*>(widget);
        // Cards are named by their folder; any other widget by objectName, and no focus gives an
        // empty string.
        return shownCard ? shownCard->folder().name : widget ? widget->objectName() : QString();
    };
    QTRY_COMPARE(focusName(), focused);
}

void TestMediaScreens::trashingTheFocusedFileKeepsTheFocusOnTheFiles()
{
    Fixture f;
    f.folderNow(QStringLiteral("Cases"));
    f.uploadNow({QStringLiteral("keep.pdf"), QStringLiteral("drop.png")});
    // Sorting by name fixes the row order, so row 0 is drop.png.
    f.container.notifier(mediaViewProvider).setSort(MediaSort::Name);
    auto screen = openScreen(f);
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), (QStringList{QStringLiteral("drop.png"), QStringLiteral("keep.pdf")}));

    // A click on column 0 also opens the file through the opener; here it is used only to put
    // focus on the table.
    test::clickCell(table, 0, 0);
    QTRY_VERIFY(table.hasFocus());
    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("deleteFileAction")));

    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("keep.pdf")});
    // The closed menu leaves the window inactive here; active again, it gives its focus back.
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    QTRY_COMPARE(QApplication::focusWidget(), &table);

    // The last file goes with its table: the focus moves to the folder above it.
    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("deleteFileAction")));
    QTRY_VERIFY(test::shownNames(table).isEmpty());
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    // With no rows left, focus moves to the only folder card, "Cases".
    QTRY_VERIFY(qobject_cast<FolderCard*>(QApplication::focusWidget()));
}

void TestMediaScreens::foldersOpenAndTheBreadcrumbLeadsBack()
{
    Fixture f;
    const MediaFolder outer = f.folderNow(QStringLiteral("Outer"));
    f.folderNow(QStringLiteral("Inner"), outer.uuid);
    f.uploadNow({QStringLiteral("inside.pdf")}, outer.uuid);
    f.uploadNow({QStringLiteral("root.png")});
    auto screen = openScreen(f);
    QTRY_VERIFY(folderCard(*screen, QStringLiteral("Outer")));

    FolderCard* card = folderCard(*screen, QStringLiteral("Outer"));
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);

    QTRY_COMPARE(folderCardNames(*screen), QStringList{QStringLiteral("Inner")});
    QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("inside.pdf")});
    QTRY_VERIFY(screen->findChild<QToolButton*>(QStringLiteral("folderCrumb")));
    QCOMPARE(screen->findChild<QToolButton*>(QStringLiteral("folderCrumb"))->text(), QStringLiteral("Outer"));
    QTRY_COMPARE(test::child<QLabel>(*screen, QStringLiteral("statsLine"))->text(),
                 QStringLiteral("1 folder(s) · 1 file(s) · 64 B"));

    click(*screen, "homeCrumb");
    QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("root.png")});
    QTRY_COMPARE(folderCardNames(*screen), QStringList{QStringLiteral("Outer")});
}

void TestMediaScreens::favoritesViewLeavesThroughAFolderCrumb()
{
    Fixture f;
    const MediaFolder sub = f.folderNow(QStringLiteral("Sub"));
    f.uploadNow({QStringLiteral("starred.pdf")});
    f.uploadNow({QStringLiteral("plain.pdf")}, sub.uuid);
    // The root holds only starred.pdf at this point, so front() is that file.
    test::awaitOnUiThread(f.repository().toggleFavorite(f.files().front(), sessionActor(f.container)));
    // Set before the screen opens, so the screen starts inside Sub.
    f.container.notifier(mediaViewProvider).openFolder(sub.uuid);
    auto screen = openScreen(f);
    QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("plain.pdf")});

    click(*screen, "favoritesButton");
    // Favourites cover every folder: starred.pdf lives in the root, yet it shows while the view
    // was inside Sub, and folder cards are hidden.
    QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("starred.pdf")});
    QVERIFY(screen->findChild<QToolButton*>(QStringLiteral("favoritesCrumb")));
    QVERIFY(folderCardNames(*screen).isEmpty());

    QTRY_VERIFY(screen->findChild<QToolButton*>(QStringLiteral("folderCrumb")));
    click(*screen, "folderCrumb");
    QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("plain.pdf")});
    QVERIFY(!f.container.read(mediaViewProvider).favoritesOnly);
    // The crumb clears favoritesOnly and returns to Sub, not to the root.
    QCOMPARE(f.container.read(mediaViewProvider).folderUuid, std::optional<QString>(sub.uuid));
}

void TestMediaScreens::folderCardsWithoutFilesShowNoEmptyMessage()
{
    Fixture f;
    auto screen = openScreen(f);
    auto* area = test::child<LoadStateView>(*screen, QStringLiteral("fileArea"));
    // With no folders or files the file area shows its empty state.
    QTRY_COMPARE(area->showing(), LoadStateView::Showing::Empty);
    QVERIFY(area->isVisible());

    f.folderNow(QStringLiteral("Only a folder"));
    QTRY_COMPARE(folderCardNames(*screen), QStringList{QStringLiteral("Only a folder")});
    // A folder card alone is enough content, so the empty message is hidden rather than shown
    // under the card.
    QTRY_VERIFY(!area->isVisible());
}

void TestMediaScreens::searchLetsWildcardCharactersMatch()
{
    Fixture f;
    f.uploadNow({QStringLiteral("100% paid.pdf"), QStringLiteral("100 paid.pdf"), QStringLiteral("a_b.txt"),
                 QStringLiteral("axb.txt")});
    f.container.notifier(mediaViewProvider).setSort(MediaSort::Name);
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table).size(), 4);
    auto* search = test::child<QLineEdit>(*screen, QStringLiteral("searchField"));

    // The search matches as the store's pattern does: "%" and "_" keep their wildcard meaning.
    test::retype(*search, QStringLiteral("100%"));
    // "%" matches any run of characters, so "100%" matches "100 paid.pdf" as well as the literal
    // "100% paid.pdf".
    QTRY_COMPARE(test::shownNames(table),
                 (QStringList{QStringLiteral("100 paid.pdf"), QStringLiteral("100% paid.pdf")}));
    test::retype(*search, QStringLiteral("A_B"));
    // "_" matches any single character, and the match ignores case, so "A_B" takes both "a_b.txt"
    // and "axb.txt".
    QTRY_COMPARE(test::shownNames(table), (QStringList{QStringLiteral("a_b.txt"), QStringLiteral("axb.txt")}));
    // A dot is taken literally, and the text may match inside a name, so both PDFs match.
    test::retype(*search, QStringLiteral("paid.p"));
    QTRY_COMPARE(test::shownNames(table),
                 (QStringList{QStringLiteral("100 paid.pdf"), QStringLiteral("100% paid.pdf")}));
}

void TestMediaScreens::searchFollowsTextSetByAssistiveTechnology_data()
{
    QTest::addColumn<test::AssistiveEdit>("how");
    QTest::newRow("value") << test::AssistiveEdit::Value;
    QTest::newRow("editable text") << test::AssistiveEdit::EditableText;
}

void TestMediaScreens::searchFollowsTextSetByAssistiveTechnology()
{
    QFETCH(test::AssistiveEdit, how);
    Fixture f;
    f.uploadNow({QStringLiteral("alpha.pdf"), QStringLiteral("beta.png")});
    auto screen = openScreen(f);
    QTRY_COMPARE(test::shownNames(filesTable(*screen)).size(), 2);
    auto* search = test::child<QLineEdit>(*screen, QStringLiteral("searchField"));
    QVERIFY(test::setTextAssistively(*search, QStringLiteral("bet"), how));
    QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("beta.png")});
    // Clearing the text through the same assistive path shows both files again.
    QVERIFY(test::setTextAssistively(*search, QString(), how));
    QTRY_COMPARE(test::shownNames(filesTable(*screen)).size(), 2);
}

// On Linux a drop-down is read by its choice ("All", "Newest"); what it chooses comes from its label.
void TestMediaScreens::choicesAreLabelled_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    QTest::newRow("type") << "filterChoice"
                          << "Type";
    QTest::newRow("order") << "sortChoice"
                           << "Order";
}

void TestMediaScreens::choicesAreLabelled()
{
    QFETCH(QString, box);
    QFETCH(QString, label);
    Fixture f;
    auto screen = openScreen(f);
    // Each drop-down must carry exactly one label, giving the name it is read by.
    QCOMPARE(test::labelsOf(*test::child<QComboBox>(*screen, box)), QStringList{label});
}

void TestMediaScreens::viewSurvivesLeavingTheSection()
{
    Fixture f;
    f.uploadNow({QStringLiteral("alpha.pdf"), QStringLiteral("beta.png")});
    {
        auto screen = openScreen(f);
        QTRY_COMPARE(test::shownNames(filesTable(*screen)).size(), 2);
        QTest::keyClicks(test::child<QLineEdit>(*screen, QStringLiteral("searchField")), QStringLiteral("alp"));
        // Docs excludes beta.png, and the search text alone already excludes it; together they
        // leave alpha.pdf.
        test::chooseData(*test::child<QComboBox>(*screen, QStringLiteral("filterChoice")), int(MediaFilter::Docs));
        QTRY_COMPARE(test::shownNames(filesTable(*screen)), QStringList{QStringLiteral("alpha.pdf")});
    }
    auto again = openScreen(f);
    QTRY_COMPARE(test::shownNames(filesTable(*again)), QStringList{QStringLiteral("alpha.pdf")});
    QCOMPARE(test::child<QLineEdit>(*again, QStringLiteral("searchField"))->text(), QStringLiteral("alp"));
    QCOMPARE(test::child<QComboBox>(*again, QStringLiteral("filterChoice"))->currentText(), QStringLiteral("Docs"));
}

void TestMediaScreens::openHandsTheStoredPathToTheOpener()
{
    Fixture f;
    f.uploadNow({QStringLiteral("contract.docx")});
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("contract.docx")});

    test::clickCell(table, 0, 0);

    const MediaFile file = f.files().front();
    // The path handed over is the stored copy in the store folder, never the picked original; a
    // success sets no message.
    QTRY_COMPARE(f.opener->opened, QStringList{QDir(f.storeFolder()).filePath(file.storedName)});
    QVERIFY(screen->messageBar().lastText().isEmpty());

    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("openFileAction")));
    // The menu's open action hands the path over again, making a second recorded entry.
    QTRY_COMPARE(f.opener->opened.size(), 2);
}

void TestMediaScreens::openingARowThatNamesNoCopyOpensNothing_data()
{
    QTest::addColumn<QString>("storedName");
    QTest::newRow("parent step") << QStringLiteral("../outside.pdf");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
    // An empty stored name names no file in the store folder.
    QTest::newRow("empty") << QString();
    QTest::newRow("dot dot") << QStringLiteral("..");
}

void TestMediaScreens::openingARowThatNamesNoCopyOpensNothing()
{
    QFETCH(QString, storedName);
    Fixture f;
    f.temp.run([storedName](SqlConnection& c) {
        // The row is written by SQL, bypassing the repository, so its stored name is taken as
        // given; the row counts as live because deleted_at is not set.
        c.execute(QStringLiteral("INSERT INTO media_files (uuid, name, original_name, stored_name, extension, size) "
                                 "VALUES ('from-elsewhere', 'elsewhere.pdf', 'elsewhere.pdf', '%1', 'pdf', 10)")
                      .arg(storedName));
    });
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("elsewhere.pdf")});

    test::clickCell(table, 0, 0);

    QTRY_COMPARE(screen->messageBar().lastText(),
                 QStringLiteral("The stored copy of \"elsewhere.pdf\" is missing on this PC."));
    // Any of these names is treated as a missing copy: nothing is handed to the opener and a
    // Warning is shown.
    QVERIFY(f.opener->opened.isEmpty());
    QCOMPARE(screen->messageBar().tone(), MessageBar::Tone::Warning);
}

void TestMediaScreens::openSaysWhyNothingOpened_data()
{
    QTest::addColumn<bool>("copyRemoved");
    QTest::addColumn<bool>("systemOpens");
    // handedOver is the number of times the opener got the path; message is the expected message
    // bar text, empty for success.
    QTest::addColumn<int>("handedOver");
    QTest::addColumn<QString>("message");
    QTest::newRow("opened") << false << true << 1 << QString();
    QTest::newRow("copy missing") << true << true << 0
                                  << QStringLiteral("The stored copy of \"scan.pdf\" is missing on this PC.");
    QTest::newRow("no application opens it")
        << false << false << 1
        << QStringLiteral("\"scan.pdf\" is stored on this PC, but it could not be opened: no application here opens "
                          "this kind of file, or the system refused to open it.");
}

void TestMediaScreens::openSaysWhyNothingOpened()
{
    QFETCH(bool, copyRemoved);
    QFETCH(bool, systemOpens);
    QFETCH(int, handedOver);
    QFETCH(QString, message);
    Fixture f;
    f.uploadNow({QStringLiteral("scan.pdf")});
    const QString copy = QDir(f.storeFolder()).filePath(f.files().front().storedName);
    if (copyRemoved)
        QVERIFY(QFile::remove(copy));
    // Set before the click, so the opener reports a refusal for the "no application" row.
    f.opener->opens = systemOpens;
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("scan.pdf")});

    test::clickCell(table, 0, 0);

    QTRY_VERIFY(f.opener->opened.size() == handedOver && screen->messageBar().lastText() == message);
    // QStringList(handedOver, copy) repeats the path 0 or 1 times, so this also shows that no
    // other path was handed over.
    QCOMPARE(f.opener->opened, QStringList(handedOver, copy));
    if (!message.isEmpty())
        QCOMPARE(screen->messageBar().tone(), MessageBar::Tone::Warning);
    // Opening must leave the copy in place; it is missing only when the test removed it.
    QCOMPARE(QFile::exists(copy), !copyRemoved);
}

void TestMediaScreens::exportCopiesThroughTheSaveDialog()
{
    Fixture f;
    f.uploadNow({QStringLiteral("report.xlsx")});
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("report.xlsx")});
    const QString target = f.dir.filePath(QStringLiteral("exported.xlsx"));
    // The save dialog returns this path, so the copy lands under the fixture directory.
    f.dialogs->answer(target);

    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("exportFileAction")));

    QTRY_COMPARE(screen->messageBar().lastText(), QStringLiteral("File exported."));
    QCOMPARE(screen->messageBar().tone(), MessageBar::Tone::Success);
    // The name proposed is the file's shown name, not its uuid-based stored name.
    QCOMPARE(f.dialogs->requests().back().proposedName, QStringLiteral("report.xlsx"));
    QFile exported(target);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // 64 bytes is pickedFile's default size, so the export copied all of the stored file.
    QCOMPARE(exported.size(), qint64(64));
    QVERIFY(test::auditTrail(f.temp.db()).join(u'\n').contains(QStringLiteral("Exported file: report.xlsx")));
}

void TestMediaScreens::exportOfAMissingCopyShowsTheError()
{
    Fixture f;
    f.uploadNow({QStringLiteral("gone.pdf")});
    QVERIFY(QFile::remove(QDir(f.storeFolder()).filePath(f.files().front().storedName)));
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("gone.pdf")});
    const QString target = f.dir.filePath(QStringLiteral("never.pdf"));
    f.dialogs->answer(target);

    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("exportFileAction")));

    // The exact wording of the error is not checked, only its "Error: " prefix and the Error tone.
    QTRY_VERIFY(screen->messageBar().lastText().startsWith(QStringLiteral("Error: ")));
    QCOMPARE(screen->messageBar().tone(), MessageBar::Tone::Error);
    // A failed export leaves no partial file at the chosen path.
    QVERIFY(!QFile::exists(target));
}

void TestMediaScreens::exportProposesAPlainNameInTheShownFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed");  // STORED stands for the file's stored name
    QTest::newRow("plain") << "notes.txt"
                           << "notes.txt";
    QTest::newRow("parent steps") << "../../../../escaped.txt"
                                  << "escaped.txt";
    QTest::newRow("absolute") << "/tmp/escaped.txt"
                              << "escaped.txt";
    QTest::newRow("drive and backslashes") << "C:\\Users\\Public\\escaped.txt"
                                           << "escaped.txt";
    // A name that reduces to nothing usable falls back to the stored name.
    QTest::newRow("parent folder alone") << ".."
                                         << "STORED";
}

void TestMediaScreens::exportProposesAPlainNameInTheShownFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    Fixture f;
    f.uploadNow({QStringLiteral("notes.txt")});
    const MediaFile file = f.files().front();
    // The rename stores the climbing name as given, so the table shows it and the export must
    // reduce it.
    test::awaitOnUiThread(f.repository().renameFile(file, name, sessionActor(f.container)));
    // file was read before the rename, but its storedName is unchanged by it, so the fallback name
    // is still right.
    proposed.replace(QStringLiteral("STORED"), file.storedName);
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), QStringList{name});
    // The folder the dialog shows, deep enough that the climbing name would leave it.
    const QString shown = f.dir.filePath(QStringLiteral("a/b/c/d/e"));
    QVERIFY(QDir().mkpath(shown));
    // What Enter in the dialog gives: the proposal taken in the folder it shows.
    f.dialogs->answer(QDir(shown).filePath(export_name::propose(name, file.storedName)));

    test::clickCell(table, 0, 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("exportFileAction")));

    QTRY_COMPARE(screen->messageBar().lastText(), QStringLiteral("File exported."));
    QCOMPARE(f.dialogs->requests().back().kind, QStringLiteral("save"));
    QCOMPARE(f.dialogs->requests().back().proposedName, proposed);
    // Exactly one file, with the plain proposed name, lands in the shown folder; none escapes into
    // the fixture directory above.
    QCOMPARE(QDir(shown).entryList(QDir::Files), QStringList{proposed});
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("escaped.txt"))));
}

void TestMediaScreens::deleteFolderTrashesItWithItsFilesAndRestoreBringsTheFolderAlone()
{
    Fixture f;
    const MediaFolder folder = f.folderNow(QStringLiteral("Old cases"));
    f.uploadNow({QStringLiteral("case.pdf")}, folder.uuid);
    auto screen = openScreen(f);
    QTRY_VERIFY(folderCard(*screen, QStringLiteral("Old cases")));

    QTest::mouseClick(&folderCard(*screen, QStringLiteral("Old cases"))->menuButton(), Qt::LeftButton);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("deleteFolderAction")));
    QTRY_VERIFY(folderCardNames(*screen).isEmpty());
    // Trashing the folder also trashes the file inside it.
    QCOMPARE(test::awaitOnUiThread(f.repository().trashedFiles()).size(), size_t(1));

    click(*screen, "trashButton");
    auto* trash = test::shownChild<MediaTrashScreen>(*screen);
    QVERIFY(trash);
    auto& folders = *test::child<DataTableView>(*trash, QStringLiteral("trashedFolders"));
    auto& files = *test::child<DataTableView>(*trash, QStringLiteral("trashedFiles"));
    QTRY_COMPARE(test::shownNames(folders), QStringList{QStringLiteral("Old cases")});
    QTRY_COMPARE(test::shownNames(files), QStringList{QStringLiteral("case.pdf")});

    // Column 1 of the trashed folders table restores; the folder comes back without the file
    // trashed with it.
    test::clickCell(folders, 0, 1);

    QTRY_VERIFY(test::shownNames(folders).isEmpty());
    QCOMPARE(test::shownNames(files), QStringList{QStringLiteral("case.pdf")});
    click(*trash, "trashBackButton");
    QTRY_COMPARE(folderCardNames(*screen), QStringList{QStringLiteral("Old cases")});
    // The restored folder is empty; its file stays in the trash.
    QVERIFY(f.files(folder.uuid).empty());
}

void TestMediaScreens::trashAndRestoreAFile()
{
    Fixture f;
    f.uploadNow({QStringLiteral("keep.pdf"), QStringLiteral("drop.png")});
    f.container.notifier(mediaViewProvider).setSort(MediaSort::Name);
    auto screen = openScreen(f);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(test::shownNames(table), (QStringList{QStringLiteral("drop.png"), QStringLiteral("keep.pdf")}));

    test::clickCell(table, rowNamed(table, QStringLiteral("drop.png")), 4);
    QVERIFY(test::triggerMenuEntry(*screen, QStringLiteral("deleteFileAction")));
    QTRY_COMPARE(test::shownNames(table), QStringList{QStringLiteral("keep.pdf")});
    // The audit line names the file that was moved to the trash.
    QVERIFY(test::auditTrail(f.temp.db()).join(u'\n').contains(QStringLiteral("Moved file to trash: drop.png")));

    click(*screen, "trashButton");
    auto* trash = test::shownChild<MediaTrashScreen>(*screen);
    QVERIFY(trash);
    auto& files = *test::child<DataTableView>(*trash, QStringLiteral("trashedFiles"));
    QTRY_COMPARE(test::shownNames(files), QStringList{QStringLiteral("drop.png")});
    // Column 2 of the trashed files table restores the file to its old place.
    test::clickCell(files, 0, 2);
    QTRY_VERIFY(test::shownNames(files).isEmpty());
    QCOMPARE(test::child<LoadStateView>(*trash, QStringLiteral("trashedFilesState"))->showing(),
             LoadStateView::Showing::Empty);

    // Esc leaves the trash as the back arrow does.
    QTest::keyClick(trash, Qt::Key_Escape);
    QTRY_VERIFY(!screen->findChild<MediaTrashScreen*>() || !screen->findChild<MediaTrashScreen*>()->isVisible());
    QTRY_COMPARE(test::shownNames(table), (QStringList{QStringLiteral("drop.png"), QStringLiteral("keep.pdf")}));
}

void TestMediaScreens::deleteForGoodAsksFirstAndRemovesTheCopy()
{
    Fixture f;
    f.uploadNow({QStringLiteral("secret.pdf")});
    const MediaFile file = f.files().front();
    // A soft delete keeps the stored copy; only deleting for good removes it.
    test::awaitOnUiThread(f.repository().softDeleteFile(file, sessionActor(f.container)));
    const QString copy = QDir(f.storeFolder()).filePath(file.storedName);
    QVERIFY(QFile::exists(copy));
    MediaTrashScreen trash(f.container);
    trash.resize(900, 600);
    trash.show();
    auto& files = *test::child<DataTableView>(trash, QStringLiteral("trashedFiles"));
    QTRY_COMPARE(test::shownNames(files), QStringList{QStringLiteral("secret.pdf")});

    // Asked first, with Cancel focused: Enter keeps the file.
    test::clickCell(files, 0, 3);
    auto* confirm = test::shownChild<ConfirmDialog>(trash);
    QVERIFY(confirm);
    QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete permanently"));
    // Cancel must hold the focus, so a reflex Enter does not destroy the file.
    QTRY_VERIFY(confirm->cancelButton().hasFocus() || QApplication::focusWidget() == &confirm->cancelButton());
    QTest::keyClick(&confirm->cancelButton(), Qt::Key_Return);
    QTRY_VERIFY(!confirm->isVisible());
    test::drainDatabase(f.temp.db());
    QVERIFY(QFile::exists(copy));
    QCOMPARE(test::shownNames(files), QStringList{QStringLiteral("secret.pdf")});

    test::clickCell(files, 0, 3);
    confirm = test::shownChild<ConfirmDialog>(trash);
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);

    QTRY_VERIFY(test::shownNames(files).isEmpty());
    QTRY_COMPARE(test::child<LoadStateView>(trash, QStringLiteral("trashedFilesState"))->showing(),
                 LoadStateView::Showing::Empty);
    QVERIFY(!QFile::exists(copy));
    QVERIFY(test::awaitOnUiThread(f.repository().trashedFiles()).empty());
    // The audit line carries the file's uuid as the entity id, unlike the upload line, which has
    // "-".
    QVERIFY(test::auditTrail(f.temp.db())
                .contains(QStringLiteral("force_delete|media_file|%1|user-ana|Ana|Permanently deleted: secret.pdf")
                              .arg(file.uuid)));
}

// A row pulled from another PC can carry the stored name of a live row's copy: deleting it for good
// removes that row alone and says that no file went.
void TestMediaScreens::deleteForGoodOfARowNamingAnotherCopyLeavesThatCopy()
{
    Fixture f;
    f.uploadNow({QStringLiteral("live.pdf")});
    const MediaFile live = f.files().front();
    const QString liveCopy = QDir(f.storeFolder()).filePath(live.storedName);
    f.temp.run([&live](SqlConnection& c) {
        // deleted_at is set, so the row starts in the trash; its stored name is bound to the live
        // row's copy.
        c.execute(QStringLiteral("INSERT INTO media_files (uuid, name, original_name, stored_name, extension, size, "
                                 "deleted_at) VALUES ('pulled-row', 'pulled.pdf', 'pulled.pdf', ?, 'pdf', 10, 1)"),
                  {live.storedName});
    });
    MediaTrashScreen trash(f.container);
    trash.resize(900, 600);
    trash.show();
    auto& files = *test::child<DataTableView>(trash, QStringLiteral("trashedFiles"));
    QTRY_COMPARE(test::shownNames(files), QStringList{QStringLiteral("pulled.pdf")});

    test::clickCell(files, 0, 3);
    auto* confirm = test::shownChild<ConfirmDialog>(trash);
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);

    QTRY_VERIFY(test::shownNames(files).isEmpty());
    auto* bar = test::child<MessageBar>(trash, QStringLiteral("trashMessageBar"));
    QTRY_COMPARE(bar->lastText(), QStringLiteral("\"pulled.pdf\" is deleted for good. It had no stored copy on this "
                                                 "PC, so no file was removed."));
    QCOMPARE(bar->tone(), MessageBar::Tone::Warning);
    // The live copy stays and is still the only file in the store folder, and the live row is
    // untouched.
    QVERIFY(QFile::exists(liveCopy));
    QCOMPARE(QDir(f.storeFolder()).entryList(QDir::Files), QStringList{live.storedName});
    QCOMPARE(f.files().size(), size_t(1));
    QVERIFY(test::auditTrail(f.temp.db()).join(u'\n').contains(QStringLiteral("Permanently deleted: pulled.pdf")));
}

void TestMediaScreens::emptyTrashShowsNoneUnderBothHeadings()
{
    Fixture f;
    MediaTrashScreen trash(f.container);
    trash.show();
    auto* folders = test::child<LoadStateView>(trash, QStringLiteral("trashedFoldersState"));
    auto* files = test::child<LoadStateView>(trash, QStringLiteral("trashedFilesState"));
    QTRY_COMPARE(folders->showing(), LoadStateView::Showing::Empty);
    QTRY_COMPARE(files->showing(), LoadStateView::Showing::Empty);
    // Both lists show the same "None." text in their own empty state, under their own headings.
    QCOMPARE(test::child<QLabel>(*folders, QStringLiteral("noneText"))->text(), QStringLiteral("None."));
    QCOMPARE(test::child<QLabel>(*files, QStringLiteral("noneText"))->text(), QStringLiteral("None."));
    QCOMPARE(test::child<QLabel>(trash, QStringLiteral("trashedFoldersHeading"))->text(),
             QStringLiteral("Trashed folders"));
    QCOMPARE(test::child<QLabel>(trash, QStringLiteral("trashedFilesHeading"))->text(),
             QStringLiteral("Trashed files"));
}

void TestMediaScreens::fileTypeIconsFollowTheExtension_data()
{
    // Rows carry std::optional<QString> so that a file with no extension at all can be tested
    // beside a known and an unknown one.
    QTest::addColumn<std::optional<QString>>("extension");
    QTest::addColumn<int>("icon");
    QTest::addColumn<quint32>("color");
    const AppTheme& theme = AppTheme::light();
    // Upper case maps the same as lower case, to the PDF icon and the danger colour.
    QTest::newRow("upper-case pdf") << std::optional<QString>(QStringLiteral("PDF")) << int(MediaIcon::PdfDocument)
                                    << theme.danger;
    QTest::newRow("pdf") << std::optional<QString>(QStringLiteral("pdf")) << int(MediaIcon::PdfDocument)
                         << theme.danger;
    QTest::newRow("jpeg") << std::optional<QString>(QStringLiteral("jpeg")) << int(MediaIcon::Picture) << theme.primary;
    QTest::newRow("docx") << std::optional<QString>(QStringLiteral("docx")) << int(MediaIcon::TextDocument)
                          << theme.primary;
    QTest::newRow("csv") << std::optional<QString>(QStringLiteral("csv")) << int(MediaIcon::Table) << theme.success;
    QTest::newRow("pptx") << std::optional<QString>(QStringLiteral("pptx")) << int(MediaIcon::SlideShow)
                          << theme.mutedInk;
    QTest::newRow("zip") << std::optional<QString>(QStringLiteral("zip")) << int(MediaIcon::ZippedFolder)
                         << theme.mutedInk;
    QTest::newRow("txt") << std::optional<QString>(QStringLiteral("txt")) << int(MediaIcon::Article) << theme.mutedInk;
    QTest::newRow("none") << std::optional<QString>() << int(MediaIcon::PlainFile) << theme.mutedInk;
    // An extension with no entry falls back to the plain-file icon and the muted colour, like no
    // extension at all.
    QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("exe")) << int(MediaIcon::PlainFile)
                             << theme.mutedInk;
}

void TestMediaScreens::fileTypeIconsFollowTheExtension()
{
    QFETCH(std::optional<QString>, extension);
    QFETCH(int, icon);
    QFETCH(quint32, color);
    QCOMPARE(int(fileTypeIcon(extension)), icon);
    // Compared as rgba, so the alpha of the theme colour counts too.
    QCOMPARE(fileTypeColor(extension).rgba(), QColor::fromRgba(color).rgba());
    // Every extension, including none, gets a non-empty type name.
    QVERIFY(!fileTypeName(extension).isEmpty());
}

// The content beside the sidebar at the smallest window: the columns fit without sideways
// scrolling, and the star column's heading is read and shown as a tooltip rather than cut.
void TestMediaScreens::filesTableFitsTheSmallestWindow()
{
    Fixture f;
    f.uploadNow({QStringLiteral("Quarterly statement of account for the Northern Luzon regional portfolio "
                                "including all endorsed accounts as of the third quarter.pdf")});
    auto screen = openScreen(f);
    // Resized after show, so the table must re-fit its columns to the narrower viewport.
    screen->resize(704, 540);
    DataTableView& table = filesTable(*screen);
    QTRY_COMPARE(table.model()->rowCount(), 1);
    // The header is no longer than the viewport, so no sideways scrolling is needed.
    QTRY_VERIFY(table.horizontalHeader()->length() <= table.viewport()->width());
    QVERIFY(!table.horizontalScrollBar()->isVisible());
    // Column 3 is the star column; its shown heading is empty, while the tooltip and accessible
    // text carry "Favorite".
    const int star = 3;
    QCOMPARE(table.model()->headerData(star, Qt::Horizontal).toString(), QString());
    QCOMPARE(table.model()->headerData(star, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Favorite"));
    QCOMPARE(table.model()->headerData(star, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QStringLiteral("Favorite"));
}

// Cards are made after the toolbar and the table; Tab still goes toolbar, cards, files.
void TestMediaScreens::tabReachesFolderCardsBetweenTheToolbarAndTheFiles()
{
    Fixture f;
    f.folderNow(QStringLiteral("Receipts"));
    f.uploadNow({QStringLiteral("scan.pdf")});
    auto screen = openScreen(f);
    QTRY_COMPARE(folderCardNames(*screen), QStringList{QStringLiteral("Receipts")});
    QTRY_COMPARE(filesTable(*screen).model()->rowCount(), 1);
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    auto* sort = test::child<QComboBox>(*screen, QStringLiteral("sortChoice"));
    // Focus starts on the sort drop-down, the last toolbar stop before the cards.
    sort->setFocus();
    QTRY_VERIFY(sort->hasFocus());
    FolderCard* card = folderCard(*screen, QStringLiteral("Receipts"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Each Tab goes to the card, then to its menu button, then to the files table, even though the
    // cards are made after the table.
    QCOMPARE(QApplication::focusWidget(), card);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &card->menuButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &filesTable(*screen));
}

void TestMediaScreens::longFolderCrumbIsCutToTheBreadcrumb()
{
    Fixture f;
    const QString name = QStringLiteral("Client endorsements and demand letters for the Northern Luzon portfolio 2026");
    const MediaFolder folder = f.folderNow(name);
    // Set before the screen opens, so the breadcrumb shows the long folder crumb from the start.
    f.container.notifier(mediaViewProvider).openFolder(folder.uuid);
    auto screen = openScreen(f);
    screen->resize(704, 540);
    auto* breadcrumb = test::child<QWidget>(*screen, QStringLiteral("mediaBreadcrumb"));
    QToolButton* crumb = nullptr;
    // The assignment inside the condition keeps the found crumb for the checks that follow.
    QTRY_VERIFY((crumb = breadcrumb->findChild<QToolButton*>(QStringLiteral("folderCrumb"))) != nullptr);
    QTRY_VERIFY(crumb->isVisible());
    QCOMPARE(crumb->toolTip(), name);
    QCOMPARE(crumb->accessibleName(), name);
    // The shown text is cut and ends in an ellipsis, while the tooltip and accessible name keep
    // the full name.
    QVERIFY(crumb->text().endsWith(QChar(0x2026)));
    // The crumb's right edge stays within the breadcrumb's width at 704 pixels.
    QTRY_VERIFY(crumb->geometry().right() <= breadcrumb->width());
}

// Creates the application object, then runs every slot, each data-driven one once per row.
QTEST_MAIN(TestMediaScreens)
#include "tst_media_screens.moc"
