/*
 * Renders media screens and dialogs in fixed states into gallery images through saveGalleryShot,
 * under the light theme that initTestCase applies once. Every slot builds its own fixtures, so no
 * two shots share a database or a store folder. fillLibrary seeds three root folders, one shared
 * with everyone, and seven root files of assorted types, one of them marked as a favourite.
 * shootScreen makes a fresh MediaScreen for each shot, which reads the view state then kept in the
 * container. The dialog shots build the dialogs directly with callbacks that return ready futures,
 * so nothing they do reaches the repository.
 */
#include "app/theme_installer.h"
#include "core/theme/app_theme.h"
#include "features/common/confirm_dialog.h"
#include "features/common/load_state_view.h"
#include "features/media/destination_dialog.h"
#include "features/media/folder_card.h"
#include "features/media/media_screen.h"
#include "features/media/media_trash_screen.h"
#include "features/media/prompt_text_dialog.h"
#include "media_fixture.h"
#include "support/ui/gallery.h"
#include "support/ui/widget_lookup.h"

#include <QApplication>
#include <QLineEdit>

#include <stdexcept>

using namespace virav;

namespace {

using Fixture = test::MediaFixture;

// Long enough to test elision in folder cards and in the move dialog's list.
const QString kLongFolder =
    QStringLiteral("Statements of account and demand letters for the Northern Luzon portfolio, second half");
// Long enough to test elision in the files table, in the rename field and in the delete
// confirmation text.
const QString kLongFile =
    QStringLiteral("Promise to pay signed by the borrower during the field visit in Barangay San Isidro (scanned).pdf");

void fillLibrary(Fixture& f)
{
    // The folder is kept so that toggleShareAll can be given the row as created; the next
    // folderNow drains that write.
    const MediaFolder shared = f.folderNow(QStringLiteral("Receipts"));
    test::awaitOnUiThread(f.repository().toggleShareAll(shared, sessionActor(f.container)));
    f.folderNow(kLongFolder);
    f.folderNow(QStringLiteral("Contracts"));
    f.uploadNow({kLongFile, QStringLiteral("ID front.jpg"), QStringLiteral("Ledger 2026.xlsx"),
                 QStringLiteral("Call notes.txt"), QStringLiteral("Board deck.pptx"), QStringLiteral("Archive.zip"),
                 QStringLiteral("Letter.docx")});
    // front() takes the first file in the repository's default root order, whichever that is, and
    // the drain that follows makes the favourite visible before any screen reads it.
    test::awaitOnUiThread(f.repository().toggleFavorite(f.files().front(), sessionActor(f.container)));
    test::drainDatabase(f.temp.db());
}

void shootScreen(Fixture& f, const QString& name, QSize size)
{
    // The screen is local, so each shot builds a new one, and state set through the container's
    // view provider between shots shows up in the next screen.
    MediaScreen screen(f.container);
    screen.resize(size);
    screen.show();
    // Draining after show lets the loads that the screen starts settle before the image is taken
    // at the requested size.
    test::drainDatabase(f.temp.db());
    QVERIFY(test::saveGalleryShot(screen, name, size));
}

}  // namespace

// Each private slot is one gallery scene; QTest runs them in declaration order after initTestCase.
class TestGalleryMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void libraryStates();
    void libraryError();
    void dialogs();
    void trashStates();
};

void TestGalleryMedia::libraryStates()
{
    // A fixture of its own with no rows, so the empty shot cannot pick up anything fillLibrary
    // writes to the other fixture.
    Fixture empty;
    shootScreen(empty, QStringLiteral("media_library_empty"), {1040, 720});

    Fixture f;
    fillLibrary(f);
    shootScreen(f, QStringLiteral("media_library_loaded"), {1040, 720});
    // The content of the smallest window, beside the sidebar.
    shootScreen(f, QStringLiteral("media_library_small_long_names"), {720, 540});

    // The view state lives in the container, so toggling favourites here changes the next screen;
    // the second toggle restores the plain view for the shots that follow.
    f.container.notifier(mediaViewProvider).toggleFavorites();
    shootScreen(f, QStringLiteral("media_library_favorites"), {1040, 720});
    f.container.notifier(mediaViewProvider).toggleFavorites();

    // All uploads went to the root, so whichever folder the repository lists first has no files,
    // and opening it yields the empty-folder state.
    const MediaFolder inside = f.folders().front();
    f.container.notifier(mediaViewProvider).openFolder(inside.uuid);
    shootScreen(f, QStringLiteral("media_library_empty_folder"), {1040, 720});
}

void TestGalleryMedia::libraryError()
{
    // The override throws instead of returning a future, so the screen's first read of the files
    // fails and the screen shows its error state.
    Fixture f({mediaFilesProvider.overrideWith(
        [](state::Ref&) -> QFuture<std::vector<MediaFile>> { throw std::runtime_error("database is locked"); })});
    shootScreen(f, QStringLiteral("media_library_error"), {1040, 720});
}

void TestGalleryMedia::dialogs()
{
    Fixture f;
    // The submit callback returns a ready future without touching the repository; the dialog is
    // only rendered, and an empty QSize leaves the image size to the helper.
    PromptTextDialog folder({.title = QStringLiteral("New Folder"),
                             .actionLabel = QStringLiteral("Create"),
                             .fieldLabel = QStringLiteral("Folder name")},
                            [](const QString&) { return QtFuture::makeReadyFuture(); });
    QVERIFY(test::saveGalleryShot(folder, QStringLiteral("media_dialog_new_folder"), QSize()));
    {
        PromptTextDialog blank({.title = QStringLiteral("New Folder"),
                                .actionLabel = QStringLiteral("Create"),
                                .fieldLabel = QStringLiteral("Folder name")},
                               [](const QString&) { return QtFuture::makeReadyFuture(); });
        blank.show();
        // Enter on the empty field is refused, so the shot shows the required-name problem under
        // the field.
        QTest::keyClick(&blank.field(), Qt::Key_Return);
        QVERIFY(test::saveGalleryShot(blank, QStringLiteral("media_dialog_folder_name_required"), QSize()));
    }
    {
        PromptTextDialog refused({.title = QStringLiteral("New Folder"),
                                  .actionLabel = QStringLiteral("Create"),
                                  .fieldLabel = QStringLiteral("Folder name"),
                                  .longest = 200},
                                 [](const QString&) { return QtFuture::makeReadyFuture(); });
        // longest is 200, so 201 characters is one over the limit and Enter shows the too-long
        // problem.
        refused.field().setText(QString(201, u'W'));
        QTest::keyClick(&refused.field(), Qt::Key_Return);
        QVERIFY(test::saveGalleryShot(refused, QStringLiteral("media_dialog_folder_name_too_long"), QSize()));
    }

    PromptTextDialog rename({.title = QStringLiteral("Rename File"),
                             .actionLabel = QStringLiteral("Save"),
                             .fieldLabel = QStringLiteral("Name"),
                             .initial = kLongFile},
                            [](const QString&) { return QtFuture::makeReadyFuture(); });
    QVERIFY(test::saveGalleryShot(rename, QStringLiteral("media_dialog_rename_long_name"), QSize()));

    const MediaFolder a = f.folderNow(QStringLiteral("A"));
    // A1 is made inside A, so the destination list shows a nested entry beside the long root name.
    f.folderNow(QStringLiteral("A1"), a.uuid);
    f.folderNow(kLongFolder);
    // The dialog is given the listing from destinationFolders, awaited here rather than read by
    // the dialog itself.
    DestinationDialog destination(test::awaitOnUiThread(f.repository().destinationFolders()));
    QVERIFY(test::saveGalleryShot(destination, QStringLiteral("media_dialog_move_to_folder"), QSize()));

    ConfirmDialog confirm(QStringLiteral("Delete permanently"),
                          QStringLiteral("Delete \"%1\" for good? Its stored copy is removed and it cannot be "
                                         "restored.")
                              .arg(kLongFile),
                          QStringLiteral("Delete permanently"), ConfirmDialog::Kind::Destructive);
    QVERIFY(test::saveGalleryShot(confirm, QStringLiteral("media_dialog_delete_permanently"), QSize()));
}

void TestGalleryMedia::trashStates()
{
    Fixture f;
    {
        MediaTrashScreen trash(f.container);
        QVERIFY(test::saveGalleryShot(trash, QStringLiteral("media_trash_empty"), {1040, 720}));
    }
    fillLibrary(f);
    // front() is the first root folder the repository lists; soft-deleting it puts a folder in the
    // trash beside the files.
    const MediaFolder folder = f.folders().front();
    test::awaitOnUiThread(f.repository().softDeleteFolder(folder, sessionActor(f.container)));
    // files() is evaluated once, before the loop, so each root file is soft-deleted one by one;
    // the single drain afterwards settles all these writes.
    for (const MediaFile& file : f.files())
        test::awaitOnUiThread(f.repository().softDeleteFile(file, sessionActor(f.container)));
    test::drainDatabase(f.temp.db());
    MediaTrashScreen trash(f.container);
    QVERIFY(test::saveGalleryShot(trash, QStringLiteral("media_trash_loaded"), {1040, 720}));
}

// Creates the application object, then runs the slots; initTestCase is what applies the theme.
QTEST_MAIN(TestGalleryMedia)
#include "tst_gallery_media.moc"
