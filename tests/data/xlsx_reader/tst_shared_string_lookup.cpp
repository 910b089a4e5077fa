/*
 * Checks that SharedStringLookup gives the same text as the SharedStrings list it wraps, for every
 * index and in any order of lookups. Each data row is a sequence of indexes into 9000 texts,
 * chosen to repeat, to meet in one slot, or to fall outside the list.
 */
#include "data/xlsx_reader/shared_string_lookup.h"
#include "data/xlsx_reader/shared_strings.h"

#include <QTest>

using namespace virav;

class TestSharedStringLookup : public QObject {
    Q_OBJECT

private slots:
    void givesEachIndexItsOwnText_data();
    void givesEachIndexItsOwnText();
};

void TestSharedStringLookup::givesEachIndexItsOwnText_data()
{
    QTest::addColumn<QList<qint64>>("indexes");

    // 4096 apart, two indexes meet in one slot of the lookup.
    QTest::newRow("a text repeated") << QList<qint64>{3, 3, 3};
    // Indexes 5, 4101 and 8197 take turns in one slot, so each lookup displaces the last and must
    // not hand back the previous text.
    QTest::newRow("two indexes of one slot, in turn") << QList<qint64>{5, 4101, 5, 4101, 8197, 5};
    QTest::newRow("a long text, again") << QList<qint64>{7, 7, 4103, 7};
    // For -1 and 9000 the expected value is whatever SharedStrings::at gives; the check at 9000
    // further down pins it to empty.
    QTest::newRow("outside the list") << QList<qint64>{-1, 9000, 0, -1};
}

void TestSharedStringLookup::givesEachIndexItsOwnText()
{
    QFETCH(QList<qint64>, indexes);
    SharedStrings strings;
    for (int i = 0; i < 9000; ++i) {
        // A byte-order mark opening a text is a character of it; 7 is longer than what is kept.
        const QByteArray text = i == 7 ? QByteArray(300, 'x')
                                       : "\xEF\xBB\xBFNi\xC3\xB1"
                                         "a " +
                                             QByteArray::number(i);
        strings.append(text);
    }
    SharedStringLookup lookup(strings);
    for (const qint64 index : indexes)
        QCOMPARE(lookup.at(index), strings.at(index));
    // The opening byte-order mark survives as U+FEFF, so it is not stripped as an encoding mark.
    QCOMPARE(lookup.at(5), QStringLiteral("\uFEFFNiña 5"));
    QCOMPARE(lookup.at(9000), QString());
}

QTEST_APPLESS_MAIN(TestSharedStringLookup)
#include "tst_shared_string_lookup.moc"
