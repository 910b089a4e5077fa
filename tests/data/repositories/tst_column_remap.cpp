/*
 * Tests ColumnRemap, which keeps a per-client map from account field keys to source headers and
 * rebuilds account fields from each account's stored raw import data. saveColumnMap replaces a
 * client's whole map in one step. decodeRaw turns stored JSON into a RawRecord, and updateFromMap
 * turns a record plus a map into an update stamped with the clock time. applyMappingToExisting
 * runs that over every live account of a client, reports progress, writes one audit entry and
 * either changes every account or none. Fixture seeds accounts with recognisable old values
 * (kImported, balance 1, synced) so a rewritten row is easy to tell apart.
 */
#include "data/database/app_database.h"
#include "data/repositories/column_remap.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/hidden_characters.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/client_column_maps_table.h"
#include "tables/collection_accounts_table.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;
using test::await;

// Lets these types be used as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(ColumnMap)
Q_DECLARE_METATYPE(RawRecord)
Q_DECLARE_METATYPE(CollectionAccountsCompanion)

namespace {

// The updatedAt of seeded accounts, so a row still holding it was not rewritten.
const QDateTime kImported(QDate(2026, 1, 10), QTime(8, 0, 0));
const QDateTime kNow(QDate(2026, 3, 15), QTime(9, 30, 0));
// The acting user passed to applyMappingToExisting. The audit entry records its id and name.
const Actor kActor{QStringLiteral("user-1"), QStringLiteral("Ana Cruz")};
constexpr qint64 kClient = 3;

// Builds a QString from a UTF-8 literal so non-ASCII source text compares as intended.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// An update record holding only updatedAt, for the cases to add their columns to.
CollectionAccountsCompanion updateAtNow()
{
    CollectionAccountsCompanion update;
    update.updatedAt = kNow;
    return update;
}

struct Fixture {
    test::TempDatabase temp;
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), kActor);
    // The remap's clock always returns kNow, so updatedAt of rewritten rows and saved maps can be
    // compared exactly.
    ColumnRemap remap{temp.db(), [] { return kNow; }};

    // Imported accounts of a client, already synchronised, each with the given raw data.
    void addAccounts(int count, std::optional<qint64> clientId, const std::optional<QString>& raw, bool deleted = false)
    {
        temp.run([=](SqlConnection& c) {
            // All rows of one call go in a single transaction, so batches of hundreds are
            // committed at once.
            Transaction transaction(c);
            for (int i = 0; i < count; ++i) {
                auto row = test::accountRow(QStringLiteral("Old name"));
                row.clientId = clientId;
                row.rawData = raw;
                // A balance of 1 and a synced status mark the untouched state, which the apply
                // cases check against.
                row.outstandingCents = 1;
                row.updatedAt = kImported;
                row.syncStatus = QStringLiteral("synced");
                if (deleted)
                    row.deletedAt = std::optional<QDateTime>(kImported);
                c.insert(row);
            }
            transaction.commit();
        });
    }

    std::vector<CollectionAccount> accounts()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts ORDER BY id"));
        });
    }

    // "client:key=header" per saved row, in key order.
    QStringList savedMaps()
    {
        return temp.run([](SqlConnection& c) {
            QStringList lines;
            for (const auto& row : c.selectRows<ClientColumnMap>(
                     QStringLiteral("SELECT * FROM client_column_maps ORDER BY client_id, target_key"))) {
                lines << QStringLiteral("%1:%2=%3").arg(row.clientId).arg(row.targetKey, row.sourceHeader);
                // A saved row stamped with any time other than kNow adds an extra line, so the
                // comparison fails.
                if (row.updatedAt != kNow)
                    lines << QStringLiteral("unexpected time ") + row.updatedAt.toString(Qt::ISODate);
            }
            return lines;
        });
    }
};

}  // namespace

class TestColumnRemap : public QObject {
    Q_OBJECT

private slots:
    void saveColumnMapReplacesTheClientsMap();
    void failedSaveKeepsTheOldMap();
    void decodeRaw_data();
    void decodeRaw();
    void decodeRawRefusesWhatIsNoObject_data();
    void decodeRawRefusesWhatIsNoObject();
    void rawDataOfAnImportDecodesBack();
    void updateFromMap_data();
    void updateFromMap();
    void remappedTextsAreCleaned_data();
    void remappedTextsAreCleaned();
    void applyWithoutMapOrAccountsWritesNothing();
    void applyUpdatesEveryLiveAccountOfTheClient();
    void applyIsAllOrNothing();
};

void TestColumnRemap::saveColumnMapReplacesTheClientsMap()
{
    Fixture f;
    // Client 4's map must survive every later change to client 3's map.
    await(f.remap.saveColumnMap(4, {{QStringLiteral("customerName"), QStringLiteral("Other")}}));
    await(f.remap.saveColumnMap(kClient, {{QStringLiteral("customerName"), QStringLiteral("Debtor")},
                                          {QStringLiteral("phone"), QStringLiteral("Tel")}}));
    // This save replaces client 3's whole map. phone (no header) and email (blank header) are
    // dropped, the header is trimmed of the no-break space and other spaces, and the unknown key
    // anyKey is stored as given.
    await(f.remap.saveColumnMap(kClient, {{QStringLiteral("customerName"), text("\u00A0 Borrower ")},
                                          {QStringLiteral("phone"), std::nullopt},
                                          {QStringLiteral("email"), QStringLiteral("   ")},
                                          {QStringLiteral("anyKey"), QStringLiteral("Kept as given")}}));
    QCOMPARE(f.savedMaps(), (QStringList{"3:anyKey=Kept as given", "3:customerName=Borrower", "4:customerName=Other"}));

    // Blank headers everywhere: the client has no saved map any more.
    await(f.remap.saveColumnMap(
        kClient, {{QStringLiteral("customerName"), QStringLiteral(" ")}, {QStringLiteral("phone"), std::nullopt}}));
    QCOMPARE(f.savedMaps(), QStringList{"4:customerName=Other"});
}

void TestColumnRemap::failedSaveKeepsTheOldMap()
{
    Fixture f;
    await(f.remap.saveColumnMap(kClient, {{QStringLiteral("customerName"), QStringLiteral("Debtor")}}));
    // The trigger refuses any map row for target key email.
    f.temp.run([](SqlConnection& c) {
        c.execute(QStringLiteral("CREATE TRIGGER no_email BEFORE INSERT ON client_column_maps "
                                 "WHEN NEW.target_key = 'email' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.remap.saveColumnMap(
                                                kClient, {{QStringLiteral("customerName"), QStringLiteral("Borrower")},
                                                          {QStringLiteral("email"), QStringLiteral("Mail")}})));
    // The failed save leaves the earlier map whole. The customerName header was not changed to
    // Borrower, so the delete and insert happen together or not at all.
    QCOMPARE(f.savedMaps(), QStringList{"3:customerName=Debtor"});
}

void TestColumnRemap::decodeRaw_data()
{
    QTest::addColumn<std::optional<QString>>("raw");
    QTest::addColumn<RawRecord>("record");
    // A missing value, an empty string and an empty object all decode to an empty record.
    QTest::newRow("none") << std::optional<QString>() << RawRecord{};
    QTest::newRow("empty text") << std::optional<QString>(QString()) << RawRecord{};
    QTest::newRow("empty object") << std::optional<QString>(QStringLiteral("{}")) << RawRecord{};
    // Keys keep the stored order (Zeta stays first), and non-string values become their JSON text.
    // For example, 1234.5 becomes "1234.5", true becomes "true", null becomes "null", and the
    // array becomes compact JSON.
    QTest::newRow("stored order and text forms")
        << std::optional<QString>(
               text(R"({"Zeta":"Peña","Amount":1234.5,"Count":12,"Flag":true,"Gone":null,"List":[1,"a"]})"))
        << RawRecord{{"Zeta", text("Peña")}, {"Amount", "1234.5"}, {"Count", "12"},
                     {"Flag", "true"},       {"Gone", "null"},     {"List", R"([1,"a"])"}};
}

void TestColumnRemap::decodeRaw()
{
    QFETCH(std::optional<QString>, raw);
    QFETCH(RawRecord, record);
    QCOMPARE(ColumnRemap::decodeRaw(raw), record);
}

void TestColumnRemap::decodeRawRefusesWhatIsNoObject_data()
{
    QTest::addColumn<QString>("raw");
    QTest::newRow("broken JSON") << QStringLiteral(R"({"Name":)");
    QTest::newRow("array") << QStringLiteral(R"(["Name"])");
    QTest::newRow("string") << QStringLiteral(R"("Name")");
    QTest::newRow("blank") << QStringLiteral(" ");
}

void TestColumnRemap::decodeRawRefusesWhatIsNoObject()
{
    QFETCH(QString, raw);
    QVERIFY_THROWS_EXCEPTION(RawDataError, ColumnRemap::decodeRaw(raw));
}

// The import writes raw data with its own JSON writer; whatever a cell holds must come back.
void TestColumnRemap::rawDataOfAnImportDecodesBack()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("list.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One data row holds a quoted comma, doubled quotes, a backslash, an embedded newline and tab,
    // a control character, and non-ASCII text in a header and a cell.
    file.write("Customer Name,Note,Ref,Ñame \xF0\x9F\x98\x80\n"
               "\"Dela Cruz, \"\"JR\"\"\",\"back\\slash\nnew\tline\x01\",7,\xC3\xA9\xF0\x9F\x98\x80\n");
    file.close();
    const ParseResult parsed = MasterlistImport::parseMasterlist(file.fileName(), {});
    QCOMPARE(parsed.rows.size(), qsizetype(1));
    // rawData holds the bytes that decodeRaw reads as UTF-8. The decoded record must give back
    // every cell as the file had it.
    const RawRecord record = ColumnRemap::decodeRaw(QString::fromUtf8(*parsed.rows.front().rawData));
    QCOMPARE(record, (RawRecord{{"Customer Name", "Dela Cruz, \"JR\""},
                                {"Note", text("back\\slash\nnew\tline\x01")},
                                {"Ref", "7"},
                                {text("Ñame 😀"), text("é😀")}}));
}

void TestColumnRemap::updateFromMap_data()
{
    QTest::addColumn<RawRecord>("raw");
    QTest::addColumn<ColumnMap>("columnMap");
    QTest::addColumn<CollectionAccountsCompanion>("update");

    // A record shared by most rows. Its "Customer Name" header is never mapped.
    const RawRecord raw{
        {"Debtor", " Ben Reyes "}, {"BALANCE", "1,500.25"}, {"Days", "45"}, {"Due", "2024-01-05"},
        {"Tel", "0917"},           {"Street", "X"},         {"City", "Y"},  {"Customer Name", "Alias Name"}};

    // An empty map changes nothing but updatedAt, even though the record has a header named like
    // the name field.
    QTest::newRow("unmapped fields stay, even with an alias header") << raw << ColumnMap{} << updateAtNow();

    auto mapped = updateAtNow();
    // Headers are matched ignoring case and surrounding spaces. "1,500.25" gives 150025 cents, 45
    // aging days give dpd bucket "60", and the due date becomes midnight UTC.
    mapped.customerName = QStringLiteral("Ben Reyes");
    mapped.outstandingCents = 150025;
    mapped.agingDays = 45;
    mapped.dpdBucket = QStringLiteral("60");
    mapped.paymentDueDate = std::optional<QDateTime>(QDateTime(QDate(2024, 1, 5), QTime(0, 0), Qt::UTC));
    mapped.phone = std::optional<QString>(QStringLiteral("0917"));
    QTest::newRow("letter case of the saved header does not matter") << raw
                                                                     << ColumnMap{{"customerName", "debtor"},
                                                                                  {"outstandingCents", " balance "},
                                                                                  {"agingDays", "DAYS"},
                                                                                  {"paymentDueDate", "Due"},
                                                                                  {"phone", "Tel"}}
                                                                     << mapped;

    auto missing = updateAtNow();
    // The mapped headers are absent from the record, so each field is cleared: the balance goes to
    // 0, the optionals become empty, and aging 0 gives bucket "current". customerName stays unset
    // rather than cleared.
    missing.minDueCents = 0;
    missing.lastPaymentDate = std::optional<QDateTime>();
    missing.email = std::optional<QString>();
    missing.agingDays = 0;
    missing.dpdBucket = QStringLiteral("current");
    QTest::newRow("mapped headers the record lacks clear the field, but never the name")
        << raw
        << ColumnMap{{"customerName", "Borrower"},
                     {"minDueCents", "Min"},
                     {"lastPaymentDate", "Paid on"},
                     {"email", "Mail"},
                     {"agingDays", "Aging"}}
        << missing;

    auto blank = updateAtNow();
    // A blank TIN and an unparseable date both become empty optionals, while the mapped name is
    // kept.
    blank.customerName = QStringLiteral("Kept");
    blank.tin = std::optional<QString>();
    blank.dateOfBirth = std::optional<QDateTime>();
    QTest::newRow("blank and unreadable values count as none")
        << RawRecord{{"Name", "Kept"}, {"TIN", "  "}, {"Born", "someday"}}
        << ColumnMap{{"customerName", "Name"}, {"tin", "TIN"}, {"dateOfBirth", "Born"}} << blank;

    auto address = updateAtNow();
    // address1 and address2 both read Street, and the result still holds X only once, joined with
    // City as "X, Y".
    address.address = std::optional<QString>(QStringLiteral("X, Y"));
    QTest::newRow("address from the mapped parts only")
        << raw << ColumnMap{{"address2", "Street"}, {"address3", "City"}, {"address1", "Street"}} << address;

    auto noAddress = updateAtNow();
    // A mapped address part whose header the record lacks clears the address.
    noAddress.address = std::optional<QString>();
    QTest::newRow("mapped address parts without values clear it")
        << raw << ColumnMap{{"address1", "Nowhere"}} << noAddress;

    auto lastWins = updateAtNow();
    lastWins.branch = std::optional<QString>(QStringLiteral("second"));
    // The record has two keys that differ only in case. The lookup ignores case and takes the
    // later one.
    QTest::newRow("keys differing in case: the later wins")
        << RawRecord{{"Branch", "first"}, {"BRANCH", "second"}} << ColumnMap{{"branch", "Branch"}} << lastWins;
}

void TestColumnRemap::updateFromMap()
{
    QFETCH(RawRecord, raw);
    QFETCH(ColumnMap, columnMap);
    QFETCH(CollectionAccountsCompanion, update);
    const auto actual = ColumnRemap::updateFromMap(raw, columnMap, kNow);
    // Comparing toString first gives a readable diff on failure. The == check then covers every
    // field.
    QCOMPARE(actual.toString(), update.toString());
    QVERIFY(actual == update);
}

// The raw data keeps cells as the file had them; every text that remapping writes from it is
// cleaned as the import cleans it.
void TestColumnRemap::remappedTextsAreCleaned_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("plain");
    // One row for each text-type MlField and each hidden-character sample from
    // test::hiddenCharacterTexts.
    for (const MlField& field : MlField::all()) {
        if (field.type != MlType::text)
            continue;
        for (const auto& hidden : test::hiddenCharacterTexts())
            QTest::addRow("%s, %s", qPrintable(field.key), hidden.kind) << field.key << hidden.text << hidden.plain;
    }
}

void TestColumnRemap::remappedTextsAreCleaned()
{
    QFETCH(QString, key);
    QFETCH(QString, cell);
    QFETCH(QString, plain);
    const bool isName = key == QStringLiteral("customerName");
    const RawRecord raw{{"Name", "Ana"}, {"Source", cell}};
    // For customerName the cell is the name itself. Other keys also map the name from Name, so the
    // update carries a name alongside the tested field.
    const ColumnMap map = isName ? ColumnMap{{key, "Source"}} : ColumnMap{{"customerName", "Name"}, {key, "Source"}};
    const auto update = ColumnRemap::updateFromMap(raw, map, kNow);
    // All address parts are written into the single address column, so the cleaned text is read
    // from there.
    const QString column = key.startsWith(QStringLiteral("address")) ? QStringLiteral("address") : key;
    QCOMPARE(test::columnText(update, column), std::optional(plain));
}

void TestColumnRemap::applyWithoutMapOrAccountsWritesNothing()
{
    Fixture f;
    f.addAccounts(2, kClient, QStringLiteral(R"({"Debtor":"Ben"})"));
    // With no saved map for kClient, the apply changes 0 accounts.
    QCOMPARE(await(f.remap.applyMappingToExisting(kClient, kActor)), qint64(0));
    await(f.remap.saveColumnMap(5, {{QStringLiteral("customerName"), QStringLiteral("Debtor")}}));
    // Client 5 has a map but no accounts, so the count is also 0.
    QCOMPARE(await(f.remap.applyMappingToExisting(5, kActor)), qint64(0));
    for (const CollectionAccount& account : f.accounts()) {
        QCOMPARE(account.customerName, QStringLiteral("Old name"));
        QCOMPARE(account.updatedAt, kImported);
    }
    // Neither apply writes an audit entry.
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
}

void TestColumnRemap::applyUpdatesEveryLiveAccountOfTheClient()
{
    Fixture f;
    const QString raw = QStringLiteral(R"({"Debtor":"Ben","Balance":"7"})");
    // Sets up 600 + 401 live accounts of kClient, plus one deleted account and one of client 4,
    // which gives 1001 targets.
    f.addAccounts(600, kClient, raw);
    f.addAccounts(1, kClient, raw, true);
    f.addAccounts(1, 4, raw);
    f.addAccounts(401, kClient, raw);
    await(f.remap.saveColumnMap(kClient, {{QStringLiteral("customerName"), QStringLiteral("Debtor")},
                                          {QStringLiteral("outstandingCents"), QStringLiteral("Balance")}}));

    // The red confirmation names how many balances the apply resets, before anything changes.
    QCOMPARE(await(f.remap.accountsToReset(kClient)), qint64(1001));
    // A client with no accounts gives 0.
    QCOMPARE(await(f.remap.accountsToReset(99)), qint64(0));

    std::vector<std::pair<qint64, qint64>> reports;
    // The callback gets (done, total) after every 500 accounts and once at the end, so 1001
    // accounts give three reports.
    QCOMPARE(await(f.remap.applyMappingToExisting(
                 kClient, kActor, [&reports](qint64 done, qint64 total) { reports.emplace_back(done, total); })),
             qint64(1001));
    QCoreApplication::processEvents();  // the reports are posted to this thread
    QCOMPARE(reports, (std::vector<std::pair<qint64, qint64>>{{500, 1001}, {1000, 1001}, {1001, 1001}}));
    qint64 updated = 0;
    for (const CollectionAccount& account : f.accounts()) {
        const bool touched = account.clientId == kClient && !account.deletedAt;
        QCOMPARE(account.customerName, touched ? QStringLiteral("Ben") : QStringLiteral("Old name"));
        // The raw balance "7" becomes 700 cents.
        QCOMPARE(account.outstandingCents, touched ? qint64(700) : qint64(1));
        QCOMPARE(account.updatedAt, touched ? kNow : kImported);
        // A rewritten account goes to the other PCs at the next synchronisation.
        QCOMPARE(account.syncStatus, touched ? QStringLiteral("pending") : QStringLiteral("synced"));
        // The raw data is only read, never rewritten.
        QCOMPARE(account.rawData, std::optional<QString>(raw));
        updated += touched ? 1 : 0;
    }
    QCOMPARE(updated, qint64(1001));
    // One entry for the whole run, with no entity id. Its fields read action, entity, id, actor
    // id, actor name and message.
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{"remap|collection_account|-|user-1|Ana Cruz|Applied column mapping to 1001 account(s)."});
}

void TestColumnRemap::applyIsAllOrNothing()
{
    Fixture f;
    f.addAccounts(700, kClient, QStringLiteral(R"({"Debtor":"Ben"})"));
    // One account has raw data that is not JSON. The ten accounts below have none at all, which
    // decodeRaw treats as an empty record.
    f.addAccounts(1, kClient, QStringLiteral("not json"));
    f.addAccounts(10, kClient, std::nullopt);
    await(f.remap.saveColumnMap(kClient, {{QStringLiteral("customerName"), QStringLiteral("Debtor")}}));

    // The single unreadable record makes the whole apply throw, and none of the 700 readable
    // accounts is changed.
    QVERIFY_THROWS_EXCEPTION(RawDataError, await(f.remap.applyMappingToExisting(kClient, kActor)));
    for (const CollectionAccount& account : f.accounts()) {
        QCOMPARE(account.customerName, QStringLiteral("Old name"));
        QCOMPARE(account.updatedAt, kImported);
    }
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
    // The remap keeps its statement journals in memory only while it runs, also when it fails.
    const qint64 tempStore = f.temp.db().runAndWait([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("PRAGMA temp_store"))->integer(u"temp_store").value_or(-1);
    });
    // 0 is SQLite's default temp_store setting, so the in-memory setting was reset even though the
    // run failed.
    QCOMPARE(tempStore, qint64(0));
}

QTEST_GUILESS_MAIN(TestColumnRemap)
#include "tst_column_remap.moc"
