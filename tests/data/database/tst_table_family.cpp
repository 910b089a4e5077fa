/*
 * Tests the generated table layer. Integrity checks are run on row records and partial rows
 * (companions), followed by the text of refused writes and the text forms of rows and values. Then
 * come column defaults and date-time storage on insert, strict reads of stored values, and updates
 * with their timestamp rules. Upserts, unique keys, managers and table object identity close the
 * list. Validation cases run without a database, through check or validateIntegrity. The rest run
 * jobs on a test::TempDatabase and read rows back with selectRow or selectRows.
 */
#include "data/database/app_database.h"
#include "data/database/app_database_manager.h"
#include "support/temp_database.h"
#include "tables/app_settings_table.h"
#include "tables/audit_logs_table.h"
#include "tables/client_assignments_table.h"
#include "tables/client_field_configs_table.h"
#include "tables/clients_table.h"
#include "tables/expense_categories_table.h"
#include "tables/field_visits_table.h"
#include "tables/media_files_table.h"
#include "tables/operational_expenses_table.h"
#include "tables/roles_table.h"
#include "tables/sync_state_table.h"
#include "tables/users_table.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace virav;

using FailureCheck = std::function<IntegrityFailures()>;
// Registers the closure type so the data table can carry one per row. Each case builds its
// failures only when integrityCheck calls it.
Q_DECLARE_METATYPE(FailureCheck)

namespace {

// Flattens failures into 'field: message' lines in the order given, so the cases compare order as
// well as content.
QStringList describe(const IntegrityFailures& failures)
{
    QStringList lines;
    for (const IntegrityFailure& failure : failures)
        lines << failure.field + QStringLiteral(": ") + failure.message;
    return lines;
}

// Messages expected word for word: one for a required column absent on insert, one for a present
// NULL in a NOT NULL column.
const QString kMissing = QStringLiteral("This value was required, but isn't present");
const QString kNotNullable =
    QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");

// Builds a user partial row holding exactly the four columns an insert requires: uuid, name,
// username and password hash. All other columns stay absent.
UsersCompanion newUser(const QString& uuid, const QString& username)
{
    return UsersCompanion::insert(uuid, QStringLiteral("Name"), username, QStringLiteral("$2a$10$hash"));
}

// Builds a local time on one fixed day; only the time of day varies between cases.
QDateTime localTime(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2026, 1, 5), QTime(hour, minute, second, msec));
}

template <class Table, class Row>
IntegrityFailures check(const Row& row, bool inserting)
{
    // The table is built with a null argument, so no database is involved. inserting selects the
    // insert rules, under which absent required columns fail.
    return Table(nullptr).validateIntegrity(row, inserting);
}

}  // namespace

class TestTableFamily : public QObject {
    Q_OBJECT

private slots:
    void integrityCheck_data();
    void integrityCheck();
    void refusedWriteNamesEveryFailureAndWritesNothing();
    void passwordHashNeverAppearsInTheErrorText();
    void rowAndPartialRowTextForms();
    void realTextForm_data();
    void realTextForm();
    void insertTakesColumnDefaults();
    void dateTimesAreStoredInWholeSeconds();
    void anInvalidDateTimeIsRefusedNotStoredAsEpoch();
    void strictReads_data();
    void strictReads();
    void nullInNotNullColumnFailsTheRead();
    void prefixedRead();
    void rowEqualityAndHash();
    void rowColumnsLeaveNullsOut();
    void updateWritesPresentColumnsOnly();
    void localChangeIsStampedLaterThanTheStoredCopy_data();
    void localChangeIsStampedLaterThanTheStoredCopy();
    void oneUpdateStampsEachRowPastItsOwnCopy();
    void settingWrittenTwiceKeepsOneRow();
    void uniqueUsernameIncludesSoftDeletedRows();
    void managersCountAndFetchFirstRow();
    void tableObjectIdentity();
};

void TestTableFamily::integrityCheck_data()
{
    QTest::addColumn<FailureCheck>("failures");
    QTest::addColumn<QStringList>("expected");

    const QString name120 = QString(120, QLatin1Char('n'));
    // The emoji lies outside the Basic Multilingual Plane and takes two UTF-16 code units. The
    // name cases show the limit counts code units: 60 emoji are 120 units and pass, 61 are 122 and
    // fail.
    const QString emoji = QStringLiteral("\U0001F600");  // two UTF-16 code units

    QTest::newRow("values out of column order, checked as in order")
        << FailureCheck([] {
               ColumnValues values = UsersCompanion{.uuid = QStringLiteral("u"),
                                                    .username = QStringLiteral("ab"),
                                                    .passwordHash = QString()}
                                         .toColumns();
               // Even with the values reversed, failures come in column order: name (absent)
               // before username (two characters). The empty password hash is present, so it is
               // not reported as missing.
               std::reverse(values.begin(), values.end());
               return validateIntegrity(UsersTable::definition(), values, true);
           })
        << QStringList{QStringLiteral("name: ") + kMissing,
                       QStringLiteral("username: Must at least be 3 characters long.")};
    QTest::newRow("user insert with the four required columns")
        << FailureCheck([] { return check<UsersTable>(newUser("u", "bob"), true); }) << QStringList{};
    QTest::newRow("two missing columns, in column order") << FailureCheck([] {
        return check<UsersTable>(UsersCompanion{.uuid = QStringLiteral("u"), .passwordHash = QStringLiteral("h")},
                                 true);
    }) << QStringList{QStringLiteral("name: ") + kMissing, QStringLiteral("username: ") + kMissing};
    QTest::newRow("missing columns are fine on update")
        << FailureCheck([] { return check<UsersTable>(UsersCompanion{.role = QStringLiteral("admin")}, false); })
        << QStringList{};
    // syncStatus has a default, yet a present NULL is still refused, on insert and update alike. A
    // default only stands in for an absent value.
    QTest::newRow("present NULL in NOT NULL column with a default, insert") << FailureCheck([] {
        auto user = newUser("u", "bob");
        user.syncStatus = Value<QString>::null();
        return check<UsersTable>(user, true);
    }) << QStringList{QStringLiteral("syncStatus: ") + kNotNullable};
    QTest::newRow("present NULL in NOT NULL column with a default, update")
        << FailureCheck([] { return check<UsersTable>(UsersCompanion{.syncStatus = Value<QString>::null()}, false); })
        << QStringList{QStringLiteral("syncStatus: ") + kNotNullable};
    // The NULL check comes first: a NULL title gets only the not-nullable message, with no length
    // message added.
    QTest::newRow("NULL title is refused as NULL, not by its length") << FailureCheck([] {
        return check<OperationalExpensesTable>(OperationalExpensesCompanion{.title = Value<QString>::null()}, false);
    }) << QStringList{QStringLiteral("title: ") + kNotNullable};
    // email = std::nullopt is a present NULL, which a nullable column accepts.
    QTest::newRow("present NULL in a nullable column")
        << FailureCheck([] { return check<UsersTable>(UsersCompanion{.email = std::nullopt}, false); })
        << QStringList{};
    // Username length is inclusive at both ends: 3 and 60 characters pass, 2 and 61 fail.
    QTest::newRow("username of 2 characters")
        << FailureCheck([] { return check<UsersTable>(UsersCompanion{.username = QStringLiteral("ab")}, false); })
        << QStringList{QStringLiteral("username: Must at least be 3 characters long.")};
    QTest::newRow("username of 3 characters")
        << FailureCheck([] { return check<UsersTable>(UsersCompanion{.username = QStringLiteral("abc")}, false); })
        << QStringList{};
    QTest::newRow("username of 60 characters") << FailureCheck([] {
        return check<UsersTable>(UsersCompanion{.username = QString(60, QLatin1Char('u'))}, false);
    }) << QStringList{};
    QTest::newRow("username of 61 characters") << FailureCheck([] {
        return check<UsersTable>(UsersCompanion{.username = QString(61, QLatin1Char('u'))}, false);
    }) << QStringList{QStringLiteral("username: Must at most be 60 characters long.")};
    QTest::newRow("name of 120 characters")
        << FailureCheck([name120] { return check<UsersTable>(UsersCompanion{.name = name120}, false); })
        << QStringList{};
    QTest::newRow("name of 60 emoji is 120 code units")
        << FailureCheck([emoji] { return check<UsersTable>(UsersCompanion{.name = emoji.repeated(60)}, false); })
        << QStringList{};
    QTest::newRow("name of 61 emoji is 122 code units")
        << FailureCheck([emoji] { return check<UsersTable>(UsersCompanion{.name = emoji.repeated(61)}, false); })
        << QStringList{QStringLiteral("name: Must at most be 120 characters long.")};
    // An empty string is present, not NULL, so it is judged by the minimum length of 1.
    QTest::newRow("empty role name") << FailureCheck([] {
        return check<RolesTable>(RolesCompanion{.name = QString()}, false);
    }) << QStringList{QStringLiteral("name: Must at least be 1 characters long.")};
    QTest::newRow("role name of 81 characters")
        << FailureCheck([] { return check<RolesTable>(RolesCompanion{.name = QString(81, QLatin1Char('r'))}, false); })
        << QStringList{QStringLiteral("name: Must at most be 80 characters long.")};
    QTest::newRow("expense title of 201 characters") << FailureCheck([] {
        return check<OperationalExpensesTable>(OperationalExpensesCompanion{.title = QString(201, QLatin1Char('t'))},
                                               false);
    }) << QStringList{QStringLiteral("title: Must at most be 200 characters long.")};
    // The extension has only a maximum, so an empty one passes.
    QTest::newRow("empty media extension has no minimum")
        << FailureCheck([] { return check<MediaFilesTable>(MediaFilesCompanion{.extension = QString()}, false); })
        << QStringList{};
    QTest::newRow("media extension of 21 characters") << FailureCheck([] {
        return check<MediaFilesTable>(MediaFilesCompanion{.extension = QString(21, QLatin1Char('x'))}, false);
    }) << QStringList{QStringLiteral("extension: Must at most be 20 characters long.")};
    // Value::sql carries an SQL expression, not a value, so its text is never length-checked, even
    // though '' would evaluate to an empty name.
    QTest::newRow("an SQL expression is not checked") << FailureCheck([] {
        return check<RolesTable>(RolesCompanion{.name = Value<QString>::sql(QStringLiteral("''"))}, false);
    }) << QStringList{};
    // An empty sync state companion on insert reports only deviceId, so no other sync state column
    // is required.
    QTest::newRow("sync state without its device id")
        << FailureCheck([] { return check<SyncStateTable>(SyncStateCompanion{}, true); })
        << QStringList{QStringLiteral("deviceId: ") + kMissing};
    QTest::newRow("setting without its key") << FailureCheck([] {
        return check<AppSettingsTable>(AppSettingsCompanion{.value = QStringLiteral("{}")}, true);
    }) << QStringList{QStringLiteral("key: ") + kMissing};
    QTest::newRow("row record too long") << FailureCheck([] {
        Role role;
        role.name = QString(81, QLatin1Char('r'));
        // A row record holds real times: an invalid one would be refused before any length check.
        role.createdAt = role.updatedAt = localTime(9, 0, 0);
        return check<RolesTable>(role, false);
    }) << QStringList{QStringLiteral("name: Must at most be 80 characters long.")};
}

void TestTableFamily::integrityCheck()
{
    QFETCH(FailureCheck, failures);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(failures()), expected);
}

void TestTableFamily::refusedWriteNamesEveryFailureAndWritesNothing()
{
    test::TempDatabase temp;
    const auto category = ExpenseCategoriesCompanion{.title = QString(), .sortOrder = 3};
    try {
        temp.run([&](SqlConnection& c) { return c.insert(category); });
        QFAIL("the write was not refused");
    } catch (const InvalidDataError& error) {
        // The message quotes the companion's text form, then lists every failure as a bullet line
        // in column order: the missing uuid, then the empty title.
        QCOMPARE(error.message(), QStringLiteral("Sorry, ") + category.toString() +
                                      QStringLiteral(" cannot be used for that because: \n") +
                                      QStringLiteral("\u2022 uuid: ") + kMissing + QLatin1Char('\n') +
                                      QStringLiteral("\u2022 title: Must at least be 1 characters long.\n"));
    }
    // Counting through the manager shows the refused insert left the table empty.
    QCOMPARE(temp.run([](SqlConnection& c) { return c.managers().expenseCategories().count(); }), qint64(0));
}

void TestTableFamily::passwordHashNeverAppearsInTheErrorText()
{
    test::TempDatabase temp;
    auto user = newUser("u1", "x");  // username too short
    user.passwordHash = QStringLiteral("$2a$10$secretsecretsecret");
    try {
        temp.run([&](SqlConnection& c) { return c.insert(user); });
        QFAIL("the write was not refused");
    } catch (const InvalidDataError& error) {
        QVERIFY(!error.message().contains(QStringLiteral("secret")));
        // The hash appears in the message only as Value(<redacted>), while the username failure is
        // still listed last.
        QVERIFY(error.message().contains(QStringLiteral("passwordHash: Value(<redacted>)")));
        QVERIFY(error.message().endsWith(QStringLiteral("\u2022 username: Must at least be 3 characters long.\n")));
    }
    // An absent hash still prints as Value.absent(), so the text tells absent from present without
    // showing a present value.
    QVERIFY(UsersCompanion{}.toString().contains(QStringLiteral("passwordHash: Value.absent()")));
}

void TestTableFamily::rowAndPartialRowTextForms()
{
    const AppSetting setting{
        .key = QStringLiteral("k"), .value = QStringLiteral("v"), .updatedAt = localTime(9, 30, 0)};
    // Row records print plain values; local times show milliseconds and no zone suffix.
    QCOMPARE(setting.toString(), QStringLiteral("AppSetting(key: k, value: v, updatedAt: 2026-01-05 09:30:00.000)"));

    const AppSetting empty{.key = QStringLiteral("k"), .value = std::nullopt, .updatedAt = localTime(9, 30, 0, 5)};
    // A NULL optional prints as null, and 5 ms show as .005.
    QCOMPARE(empty.toString(), QStringLiteral("AppSetting(key: k, value: null, updatedAt: 2026-01-05 09:30:00.005)"));

    // A companion prints every column in column order as Value(...) or Value.absent(); for
    // settings, rowid comes last.
    QCOMPARE(AppSettingsCompanion{.key = QStringLiteral("k")}.toString(),
             QStringLiteral("AppSettingsCompanion(key: Value(k), value: Value.absent(), updatedAt: Value.absent(), "
                            "rowid: Value.absent())"));

    // insert fills only the required deviceId; the other columns stay absent rather than taking
    // defaults.
    QCOMPARE(SyncStateCompanion::insert(QStringLiteral("d")).toString(),
             QStringLiteral("SyncStateCompanion(id: Value.absent(), deviceId: Value(d), serverUrl: Value.absent(), "
                            "authToken: Value.absent(), lastPulledSeq: Value.absent(), lastSyncAt: Value.absent(), "
                            "lastError: Value.absent(), updatedAt: Value.absent())"));

    const RolesCompanion role{.name = QStringLiteral("Finance"), .isActive = false, .deletedAt = std::nullopt};
    QVERIFY(role.toString().contains(
        QStringLiteral("name: Value(Finance), permissions: Value.absent(), isActive: Value(false)")));
    // false prints as Value(false), and a present nullopt as Value(null).
    QVERIFY(role.toString().contains(QStringLiteral("deletedAt: Value(null)")));

    const QDateTime utc(QDate(2026, 1, 5), QTime(1, 2, 3), Qt::UTC);
    // A UTC time gets a trailing Z, unlike the local times above.
    QCOMPARE(fieldText(utc), QStringLiteral("2026-01-05 01:02:03.000Z"));
}

void TestTableFamily::realTextForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Reals print with .0 when whole, use the shortest digits that read back the same (one third
    // gives sixteen 3s), and switch to exponent form at 1e21.
    QTest::newRow("whole") << 1.0 << QStringLiteral("1.0");
    QTest::newRow("hundred") << 100.0 << QStringLiteral("100.0");
    QTest::newRow("fraction") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("negative") << -2.5 << QStringLiteral("-2.5");
    QTest::newRow("shortest round trip") << 1.0 / 3.0 << QStringLiteral("0.3333333333333333");
    QTest::newRow("large") << 1e21 << QStringLiteral("1e+21");
}

void TestTableFamily::realTextForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(fieldText(value), text);
}

void TestTableFamily::insertTakesColumnDefaults()
{
    test::TempDatabase temp;
    // The createdAt default is set by the database at insert time, so it is bracketed by the clock
    // read before and after the job, in whole seconds.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const User user = temp.run([](SqlConnection& c) {
        const qint64 id = c.insert(newUser(QStringLiteral("u1"), QStringLiteral("bob")));
        return *c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    });
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // Unset columns take their defaults: role agent, active, sync status pending, and updatedAt
    // equal to createdAt, read back as local time.
    QCOMPARE(user.role, QStringLiteral("agent"));
    QCOMPARE(user.isActive, true);
    QCOMPARE(user.syncStatus, QStringLiteral("pending"));
    QVERIFY(user.createdAt.toSecsSinceEpoch() >= before && user.createdAt.toSecsSinceEpoch() <= after);
    QCOMPARE(user.updatedAt, user.createdAt);
    QCOMPARE(user.createdAt.timeSpec(), Qt::LocalTime);
    // Every nullable column left unset reads back as none.
    QVERIFY(!user.jobTitle && !user.email && !user.phone && !user.roleUuid && !user.lastLoginAt && !user.deletedAt);

    const AuditLog entry = temp.run([](SqlConnection& c) {
        c.insert(AuditLogsCompanion::insert(QStringLiteral("a1"), QStringLiteral("seed")));
        return c.selectRows<AuditLog>(QStringLiteral("SELECT * FROM audit_logs")).front();
    });
    QCOMPARE(entry.action, QStringLiteral("seed"));
    QCOMPARE(entry.syncStatus, QStringLiteral("pending"));
    QVERIFY(!entry.userUuid && !entry.userName && !entry.entity && !entry.entityUuid && !entry.details);
}

void TestTableFamily::dateTimesAreStoredInWholeSeconds()
{
    test::TempDatabase temp;
    auto user = newUser(QStringLiteral("u1"), QStringLiteral("bob"));
    // The 750 ms are dropped on storage: the stored value equals the same time with 0 ms and
    // differs from the original.
    user.lastLoginAt = localTime(10, 15, 30, 750);
    const User stored = temp.run([&](SqlConnection& c) {
        c.insert(user);
        return c.selectRows<User>(QStringLiteral("SELECT * FROM users")).front();
    });
    QCOMPARE(*stored.lastLoginAt, localTime(10, 15, 30));
    QCOMPARE(fieldText(*stored.lastLoginAt), QStringLiteral("2026-01-05 10:15:30.000"));
    QVERIFY(*stored.lastLoginAt != localTime(10, 15, 30, 750));
}

void TestTableFamily::anInvalidDateTimeIsRefusedNotStoredAsEpoch()
{
    test::TempDatabase temp;
    const auto countExpenses = [&temp] {
        return temp.run([](SqlConnection& c) {
            return *c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM operational_expenses"))->integer(u"n");
        });
    };
    // An insert: a row record, and a partial row.
    auto user = newUser(QStringLiteral("u1"), QStringLiteral("bob"));
    // An invalid QDateTime in a row is refused with a ValueWriteError naming the column, instead
    // of being stored as 0. The users table stays empty.
    user.lastLoginAt = QDateTime();
    try {
        temp.run([&](SqlConnection& c) { c.insert(user); });
        QFAIL("the invalid date-time was stored");
    } catch (const ValueWriteError& error) {
        QCOMPARE(error.message(), QStringLiteral("Cannot store an invalid date in column last_login_at."));
    }
    QVERIFY(
        temp.run([](SqlConnection& c) { return c.selectRows<User>(QStringLiteral("SELECT * FROM users")); }).empty());
    // The same refusal comes through a partial row with an invalid expense date.
    QVERIFY_THROWS_EXCEPTION(ValueWriteError, temp.run([](SqlConnection& c) {
        c.insert(OperationalExpensesCompanion::insert(QStringLiteral("e1"), QDateTime(), QStringLiteral("Rent")));
    }));
    QCOMPARE(countExpenses(), qint64(0));

    // An update leaves the stored value as it was.
    const QDateTime day = localTime(9, 0, 0);
    temp.run([&](SqlConnection& c) {
        c.insert(OperationalExpensesCompanion::insert(QStringLiteral("e1"), day, QStringLiteral("Rent")));
    });
    // The update throws before writing, so neither the invalid date nor the new title reaches the
    // row.
    QVERIFY_THROWS_EXCEPTION(ValueWriteError, temp.run([](SqlConnection& c) {
        c.update(OperationalExpensesCompanion{.expenseDate = QDateTime(), .title = QStringLiteral("Changed")},
                 QStringLiteral("uuid = 'e1'"), {});
    }));
    const OperationalExpense kept = temp.run([](SqlConnection& c) {
        return *c.selectRow<OperationalExpense>(QStringLiteral("SELECT * FROM operational_expenses"));
    });
    QCOMPARE(kept.expenseDate, day);
    QCOMPARE(kept.title, QStringLiteral("Rent"));
    // toSqlValue itself throws on an invalid date-time, apart from any table.
    QVERIFY_THROWS_EXCEPTION(ValueWriteError, toSqlValue(QDateTime()));
}

void TestTableFamily::strictReads_data()
{
    QTest::addColumn<QString>("clientId");  // SQL for the client_id column
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("expected");
    // client_id as an integer, integer text or real reads as an integer; reals truncate toward
    // zero, so 2.9 gives 2 and -2.9 gives -2. Text that is no whole number, empty text, and a real
    // beyond 64 bits fail with ValueReadError.
    QTest::newRow("integer") << QStringLiteral("42") << true << qint64(42);
    QTest::newRow("integer text") << QStringLiteral("'42'") << true << qint64(42);
    QTest::newRow("negative integer text") << QStringLiteral("'-7'") << true << qint64(-7);
    QTest::newRow("real truncates toward zero") << QStringLiteral("2.9") << true << qint64(2);
    QTest::newRow("negative real truncates toward zero") << QStringLiteral("-2.9") << true << qint64(-2);
    QTest::newRow("text that is no integer") << QStringLiteral("'abc'") << false << qint64(0);
    QTest::newRow("decimal text") << QStringLiteral("'4.5'") << false << qint64(0);
    QTest::newRow("empty text") << QStringLiteral("''") << false << qint64(0);
    QTest::newRow("real beyond 64 bits") << QStringLiteral("1e30") << false << qint64(0);
}

void TestTableFamily::strictReads()
{
    QFETCH(QString, clientId);
    QFETCH(bool, readable);
    QFETCH(qint64, expected);
    test::TempDatabase temp;
    // The select supplies a ClientAssignment's columns by alias, with client_id set to the case's
    // SQL, so no table is read.
    const QString sql =
        QStringLiteral("SELECT 1 AS id, 'u' AS uuid, %1 AS client_id, 'x' AS user_uuid, 0 AS created_at").arg(clientId);
    auto read = [&] { return temp.run([&](SqlConnection& c) { return *c.selectRow<ClientAssignment>(sql); }); };
    if (!readable) {
        QVERIFY_THROWS_EXCEPTION(ValueReadError, read());
        return;
    }
    QCOMPARE(read().clientId, expected);
}

void TestTableFamily::nullInNotNullColumnFailsTheRead()
{
    test::TempDatabase temp;
    // user_uuid is NOT NULL, so a NULL there fails the read instead of producing a row.
    QVERIFY_THROWS_EXCEPTION(ValueReadError, temp.run([](SqlConnection& c) {
        return c.selectRow<ClientAssignment>(
            QStringLiteral("SELECT 1 AS id, 'u' AS uuid, 3 AS client_id, NULL AS user_uuid, 0 AS created_at"));
    }));
    // A stored 2 in a boolean column reads as true; NULL in a nullable column reads as none.
    const Client client = temp.run([](SqlConnection& c) {
        return *c.selectRow<Client>(QStringLiteral(
            "SELECT 1 AS id, 'u' AS uuid, 'Acme' AS name, NULL AS code, NULL AS target_leads, NULL AS notes, "
            "2 AS is_active, 0 AS created_at, 0 AS updated_at"));
    });
    QCOMPARE(client.isActive, true);
    QVERIFY(!client.code && !client.targetLeads && !client.notes);
}

void TestTableFamily::prefixedRead()
{
    test::TempDatabase temp;
    const ClientAssignment row = temp.run([&temp](SqlConnection& c) {
        // The columns carry an 'a.' prefix, as in a joined result. map with the prefix a finds
        // them under those names.
        const auto result = c.selectFirst(QStringLiteral(
            "SELECT 9 AS \"a.id\", 'u' AS \"a.uuid\", 3 AS \"a.client_id\", 'x' AS \"a.user_uuid\", 0 AS \"a.created_at\""));
        return temp.db().clientAssignments().map(*result, u"a");
    });
    QCOMPARE(row.id, qint64(9));
    QCOMPARE(row.clientId, qint64(3));
}

void TestTableFamily::rowEqualityAndHash()
{
    test::TempDatabase temp;
    const auto rows = temp.run([](SqlConnection& c) {
        c.insert(RolesCompanion::insert(QStringLiteral("r1"), QStringLiteral("Collector")));
        const QString sql = QStringLiteral("SELECT * FROM roles");
        return std::pair(c.selectRows<Role>(sql).front(), c.selectRows<Role>(sql).front());
    });
    // Two reads of the same row compare and hash equal. Changing sortOrder or deletedAt then makes
    // them unequal, so equality covers those fields.
    QCOMPARE(rows.first, rows.second);
    QCOMPARE(qHash(rows.first), qHash(rows.second));
    Role changed = rows.first;
    changed.sortOrder = 1;
    QVERIFY(changed != rows.first);
    changed = rows.first;
    changed.deletedAt = QDateTime::currentDateTime();
    QVERIFY(changed != rows.first);
}

void TestTableFamily::rowColumnsLeaveNullsOut()
{
    FieldVisit visit{};
    // Only the two timestamps are set; every other field keeps its value-initialised default.
    visit.createdAt = visit.updatedAt = localTime(9, 0, 0);
    QStringList names;
    for (const ColumnValue& value : visit.toColumns())
        names << value.column->sqlName;
    // toColumns must list exactly the NOT NULL columns, leaving out every nullable field, which is
    // NULL here.
    for (const ColumnDef& column : FieldVisitsTable::definition().columns)
        QCOMPARE(names.contains(column.sqlName), !column.nullable);
}

void TestTableFamily::updateWritesPresentColumnsOnly()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        const qint64 id = c.insert(ClientsCompanion::insert(QStringLiteral("c1"), QStringLiteral("Acme")));
        // An empty companion has no column to set, so update changes no row and returns 0. Setting
        // isActive changes one row and leaves the name as stored.
        QCOMPARE(c.update(ClientsCompanion{}, QStringLiteral("id = ?"), {id}), 0);
        QCOMPARE(c.update(ClientsCompanion{.isActive = false}, QStringLiteral("id = ?"), {id}), 1);
        const Client client = *c.selectRow<Client>(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {id});
        QCOMPARE(client.isActive, false);
        QCOMPARE(client.name, QStringLiteral("Acme"));
    });
}

void TestTableFamily::localChangeIsStampedLaterThanTheStoredCopy_data()
{
    QTest::addColumn<qint64>("storedAhead");    // the stored stamp minus the change's time, seconds
    QTest::addColumn<qint64>("expectedAhead");  // the stamp written, likewise
    constexpr qint64 twoDays = 2 * 24 * 3600;
    // Worked cases: stored an hour earlier, the update writes the change's own time. Stored in the
    // same second, it writes one second past it. Stored two days ahead, it writes two days plus
    // one second ahead.
    QTest::newRow("stored earlier: the change's time") << qint64(-3600) << qint64(0);
    QTest::newRow("stored in the same second: one past it") << qint64(0) << qint64(1);
    QTest::newRow("stored two days ahead: one past it") << twoDays << twoDays + 1;
}

void TestTableFamily::localChangeIsStampedLaterThanTheStoredCopy()
{
    QFETCH(qint64, storedAhead);
    QFETCH(qint64, expectedAhead);
    const QDateTime now = localTime(10, 0, 0);
    test::TempDatabase temp;
    const auto [role, client] = temp.run([now, storedAhead](SqlConnection& c) {
        // Roles travel between PCs; clients do not, so theirs is a plain local time.
        auto storedRole = RolesCompanion::insert(QStringLiteral("r1"), QStringLiteral("Collector"));
        storedRole.updatedAt = now.addSecs(storedAhead);
        const qint64 roleId = c.insert(storedRole);
        auto storedClient = ClientsCompanion::insert(QStringLiteral("c1"), QStringLiteral("Acme"));
        storedClient.updatedAt = now.addSecs(storedAhead);
        const qint64 clientId = c.insert(storedClient);

        c.update(
            RolesCompanion{.name = QStringLiteral("Agent"), .updatedAt = now, .syncStatus = QStringLiteral("pending")},
            QStringLiteral("id = ?"), {roleId});
        // Clients are not stamped past their stored copy: their updatedAt is written as given,
        // even when the stored stamp is later.
        c.update(ClientsCompanion{.isActive = false, .updatedAt = now}, QStringLiteral("id = ?"), {clientId});
        return std::pair(*c.selectRow<Role>(QStringLiteral("SELECT * FROM roles WHERE id = ?"), {roleId}),
                         *c.selectRow<Client>(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {clientId}));
    });
    QCOMPARE(role.updatedAt, now.addSecs(expectedAhead));
    QCOMPARE(role.name, QStringLiteral("Agent"));
    QCOMPARE(client.updatedAt, now);
}

void TestTableFamily::oneUpdateStampsEachRowPastItsOwnCopy()
{
    const QDateTime now = localTime(10, 0, 0);
    test::TempDatabase temp;
    const auto stamps = temp.run([now](SqlConnection& c) {
        for (const auto& [uuid, ahead] :
             {std::pair(QStringLiteral("behind"), -60), std::pair(QStringLiteral("ahead"), 600)}) {
            auto row = RolesCompanion::insert(uuid, uuid);
            row.updatedAt = now.addSecs(ahead);
            c.insert(row);
        }
        // A bulk change of many rows in one statement: each row by its own stored stamp.
        c.update(RolesCompanion{.isActive = false, .updatedAt = now, .syncStatus = QStringLiteral("pending")},
                 QStringLiteral("1 = 1"), {});
        QStringList written;
        for (const Role& role : c.selectRows<Role>(QStringLiteral("SELECT * FROM roles ORDER BY uuid")))
            written << role.uuid + QLatin1Char(' ') + QString::number(now.secsTo(role.updatedAt));
        // A stamp the caller gives as SQL is its own business.
        c.update(RolesCompanion{.updatedAt = Value<QDateTime>::sql(QStringLiteral("updated_at - 5"))},
                 QStringLiteral("uuid = 'ahead'"), {});
        const Role ahead = *c.selectRow<Role>(QStringLiteral("SELECT * FROM roles WHERE uuid = 'ahead'"));
        written << QStringLiteral("expression ") + QString::number(now.secsTo(ahead.updatedAt));
        return written;
    });
    // Rows are listed in uuid order, so ahead comes before behind.
    QCOMPARE(stamps, (QStringList{"ahead 601", "behind 0", "expression 596"}));
}

void TestTableFamily::settingWrittenTwiceKeepsOneRow()
{
    test::TempDatabase temp;
    const auto settings = temp.run([](SqlConnection& c) {
        // insertOrUpdate on the same key replaces the value and updatedAt in the one row instead
        // of adding a second.
        c.insertOrUpdate(AppSettingsCompanion{
            .key = QStringLiteral("k"), .value = QStringLiteral("1"), .updatedAt = localTime(8, 0, 0)});
        c.insertOrUpdate(AppSettingsCompanion{
            .key = QStringLiteral("k"), .value = QStringLiteral("2"), .updatedAt = localTime(9, 0, 0)});
        return c.selectRows<AppSetting>(QStringLiteral("SELECT * FROM app_settings"));
    });
    QCOMPARE(settings.size(), size_t(1));
    QCOMPARE(settings.front().value, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(settings.front().updatedAt, localTime(9, 0, 0));
}

void TestTableFamily::uniqueUsernameIncludesSoftDeletedRows()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        auto deleted = newUser(QStringLiteral("u1"), QStringLiteral("bob"));
        deleted.deletedAt = QDateTime::currentDateTime();
        deleted.isActive = false;
        c.insert(deleted);
    });
    try {
        // The soft-deleted bob still holds the name. The second insert hits the UNIQUE constraint
        // on users.username and surfaces as a DatabaseError carrying SQLite's message.
        temp.run([](SqlConnection& c) { return c.insert(newUser(QStringLiteral("u2"), QStringLiteral("bob"))); });
        QFAIL("a taken username was accepted");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("UNIQUE constraint failed: users.username")),
                 qPrintable(error.message()));
    }
}

void TestTableFamily::managersCountAndFetchFirstRow()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        // On an empty table, getSingleOrNull yields none rather than throwing.
        QCOMPARE(c.managers().syncState().limit(1).getSingleOrNull(), std::optional<SyncStateData>());
        c.insert(newUser(QStringLiteral("u1"), QStringLiteral("alice")));
        auto gone = newUser(QStringLiteral("u2"), QStringLiteral("bob"));
        gone.deletedAt = QDateTime::currentDateTime();
        c.insert(gone);
        // The count includes the soft-deleted user, giving 2.
        QCOMPARE(c.managers().users().count(), qint64(2));

        c.insert(SyncStateCompanion::insert(QStringLiteral("pc-1234abcd")));
        c.insert(SyncStateCompanion::insert(QStringLiteral("pc-second")));
        const auto state = c.managers().syncState().limit(1).getSingleOrNull();
        QVERIFY(state.has_value());
        QCOMPARE(state->deviceId, QStringLiteral("pc-1234abcd"));
        // serverUrl was never set, and it reads as an empty, non-null string.
        QCOMPARE(state->serverUrl, QString(QStringLiteral("")));
        QCOMPARE(state->lastPulledSeq, qint64(0));
        QVERIFY(!state->authToken && !state->lastSyncAt && !state->lastError);
        QCOMPARE(c.managers().syncState().get().size(), size_t(2));
        // Without limit(1), two rows make getSingleOrNull throw.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.managers().syncState().getSingleOrNull());
    });
}

void TestTableFamily::tableObjectIdentity()
{
    test::TempDatabase temp;
    const UsersTable& users = temp.db().users();
    // db().users() returns the same object each time.
    QCOMPARE(&users, &temp.db().users());
    // An alias reports its own aliased name but keeps users as its entity name. Aliases of one
    // name compare and hash equal to each other, and differ from the base table.
    const UsersTable excluded = users.createAlias(QStringLiteral("excluded"));
    QCOMPARE(excluded.aliasedName(), QStringLiteral("excluded"));
    QCOMPARE(excluded.entityName(), QStringLiteral("users"));
    QVERIFY(!(excluded == users));
    QVERIFY(users.createAlias(QStringLiteral("excluded")) == excluded);
    QCOMPARE(qHash(excluded), qHash(users.createAlias(QStringLiteral("excluded"))));

    // The primary key is id for users and key for app_settings. client_field_configs declares one
    // unique key set; users declares none.
    QCOMPARE(users.primaryKey().front()->sqlName, QStringLiteral("id"));
    QCOMPARE(temp.db().appSettings().primaryKey().front()->sqlName, QStringLiteral("key"));
    QCOMPARE(temp.db().clientFieldConfigs().uniqueKeys().size(), size_t(1));
    QVERIFY(users.uniqueKeys().empty());
}

QTEST_GUILESS_MAIN(TestTableFamily)
#include "tst_table_family.moc"
