#include "core/security/encryption_service.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <mutex>
#include <thread>
#include <unordered_set>

// A child process of this test plays the application at its exit: OpenSSL is started by the
// QCoreApplication constructor, as in the application, and a thread that used it ends only once the
// exit handlers run, as Qt's last pool threads can. What that thread's OpenSSL state still holds
// after the thread has ended is lost for good.
namespace {

// The child's mode: a worker thread that used OpenSSL ends only once the exit handlers run.
constexpr char kThreadEndingAtExit[] = "--thread-ending-at-exit";
constexpr int kKeptState = 3;

thread_local bool onWorker = false;

// What OpenSSL allocated on the worker thread and has not freed yet.
class WorkerAllocations {
public:
    void made(void* block)
    {
        if (block == nullptr || !onWorker)
            return;
        const std::lock_guard lock(mutex_);
        live_.insert(block);
    }

    void gone(void* block)
    {
        if (block == nullptr)
            return;
        const std::lock_guard lock(mutex_);
        live_.erase(block);
    }

    std::size_t count()
    {
        const std::lock_guard lock(mutex_);
        return live_.size();
    }

private:
    std::mutex mutex_;
    std::unordered_set<void*> live_;
};

// Built before main, so they are destroyed after every exit handler that main registers.
WorkerAllocations workerAllocations;
std::latch workerReady(1);
std::latch workerReleased(1);
std::thread worker;

void* countedMalloc(std::size_t size, const char*, int)
{
    void* const block = std::malloc(size);
    workerAllocations.made(block);
    return block;
}

void* countedRealloc(void* block, std::size_t size, const char*, int)
{
    workerAllocations.gone(block);
    void* const moved = std::realloc(block, size);
    workerAllocations.made(moved);
    return moved;
}

void countedFree(void* block, const char*, int)
{
    workerAllocations.gone(block);
    std::free(block);
}

// Sealing draws a fresh nonce from the calling thread's own random generator.
void sealAText()
{
    const virav::EncryptionService service(QByteArray(virav::EncryptionService::keySize, 'k'));
    static_cast<void>(service.encrypt(QStringLiteral("a debtor's mobile number")));
}

void endWorkerAndCheck()
{
    workerReleased.count_down();
    worker.join();
    if (const std::size_t kept = workerAllocations.count(); kept != 0) {
        std::fprintf(stderr, "%zu blocks of the ended thread's OpenSSL state were never freed\n", kept);
        std::_Exit(kKeptState);
    }
}

// Registered before OpenSSL starts, the check runs after any exit handler that OpenSSL installs,
// as the end of a pool thread can come after it when the application exits.
int runThreadEndingAtExit(int argc, char** argv)
{
    if (CRYPTO_set_mem_functions(countedMalloc, countedRealloc, countedFree) != 1)
        return 2;
    std::atexit(endWorkerAndCheck);
    const QCoreApplication app(argc, argv);
    sealAText();  // the shared state is made here, on the main thread
    worker = std::thread([] {
        onWorker = true;
        sealAText();
        workerReady.count_down();
        workerReleased.wait();
    });
    workerReady.wait();
    return 0;
}

}  // namespace

class TestOpenSslAtExit : public QObject {
    Q_OBJECT

private slots:
    void aThreadEndingAtExitFreesItsState();
};

void TestOpenSslAtExit::aThreadEndingAtExitFreesItsState()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kThreadEndingAtExit)});
    QVERIFY(child.waitForFinished(60'000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kThreadEndingAtExit) == 0)
        return runThreadEndingAtExit(argc, argv);
    QCoreApplication app(argc, argv);
    TestOpenSslAtExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openssl_at_exit.moc"
