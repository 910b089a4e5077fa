/*
 * Integration tests of MediaRepository against a temporary database and a temporary folder tree.
 * Uploads copy picked files into a store under app/media and add rows; listings sort and filter
 * those rows; folder and file edits write rows and audit entries; open, export and force delete
 * reach the stored copies. A Fixture builds the database, a repository whose clock the test sets,
 * a recording opener, and helpers that read or write rows straight through SQL with no audit. Most
 * calls return futures that the tests await, while open goes through awaitOnUiThread. The later
 * tests pass records whose fields disagree with the stored rows, or whose stored names point
 * outside the store, and check that only the row named by the id, and only that row's own copy, is
 * touched.
 */
#include "core/media/stored_name.h"
#include "core/platform/file_opener.h"
#include "core/platform/uuid.h"
#include "data/repositories/media_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/recording_file_opener.h"
#include "support/temp_database.h"
#include "support/test_files.h"
#include "support/ui_await.h"
#include "support/user_rows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace virav;
using virav::test::await;

namespace {

// A fixed clock value. The repository's clock returns Fixture::now, which starts here, so row
// timestamps compare exactly, and storeRow backdates createdAt from it.
const QDateTime kNow(QDate(2026, 5, 4), QTime(9, 0, 0));

// Members are initialised in declaration order, so temp and root already exist when storedActor
// and repository use them. Placing repository above temp would hand it a database that has not
// been built yet.
struct Fixture {
    test::TempDatabase temp;
    QTemporaryDir root;
    QDateTime now = kNow;
    const Actor actor{QStringLiteral("actor-uuid"), QStringLiteral("Ana")};
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), actor);
    // The store sits at root/app/media. The clock lambda reads now on each call, so a test shifts
    // later timestamps just by assigning f.now between operations.
    MediaRepository repository{temp.db(), root.filePath(QStringLiteral("app/media")), [this] { return now; }};
    // The tests read its opened list for every path handed to it, and set its opens flag to choose
    // whether the hand-over reports success.
    std::shared_ptr<test::RecordingFileOpener> opener = std::make_shared<test::RecordingFileOpener>();

    MediaOpening open(const MediaFile& file) { return test::awaitOnUiThread(repository.open(file, actor, opener)); }

    // Writes a source file under root/picked, creating that folder first. The default content is
    // the five bytes "bytes".
    QString picked(const QString& name, const QByteArray& bytes = QByteArrayLiteral("bytes"))
    {
        QDir(root.path()).mkpath(QStringLiteral("picked"));
        return test::writeTestFile(root, QStringLiteral("picked/") + name, bytes);
    }
    // Hidden entries are listed too, so a leftover copy whose name starts with a dot would still
    // be counted.
    QStringList storedCopies() { return QDir(repository.store()).entryList(QDir::Files | QDir::Hidden); }
    // Reads every row, trashed ones included, ordered by id, so index 0 is the first row inserted.
    std::vector<MediaFile> allFiles()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<MediaFile>(QStringLiteral("SELECT * FROM media_files ORDER BY id"));
        });
    }
    std::vector<MediaFolder> allFolders()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<MediaFolder>(QStringLiteral("SELECT * FROM media_folders ORDER BY id"));
        });
    }
    // A row written straight into the table, as a pull from another PC could write it.
    MediaFile storeRow(const QString& name, const std::optional<QString>& folder = std::nullopt,
                       const QString& storedName = QStringLiteral("x"), qint64 size = 1,
                       const std::optional<QString>& extension = QStringLiteral("pdf"), qint64 age = 0)
    {
        // The row goes straight into the table with no repository call, so it gets no audit entry
        // and its stored name can be any text. createdAt is kNow minus age seconds; for example,
        // age 30 stamps it 30 s before kNow, so a larger age means an older row. The row is read
        // back by id so that values the database fills in appear in the result.
        return temp.run([=](SqlConnection& c) {
            auto row = MediaFilesCompanion::insert(platform::newUuid(), name, name, storedName);
            row.folderUuid = folder;
            row.size = size;
            row.extension = extension;
            row.createdAt = kNow.addSecs(-age);
            const qint64 id = c.insert(row);
            return *c.selectRow<MediaFile>(QStringLiteral("SELECT * FROM media_files WHERE id = ?"), {id});
        });
    }
    MediaFolder folderRow(const QString& name, const std::optional<QString>& parent = std::nullopt,
                          const std::optional<QString>& uuid = std::nullopt)
    {
        return temp.run([=](SqlConnection& c) {
            // A given uuid lets tests build folders with fixed uuids such as "loop-x". Together
            // with a free parent, this forms cycles and orphans whose parent does not exist.
            auto row = MediaFoldersCompanion::insert(uuid.value_or(platform::newUuid()), name);
            row.parentUuid = parent;
            const qint64 id = c.insert(row);
            return *c.selectRow<MediaFolder>(QStringLiteral("SELECT * FROM media_folders WHERE id = ?"), {id});
        });
    }
    QStringList names(const std::vector<MediaFile>& files)
    {
        QStringList list;
        for (const MediaFile& file : files)
            list << file.name;
        return list;
    }
    QStringList names(const std::vector<MediaFolder>& folders)
    {
        QStringList list;
        for (const MediaFolder& folder : folders)
            list << folder.name;
        return list;
    }
};

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// non-empty content a test expects.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two folders with one uploaded file each: the user's own, and another's that a made-up record
// points at.
struct TwoFiles {
    MediaFolder mineFolder;
    MediaFolder theirsFolder;
    MediaFile mine;
    MediaFile theirs;
};

// The files go through upload, so each gets a uuid-based stored name, a real copy and an audit
// entry. Index 0 is "mine" because it was uploaded first and allFiles orders by id.
TwoFiles storeTwoFiles(Fixture& f)
{
    TwoFiles two;
    two.mineFolder = f.folderRow(QStringLiteral("Mine"));
    two.theirsFolder = f.folderRow(QStringLiteral("Theirs"));
    await(f.repository.upload({f.picked(QStringLiteral("mine.pdf"), "my bytes")}, two.mineFolder.uuid, f.actor));
    await(f.repository.upload({f.picked(QStringLiteral("theirs.pdf"), "their bytes")}, two.theirsFolder.uuid, f.actor));
    const std::vector<MediaFile> files = f.allFiles();
    two.mine = files.at(0);
    two.theirs = files.at(1);
    return two;
}

// What a media operation is given: a file record and a folder record. What it did, besides the
// rows and the audit trail, is what the opener and the export destination received.
using MediaOperation = std::function<void(Fixture&, const MediaFile&, const MediaFolder&)>;

// A single fixed path shared by the operation lambdas and the checks, so a test can tell
// afterwards whether any export wrote there.
QString exportDestination(Fixture& f)
{
    return f.root.filePath(QStringLiteral("exported.pdf"));
}

// Every operation that names a row by a record.
std::vector<std::pair<const char*, MediaOperation>> recordOperations()
{
    using F = Fixture&;
    using File = const MediaFile&;
    using Folder = const MediaFolder&;
    // Each entry pairs a data-row tag with a lambda. File operations ignore the folder and folder
    // operations ignore the file, so one table feeds both record tests. The tag "open" is matched
    // by text in aRecordOfARowNoLongerStoredChangesNothing_data, so renaming it changes which rows
    // expect a refusal.
    return {
        {"exportFile",
         [](F f, File file, Folder) { await(f.repository.exportFile(file, exportDestination(f), f.actor)); }},
        {"forceDeleteFile", [](F f, File file, Folder) { await(f.repository.forceDeleteFile(file, f.actor)); }},
        {"open", [](F f, File file, Folder) { f.open(file); }},
        {"softDeleteFile", [](F f, File file, Folder) { await(f.repository.softDeleteFile(file, f.actor)); }},
        {"restoreFile", [](F f, File file, Folder) { await(f.repository.restoreFile(file, f.actor)); }},
        {"renameFile",
         [](F f, File file, Folder) { await(f.repository.renameFile(file, QStringLiteral("renamed.pdf"), f.actor)); }},
        {"moveFile", [](F f, File file, Folder) { await(f.repository.moveFile(file, std::nullopt, f.actor)); }},
        {"toggleFavorite", [](F f, File file, Folder) { await(f.repository.toggleFavorite(file, f.actor)); }},
        {"renameFolder",
         [](F f, File, Folder folder) {
             await(f.repository.renameFolder(folder, QStringLiteral("Renamed"), f.actor));
         }},
        {"toggleShareAll", [](F f, File, Folder folder) { await(f.repository.toggleShareAll(folder, f.actor)); }},
        {"softDeleteFolder", [](F f, File, Folder folder) { await(f.repository.softDeleteFolder(folder, f.actor)); }},
        {"restoreFolder", [](F f, File, Folder folder) { await(f.repository.restoreFolder(folder, f.actor)); }},
    };
}

}  // namespace

// Lets the std::function type serve as a QTest column through addColumn and QFETCH.
Q_DECLARE_METATYPE(MediaOperation)

class TestMediaRepository : public QObject {
    Q_OBJECT

private slots:
    void uploadNamesTheCopyByTheRowsUuid();
    void uploadTakesAllowedTypesAndSizes_data();
    void uploadTakesAllowedTypesAndSizes();
    void uploadingTwiceMakesTwoCopiesAndAnEmptyBatchIsAudited();
    void failedUploadLeavesNoOrphanCopy();
    void searchTreatsPercentAndUnderscoreAsWildcards_data();
    void searchTreatsPercentAndUnderscoreAsWildcards();
    void sortsFiltersAndFavourites();
    void listingsKeepTheDatabasesOrderAndRecords_data();
    void listingsKeepTheDatabasesOrderAndRecords();
    void statsCountOneFolder();
    void trashingAFolderTakesItsLiveFilesInOneTransaction();
    void restoringAFolderLeavesItsFilesInTheTrash();
    void breadcrumbEndsOnALoop();
    void destinationsWalkLiveFoldersFromTheRoot();
    void foldersNamesAreChecked();
    void editsOfFoldersAndFiles();
    void storedNamesOutsideTheStoreTouchNothing_data();
    void storedNamesOutsideTheStoreTouchNothing();
    void forceDeleteExportAndOpenAStoredCopy();
    void aTrashedRowNamingALiveCopyLeavesItAlone();
    void operationsActOnTheStoredRowNotTheRecord_data();
    void operationsActOnTheStoredRowNotTheRecord();
    void aRecordOfARowNoLongerStoredChangesNothing_data();
    void aRecordOfARowNoLongerStoredChangesNothing();
};

// The name and original name keep their letter case, while the stored name is the row's uuid plus
// the lowercased extension. The size of 13 is the length of "%PDF-1.4 scan".
void TestMediaRepository::uploadNamesTheCopyByTheRowsUuid()
{
    Fixture f;
    const QString path = f.picked(QStringLiteral("Scan.PDF"), QByteArrayLiteral("%PDF-1.4 scan"));
    QFuture<UploadResult> upload = f.repository.upload({path}, std::nullopt, f.actor);
    // The first field counts skipped paths and the second uploaded ones, as the counts in
    // uploadTakesAllowedTypesAndSizes and in the audit text below both show. Progress runs from 0
    // to one step per path.
    QCOMPARE(await(upload), (UploadResult{0, 1}));
    QCOMPARE(upload.progressMaximum(), 1);
    QCOMPARE(upload.progressValue(), 1);
    const auto files = f.allFiles();
    QCOMPARE(files.size(), size_t(1));
    const MediaFile& file = files.front();
    QCOMPARE(file.storedName, file.uuid + QStringLiteral(".pdf"));
    QVERIFY(stored_name::namesCopyOf(file.storedName, file.uuid));
    QCOMPARE(file.name, QStringLiteral("Scan.PDF"));
    QCOMPARE(file.originalName, QStringLiteral("Scan.PDF"));
    QCOMPARE(file.extension, std::optional<QString>(QStringLiteral("pdf")));
    QCOMPARE(file.size, qint64(13));
    QCOMPARE(file.folderUuid, std::optional<QString>());
    QCOMPARE(file.createdBy, std::optional<QString>(QStringLiteral("actor-uuid")));
    QCOMPARE(file.createdAt, kNow);
    QCOMPARE(file.mime, std::optional<QString>());
    QCOMPARE(f.storedCopies(), QStringList{file.storedName});
    QCOMPARE(readAll(*f.repository.absolutePath(file)), QByteArrayLiteral("%PDF-1.4 scan"));
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{QStringLiteral("upload|media_file|-|actor-uuid|Ana|Uploaded 1 file(s), 0 skipped.")});
}

void TestMediaRepository::uploadTakesAllowedTypesAndSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("uploaded");
    // The extension check ignores letter case. "archive.tar.gz" and a name that is only ".pdf" are
    // refused, and the size limit of 52428800 bytes (50 MiB) is inclusive.
    QTest::newRow("photo.JPEG") << "photo.JPEG" << qint64(10) << true;
    QTest::newRow("no extension") << "notes" << qint64(10) << false;
    QTest::newRow("tar.gz") << "archive.tar.gz" << qint64(10) << false;
    QTest::newRow("executable") << "setup.exe" << qint64(10) << false;
    QTest::newRow("only a leading dot") << ".pdf" << qint64(10) << false;
    QTest::newRow("empty file") << "empty.txt" << qint64(0) << true;
    QTest::newRow("exactly 50 MiB") << "big.zip" << qint64(52428800) << true;
    QTest::newRow("one byte more") << "bigger.zip" << qint64(52428801) << false;
}

void TestMediaRepository::uploadTakesAllowedTypesAndSizes()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, uploaded);
    Fixture f;
    // The file is written empty and then resized to the row's exact size, so the 50 MiB cases need
    // no buffer of that size.
    const QString path = f.picked(name, {});
    QVERIFY(QFile::resize(path, size));
    // This path is never created, so every row adds one skip: {1, 1} when the picked file is taken
    // and {2, 0} when it is refused.
    const QString missing = f.root.filePath(QStringLiteral("picked/gone.pdf"));
    // "folder-1" has no folder row; the test expects the upload to store the uuid as given.
    const UploadResult result = await(f.repository.upload({path, missing}, QStringLiteral("folder-1"), f.actor));
    QCOMPARE(result, (UploadResult{uploaded ? 1 : 2, uploaded ? 1 : 0}));
    QCOMPARE(f.allFiles().size(), size_t(uploaded ? 1 : 0));
    QCOMPARE(f.storedCopies().size(), uploaded ? 1 : 0);
    if (uploaded) {
        QCOMPARE(f.allFiles().front().size, size);
        QCOMPARE(f.allFiles().front().folderUuid, std::optional<QString>(QStringLiteral("folder-1")));
        QCOMPARE(QFileInfo(*f.repository.absolutePath(f.allFiles().front())).size(), size);
    }
}

void TestMediaRepository::uploadingTwiceMakesTwoCopiesAndAnEmptyBatchIsAudited()
{
    Fixture f;
    const QString path = f.picked(QStringLiteral("a.png"));
    // The same path twice yields two rows with distinct uuids and two copies; nothing is merged by
    // path or content.
    await(f.repository.upload({path, path}, std::nullopt, f.actor));
    const auto files = f.allFiles();
    QCOMPARE(files.size(), size_t(2));
    QVERIFY(files[0].uuid != files[1].uuid);
    QCOMPARE(f.storedCopies().size(), 2);
    // Even an empty batch writes an audit entry with both counts at zero.
    QCOMPARE(await(f.repository.upload({}, std::nullopt, f.actor)), (UploadResult{0, 0}));
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("upload|media_file|-|actor-uuid|Ana|Uploaded 0 file(s), 0 skipped."));
}

void TestMediaRepository::failedUploadLeavesNoOrphanCopy()
{
    Fixture f;
    f.temp.run([](SqlConnection& c) {
        // The trigger makes the insert for the second path raise. good.pdf, inserted before it, is
        // expected to keep its row and its copy, while bad.pdf and later.pdf leave neither a row
        // nor a copy, and no audit entry is written.
        c.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_bad_media BEFORE INSERT ON media_files "
                                 "WHEN NEW.name = 'bad.pdf' BEGIN SELECT RAISE(ABORT, 'media refused'); END"));
    });
    const QStringList paths{f.picked(QStringLiteral("good.pdf")), f.picked(QStringLiteral("bad.pdf")),
                            f.picked(QStringLiteral("later.pdf"))};
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.upload(paths, std::nullopt, f.actor)));
    const auto files = f.allFiles();
    QCOMPARE(f.names(files), QStringList{QStringLiteral("good.pdf")});
    QCOMPARE(f.storedCopies(), QStringList{files.front().storedName});
    QCOMPARE(test::auditTrail(f.temp.db()), QStringList());
}

void TestMediaRepository::searchTreatsPercentAndUnderscoreAsWildcards_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");  // by name
    // The expected lists below are in binary name order: '1' < 'R' < 'a', and "a_b" comes before
    // "ab" because '_' (0x5F) is below 'b'.
    const QStringList all{QStringLiteral("100% done.pdf"), QStringLiteral("Report.PDF"), QStringLiteral("a_b.txt"),
                          QStringLiteral("ab.txt"), QStringLiteral("back\\slash.txt")};
    QTest::newRow("nothing") << "" << all;
    // Blanks around the search are trimmed, so a blank search lists everything and " report "
    // behaves as "report".
    QTest::newRow("only blanks") << "   " << all;
    QTest::newRow("percent sign matches every file") << "%" << all;
    // The underscore needs exactly one character between a and b, so "ab.txt" does not match.
    // "r_p" matches "Report" through its 'e'.
    QTest::newRow("underscore matches any one character") << "a_b" << QStringList{QStringLiteral("a_b.txt")};
    QTest::newRow("underscore stands for one letter") << "r_p" << QStringList{QStringLiteral("Report.PDF")};
    // A backslash is matched literally, so it finds only the name that contains one.
    QTest::newRow("backslash") << "\\" << QStringList{QStringLiteral("back\\slash.txt")};
    QTest::newRow("letter case ignored") << " report " << QStringList{QStringLiteral("Report.PDF")};
    QTest::newRow("no match") << "zzz" << QStringList();
}

void TestMediaRepository::searchTreatsPercentAndUnderscoreAsWildcards()
{
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    Fixture f;
    for (const QString& name : {QStringLiteral("100% done.pdf"), QStringLiteral("Report.PDF"),
                                QStringLiteral("a_b.txt"), QStringLiteral("ab.txt"), QStringLiteral("back\\slash.txt")})
        f.storeRow(name);
    // This row sits in another folder, and its name is full of wildcard characters. It must never
    // appear, even for "%", because only root files are listed.
    f.storeRow(QStringLiteral("elsewhere_%.pdf"), QStringLiteral("other-folder"));
    // Name sort, so each expected list reads in binary order.
    QCOMPARE(f.names(await(f.repository.files(std::nullopt, {.search = search, .sort = MediaSort::Name}))), found);
}

void TestMediaRepository::sortsFiltersAndFavourites()
{
    Fixture f;
    const MediaFolder trashed = f.folderRow(QStringLiteral("Old"));
    // Sizes and ages are chosen so each sort gives a different order: sizes 30, 20, 10, 5 and ages
    // 10, 30, 20, 40 seconds.
    f.storeRow(QStringLiteral("b.png"), std::nullopt, QStringLiteral("x"), 30, QStringLiteral("png"), 10);
    f.storeRow(QStringLiteral("a.pdf"), std::nullopt, QStringLiteral("x"), 20, QStringLiteral("pdf"), 30);
    f.storeRow(QStringLiteral("C.bin"), std::nullopt, QStringLiteral("x"), 10, std::nullopt, 20);
    const MediaFile inTrashedFolder = f.storeRow(QStringLiteral("kept.pdf"), trashed.uuid);
    const MediaFile rootFavourite =
        f.storeRow(QStringLiteral("fav.JPG"), std::nullopt, QStringLiteral("x"), 5, QStringLiteral("JPG"), 40);
    // Trashing the folder also trashes kept.pdf, its live file; allFiles()[3] below is that row,
    // the fourth one inserted.
    await(f.repository.softDeleteFolder(trashed, f.actor));
    await(f.repository.restoreFile(f.allFiles()[3], f.actor));  // live again, its folder still in the trash
    // This record was taken before the trash and the restore, and the favourite still lands on the
    // row.
    await(f.repository.toggleFavorite(inTrashedFolder, f.actor));
    await(f.repository.toggleFavorite(rootFavourite, f.actor));

    // The default order is newest first: ages 10, 20, 30 and 40 give b, C, a, fav. kept.pdf lives
    // in a folder, not at the root, so it is left out.
    QCOMPARE(f.names(await(f.repository.files(std::nullopt, {}))),
             (QStringList{QStringLiteral("b.png"), QStringLiteral("C.bin"), QStringLiteral("a.pdf"),
                          QStringLiteral("fav.JPG")}));
    // With binary order, uppercase 'C' sorts before every lowercase name.
    QCOMPARE(f.names(await(f.repository.files(std::nullopt, {.sort = MediaSort::Name}))),
             (QStringList{QStringLiteral("C.bin"), QStringLiteral("a.pdf"), QStringLiteral("b.png"),
                          QStringLiteral("fav.JPG")}));
    QCOMPARE(f.names(await(f.repository.files(std::nullopt, {.sort = MediaSort::SizeDesc}))),
             (QStringList{QStringLiteral("b.png"), QStringLiteral("a.pdf"), QStringLiteral("C.bin"),
                          QStringLiteral("fav.JPG")}));
    // Images are png and jpg in any letter case, so "JPG" counts. Docs is everything else,
    // including C.bin, which has no extension.
    QCOMPARE(f.names(await(f.repository.files(std::nullopt, {.filter = MediaFilter::Images}))),
             (QStringList{QStringLiteral("b.png"), QStringLiteral("fav.JPG")}));
    QCOMPARE(f.names(await(f.repository.files(std::nullopt, {.filter = MediaFilter::Docs}))),
             (QStringList{QStringLiteral("C.bin"), QStringLiteral("a.pdf")}));
    QCOMPARE(
        f.names(await(f.repository.files(QStringLiteral("any"), {.sort = MediaSort::Name, .favoritesOnly = true}))),
        (QStringList{QStringLiteral("fav.JPG"), QStringLiteral("kept.pdf")}));
}

// The listing sorts its records itself; it must give the very rows, in the very order, that the
// database's own ORDER BY gives: ties broken by id, names compared as the binary collation
// compares UTF-8 (a character beyond U+FFFF after U+FFxx, which UTF-16 code units would reverse).
void TestMediaRepository::listingsKeepTheDatabasesOrderAndRecords_data()
{
    // Each row pairs a sort and a filter with the ORDER BY and the WHERE suffix whose SQL result
    // the listing must equal.
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("where");
    QTest::newRow("newest") << int(MediaSort::Newest) << QStringLiteral("created_at DESC, id") << int(MediaFilter::All)
                            << QString();
    QTest::newRow("name") << int(MediaSort::Name) << QStringLiteral("name, id") << int(MediaFilter::All) << QString();
    QTest::newRow("size") << int(MediaSort::SizeDesc) << QStringLiteral("size DESC, id") << int(MediaFilter::All)
                          << QString();
    QTest::newRow("images by name") << int(MediaSort::Name) << QStringLiteral("name, id") << int(MediaFilter::Images)
                                    << QStringLiteral(" AND lower(extension) IN ('png', 'jpg')");
    QTest::newRow("docs by size") << int(MediaSort::SizeDesc) << QStringLiteral("size DESC, id")
                                  << int(MediaFilter::Docs)
                                  << QStringLiteral(
                                         " AND (extension IS NULL OR lower(extension) NOT IN ('png', 'jpg'))");
}

void TestMediaRepository::listingsKeepTheDatabasesOrderAndRecords()
{
    QFETCH(int, sort);
    QFETCH(QString, orderBy);
    QFETCH(int, filter);
    QFETCH(QString, where);
    Fixture f;
    const MediaFolder other = f.folderRow(QStringLiteral("Other"));
    // In UTF-8, U+1D49C starts with byte F0 and U+FF5A starts with EF, so the astral name sorts
    // after. In UTF-16, its lead surrogate D835 sorts before FF5A, which would put it first.
    const QString astral = QString::fromUcs4(U"\U0001D49C note.pdf");
    const QString privateUse = QString::fromUcs4(U"\uFF5A note.pdf");
    struct Stored {
        QString name;
        qint64 size;
        std::optional<QString> extension;
        qint64 age;
    };
    // The rows are built around ties: b.png and B.pdf share size and age, the two non-ASCII names
    // share size and age, and the two identical a.pdf rows differ only in id. "notes" has a NULL
    // extension for the IS NULL branch of the docs filter, and ä.JPG has an uppercase extension.
    const std::vector<Stored> stored = {
        {QStringLiteral("b.png"), 30, QStringLiteral("png"), 10},
        {QStringLiteral("B.pdf"), 30, QStringLiteral("pdf"), 10},
        {astral, 7, QStringLiteral("pdf"), 50},
        {privateUse, 7, QStringLiteral("pdf"), 50},
        {QStringLiteral("a.pdf"), 20, QStringLiteral("pdf"), 0},
        {QStringLiteral("a.pdf"), 20, QStringLiteral("pdf"), 0},
        {QStringLiteral("ä.JPG"), 5, QStringLiteral("JPG"), 40},
        {QStringLiteral("notes"), 1, std::nullopt, 40},
    };
    for (const Stored& row : stored)
        f.storeRow(row.name, std::nullopt, QStringLiteral("x"), row.size, row.extension, row.age);
    // A row in another folder and a trashed root row, both of which the WHERE clause excludes.
    f.storeRow(QStringLiteral("elsewhere.pdf"), other.uuid);
    const MediaFile trashed = f.storeRow(QStringLiteral("trashed.pdf"));
    await(f.repository.softDeleteFile(trashed, f.actor));
    f.temp.run([](SqlConnection& c) {  // a row whose first name differs from its display name
        c.execute(QStringLiteral("UPDATE media_files SET original_name = 'scan 7.pdf', created_by = 'ana' "
                                 "WHERE name = 'B.pdf'"));
    });

    // The expected rows come from SQL over the same table. Comparing whole records at the end also
    // checks that every field is read back as stored, including the original_name and created_by
    // changed above.
    const std::vector<MediaFile> expected = f.temp.run([&](SqlConnection& c) {
        return c.selectRows<MediaFile>(
            QStringLiteral("SELECT * FROM media_files WHERE deleted_at IS NULL AND folder_uuid IS NULL%1 ORDER BY %2")
                .arg(where, orderBy));
    });
    const std::vector<MediaFile> listed =
        await(f.repository.files(std::nullopt, {.filter = MediaFilter(filter), .sort = MediaSort(sort)}));
    QCOMPARE(f.names(listed), f.names(expected));
    QVERIFY(listed == expected);
}

// Reading MediaStats as direct child folders, live files and their bytes: A has one child (A1),
// two live files and 100 + 23 = 123 bytes, and the trashed 3.pdf is not counted. The root has A
// and B, and root.pdf with 7 bytes. An unknown uuid gives zeros.
void TestMediaRepository::statsCountOneFolder()
{
    Fixture f;
    const MediaFolder a = f.folderRow(QStringLiteral("A"));
    f.folderRow(QStringLiteral("A1"), a.uuid);
    f.folderRow(QStringLiteral("B"));
    f.storeRow(QStringLiteral("1.pdf"), a.uuid, QStringLiteral("x"), 100);
    f.storeRow(QStringLiteral("2.pdf"), a.uuid, QStringLiteral("x"), 23);
    await(f.repository.softDeleteFile(f.storeRow(QStringLiteral("3.pdf"), a.uuid, QStringLiteral("x"), 1000), f.actor));
    f.storeRow(QStringLiteral("root.pdf"), std::nullopt, QStringLiteral("x"), 7);
    QCOMPARE(await(f.repository.stats(a.uuid)), (MediaStats{1, 2, 123}));
    QCOMPARE(await(f.repository.stats(std::nullopt)), (MediaStats{2, 1, 7}));
    QCOMPARE(await(f.repository.stats(QStringLiteral("nowhere"))), (MediaStats{0, 0, 0}));
}

void TestMediaRepository::trashingAFolderTakesItsLiveFilesInOneTransaction()
{
    Fixture f;
    const MediaFolder folder = f.folderRow(QStringLiteral("Docs"));
    const MediaFolder sub = f.folderRow(QStringLiteral("Sub"), folder.uuid);
    f.storeRow(QStringLiteral("in.pdf"), folder.uuid);
    f.storeRow(QStringLiteral("deeper.pdf"), sub.uuid);
    // The clock is moved back 60 s so earlier.pdf gets its own deletion time. The test can then
    // see that trashing the folder leaves an already-trashed file's time alone.
    f.now = kNow.addSecs(-60);
    await(f.repository.softDeleteFile(f.storeRow(QStringLiteral("earlier.pdf"), folder.uuid), f.actor));

    // Audit entries for "delete" are refused, so the folder trash fails at its audit write. The
    // checks that follow expect the folder and file updates to have rolled back with it.
    test::refuseAuditEntries(f.temp.db(), QStringLiteral("delete"));
    f.now = kNow;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.softDeleteFolder(folder, f.actor)));
    QVERIFY(!f.allFolders().front().deletedAt.has_value());
    QVERIFY(!f.allFiles().front().deletedAt.has_value());

    // Drops the trigger that refuseAuditEntries installed, so the next trash can complete.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("DROP TRIGGER refuse_audit")); });
    await(f.repository.softDeleteFolder(folder, f.actor));
    QCOMPARE(f.allFolders()[0].deletedAt, std::optional<QDateTime>(kNow));
    // The subfolder Sub and its file deeper.pdf (files[1]) stay live: only the folder's own direct
    // files are trashed.
    QVERIFY(!f.allFolders()[1].deletedAt.has_value());
    const auto files = f.allFiles();
    QCOMPARE(files[0].deletedAt, std::optional<QDateTime>(kNow));
    QVERIFY(!files[1].deletedAt.has_value());
    QCOMPARE(files[2].deletedAt, std::optional<QDateTime>(kNow.addSecs(-60)));
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("delete|media_folder|%1|actor-uuid|Ana|Moved folder to trash: Docs").arg(folder.uuid));
    QCOMPARE(f.names(await(f.repository.trashedFolders())), QStringList{QStringLiteral("Docs")});
    // in.pdf, trashed later, is listed before earlier.pdf, and deeper.pdf is absent.
    QCOMPARE(f.names(await(f.repository.trashedFiles())),
             (QStringList{QStringLiteral("in.pdf"), QStringLiteral("earlier.pdf")}));
}

void TestMediaRepository::restoringAFolderLeavesItsFilesInTheTrash()
{
    Fixture f;
    const MediaFolder folder = f.folderRow(QStringLiteral("Docs"));
    const MediaFile file = f.storeRow(QStringLiteral("in.pdf"), folder.uuid);
    await(f.repository.softDeleteFile(file, f.actor));
    await(f.repository.softDeleteFolder(folder, f.actor));
    // The folder's record is re-read after the trash. Restoring it brings back only the folder;
    // in.pdf, trashed before the folder, stays in the trash.
    await(f.repository.restoreFolder(f.allFolders().front(), f.actor));
    QCOMPARE(f.names(await(f.repository.folders(std::nullopt))), QStringList{QStringLiteral("Docs")});
    QCOMPARE(await(f.repository.files(folder.uuid, {})).size(), size_t(0));
    QCOMPARE(f.names(await(f.repository.trashedFiles())), QStringList{QStringLiteral("in.pdf")});
    await(f.repository.restoreFile(file, f.actor));
    QCOMPARE(f.names(await(f.repository.files(folder.uuid, {}))), QStringList{QStringLiteral("in.pdf")});
    // The restored row is marked pending again.
    QCOMPARE(f.allFiles().front().syncStatus, QStringLiteral("pending"));
}

void TestMediaRepository::breadcrumbEndsOnALoop()
{
    Fixture f;
    const MediaFolder a = f.folderRow(QStringLiteral("A"));
    const MediaFolder b = f.folderRow(QStringLiteral("B"), a.uuid);
    const MediaFolder c = f.folderRow(QStringLiteral("C"), b.uuid);
    await(f.repository.softDeleteFolder(b, f.actor));
    // The path runs root-first and ends at the asked folder. B is included even though it is
    // trashed.
    QCOMPARE(f.names(await(f.repository.breadcrumb(c.uuid))),
             (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(await(f.repository.breadcrumb(std::nullopt)).size(), size_t(0));
    f.folderRow(QStringLiteral("Orphan"), QStringLiteral("no-such-folder"), QStringLiteral("orphan"));
    // The parent is missing, so the walk stops at the folder itself.
    QCOMPARE(f.names(await(f.repository.breadcrumb(QStringLiteral("orphan")))), QStringList{QStringLiteral("Orphan")});

    // X's parent is Y and Y's parent is X, a cycle that the walk must end.
    f.folderRow(QStringLiteral("X"), QStringLiteral("loop-y"), QStringLiteral("loop-x"));
    f.folderRow(QStringLiteral("Y"), QStringLiteral("loop-x"), QStringLiteral("loop-y"));
    // Each folder of the loop once, the asked one last.
    QCOMPARE(f.names(await(f.repository.breadcrumb(QStringLiteral("loop-x")))),
             (QStringList{QStringLiteral("Y"), QStringLiteral("X")}));
}

void TestMediaRepository::destinationsWalkLiveFoldersFromTheRoot()
{
    Fixture f;
    // B is inserted before A, yet A comes first, so each level is ordered by name and each folder
    // is followed by its children: A, A1, A1x, A2, B.
    const MediaFolder b = f.folderRow(QStringLiteral("B"));
    const MediaFolder a = f.folderRow(QStringLiteral("A"));
    f.folderRow(QStringLiteral("A2"), a.uuid);
    const MediaFolder a1 = f.folderRow(QStringLiteral("A1"), a.uuid);
    f.folderRow(QStringLiteral("A1x"), a1.uuid);
    const MediaFolder gone = f.folderRow(QStringLiteral("Gone"), b.uuid);
    f.folderRow(QStringLiteral("Inside gone"), gone.uuid);
    // Trashing Gone removes it and also "Inside gone", which is live but cannot be reached from
    // the root. The orphan and the X–Y loop are likewise unreachable and are left out.
    await(f.repository.softDeleteFolder(gone, f.actor));
    f.folderRow(QStringLiteral("Orphan"), QStringLiteral("no-such-folder"));
    f.folderRow(QStringLiteral("X"), QStringLiteral("loop-y"), QStringLiteral("loop-x"));
    f.folderRow(QStringLiteral("Y"), QStringLiteral("loop-x"), QStringLiteral("loop-y"));
    QCOMPARE(f.names(await(f.repository.destinationFolders())),
             (QStringList{QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("A1x"), QStringLiteral("A2"),
                          QStringLiteral("B")}));
}

void TestMediaRepository::foldersNamesAreChecked()
{
    Fixture f;
    // The parent uuid "p" names no folder and is stored as given.
    const MediaFolder made = await(f.repository.createFolder(QStringLiteral("Scans"), QStringLiteral("p"), f.actor));
    QCOMPARE(made.parentUuid, std::optional<QString>(QStringLiteral("p")));
    QCOMPARE(made.createdBy, std::optional<QString>(QStringLiteral("actor-uuid")));
    QCOMPARE(made.createdAt, kNow);
    QCOMPARE(made.sharedAll, false);
    QCOMPARE(made.syncStatus, QStringLiteral("pending"));
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{QStringLiteral("create|media_folder|%1|actor-uuid|Ana|New folder: Scans").arg(made.uuid)});
    // An empty name is refused, as are 201 characters and a rename to empty. 200 characters are
    // accepted, and refusals write neither a row nor an audit entry, hence two of each at the end.
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(f.repository.createFolder(QString(), std::nullopt, f.actor)));
    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             await(f.repository.createFolder(QString(201, QLatin1Char('n')), std::nullopt, f.actor)));
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(f.repository.renameFolder(made, QString(), f.actor)));
    await(f.repository.createFolder(QString(200, QLatin1Char('n')), std::nullopt, f.actor));
    QCOMPARE(f.allFolders().size(), size_t(2));
    QCOMPARE(test::auditTrail(f.temp.db()).size(), 2);
}

void TestMediaRepository::editsOfFoldersAndFiles()
{
    Fixture f;
    const MediaFolder folder = f.folderRow(QStringLiteral("Old"));
    f.now = kNow.addSecs(30);
    await(f.repository.renameFolder(folder, QStringLiteral("New"), f.actor));
    await(f.repository.toggleShareAll(folder, f.actor));
    // Both toggles use the record with sharedAll false, and each one sets it to true.
    await(f.repository.toggleShareAll(folder, f.actor));  // the same stale record: shared again, not back
    const MediaFolder edited = f.allFolders().front();
    QCOMPARE(edited.name, QStringLiteral("New"));
    QCOMPARE(edited.sharedAll, true);
    // Three changes within one second of the clock: each lands one second past the one before.
    QCOMPARE(edited.updatedAt, std::max(kNow.addSecs(30), folder.updatedAt.addSecs(1)).addSecs(2));

    const MediaFile file = f.storeRow(QStringLiteral("scan.pdf"));
    // The display name changes, but the stored extension stays "pdf".
    await(f.repository.renameFile(file, QStringLiteral("scan.txt"), f.actor));
    // file is the record from before the rename, and the move still applies to the row.
    await(f.repository.moveFile(file, folder.uuid, f.actor));
    await(f.repository.toggleFavorite(file, f.actor));
    await(f.repository.toggleFavorite(file, f.actor));
    const MediaFile moved = f.allFiles().front();
    QCOMPARE(moved.name, QStringLiteral("scan.txt"));
    QCOMPARE(moved.extension, std::optional<QString>(QStringLiteral("pdf")));
    QCOMPARE(moved.folderUuid, std::optional<QString>(folder.uuid));
    QCOMPARE(moved.isFavorite, true);
    // Moving to std::nullopt puts the file back at the root.
    await(f.repository.moveFile(moved, std::nullopt, f.actor));
    QCOMPARE(f.allFiles().front().folderUuid, std::optional<QString>());
    // Every edit is audited under its user.
    QStringList actions;
    for (const QString& entry : test::auditTrail(f.temp.db())) {
        // Audit entries are pipe-separated; field 3 is the actor's uuid and field 0 is the action.
        const QStringList fields = entry.split(QLatin1Char('|'));
        QCOMPARE(fields.value(3), QStringLiteral("actor-uuid"));
        actions << fields.value(0);
    }
    QCOMPARE(actions, (QStringList{"rename", "share", "share", "rename", "move", "favorite", "favorite", "move"}));
}

void TestMediaRepository::storedNamesOutsideTheStoreTouchNothing_data()
{
    // Each stored name leaves the store, is empty, or is a uuid-form name that is not the row's
    // own; every one must resolve to no path.
    QTest::addColumn<QString>("storedName");  // SENTINEL stands for the sentinel's absolute path
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("parent step") << "../sentinel.txt";
    QTest::newRow("two parent steps") << "../../outside/sentinel.txt";
    QTest::newRow("down and up") << "x/../../sentinel.txt";
    QTest::newRow("absolute") << "SENTINEL";
    QTest::newRow("backslash parent step") << "..\\sentinel.txt";
    QTest::newRow("drive") << "C:sentinel.txt";
    // An embedded NUL splits "../sentinel.txt" from a ".pdf" tail.
    QTest::newRow("NUL") << QStringLiteral("../sentinel.txt") + QChar(0) + QStringLiteral(".pdf");
    QTest::newRow("uuid form behind a parent step") << "../0f8e2b9c-3d4a-4b5c-8d6e-7f8091a2b3c4.pdf";
    // The neighbour written below has this name, but the row's uuid differs, so the name is not
    // this row's copy.
    QTest::newRow("another row's copy in the store") << "0f8e2b9c-3d4a-4b5c-8d6e-7f8091a2b3c4.pdf";
    // Climbs out of the store and back into it, naming the store folder itself.
    QTest::newRow("the store folder itself") << "../media";
}

void TestMediaRepository::storedNamesOutsideTheStoreTouchNothing()
{
    QFETCH(QString, storedName);
    Fixture f;
    const QString store = f.repository.store();
    QDir(f.root.path()).mkpath(QStringLiteral("outside"));
    const QString sentinel = test::writeTestFile(f.root, QStringLiteral("app/sentinel.txt"), "keep me");
    const QString farSentinel = test::writeTestFile(f.root, QStringLiteral("outside/sentinel.txt"), "keep me too");
    const QString neighbour = test::writeTestFile(
        f.root, QStringLiteral("app/media/0f8e2b9c-3d4a-4b5c-8d6e-7f8091a2b3c4.pdf"), "a neighbour");
    // The absolute path is only known once the temporary folder exists, so it is substituted at
    // run time.
    storedName.replace(QStringLiteral("SENTINEL"), sentinel);
    const MediaFile file = f.storeRow(QStringLiteral("hostile.pdf"), std::nullopt, storedName);

    // No path is resolved, so the opener is never called, the export throws MediaCopyError and
    // writes nothing, and force delete removes only the row, reporting NoCopy.
    QCOMPARE(f.repository.absolutePath(file), std::optional<QString>());
    QCOMPARE(f.open(file), MediaOpening::Missing);
    QCOMPARE(f.opener->opened, QStringList());
    const QString destination = f.root.filePath(QStringLiteral("exported.pdf"));
    QVERIFY_THROWS_EXCEPTION(MediaCopyError, await(f.repository.exportFile(file, destination, f.actor)));
    QVERIFY(!QFileInfo::exists(destination));
    QCOMPARE(await(f.repository.forceDeleteFile(file, f.actor)), MediaRemoval::NoCopy);

    QCOMPARE(f.allFiles().size(), size_t(0));
    QCOMPARE(readAll(sentinel), QByteArrayLiteral("keep me"));
    QCOMPARE(readAll(farSentinel), QByteArrayLiteral("keep me too"));
    QCOMPARE(readAll(neighbour), QByteArrayLiteral("a neighbour"));
    // The store folder, the sentinels and the neighbour all survive, and the force delete is still
    // audited.
    QVERIFY(QFileInfo(store).isDir());
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{QStringLiteral("force_delete|media_file|%1|actor-uuid|Ana|Permanently deleted: hostile.pdf")
                             .arg(file.uuid)});
}

void TestMediaRepository::forceDeleteExportAndOpenAStoredCopy()
{
    Fixture f;
    await(f.repository.upload({f.picked(QStringLiteral("memo.docx"), "memo")}, std::nullopt, f.actor));
    const MediaFile file = f.allFiles().front();
    const QString copy = *f.repository.absolutePath(file);
    // The copy sits directly in the store, not in a subfolder.
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(f.repository.store()).absoluteFilePath());

    QCOMPARE(f.open(file), MediaOpening::Opened);
    QCOMPARE(f.opener->opened, QStringList{copy});
    // Handed over, but the system opened nothing: the copy is there all the same.
    f.opener->opens = false;
    QCOMPARE(f.open(file), MediaOpening::NotOpened);
    QCOMPARE(f.opener->opened, (QStringList{copy, copy}));
    f.opener->opens = true;

    // The destination already holds longer content; after the export it must hold exactly "memo",
    // so the file is replaced rather than partly overwritten.
    const QString destination = test::writeTestFile(f.root, QStringLiteral("memo copy.docx"), "older and longer");
    await(f.repository.exportFile(file, destination, f.actor));
    QCOMPARE(readAll(destination), QByteArrayLiteral("memo"));
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("export|media_file|%1|actor-uuid|Ana|Exported file: memo.docx").arg(file.uuid));

    QCOMPARE(await(f.repository.forceDeleteFile(file, f.actor)), MediaRemoval::CopyRemoved);
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(f.allFiles().size(), size_t(0));
    // The row is gone: nothing to open or export.
    QCOMPARE(f.open(file), MediaOpening::Missing);
    // Still two entries, so the opener was not called for the deleted row.
    QCOMPARE(f.opener->opened.size(), 2);
    // Export of the deleted row throws MediaGoneError and leaves the earlier export as it was.
    QVERIFY_THROWS_EXCEPTION(MediaGoneError, await(f.repository.exportFile(file, destination, f.actor)));
    QCOMPARE(readAll(destination), QByteArrayLiteral("memo"));
}

// A pulled row may carry any stored name, another row's copy among them: only a name made from the
// row's own uuid is that row's copy.
void TestMediaRepository::aTrashedRowNamingALiveCopyLeavesItAlone()
{
    Fixture f;
    await(f.repository.upload({f.picked(QStringLiteral("contract.pdf"), "the live one")}, std::nullopt, f.actor));
    const MediaFile live = f.allFiles().front();
    const QString liveCopy = *f.repository.absolutePath(live);
    // The pulled row carries the live row's stored name, but that name is not made from the pulled
    // row's uuid.
    const MediaFile pulled = f.storeRow(QStringLiteral("pulled.pdf"), std::nullopt, live.storedName);
    await(f.repository.softDeleteFile(pulled, f.actor));

    QCOMPARE(f.repository.absolutePath(pulled), std::optional<QString>());
    QCOMPARE(f.open(pulled), MediaOpening::Missing);
    QCOMPARE(f.opener->opened, QStringList());
    const QString destination = f.root.filePath(QStringLiteral("pulled copy.pdf"));
    QVERIFY_THROWS_EXCEPTION(MediaCopyError, await(f.repository.exportFile(pulled, destination, f.actor)));
    QVERIFY(!QFileInfo::exists(destination));
    // Force delete removes the pulled row only; the live copy and row remain, and the trash ends
    // up empty.
    QCOMPARE(await(f.repository.forceDeleteFile(pulled, f.actor)), MediaRemoval::NoCopy);

    QCOMPARE(readAll(liveCopy), QByteArrayLiteral("the live one"));
    QCOMPARE(f.storedCopies(), QStringList{live.storedName});
    QCOMPARE(f.names(f.allFiles()), QStringList{QStringLiteral("contract.pdf")});
    QVERIFY(await(f.repository.trashedFiles()).empty());
    QCOMPARE(f.open(live), MediaOpening::Opened);
    QCOMPARE(f.opener->opened, QStringList{liveCopy});
}

void TestMediaRepository::operationsActOnTheStoredRowNotTheRecord_data()
{
    QTest::addColumn<MediaOperation>("operation");
    // One data row per entry in recordOperations, tagged by its name.
    for (const auto& [name, operation] : recordOperations())
        QTest::newRow(name) << operation;
}

// A record with the id of the user's own row and everything else of another row (its uuid, stored
// name, display name, folder): the operation works on the row the id names, as stored, and leaves
// the other row, its copy and its folder alone.
void TestMediaRepository::operationsActOnTheStoredRowNotTheRecord()
{
    QFETCH(MediaOperation, operation);
    Fixture f;
    const TwoFiles two = storeTwoFiles(f);
    // The forged records keep the ids of "mine" and take everything else from "theirs".
    MediaFile forgedFile = two.mine;
    forgedFile.uuid = two.theirs.uuid;
    forgedFile.storedName = two.theirs.storedName;
    forgedFile.name = two.theirs.name;
    forgedFile.folderUuid = two.theirs.folderUuid;
    MediaFolder forgedFolder = two.mineFolder;
    forgedFolder.uuid = two.theirsFolder.uuid;
    forgedFolder.name = two.theirsFolder.name;
    const QString theirCopy = *f.repository.absolutePath(two.theirs);
    const QString myCopy = *f.repository.absolutePath(two.mine);
    const qsizetype trailBefore = test::auditTrail(f.temp.db()).size();
    const std::vector<MediaFile> filesBefore = f.allFiles();
    const std::vector<MediaFolder> foldersBefore = f.allFolders();
    // Shifting the clock by 60 s makes any write stamp a time that differs from the upload time,
    // so a change shows up in the row comparisons.
    f.now = kNow.addSecs(60);

    operation(f, forgedFile, forgedFolder);

    // The other row, its copy and its folder are as they were.
    QCOMPARE(readAll(theirCopy), QByteArrayLiteral("their bytes"));
    // back() is the "theirs" row and folder, inserted second.
    QCOMPARE(f.allFiles().back(), filesBefore.back());
    QCOMPARE(f.allFolders().back(), foldersBefore.back());
    // What went out of the store is the user's own copy.
    for (const QString& opened : f.opener->opened)
        QCOMPARE(opened, myCopy);
    if (QFileInfo::exists(exportDestination(f)))
        QCOMPARE(readAll(exportDestination(f)), QByteArrayLiteral("my bytes"));
    // Something of the user's own changed or went out: the row the id names was acted on.
    const bool mineChanged = f.allFiles() != filesBefore || f.allFolders() != foldersBefore;
    QVERIFY(mineChanged || !f.opener->opened.isEmpty() || QFileInfo::exists(exportDestination(f)));
    // The trail names the stored row, never the record's uuid or name.
    const QStringList trail = test::auditTrail(f.temp.db()).mid(trailBefore);
    for (const QString& entry : trail) {
        const QStringList fields = entry.split(QLatin1Char('|'));
        // Field 2 is the entity's uuid, and field 5 is the message, which must not mention
        // "Theirs" or "theirs.pdf"; "heirs" matches both cases.
        QVERIFY2(fields.value(2) == two.mine.uuid || fields.value(2) == two.mineFolder.uuid, qPrintable(entry));
        QVERIFY2(!fields.value(5).contains(QStringLiteral("heirs")), qPrintable(entry));
    }
}

void TestMediaRepository::aRecordOfARowNoLongerStoredChangesNothing_data()
{
    QTest::addColumn<MediaOperation>("operation");
    QTest::addColumn<bool>("refused");
    for (const auto& [name, operation] : recordOperations())
        QTest::newRow(name) << operation << (QLatin1String(name) != QLatin1String("open"));
}

// The row was deleted for good meanwhile (here, or by another PC): the record's uuid and stored
// name still name the other row, and nothing may reach it. Writes say the row is gone; opening
// finds nothing to open.
void TestMediaRepository::aRecordOfARowNoLongerStoredChangesNothing()
{
    QFETCH(MediaOperation, operation);
    QFETCH(bool, refused);
    Fixture f;
    const TwoFiles two = storeTwoFiles(f);
    MediaFile goneFile = two.theirs;
    // Only two file rows and two folder rows exist here, so id + 100 names none of them. The other
    // fields still point at the "theirs" row.
    goneFile.id = two.theirs.id + 100;
    MediaFolder goneFolder = two.theirsFolder;
    goneFolder.id = two.theirsFolder.id + 100;
    const QStringList trail = test::auditTrail(f.temp.db());
    const std::vector<MediaFile> files = f.allFiles();
    const std::vector<MediaFolder> folders = f.allFolders();

    bool gone = false;
    // Only MediaGoneError is caught; any other exception fails the test.
    try {
        operation(f, goneFile, goneFolder);
    } catch (const MediaGoneError&) {
        gone = true;
    }
    QCOMPARE(gone, refused);

    // Nothing may change: no rows, no audit entries, no change to the other row's copy, no path
    // handed to the opener and no exported file.
    QCOMPARE(f.allFiles(), files);
    QCOMPARE(f.allFolders(), folders);
    QCOMPARE(test::auditTrail(f.temp.db()), trail);
    QCOMPARE(readAll(*f.repository.absolutePath(two.theirs)), QByteArrayLiteral("their bytes"));
    QVERIFY(f.opener->opened.isEmpty());
    QVERIFY(!QFileInfo::exists(exportDestination(f)));
}

QTEST_GUILESS_MAIN(TestMediaRepository)
#include "tst_media_repository.moc"
