/*
 * Checks the templatesProvider family against templateScopeProvider. With no scope each kind lists
 * only templates without a client, and with a client scope only that client's. Every kind on
 * screen is rebuilt when the scope changes, while invalidating one kind leaves the others alone.
 * Fixture creates templates through MessageTemplatesRepository as a stored administrator. show
 * subscribes to a kind and counts each finished list in builds, and names waits for a kind to
 * settle before reading it.
 */
#include "core/state/state.h"
#include "data/repositories/message_templates.h"
#include "features/common/app_database_provider.h"
#include "features/common/template_providers.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/message_templates_table.h"

#include <QTest>

#include <stdexcept>

using namespace virav;
using namespace virav::state;

namespace {

struct Fixture {
    test::TempDatabase temp;
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db())}};
    // The administrator is stored in the database first, because every template is created on its
    // behalf.
    const Actor admin = test::actorOf(test::storeActor(temp.db(), {QStringLiteral("admin-1"), QStringLiteral("Ada")}));
    std::vector<Subscription> subscriptions;
    std::map<QString, int> builds;  // lists received per kind

    void add(const QString& name, const QString& kind, std::optional<qint64> clientId)
    {
        // Each template is created through the repository and awaited before the next.
        const MessageTemplatesRepository templates(temp.db());
        test::await(templates.createTemplate(name, kind, QStringLiteral("Body"), std::nullopt, clientId, admin));
    }

    // Watches a kind as the templates manager does, counting the lists it receives.
    void show(const QString& kind)
    {
        auto count = [this, kind](const AsyncValue<std::vector<MessageTemplate>>& next) {
            // Loading states are skipped, so builds counts only lists that arrived.
            if (!next.isLoading())
                ++builds[kind];
        };
        subscriptions.push_back(container.listen(templatesProvider(kind), count));
    }

    QStringList names(const QString& kind)
    {
        // Throws instead of using QVERIFY because this helper returns a value. The wait is up to
        // 5000 ms.
        if (!QTest::qWaitFor([&] { return !container.read(templatesProvider(kind)).isLoading(); }, 5000))
            throw std::runtime_error("templatesProvider did not settle");
        QStringList result;
        for (const MessageTemplate& row : container.read(templatesProvider(kind)).value())
            result << row.name;
        return result;
    }
};

}  // namespace

class TestTemplateProviders : public QObject {
    Q_OBJECT

private slots:
    void scopeChangeRecomputesEveryKindShown();
};

void TestTemplateProviders::scopeChangeRecomputesEveryKindShown()
{
    Fixture f;
    f.add(QStringLiteral("Global SMS"), QStringLiteral("sms"), std::nullopt);
    f.add(QStringLiteral("Global letter"), QStringLiteral("letter"), std::nullopt);
    f.add(QStringLiteral("Client 1 SMS"), QStringLiteral("sms"), 1);
    f.add(QStringLiteral("Client 1 letter"), QStringLiteral("letter"), 1);
    f.add(QStringLiteral("Client 2 SMS"), QStringLiteral("sms"), 2);
    f.show(QStringLiteral("sms"));
    f.show(QStringLiteral("letter"));

    // No scope: the templates meant for every client.
    QCOMPARE(f.container.read(templateScopeProvider), std::nullopt);
    QCOMPARE(f.names(QStringLiteral("sms")), QStringList{"Global SMS"});
    QCOMPARE(f.names(QStringLiteral("letter")), QStringList{"Global letter"});

    // A client: its own only, for every kind on screen, never the global ones.
    f.container.notifier(templateScopeProvider).set(1);
    QCOMPARE(f.names(QStringLiteral("sms")), QStringList{"Client 1 SMS"});
    QCOMPARE(f.names(QStringLiteral("letter")), QStringList{"Client 1 letter"});
    f.container.notifier(templateScopeProvider).set(2);
    QCOMPARE(f.names(QStringLiteral("sms")), QStringList{"Client 2 SMS"});
    // Client 2 has no letter, and the global one is not shown in its place.
    QCOMPARE(f.names(QStringLiteral("letter")), QStringList{});
    test::drainDatabase(f.temp.db());  // every list the scope change asked for has arrived
    // Taken after the drain, so every list the scope changes caused is already counted.
    const int letterLists = f.builds[QStringLiteral("letter")];

    // A write is followed by invalidating its kind; the other kind stays as it is.
    f.add(QStringLiteral("Client 2 second SMS"), QStringLiteral("sms"), 2);
    // Creating a template does not refresh the list by itself. Invalidating its kind does.
    f.container.invalidate(templatesProvider(QStringLiteral("sms")));
    QStringList sms = f.names(QStringLiteral("sms"));
    // Both rows sort equally, so their order is not fixed and they are sorted before comparing.
    sms.sort();  // equal sort orders: no order between them
    QCOMPARE(sms, (QStringList{"Client 2 SMS", "Client 2 second SMS"}));
    test::drainDatabase(f.temp.db());
    // The letter list was not built again.
    QCOMPARE(f.builds[QStringLiteral("letter")], letterLists);
}

QTEST_GUILESS_MAIN(TestTemplateProviders)
#include "tst_template_providers.moc"
