// Times the media library's store: uploading a batch of files (copied on a pool thread while the
// calling thread keeps serving its event loop), listing a folder of many files and searching it.
// Prints the figures and peak memory.
//
//   bench_media_store [files to upload] [files in the listed folder]
//
// Defaults: 1000 files of 1 MiB to upload, 20000 files in the listed folder.

#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/media_repository.h"
#include "support/bench_timing.h"
#include "support/event_waits.h"
#include "support/ui_heartbeat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kUploadAimSeconds = 10;
constexpr double kUiBlockAimMs = 50;
constexpr double kListingAimMs = 200;

// Creates the folder and writes count copies of one 1 MiB buffer as "scan 0.pdf", "scan 1.pdf" and
// so on, returning the paths in index order. A failed open or a short write ends the process with
// exit code 1, so the upload is never timed on a partial batch.
QStringList writePickedFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    // 1 << 20 is 1,048,576 bytes. The buffer is left uninitialized because the loop below sets
    // every byte.
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    // The byte pattern is i * 31 + 7 narrowed to char. For example, i = 0 gives 7, i = 1 gives 38,
    // and i = 9 gives 286, which wraps to 30.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + 7);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("scan %1.pdf").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        paths << path;
    }
    return paths;
}

// Inserts count file rows into the given folder inside one transaction that runs as a database
// job. The rows are committed only after all of them are inserted.
void fillFolder(AppDatabase& db, const QString& folderUuid, int count)
{
    runJob(db, [&folderUuid, count](SqlConnection& c) {
        // Extensions cycle by i % 8. For example, i = 3 and i = 11 both get "png".
        static const char* const kinds[] = {"pdf", "docx", "xlsx", "png", "jpg", "txt", "csv", "zip"};
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        Transaction transaction(c);
        for (int i = 0; i < count; ++i) {
            const QString extension = QLatin1String(kinds[i % 8]);
            const QString uuid = platform::newUuid();
            // With i = 139 this gives "Report 139 client 42.png": 139 % 97 = 42 and kinds[139 % 8
            // = 3] is "png". With the default 20000 files, 206 indexes have i % 97 == 42.
            const QString name = QStringLiteral("Report %1 client %2.%3").arg(i).arg(i % 97).arg(extension);
            // Both names are the readable name, and the stored file name is the uuid plus the
            // extension, so no two rows share a stored name.
            auto row = MediaFilesCompanion::insert(uuid, name, name, uuid + QLatin1Char('.') + extension);
            row.folderUuid = std::optional<QString>(folderUuid);
            row.extension = std::optional<QString>(extension);
            // Sizes spread by a multiplier and a modulus. For example, i = 1000 gives 7,919,000 %
            // 5,000,000 = 2,919,000, plus 1000 makes 2,920,000.
            row.size = 1000 + (i * 7919) % 5000000;
            // Each row is created one minute after the row before it, so creation times are
            // distinct and rise with the index.
            row.createdAt = start.addSecs(i * 60);
            c.insert(row);
        }
        transaction.commit();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument falls back to the default; the value is read with std::atoi.
    const int uploads = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int listed = argc > 2 ? std::atoi(argv[2]) : 20000;

    // The database, the media store and the picked files all live under this directory, which
    // QTemporaryDir removes when main returns.
    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("virav.db")));
    const MediaRepository media(db, dir.filePath(QStringLiteral("app/media")));
    const Actor actor{QStringLiteral("bench-user"), QStringLiteral("Bench")};
    // The writes check that the actor is a stored, active user who reaches the media.
    runJob(db, [](SqlConnection& c) {
        // The uuid 'bench-user' matches the actor's first field, so the upload finds its user.
        c.execute(QStringLiteral("INSERT INTO users (uuid, name, username, password_hash, role)"
                                 " VALUES ('bench-user', 'Bench', 'bench', 'x', 'admin')"));
    });

    std::printf("media store: %d uploads of 1 MiB, a folder of %d files\n", uploads, listed);
    // The files are written before the heartbeat and the clock start, so the disk writes stay out
    // of the timed span.
    const QStringList paths = writePickedFiles(dir.filePath(QStringLiteral("picked")), uploads);

    UiHeartbeat heartbeat;
    QFutureWatcher<UploadResult> watcher;
    int progressSignals = 0;
    int lastProgress = 0;
    // The watcher is the context object, so the lambda runs on this thread whenever the event loop
    // delivers a progress change.
    QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &watcher, [&](int value) {
        ++progressSignals;
        lastProgress = value;
    });
    // The heartbeat and the clock start before upload() is called, so any synchronous work inside
    // that call counts toward both figures.
    heartbeat.start();
    const auto uploadStart = SteadyClock::now();
    watcher.setFuture(media.upload(paths, std::nullopt, actor));
    waitForJob(watcher.future(), "the upload", std::chrono::minutes(10));
    const double uploadSeconds = secondsSince(uploadStart);
    const UploadResult result = watcher.result();
    // "ok" needs the time to be within the aim and every requested file to be counted as uploaded.
    std::printf("  %-52s %9.2f s  (aim %.0f s)   %s\n", "upload of the batch", uploadSeconds, kUploadAimSeconds,
                uploadSeconds <= kUploadAimSeconds && result.uploaded == uploads ? "ok" : "ABOVE AIM");
    std::printf("  %-52s %9lld ms (aim %.0f ms)  %s\n", "longest block of the calling thread",
                static_cast<long long>(heartbeat.longestMs()), kUiBlockAimMs,
                heartbeat.longestMs() <= kUiBlockAimMs ? "ok" : "ABOVE AIM");
    // This line has no aim; it reports how many progress changes arrived and what the upload
    // counted.
    std::printf("  %-52s %9d (last value %d, uploaded %d, skipped %d)\n", "progress reports seen", progressSignals,
                lastProgress, result.uploaded, result.skipped);

    const QString folder = platform::newUuid();
    fillFolder(db, folder, listed);
    std::printf("\n  %-52s %9s %9s\n", "milliseconds", "median", "max");
    // measure repeats the lambda, and printRow prints its median and maximum under the header
    // printed just above.
    printRow("list the folder, newest first", measure([&] { waitForJob(media.files(folder)); }), kListingAimMs);
    printRow("list the folder by name, images only", measure([&] {
                 waitForJob(media.files(folder, {.filter = MediaFilter::Images, .sort = MediaSort::Name}));
             }),
             kListingAimMs);
    // The trailing dot fixes the text to "client 42." followed by an extension; by default 206 of
    // the 20000 names contain it.
    printRow("search \"client 42\" (few matches)",
             measure([&] { waitForJob(media.files(folder, {.search = QStringLiteral("client 42.")})); }),
             kListingAimMs);
    printRow("search \"report\" (every file)",
             measure([&] { waitForJob(media.files(folder, {.search = QStringLiteral("report")})); }), kListingAimMs);
    printRow("statistics of the folder", measure([&] { waitForJob(media.stats(folder)); }), kListingAimMs);
    // The peak covers the whole run, including the 1 MiB buffer and the filled folder.
    std::printf("  %-52s %9ld MiB\n", "peak memory", peakMemoryMiB());
    return 0;
}
