/*
 * Runs every input saved under fuzz/regressions/<target>/ through the check for that target and
 * fails the test when a check throws. The data function walks the target map, lists each target's
 * directory and adds one row per file. The test function reads that file and passes its bytes to
 * the check the row names.
 */
#include "support/fuzz_checks.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <map>

using namespace virav;
using test::FuzzChecks;

namespace {

// The kept inputs of each fuzz target, fuzz/regressions/<target>/, run through the same check.
const std::map<QString, std::function<void(QByteArrayView)>>& checks()
{
    // A function-local static, so the map is built on first use and both test functions share it.
    static const std::map<QString, std::function<void(QByteArrayView)>> byTarget{
        {QStringLiteral("workbook"), FuzzChecks::workbook},
        {QStringLiteral("workbook_parts"), FuzzChecks::workbookParts},
        {QStringLiteral("csv"), FuzzChecks::csv},
        {QStringLiteral("text_parsers"), FuzzChecks::textParsers},
    };
    return byTarget;
}

QDir regressions()
{
    // The path is made at compile time from the test source directory, so it does not depend on
    // where the test binary runs.
    return QDir(QStringLiteral(VIRAV_TEST_SOURCE_DIR "/../fuzz/regressions"));
}

}  // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void keptInputsPass_data();
    void keptInputsPass();
};

void TestFuzzRegressions::keptInputsPass_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    int inputs = 0;
    for (const auto& [target, check] : checks()) {
        const QDir dir(regressions().filePath(target));
        // Only regular files are listed, sorted by name, so rows come in the same order on every
        // run.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            // Each row is named "target/file", for example "csv/crash-1", so a failure names the
            // input that caused it.
            QTest::newRow(qPrintable(target + u'/' + name)) << target << dir.filePath(name);
            ++inputs;
        }
    }
    // Fails when no directory held any file, so a moved or empty regressions tree cannot pass
    // without running anything.
    QVERIFY(inputs > 0);
}

void TestFuzzRegressions::keptInputsPass()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    try {
        // The target always comes from the map's own keys, so at() finds it.
        checks().at(target)(file.readAll());
    } catch (const test::FuzzCheckFailure& failure) {
        // Turns a check failure into a test failure that carries the check's message; any other
        // exception is not caught here.
        QFAIL(failure.what());
    }
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
