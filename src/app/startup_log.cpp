#include "app/startup_log.h"

#include "core/platform/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace virav::startup {
namespace {

#ifdef Q_OS_UNIX

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Another local user must not be able to choose what we append to: the folder and the file must be
// ours, of the expected kind, and the folder writable by nobody else (or they could swap the file).
bool isOurs(const Descriptor& descriptor, mode_t kind)
{
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0)
        return false;
    return (status.st_mode & S_IFMT) == kind && status.st_uid == ::geteuid() &&
           (kind != S_IFDIR || (status.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool append(const QString& path, const QByteArray& bytes)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    // The parents are ordinary folders of the user's (~/.local/state); only ours is private.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (::mkdir(nativeFolder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    const Descriptor directory(::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory || !isOurs(directory, S_IFDIR))
        return false;
    // Not blocking: a FIFO put in place of the log must not hang the start-up.
    const Descriptor log(::openat(directory.get(), QFile::encodeName(file.fileName()).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                  S_IRUSR | S_IWUSR));
    if (!log || !isOurs(log, S_IFREG))
        return false;
    // One write per entry, so entries from other threads never interleave within one.
    return writeAll(log.get(), bytes);
}

#else

bool append(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(QDir::fromNativeSeparators(path)).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // Unbuffered append: the whole entry goes out in one write, so entries from other threads
    // never interleave within one, and it is in the file before we return.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    return file.write(bytes) == bytes.size();
}

#endif

}  // namespace

LogEnvironment LogEnvironment::current()
{
    const auto variable = [](const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt;
    };
    return {.localAppData = variable("LOCALAPPDATA"),
            .appData = variable("APPDATA"),
            .temporaryDirectory = platform::temporaryDirectory(),
            .userStateDirectory = platform::userStateDirectory(),
            .temporaryDirectoryIsShared = platform::temporaryDirectoryIsShared()};
}

QString logPath(const LogEnvironment& environment)
{
    QString base;
    if (environment.localAppData)
        base = *environment.localAppData;
    else if (environment.appData)
        base = *environment.appData;
    else if (!environment.temporaryDirectoryIsShared)
        base = environment.temporaryDirectory;
    else if (!environment.userStateDirectory.isEmpty())
        base = environment.userStateDirectory;
    else
        return {};
    return QDir::toNativeSeparators(base + QStringLiteral("/ViRAV/startup_error.log"));
}

QString logPath()
{
    return logPath(LogEnvironment::current());
}

QString logEntry(std::chrono::system_clock::time_point time, const QString& message)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const auto micros = (sinceEpoch - wholeSeconds).count();

    const QDateTime local = QDateTime::fromSecsSinceEpoch(wholeSeconds.count());
    QString stamp = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    stamp += QStringLiteral(".%1").arg(micros / 1000, 3, 10, QLatin1Char('0'));
    if (micros % 1000 != 0)
        stamp += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return QLatin1Char('[') + stamp + QStringLiteral("] ") + message + QLatin1Char('\n');
}

bool logStartup(const QString& message) noexcept
{
    try {
        const QString path = logPath();
        if (path.isEmpty())
            return false;
        return append(path, logEntry(std::chrono::system_clock::now(), message).toUtf8());
    } catch (...) {
        // The log must never stop what it reports on.
        return false;
    }
}

}  // namespace virav::startup
