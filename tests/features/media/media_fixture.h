/*
 * Builds a provider container that points the media feature at a temporary database, at a store
 * folder inside a temporary directory, at a shared FileDialogsStandIn and RecordingFileOpener, and
 * at a TestSession that the constructor signs in. The helpers drive the repository directly and
 * await each call on the UI thread; the helpers that write then drain the database so that later
 * reads and screens see the rows. The free functions read a view's first column, click a cell's
 * centre, and fire a named action of whichever menu becomes visible. Members are declared before
 * container, so they already exist when its initializer calls overrides(), and container is
 * destroyed before them.
 */
#pragma once

#include "core/platform/file_opener.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "features/common/app_database_provider.h"
#include "features/common/data_table_view.h"
#include "features/common/file_dialogs.h"
#include "features/common/file_opener_provider.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"
#include "features/media/media_providers.h"
#include "support/recording_file_opener.h"
#include "support/temp_database.h"
#include "support/test_files.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace virav::test {

// The media library over a database and a store folder of their own, signed in, with the file
// dialogs and the desktop's opener stood in for.
struct MediaFixture {
    // The database handed to appDatabaseProvider by address. Because it is declared first, it
    // outlives the container that holds that address.
    TempDatabase temp;
    // Holds the "media" store folder, and tests also use it for export targets, so everything
    // written under it goes away with the fixture.
    QTemporaryDir dir;
    // A separate directory for source files made by pickedFile, so that picked originals never
    // appear among the stored copies that storedCopies lists.
    QTemporaryDir picked;
    // Shared with the container's override, so a test can queue answers here before a click and
    // read the requests the screen made afterwards.
    std::shared_ptr<FileDialogsStandIn> dialogs = std::make_shared<FileDialogsStandIn>();
    // The same object the container hands out as the opener; tests read its opened list and set
    // opens to decide whether opening succeeds.
    std::shared_ptr<RecordingFileOpener> opener = std::make_shared<RecordingFileOpener>();
    state::ProviderContainer container;

    // extra: overrides of the test's own (a list that fails).
    explicit MediaFixture(std::vector<state::Override> extra = {}) : container(overrides(std::move(extra)))
    {
        // Called in the body rather than the initializer list, because it needs the container
        // already built from the overrides.
        refreshOnDatabaseChanges(container, temp.db());
        // The downcast relies on overrides() making sessionProvider build a TestSession;
        // sessionActor(container) later reads this signed-in user for every repository write.
        static_cast<TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("user-ana"), QStringLiteral("super_admin"), QStringLiteral("Ana"));
    }

    // The fixture's own overrides come first and each extra one is moved in after them, so a test
    // can add a provider such as a failing mediaFilesProvider without restating the rest.
    std::vector<state::Override> overrides(std::vector<state::Override> extra)
    {
        std::vector<state::Override> all{
            appDatabaseProvider.overrideWithValue(&temp.db()),
            mediaStoreFolderProvider.overrideWithValue(dir.filePath(QStringLiteral("media"))),
            fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs)),
            fileOpenerProvider.overrideWithValue(std::shared_ptr<platform::FileOpener>(opener)),
            sessionProvider.overrideWith([] { return std::make_unique<TestSession>(); })};
        for (state::Override& override : extra)
            all.push_back(std::move(override));
        return all;
    }

    // Reads the repository out of the container each time, so calls go through whatever the
    // overrides built.
    MediaRepository& repository() { return *container.read(mediaRepositoryProvider); }
    QString storeFolder() const { return dir.filePath(QStringLiteral("media")); }
    // Lists files only, not subfolders; a store folder that was never created yields an empty
    // list, which is how the refused-upload tests see that nothing was stored.
    QStringList storedCopies() const { return QDir(storeFolder()).entryList(QDir::Files); }

    // A picked file on disk, of that name and size (its bytes repeat the name).
    QString pickedFile(const QString& name, qint64 size = 64)
    {
        // The name's UTF-8 bytes repeat until the size is reached and are then cut: "a.pdf" with
        // size 12 appends three times to 15 bytes, and the truncate leaves "a.pdfa.pdfa.". A size
        // of 0 skips the loop and writes an empty file.
        QByteArray bytes = name.toUtf8();
        QByteArray content;
        content.reserve(size);
        while (content.size() < size)
            content.append(bytes);
        content.truncate(size);
        return writeTestFile(picked, name, content);
    }

    // Uploads straight through the repository, into a folder or the root.
    void uploadNow(const QStringList& names, const std::optional<QString>& folder = std::nullopt)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << pickedFile(name);
        // The paths are first written as picked files of 64 bytes each; the upload is awaited,
        // then the database is drained so that later reads see the new rows.
        awaitOnUiThread(repository().upload(paths, folder, sessionActor(container)));
        drainDatabase(temp.db());
    }

    MediaFolder folderNow(const QString& name, const std::optional<QString>& parent = std::nullopt)
    {
        // Returns the created folder so that callers can pass its uuid as the parent of further
        // folders or as the target of an upload.
        MediaFolder made = awaitOnUiThread(repository().createFolder(name, parent, sessionActor(container)));
        drainDatabase(temp.db());
        return made;
    }

    std::vector<MediaFile> files(const std::optional<QString>& folder = std::nullopt)
    {
        // Reads without draining first: nullopt means the root, and any pending write must already
        // have been drained by the caller.
        return awaitOnUiThread(repository().files(folder));
    }

    std::vector<MediaFolder> folders(const std::optional<QString>& parent = std::nullopt)
    {
        return awaitOnUiThread(repository().folders(parent));
    }
};

// The names a table shows in its first column, top to bottom.
inline QStringList shownNames(const QAbstractItemView& table)
{
    // Reads the display text of column 0 row by row from the view's model; a model with no rows
    // gives an empty list, which tests use to mean "nothing shown".
    QStringList names;
    const QAbstractItemModel* model = table.model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

inline void clickCell(QAbstractItemView& table, int row, int column)
{
    // visualRect is in viewport coordinates, so the click goes to the viewport at the cell's
    // centre, as a user's click would; which column acts is decided by the screen.
    const QRect cell = table.visualRect(table.model()->index(row, column));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
}

// Triggers the entry of the menu that shows, as a user's click does, and closes the menu.
inline bool triggerMenuEntry(const QWidget& root, const QString& actionName)
{
    // Polls up to 5000 ms for any visible QMenu among root's descendants; if several are visible,
    // the last one found is used. It returns false on timeout or when no action has that
    // objectName. The menu is closed before trigger so that a dialog the action opens is not shown
    // under an open menu.
    QMenu* menu = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                for (QMenu* candidate : root.findChildren<QMenu*>())
                    if (candidate->isVisible())
                        menu = candidate;
                return menu != nullptr;
            },
            5000))
        return false;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == actionName) {
            menu->close();
            action->trigger();
            return true;
        }
    }
    return false;
}

}  // namespace virav::test
