/*
 * Checks Utf8Validator on good and bad byte sequences. Each sequence is fed in two pieces, cut at
 * every possible place, so a character split across pieces must be judged the same as a whole one.
 * A sequence counts as accepted only when both feeds and finish return true.
 */
#include "data/xlsx_reader/utf8_validator.h"

#include <QTest>

using namespace virav;

namespace {

// Whether the validator accepts the bytes cut into two pieces at `cut`.
bool acceptsCutAt(const QByteArray& bytes, qsizetype cut)
{
    Utf8Validator validator;
    // The && stops at the first refusal, so later pieces are not fed. A cut at 0 or at the size
    // leaves one piece empty, which covers the sequence fed whole.
    return validator.feed(QByteArrayView(bytes).first(cut)) && validator.feed(QByteArrayView(bytes).sliced(cut)) &&
           validator.finish();
}

}  // namespace

class TestUtf8Validator : public QObject {
    Q_OBJECT

private slots:
    void judgesEverySequence_data();
    void judgesEverySequence();
};

void TestUtf8Validator::judgesEverySequence_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ASCII longer than eight bytes") << QByteArray("<row r=\"1\"><c>plain</c></row>") << true;
    QTest::newRow("two, three and four bytes") << QByteArray("Ni\xC3\xB1"
                                                             "a \xE2\x82\xB1 \xF0\x9F\x98\x80")
                                               << true;
    QTest::newRow("the edges of the ranges")
        << QByteArray("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("a NUL byte is UTF-8 all the same") << QByteArray("a\0b", 3) << true;
    QTest::newRow("Latin-1") << QByteArray("Ni\xF1"
                                           "a")
                             << false;
    QTest::newRow("a stray continuation byte") << QByteArray("a\x80") << false;
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x80\x80\xAF") << false;
    QTest::newRow("a surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("a byte that never occurs") << QByteArray("ab\xFE") << false;
    // Ten ASCII letters follow the unfinished lead bytes, so the letter arriving where a
    // continuation byte is due must be refused.
    QTest::newRow("a lead byte before ASCII") << QByteArray("\xE2\x82"
                                                            "abcdefghij")
                                              << false;
    // No invalid byte is present, so only the end-of-input check can refuse the cut-off character.
    QTest::newRow("cut off at the end") << QByteArray("abc\xF0\x9F\x98") << false;
}

// Whole, and cut into two pieces at every place.
void TestUtf8Validator::judgesEverySequence()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    // The cut runs from 0 up to the size inclusive, giving size + 1 splits.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
        QVERIFY2(acceptsCutAt(bytes, cut) == valid, qPrintable(QStringLiteral("cut at %1").arg(cut)));
}

QTEST_APPLESS_MAIN(TestUtf8Validator)
#include "tst_utf8_validator.moc"
