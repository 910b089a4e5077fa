/*
 * Checks TemplateDraft's fixed UI texts and its validator. title() and placeholders() return set
 * wordings. prepare() turns a kind, name, body, letter-blank flag and category into either
 * Problems, holding a message per field, or a Stored record. The data table lists each case once.
 * prepare() reads the Problems alternative when either problem column is non-empty and Stored
 * otherwise, so a row whose outcome is the other alternative makes std::get throw
 * bad_variant_access.
 */
#include "core/messaging/template_draft.h"

#include <QTest>

using namespace virav;

class TestTemplateDraft : public QObject {
    Q_OBJECT

private slots:
    void titlesAndChips();
    void prepare_data();
    void prepare();
};

void TestTemplateDraft::titlesAndChips()
{
    QCOMPARE(TemplateDraft::title("sms", true), QStringLiteral("Edit SMS Template"));
    QCOMPARE(TemplateDraft::title("letter", false), QStringLiteral("New Demand Letter Template"));
    // An unknown kind is expected to get the SMS wording, as does every kind other than "letter"
    // here.
    QCOMPARE(TemplateDraft::title("anything", false), QStringLiteral("New SMS Template"));
    // The list is pinned in length and at both ends, so adding or reordering placeholders breaks
    // this test; "<Customer Name>" must stay out of it.
    QCOMPARE(TemplateDraft::placeholders().size(), 11);
    QCOMPARE(TemplateDraft::placeholders().first(), QStringLiteral("<CH Name>"));
    QCOMPARE(TemplateDraft::placeholders().last(), QStringLiteral("<Date>"));
    QVERIFY(!TemplateDraft::placeholders().contains(QStringLiteral("<Customer Name>")));
}

void TestTemplateDraft::prepare_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("letterIsBlank");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("nameProblem");  // both empty: stored
    QTest::addColumn<QString>("bodyProblem");
    // The body expected inside Stored; it is only read when both problem columns are empty.
    QTest::addColumn<QString>("storedBody");

    // Name, body and category are all expected trimmed: " 60 DPD " is stored as "60 DPD" (see the
    // check at the end of prepare).
    QTest::newRow("sms trimmed") << "sms"
                                 << " Reminder "
                                 << "  Pay <Outstanding>.  " << false << " 60 DPD "
                                 << ""
                                 << ""
                                 << "Pay <Outstanding>.";
    // A letter body is kept byte for byte, inner blanks and newline included, because it is
    // encoded document data rather than plain text.
    QTest::newRow("letter stored as encoded") << "letter"
                                              << "Final"
                                              << R"([{"insert":" a \n"}])" << false << ""
                                              << ""
                                              << ""
                                              << R"([{"insert":" a \n"}])";
    QTest::newRow("blank sms body") << "sms"
                                    << "Name"
                                    << " \n " << false << ""
                                    << ""
                                    << "Body is required"
                                    << "";
    // Here the emptiness comes from the letterIsBlank flag, not from the body, which is non-empty
    // JSON text.
    QTest::newRow("letter of empty lines") << "letter"
                                           << "Name"
                                           << R"([{"insert":"\n\n"}])" << true << ""
                                           << ""
                                           << "Body is required"
                                           << "";
    QTest::newRow("blank name") << "sms"
                                << "  "
                                << "Hi" << false << ""
                                << "Template name is required"
                                << ""
                                << "";
    // Both fields fail at once, so prepare is expected to report every problem rather than stop at
    // the first.
    QTest::newRow("neither") << "sms"
                             << ""
                             << "" << false << ""
                             << "Template name is required"
                             << "Body is required"
                             << "";
}

void TestTemplateDraft::prepare()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, body);
    QFETCH(bool, letterIsBlank);
    QFETCH(QString, category);
    QFETCH(QString, nameProblem);
    QFETCH(QString, bodyProblem);
    QFETCH(QString, storedBody);
    const auto result = TemplateDraft::prepare(kind, name, body, letterIsBlank, category);
    // value_or(QString()) makes a missing message compare equal to an empty expected one, so a row
    // can expect a problem on one field only.
    if (!nameProblem.isEmpty() || !bodyProblem.isEmpty()) {
        const auto& problems = std::get<TemplateDraft::Problems>(result);
        QCOMPARE(problems.name.value_or(QString()), nameProblem);
        QCOMPARE(problems.body.value_or(QString()), bodyProblem);
        return;
    }
    const auto& stored = std::get<TemplateDraft::Stored>(result);
    QCOMPARE(stored.name, name.trimmed());
    QCOMPARE(stored.body, storedBody);
    // A blank category is expected as nullopt and any other is trimmed: "" gives nullopt, " 60 DPD
    // " gives "60 DPD".
    QCOMPARE(stored.category, category.trimmed().isEmpty() ? std::nullopt : std::optional(category.trimmed()));
}

QTEST_MAIN(TestTemplateDraft)
#include "tst_template_draft.moc"
