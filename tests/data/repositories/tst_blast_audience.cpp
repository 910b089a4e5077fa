/*
 * Checks BlastAudience, which counts and lists the accounts a message blast goes to.
 * AudienceFixture inserts accounts into a temporary database, and portfolio() adds seven, each
 * with a different balance and most with one reason to be left out of an SMS blast. Each test can
 * then read, from the names returned, which rule dropped which account. For SMS with consent
 * required, "Other client", "Consented high" and "Consented low" remain, returned highest balance
 * first.
 */
#include "data/repositories/blast_audience.h"

#include "data/repositories/collections_summaries.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"

#include <QTest>

using namespace virav;

namespace {

struct AudienceFixture {
    test::TempDatabase temp;
    BlastAudience audience{temp.db()};

    // Balance is in cents. The defaults give a contactable client-1 account with no email, so each
    // call states only what differs.
    void account(const QString& name, qint64 balance, std::optional<QString> mobile, bool consentSms,
                 bool doNotContact = false, std::optional<QString> email = std::nullopt, qint64 clientId = 1)
    {
        auto row = test::accountRow(name);
        row.outstandingCents = balance;
        row.mobile = mobile;
        row.email = email;
        row.consentSms = consentSms;
        row.doNotContact = doNotContact;
        row.clientId = clientId;
        test::insertRow(temp, row);
    }

    // A small portfolio with one of each exclusion.
    void portfolio()
    {
        account("Consented low", 100, "0917", true, false, "a@x");
        account("Consented high", 900, "0918", true);
        account("No consent", 500, "0919", false, false, "b@x");
        account("Flagged", 800, "0920", true, true, "c@x");
        account("No mobile", 700, std::nullopt, true, false, "d@x");
        // An empty mobile is treated like none: despite consent, it is not among the three SMS
        // recipients.
        account("Empty mobile", 600, "", true);
        account("Other client", 950, "0921", true, false, std::nullopt, 2);
    }
};

BlastOptions smsOptions()
{
    BlastOptions options;
    options.channel = QStringLiteral("sms");
    return options;
}

}  // namespace

class TestBlastAudience : public QObject {
    Q_OBJECT

private slots:
    void consentedOnlyStartsTicked();
    void smsRecipientsInBalanceOrder();
    void emailIgnoresConsent();
    void scopeAndClientFilter();
    void limitTakesTheFirst();
};

void TestBlastAudience::consentedOnlyStartsTicked()
{
    // consentedOnly starts true, and the limit is held as the text "200".
    QVERIFY(BlastOptions().consentedOnly);
    QCOMPARE(BlastOptions().limit, QStringLiteral("200"));
    QCOMPARE(smsOptions().query().sortRule, QStringLiteral("balance_desc"));
}

void TestBlastAudience::smsRecipientsInBalanceOrder()
{
    AudienceFixture f;
    f.portfolio();
    const AccountScope all = AccountScope::unrestricted();
    // Sorted by balance: 950, 900, 100.
    QCOMPARE(test::await(f.audience.count(smsOptions(), all)), 3);
    QCOMPARE(test::customerNames(test::await(f.audience.recipients(smsOptions(), all, 200))),
             (QStringList{"Other client", "Consented high", "Consented low"}));

    BlastOptions everyone = smsOptions();
    everyone.consentedOnly = false;
    // Without the consent rule only "No consent" is added, 3 becoming 4; "Flagged", "No mobile"
    // and "Empty mobile" fail on other grounds.
    QCOMPARE(test::await(f.audience.count(everyone, all)), 4);
    // The same accounts as the summaries' recipient list.
    const CollectionsSummaries summaries(f.temp.db());
    // The same accounts as the summaries' recipient list for the same query, scope and channel.
    QCOMPARE(test::customerNames(test::await(f.audience.recipients(everyone, all, 200))),
             test::customerNames(test::await(summaries.blastRecipients(everyone.query(), all, "sms", false))));
}

void TestBlastAudience::emailIgnoresConsent()
{
    AudienceFixture f;
    f.portfolio();
    BlastOptions email;
    email.channel = QStringLiteral("email");
    // consentedOnly is still true, yet "No consent" is included, so SMS consent does not apply to
    // email. "Flagged" is still dropped by doNotContact, and the order is 700, 500, 100.
    QCOMPARE(test::customerNames(test::await(f.audience.recipients(email, AccountScope::unrestricted(), 200))),
             (QStringList{"No mobile", "No consent", "Consented low"}));
}

void TestBlastAudience::scopeAndClientFilter()
{
    AudienceFixture f;
    f.portfolio();
    BlastOptions client2 = smsOptions();
    client2.clientId = 2;
    QCOMPARE(test::await(f.audience.count(client2, AccountScope::unrestricted())), 1);
    AccountScope onlyClient1;
    onlyClient1.clientIds = std::set<qint64>{1};
    // Scope limited to client 1 leaves two of the three SMS recipients.
    QCOMPARE(test::await(f.audience.count(smsOptions(), onlyClient1)), 2);
    // Filtering to client 2 inside a client-1 scope leaves nothing, so both conditions apply
    // together.
    QCOMPARE(test::await(f.audience.count(client2, onlyClient1)), 0);
}

void TestBlastAudience::limitTakesTheFirst()
{
    AudienceFixture f;
    f.portfolio();
    // A limit of 1 keeps the highest balance, 950.
    QCOMPARE(test::customerNames(test::await(f.audience.recipients(smsOptions(), AccountScope::unrestricted(), 1))),
             QStringList{"Other client"});
    // A limit of 0 gives an empty list.
    QVERIFY(test::await(f.audience.recipients(smsOptions(), AccountScope::unrestricted(), 0)).empty());
}

QTEST_MAIN(TestBlastAudience)
#include "tst_blast_audience.moc"
