#include "data/repositories/message_templates.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/message_templates_table.h"

#include <QTest>
#include <QUuid>

#include <algorithm>

using namespace virav;
using test::await;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0, 0));

struct Fixture {
    test::TempDatabase temp;
    const Actor actor = test::actorOf(test::storeActor(temp.db(), {QStringLiteral("admin-1"), QStringLiteral("Ada")}));
    MessageTemplatesRepository repository{temp.db(), [] { return kNow; }};

    void insert(const QString& name, const QString& kind, qint64 sortOrder, std::optional<qint64> clientId)
    {
        temp.run([name, kind, sortOrder, clientId](SqlConnection& c) {
            auto row = MessageTemplatesCompanion::insert(name, name, QStringLiteral("body"));
            row.type = kind;
            row.sortOrder = sortOrder;
            row.clientId = clientId;
            c.insert(row);
        });
    }

    MessageTemplate stored(qint64 id)
    {
        return *temp.run([id](SqlConnection& c) {
            return c.selectRow<MessageTemplate>(QStringLiteral("SELECT * FROM message_templates WHERE id = ?"), {id});
        });
    }

    // Marks every row as already synchronised, so a write that forgets "pending" shows.
    void markSynced()
    {
        temp.run([](SqlConnection& c) {
            c.update(MessageTemplatesCompanion{.syncStatus = QStringLiteral("synced")}, QStringLiteral("1 = 1"), {});
        });
    }

    QStringList names(const QString& kind, std::optional<qint64> clientId, bool includeGlobal)
    {
        QStringList result;
        for (const MessageTemplate& t : await(repository.templates(kind, clientId, includeGlobal)))
            result << t.name;
        return result;
    }
};

}  // namespace

class TestMessageTemplates : public QObject {
    Q_OBJECT

private slots:
    void templatesListsOneScopeInOrder_data();
    void templatesListsOneScopeInOrder();
    void createStoresTheDefaults();
    void updateChangesOnlyTheTexts();
    void deleteKeepsTheRowButHidesIt();
};

void TestMessageTemplates::templatesListsOneScopeInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::optional<qint64>>("clientId");
    QTest::addColumn<bool>("includeGlobal");
    QTest::addColumn<QStringList>("expected");

    const std::optional<qint64> none;
    const QString sms = QStringLiteral("sms");
    const QString letter = QStringLiteral("letter");
    QTest::newRow("global scope") << sms << none << false << QStringList{"g0", "g2"};
    QTest::newRow("global scope ignores includeGlobal") << sms << none << true << QStringList{"g0", "g2"};
    QTest::newRow("one client only") << sms << std::optional<qint64>(7) << false << QStringList{"c7-1", "c7-5"};
    QTest::newRow("client before global whatever the sort order")
        << sms << std::optional<qint64>(7) << true << QStringList{"c7-1", "c7-5", "g0", "g2"};
    QTest::newRow("another client") << sms << std::optional<qint64>(8) << true << QStringList{"c8", "g0", "g2"};
    QTest::newRow("letters only") << letter << std::optional<qint64>(7) << true << QStringList{"c7-letter", "g-letter"};
    QTest::newRow("client without templates") << letter << std::optional<qint64>(9) << false << QStringList{};
}

void TestMessageTemplates::templatesListsOneScopeInOrder()
{
    QFETCH(QString, kind);
    QFETCH(std::optional<qint64>, clientId);
    QFETCH(bool, includeGlobal);
    QFETCH(QStringList, expected);

    Fixture f;
    f.insert(QStringLiteral("g2"), QStringLiteral("sms"), 2, {});
    f.insert(QStringLiteral("c7-5"), QStringLiteral("sms"), 5, 7);
    f.insert(QStringLiteral("g0"), QStringLiteral("sms"), 0, {});
    f.insert(QStringLiteral("c8"), QStringLiteral("sms"), 0, 8);
    f.insert(QStringLiteral("c7-1"), QStringLiteral("sms"), 1, 7);
    f.insert(QStringLiteral("g-letter"), QStringLiteral("letter"), 0, {});
    f.insert(QStringLiteral("c7-letter"), QStringLiteral("letter"), 3, 7);
    f.insert(QStringLiteral("c7-deleted"), QStringLiteral("sms"), 0, 7);
    f.insert(QStringLiteral("g-deleted"), QStringLiteral("sms"), 0, {});
    f.temp.run([](SqlConnection& c) {
        c.update(MessageTemplatesCompanion{.deletedAt = std::optional<QDateTime>(kNow)},
                 QStringLiteral("name IN (?, ?)"), {QStringLiteral("c7-deleted"), QStringLiteral("g-deleted")});
    });

    QCOMPARE(f.names(kind, clientId, includeGlobal), expected);
}

void TestMessageTemplates::createStoresTheDefaults()
{
    Fixture f;
    f.insert(QStringLiteral("older"), QStringLiteral("letter"), 5, 7);

    const MessageTemplate created =
        await(f.repository.createTemplate(QStringLiteral("Notice"), QStringLiteral("letter"),
                                          QStringLiteral("Dear <CH Name>"), QStringLiteral("Legal"), 7, f.actor));
    QCOMPARE(created, f.stored(created.id));
    QCOMPARE(created.name, QStringLiteral("Notice"));
    QCOMPARE(created.type, QStringLiteral("letter"));
    QCOMPARE(created.body, QStringLiteral("Dear <CH Name>"));
    QCOMPARE(created.category, std::optional<QString>(QStringLiteral("Legal")));
    QCOMPARE(created.clientId, std::optional<qint64>(7));
    QCOMPARE(created.sortOrder, qint64(0));
    QCOMPARE(created.syncStatus, QStringLiteral("pending"));
    QVERIFY(!created.deletedAt);
    QVERIFY(!QUuid::fromString(created.uuid).isNull());
    QCOMPARE(f.names(QStringLiteral("letter"), 7, false), (QStringList{"Notice", "older"}));

    const MessageTemplate global = await(f.repository.createTemplate(
        QStringLiteral("Plain"), QStringLiteral("sms"), QStringLiteral("Hi"), std::nullopt, std::nullopt, f.actor));
    QVERIFY(!global.category);
    QVERIFY(!global.clientId);
    QVERIFY(global.uuid != created.uuid);
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("create|message_template|%1|admin-1|Ada|New sms template: Plain").arg(global.uuid));
}

void TestMessageTemplates::updateChangesOnlyTheTexts()
{
    Fixture f;
    const MessageTemplate original =
        await(f.repository.createTemplate(QStringLiteral("Old"), QStringLiteral("letter"), QStringLiteral("old body"),
                                          QStringLiteral("Legal"), 7, f.actor));
    f.markSynced();
    // A caller's stale copy: only its id may matter to the write.
    MessageTemplate stale = original;
    stale.type = QStringLiteral("sms");
    stale.clientId = 99;

    await(f.repository.updateTemplate(stale, QStringLiteral("New"), QStringLiteral("new body"), std::nullopt, f.actor));

    MessageTemplate expected = original;
    expected.name = QStringLiteral("New");
    expected.body = QStringLiteral("new body");
    expected.category = std::nullopt;
    // Created at the real time, which may run past the repository's clock: a change lands past it.
    expected.updatedAt = std::max(kNow, original.updatedAt.addSecs(1));
    expected.syncStatus = QStringLiteral("pending");
    QCOMPARE(f.stored(original.id), expected);
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("update|message_template|%1|admin-1|Ada|Updated template: New").arg(original.uuid));
}

void TestMessageTemplates::deleteKeepsTheRowButHidesIt()
{
    Fixture f;
    const MessageTemplate kept = await(f.repository.createTemplate(
        QStringLiteral("Kept"), QStringLiteral("sms"), QStringLiteral("a"), std::nullopt, std::nullopt, f.actor));
    const MessageTemplate gone = await(f.repository.createTemplate(
        QStringLiteral("Gone"), QStringLiteral("sms"), QStringLiteral("b"), std::nullopt, std::nullopt, f.actor));
    f.markSynced();

    await(f.repository.deleteTemplate(gone, f.actor));

    MessageTemplate expected = gone;
    expected.deletedAt = kNow;
    expected.updatedAt = std::max(kNow, gone.updatedAt.addSecs(1));  // as for an edit
    expected.syncStatus = QStringLiteral("pending");
    QCOMPARE(f.stored(gone.id), expected);
    QCOMPARE(f.stored(kept.id).syncStatus, QStringLiteral("synced"));
    QCOMPARE(f.names(QStringLiteral("sms"), std::nullopt, false), QStringList{"Kept"});
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("delete|message_template|%1|admin-1|Ada|Deleted template: Gone").arg(gone.uuid));
}

QTEST_GUILESS_MAIN(TestMessageTemplates)
#include "tst_message_templates.moc"
