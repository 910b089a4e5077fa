#include "core/platform/random_uuids.h"
#include "core/platform/uuid.h"

#include <QSet>
#include <QTest>
#include <QUuid>

using namespace virav;

class TestRandomUuids : public QObject {
    Q_OBJECT

private slots:
    void givesDistinctVersionFourUuidsAcrossBlocks();
    void aCopyNeverRepeatsTheOriginal();
};

namespace {

// More than one block of the source's random bytes.
constexpr int kManyUuids = 1000;

void verifyRandomUuid(const QString& text)
{
    const QUuid uuid(text);
    QVERIFY2(!uuid.isNull(), qPrintable(text));
    QCOMPARE(uuid.version(), QUuid::Random);
    QCOMPARE(uuid.variant(), QUuid::DCE);
    // The text form every other record's uuid has.
    QCOMPARE(text, uuid.toString(QUuid::WithoutBraces));
    QCOMPARE(text.size(), platform::newUuid().size());
}

}  // namespace

void TestRandomUuids::givesDistinctVersionFourUuidsAcrossBlocks()
{
    platform::RandomUuids uuids;
    QSet<QString> seen;
    for (int i = 0; i < kManyUuids; ++i) {
        const QString uuid = uuids.next();
        verifyRandomUuid(uuid);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!seen.contains(uuid), qPrintable(uuid));
        seen.insert(uuid);
    }
}

// A converter may be copied once it has made uuids; its copy must not hand out the rest of the
// same random bytes.
void TestRandomUuids::aCopyNeverRepeatsTheOriginal()
{
    platform::RandomUuids original;
    original.next();
    platform::RandomUuids copy(original);
    platform::RandomUuids assigned;
    assigned = original;
    QSet<QString> fromOriginal;
    for (int i = 0; i < kManyUuids; ++i)
        fromOriginal.insert(original.next());
    for (int i = 0; i < kManyUuids; ++i) {
        QVERIFY(!fromOriginal.contains(copy.next()));
        QVERIFY(!fromOriginal.contains(assigned.next()));
    }
}

QTEST_GUILESS_MAIN(TestRandomUuids)
#include "tst_random_uuids.moc"
