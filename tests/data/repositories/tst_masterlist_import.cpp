/*
 * Tests the masterlist import, from parsing a CSV file or workbook into rows, through the pipeline
 * that reads, converts and hands on chunks, to saving accounts with progress reports, replacement
 * of earlier accounts and audit entries. Parsing tests call parseMasterlist and companionFromMap
 * directly on files written to a temporary directory. Import tests use a Fixture: a temporary
 * database with a stored super admin and an import whose clock returns kNow. Pipeline tests drive
 * MasterlistPipeline with converters that only count rows or take names. Failure tests check that
 * accounts, activities, the audit trail, the schema and index integrity stay as before.
 */
#include "core/collections/text_trim.h"
#include "core/platform/background_priority.h"
#include "data/database/account_search_index.h"
#include "data/database/activity_day_figures.h"
#include "data/database/database_changes.h"
#include "data/repositories/collections_deletion.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/column_remap.h"
#include "data/repositories/masterlist_import.h"
#include "data/repositories/masterlist_pipeline.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/hidden_characters.h"
#include "support/schema_dump.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "support/xlsx_fixture.h"
#include "tables/client_column_maps_table.h"
#include "tables/clients_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"
#include "tables/message_templates_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <variant>

using namespace virav;
using test::await;
using test::awaitOnUiThread;

// These types travel through QTest data columns and the import result comparisons, which need them
// registered as metatypes.
Q_DECLARE_METATYPE(ColumnMap)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(ImportResult)
Q_DECLARE_METATYPE(std::vector<virav::MlFieldId>)

namespace {

// The fixed clock of every Fixture's import: created, updated and removal stamps are compared
// against it exactly.
const QDateTime kNow(QDate(2026, 3, 15), QTime(9, 30, 0));
// Its id and name appear in the audit lines that the import writes, as "user-1|Ana Cruz".
const Actor kActor{QStringLiteral("user-1"), QStringLiteral("Ana Cruz")};

// Parsed dates come out as midnight UTC, so expected dates are built the same way.
QDateTime utcDate(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

// Writes test files into a temporary directory that is removed along with the object.
class Files {
public:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // qFatal stops the run, so no test goes on with a file that was only partly written.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Each call gets a new name, list1.csv, list2.csv and so on, so several lists in one test
    // never overwrite each other.
    QString csv(const QByteArray& text) { return write(QStringLiteral("list%1.csv").arg(++count_), text); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    int count_ = 0;
};

// The Files object, and with it the file, is discarded on return, after parsing has finished
// reading.
ParseResult parseCsv(const QByteArray& text, const ColumnMap& columnMap = {})
{
    Files files;
    return MasterlistImport::parseMasterlist(files.csv(text), columnMap);
}

// A list of customers "Customer 1" to "Customer <count>".

QByteArray customersCsv(int count)
{
    // Customer i owes i in the OS column, which the import stores as i hundred cents.
    QByteArray text = "Customer Name,OS\n";
    for (int i = 1; i <= count; ++i)
        text += "Customer " + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
    return text;
}

// <rows> data rows in which every row whose number is a multiple of skipEvery has no customer
// name; the others are "Customer <number>". A row is padded to about 250 bytes, so a few thousand
// rows fill more than the reader's first piece of text.
QByteArray paddedCsv(int rows, int skipEvery)
{
    const QByteArray padding(200, 'p');
    QByteArray text = "Customer Name,OS,Notes\n";
    for (int i = 1; i <= rows; ++i) {
        // A skipEvery of 0 disables skipping; with 9000 rows and 7, rows 7, 14 and so on up to
        // 8995 lose their name, which is 1285 rows.
        const bool skipped = skipEvery > 0 && i % skipEvery == 0;
        text += (skipped ? QByteArray() : "Customer " + QByteArray::number(i)) + "," + QByteArray::number(i) + "," +
                padding + "\n";
    }
    return text;
}

// A worksheet of <rows> named customers whose XML breaks after the last of them.
QByteArray brokenSheetRows(int rows)
{
    // The header sits in row 1, so the customers run from row 2 to row rows + 1 and their numbers
    // start at 2.
    QByteArray xml = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Customer Name</t></is></c></row>";
    const QByteArray padding(200, 'p');
    for (int i = 2; i <= rows + 1; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Customer " + n +
               "</t></is></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>" + padding + "</t></is></c></row>";
    }
    return xml + "<row r=\"0\"><c r=\"A0\"><v>1</v></row>";  // <c> never closed
}

// Members are built in declaration order: the database first, then the stored actor written into
// it, then the import bound to it.
struct Fixture {
    test::TempDatabase temp;
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), kActor);
    MasterlistImport import{temp.db(), [] { return kNow; }};
    Files files;

    std::vector<CollectionAccount> accounts()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts ORDER BY id"));
        });
    }

    qint64 count(const QString& table)
    {
        // The table name comes from the test's own fixed list.
        return temp.run([table](SqlConnection& c) {
            // The text is appended after FROM as it stands, so callers also pass a table followed
            // by a WHERE clause.
            return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->integer(u"n").value_or(0);
        });
    }

    void execute(const QString& sql)
    {
        temp.run([sql](SqlConnection& c) { c.execute(sql); });
    }

    // The live accounts' names in id order.
    QStringList liveNames()
    {
        QStringList names;
        for (const CollectionAccount& account : accounts()) {
            if (!account.deletedAt)
                names << account.customerName;
        }
        return names;
    }

    // Every row of a query, each as its columns joined by "|".
    QStringList rowsOf(const QString& sql)
    {
        return temp.run([sql](SqlConnection& c) { return test::selectedRows(c, sql); });
    }

    // Two earlier accounts, one with an activity, that a replacing import removes.
    void addEarlierAccounts()
    {
        // The activity is tied to the first account by its uuid, so the replacement must remove it
        // along with that account.
        const auto first = test::accountRow(QStringLiteral("Earlier One"));
        test::insertRow(temp, first);
        test::insertRow(temp, test::accountRow(QStringLiteral("Earlier Two")));
        test::insertRow(temp, test::activityRow(first.uuid.value(), QStringLiteral("call")));
    }

    // <count> accounts "Filler 1" to "Filler <count>", which no search of the tests names.
    void addFillers(int count)
    {
        temp.run([count](SqlConnection& c) {
            // The recursive query counts from 1 while i is below count and inserts one account per
            // number, with uuids filler-1, filler-2 and so on.
            c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                     " INSERT INTO collection_accounts (uuid, customer_name)"
                                     " SELECT 'filler-' || i, 'Filler ' || i FROM n"),
                      {qint64(count)});
        });
    }

    // Every index and trigger of the accounts table as "name|statement", by name.
    QStringList accountSchema()
    {
        return temp.run([](SqlConnection& c) {
            QStringList schema;
            // Comparing this list before and after an import shows that every index and trigger
            // dropped for it came back with the same definition.
            for (const ResultRow& row : c.select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type IN "
                                                                "('index', 'trigger') AND tbl_name = "
                                                                "'collection_accounts' ORDER BY name")))
                schema << row.text(u"name").value_or(QString()) + QLatin1Char('|') +
                              row.text(u"sql").value_or(QString());
            return schema;
        });
    }

    // The database's own check that every index holds exactly the entries of the rows.
    QStringList integrity()
    {
        return temp.run([](SqlConnection& c) {
            QStringList messages;
            // A sound database gives a single row reading "ok"; each fault adds a message row
            // instead.
            for (const ResultRow& row : c.select(QStringLiteral("PRAGMA integrity_check")))
                messages << row.text(u"integrity_check").value_or(QString());
            return messages;
        });
    }

    // Where the index stands in the schema (0: missing): an index made anew goes to its end.
    qint64 schemaPlaceOf(const QString& index)
    {
        return temp.run([index](SqlConnection& c) {
            // Dropping and creating an index gives its schema entry a new rowid, so a changed
            // place shows the index was made anew.
            const auto row =
                c.selectFirst(QStringLiteral("SELECT rowid AS place FROM sqlite_master WHERE name = ?"), {index});
            return row ? row->integer(u"place").value_or(0) : 0;
        });
    }

    ImportResult importFile(const QString& path, bool replace = false, std::optional<qint64> clientId = std::nullopt,
                            const std::optional<QString>& clientName = std::nullopt)
    {
        // No progress callback is passed; the wait on the UI thread gives up after thirty seconds.
        return awaitOnUiThread(import.importMasterlistFile(path, kActor, clientName, clientId, {}, replace), 30000);
    }
};

}  // namespace

class TestMasterlistImport : public QObject {
    Q_OBJECT

private slots:
    void columnResolution_data();
    void columnResolution();
    void agingGivesTheBucket_data();
    void agingGivesTheBucket();
    void addressJoinsDistinctParts_data();
    void addressJoinsDistinctParts();
    void rawDataKeepsEveryNonEmptyPair_data();
    void rawDataKeepsEveryNonEmptyPair();
    void rowsWithoutNameAreSkipped();
    void namesKeepNoControlCharacters_data();
    void namesKeepNoControlCharacters();
    void everyTextFieldIsCleanedAndTheRawCellKept_data();
    void everyTextFieldIsCleanedAndTheRawCellKept();
    void importStoresEveryTextPlain();
    void workbookTextsMissingFromTheListAreToldApart_data();
    void workbookTextsMissingFromTheListAreToldApart();
    void emptyFilesGiveNothing();
    void everyFieldIsConverted();
    void workbookIsReadLikeCsv();
    void companionFromMapFillsTheImportColumnsOnly();

    void importSavesAccountsWithClientAndAudit();
    void importNamesTheMainFieldsNoColumnFed_data();
    void importNamesTheMainFieldsNoColumnFed();
    void importStoresTheRawDataThatParsingGives();
    void progressFollowsEveryBatchOnTheCallingThread();
    void replaceRemovesEarlierAccountsAndHistory();
    void replaceMakesAnewTheAccountsOfTheSameNumber();
    void replacingAListOverItselfKeepsEveryUuid();
    void replacingKeepsDayFiguresAndSearchAsARecount();
    void importedAccountsAreFoundBySearch_data();
    void importedAccountsAreFoundBySearch();
    void largeImportMatchesTheOrdinaryPath_data();
    void largeImportMatchesTheOrdinaryPath();
    void listWithoutAccountsChangesNothing();
    void failureWhileSavingChangesNothing_data();
    void failureWhileSavingChangesNothing();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void readFailureMidFileUndoesEverything_data();
    void readFailureMidFileUndoesEverything();
    void idsFollowFileOrderAcrossChunks();
    void wideRowsMakeShortChunks();
    void readingOnOneCoreHandsOnEveryRow_data();
    void readingOnOneCoreHandsOnEveryRow();
    void convertingRunsBelowTheThreadTakingTheChunks();
    void progressSequenceIsExact_data();
    void progressSequenceIsExact();
    void savedColumnMapIsUsed();
    void deleteAllKeepsClientsAndSettings();
};

// ---------------------------------------------------------------- parsing

void TestMasterlistImport::columnResolution_data()
{
    // name is empty when the only data row must be skipped; outstanding is in cents, so an OS of 5
    // gives 500.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<ColumnMap>("columnMap");
    QTest::addColumn<QString>("name");  // "" when the row is skipped
    QTest::addColumn<QString>("accountNo");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<qint64>("outstanding");

    QTest::newRow("aliases as written") << QByteArray("Customer Name,Account No,Card No,OS\nAna,A1,C1,5\n")
                                        << ColumnMap{} << "Ana"
                                        << "A1"
                                        << "C1" << qint64(500);
    QTest::newRow("match form trims and ignores case")
        << QByteArray("  CUSTOMER NAME ,account NO\nAna,A1\n") << ColumnMap{} << "Ana"
        << "A1"
        << "" << qint64(0);
    QTest::newRow("normalised alias") << QByteArray("CUSTOMER_NAME,Loan-ID\nAna,L9\n") << ColumnMap{} << "Ana"
                                      << "L9"
                                      << "" << qint64(0);
    // "Name" is no alias of the customer name, so the file has no name column and its one row is
    // skipped.
    QTest::newRow("Name alone is no customer name") << QByteArray("Name,Account No\nAna,A1\n") << ColumnMap{} << ""
                                                    << ""
                                                    << "" << qint64(0);
    // agreement_id is an alias of both the account number and the card number, so one cell fills
    // both fields.
    QTest::newRow("one column feeds two fields")
        << QByteArray("customer name,agreement_id\nAna,AG7\n") << ColumnMap{} << "Ana"
        << "AG7"
        << "AG7" << qint64(0);
    // The os column holds 1 and the outstanding amount column holds 2, and 200 comes out: the
    // alias order decides, not the column order.
    QTest::newRow("earlier alias wins over earlier column")
        << QByteArray("customer name,os,outstanding amount\nAna,1,2\n") << ColumnMap{} << "Ana"
        << ""
        << "" << qint64(200);
    // os_current written exactly, holding 2, beats OS-CURRENT, which only matches once normalised,
    // so 200 comes out.
    QTest::newRow("exact alias wins over normalised one")
        << QByteArray("customer name,OS-CURRENT,os_current\nAna,1,2\n") << ColumnMap{} << "Ana"
        << ""
        << "" << qint64(200);
    QTest::newRow("a repeated header gives its first column")
        << QByteArray("customer name,os,os\nAna,1,2\n") << ColumnMap{} << "Ana"
        << ""
        << "" << qint64(100);
    // The saved " DEBTOR " matches the Debtor header trimmed and ignoring case, and Balance 7
    // gives 700 over the OS column's 9.
    QTest::newRow("saved header wins over the aliases")
        << QByteArray("Customer Name,Debtor,Balance,OS\nAna,Ben,7,9\n")
        << ColumnMap{{QStringLiteral("customerName"), QStringLiteral(" DEBTOR ")},
                     {QStringLiteral("outstandingCents"), QStringLiteral("balance")}}
        << "Ben"
        << ""
        << "" << qint64(700);
    // The saved Debtor header is absent from the file and the saved balance header is blank, so
    // the aliases give the name and OS 9 gives 900.
    QTest::newRow("saved header missing from the file falls back")
        << QByteArray("Customer Name,OS\nAna,9\n")
        << ColumnMap{{QStringLiteral("customerName"), QStringLiteral("Debtor")},
                     {QStringLiteral("outstandingCents"), QStringLiteral("  ")}}
        << "Ana"
        << ""
        << "" << qint64(900);
}

void TestMasterlistImport::columnResolution()
{
    QFETCH(QByteArray, csv);
    QFETCH(ColumnMap, columnMap);
    QFETCH(QString, name);
    QFETCH(QString, accountNo);
    QFETCH(QString, cardNo);
    QFETCH(qint64, outstanding);

    const ParseResult result = parseCsv(csv, columnMap);
    // A skipped case must leave no row and count exactly one skipped row.
    if (name.isEmpty()) {
        QCOMPARE(result.rows.size(), qsizetype(0));
        QCOMPARE(result.skipped, qint64(1));
        return;
    }
    QCOMPARE(result.rows.size(), qsizetype(1));
    const ParsedRow& row = result.rows.front();
    const auto orNone = [](const QString& text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    QCOMPARE(row.customerName, name);
    QCOMPARE(row.accountNo, orNone(accountNo));
    QCOMPARE(row.cardNo, orNone(cardNo));
    QCOMPARE(row.outstandingCents, outstanding);
}

void TestMasterlistImport::agingGivesTheBucket_data()
{
    QTest::addColumn<QByteArray>("aging");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("bucket");
    // In these rows the bucket is the days rounded up to a multiple of thirty: 45 gives 60, 30
    // stays 30, 151 gives 180.
    QTest::newRow("45") << QByteArray("45") << qint64(45) << "60";
    QTest::newRow("30") << QByteArray("30") << qint64(30) << "30";
    QTest::newRow("151") << QByteArray("151") << qint64(151) << "180";
    QTest::newRow("zero") << QByteArray("0") << qint64(0) << "current";
    QTest::newRow("negative") << QByteArray("-4") << qint64(-4) << "current";
    QTest::newRow("empty") << QByteArray("") << qint64(0) << "current";
    // 45.0 is not read as a whole number, so it counts as zero days, like an empty cell.
    QTest::newRow("45.0 is no whole number") << QByteArray("45.0") << qint64(0) << "current";
}

void TestMasterlistImport::agingGivesTheBucket()
{
    QFETCH(QByteArray, aging);
    QFETCH(qint64, days);
    QFETCH(QString, bucket);
    const ParseResult result = parseCsv("Customer Name,DPD\nAna," + aging + "\n");
    QCOMPARE(result.rows.size(), qsizetype(1));
    QCOMPARE(result.rows.front().agingDays, days);
    QCOMPARE(result.rows.front().dpdBucket, bucket);
}

void TestMasterlistImport::addressJoinsDistinctParts_data()
{
    QTest::addColumn<QByteArray>("parts");
    QTest::addColumn<std::optional<QString>>("address");
    // The three address columns are joined with ", " after dropping empty parts and parts seen
    // before.
    QTest::newRow("repeat left out") << QByteArray("X,X,Y") << std::optional<QString>(QStringLiteral("X, Y"));
    QTest::newRow("empty left out") << QByteArray("X,,Y") << std::optional<QString>(QStringLiteral("X, Y"));
    // " X " trims to X and is dropped as a repeat, while lower-case x is kept, since the
    // comparison respects case.
    QTest::newRow("comparison is exact") << QByteArray("X,x, X ") << std::optional<QString>(QStringLiteral("X, x"));
    QTest::newRow("third only") << QByteArray(",,Z") << std::optional<QString>(QStringLiteral("Z"));
    // When every part is blank, the address is left empty rather than an empty string.
    QTest::newRow("nothing") << QByteArray(", ,") << std::optional<QString>();
}

void TestMasterlistImport::addressJoinsDistinctParts()
{
    QFETCH(QByteArray, parts);
    QFETCH(std::optional<QString>, address);
    const ParseResult result = parseCsv("Customer Name,Address,Address 2,ADDRESS3\nAna," + parts + "\n");
    QCOMPARE(result.rows.size(), qsizetype(1));
    QCOMPARE(result.rows.front().address, address);
}

void TestMasterlistImport::rawDataKeepsEveryNonEmptyPair_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<std::optional<QByteArray>>("rawData");
    const auto json = [](const char* utf8) { return std::optional<QByteArray>(utf8); };

    // The row is not quoted, so "1,200" splits into two cells: Balance gets " 1", trimmed to "1",
    // and "200 " falls past the two headers.
    QTest::newRow("compact, trimmed, case kept")
        << QByteArray("Customer Name , Balance\n Ana , 1,200 \n") << json(R"({"Customer Name":"Ana","Balance":"1"})");
    QTest::newRow("letters beyond ASCII as they are") << QByteArray("Customer Name,Dirección\nPeña,Parañaque\n")
                                                      << json(R"({"Customer Name":"Peña","Dirección":"Parañaque"})");
    // The cell under the blank header, holding "lost", is dropped, and so is the empty Notes cell.
    QTest::newRow("empty cells and blank headers left out")
        << QByteArray("Customer Name,,Notes,Extra\nAna,lost,,x\n") << json(R"({"Customer Name":"Ana","Extra":"x"})");
    // A repeated header keeps the place of its first non-empty pair but takes the later cell's
    // value: Ref stays before Other and holds r2.
    QTest::newRow("repeated header: first place, later value")
        << QByteArray("Customer Name,Ref,Other,Ref\nAna,r1,o,r2\n")
        << json(R"({"Customer Name":"Ana","Ref":"r2","Other":"o"})");
    // An empty later cell does not overwrite the earlier value of the same header.
    QTest::newRow("repeated header: an empty later cell keeps the value")
        << QByteArray("Customer Name,Ref,Ref\nAna,r1,\n") << json(R"({"Customer Name":"Ana","Ref":"r1"})");
    // Here the first Ref cell is empty, so Ref first appears after Other and is placed there.
    QTest::newRow("repeated header: place of the first pair")
        << QByteArray("Customer Name,Ref,Other,Ref\nAna,,o,r2\n")
        << json(R"({"Customer Name":"Ana","Other":"o","Ref":"r2"})");
    // The CSV's doubled quote becomes one quote, which the JSON escapes; the backslash, line break
    // and tab inside the quoted field are escaped as well.
    QTest::newRow("escapes") << QByteArray("Customer Name,Note\n\"Say \"\"hi\"\"\",\"a\\b\nc\td\"\n")
                             << json(R"({"Customer Name":"Say \"hi\"","Note":"a\\b\nc\td"})");
    QTest::newRow("control characters") << QByteArray("Customer Name,Note\nAna,a\x01"
                                                      "b\x1f"
                                                      "c\n")
                                        << json(R"({"Customer Name":"Ana","Note":"a\u0001b\u001fc"})");
    QTest::newRow("cells past the header row left out")
        << QByteArray("Customer Name\nAna,stray\n") << json(R"({"Customer Name":"Ana"})");
}

void TestMasterlistImport::rawDataKeepsEveryNonEmptyPair()
{
    QFETCH(QByteArray, csv);
    QFETCH(std::optional<QByteArray>, rawData);
    const ParseResult result = parseCsv(csv);
    QCOMPARE(result.rows.size(), qsizetype(1));
    QCOMPARE(result.rows.front().rawData, rawData);
}

void TestMasterlistImport::rowsWithoutNameAreSkipped()
{
    const ParseResult result = parseCsv("Customer Name,OS\nAna,1\n ,5\n\n\"\"\nBen,2\n,\n\"\xe2\x80\xae\x01\",3\n");
    // Only the two named rows survive, in file order.
    QCOMPARE(result.rows.size(), qsizetype(2));
    QCOMPARE(result.rows[0].customerName, QStringLiteral("Ana"));
    QCOMPARE(result.rows[1].customerName, QStringLiteral("Ben"));
    // The blank line is no row; the quoted empty field, the lone comma and the name of control
    // characters alone are rows without a name.
    QCOMPARE(result.skipped, qint64(4));
}

// A name prints in letters and goes out in messages: a NUL, a line break or a right-to-left
// override imported with it would cut it short or print "evil" as "live".
void TestMasterlistImport::namesKeepNoControlCharacters_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("name");

    // A NUL is dropped without a space, so the two halves join as AnaCruz.
    QTest::newRow("NUL inside") << QStringLiteral("Ana") + QChar(0) + QStringLiteral("Cruz") << "AnaCruz";
    QTest::newRow("right-to-left override") << QStringLiteral("Ana \u202Elive\u202C") << "Ana live";
    QTest::newRow("isolates and marks") << QStringLiteral("\u2067Ana\u2069 \u200FCruz\u200E") << "Ana Cruz";
    // Line breaks and tabs become single spaces, unlike the other control characters, which are
    // removed.
    QTest::newRow("line break and tab become blanks") << QStringLiteral("Ana\nCruz\tJr") << "Ana Cruz Jr";
    // Controls at the end are removed with no trailing blank left behind.
    QTest::newRow("control at the end") << QStringLiteral("Ana\x7f\u0085") << "Ana";
    // Letters of other scripts and the joiner inside the emoji sequence are kept as they are.
    QTest::newRow("letters of other scripts stay")
        << QStringLiteral("Peña \u0645\u062D\u0645\u062F \U0001F468\u200D\U0001F469")
        << "Peña \u0645\u062D\u0645\u062F \U0001F468\u200D\U0001F469";
}

void TestMasterlistImport::namesKeepNoControlCharacters()
{
    QFETCH(QString, cell);
    QFETCH(QString, name);
    // Each quote inside the text is doubled so that the cell survives CSV quoting; the same cell
    // feeds all three name fields, so each is cleaned alike.
    const auto quoted = [](const QString& text) { return '"' + text.toUtf8().replace('"', "\"\"") + '"'; };
    const QByteArray csv =
        "Customer Name,Spouse Name,Employer Name\n" + quoted(cell) + ',' + quoted(cell) + ',' + quoted(cell) + '\n';
    const ParseResult result = parseCsv(csv);
    QCOMPARE(result.rows.size(), qsizetype(1));
    QCOMPARE(result.rows.front().customerName, name);
    QCOMPARE(result.rows.front().spouseName, std::optional<QString>(name));
    QCOMPARE(result.rows.front().employerName, std::optional<QString>(name));
}

// The account column that an import field fills: the three address parts fill the one address.
QString accountFieldOf(const MlField& field)
{
    const bool addressPart =
        field.id == MlFieldId::address1 || field.id == MlFieldId::address2 || field.id == MlFieldId::address3;
    return addressPart ? QStringLiteral("address") : field.key;
}

QByteArray quotedCsv(const QString& text)
{
    return '"' + text.toUtf8().replace('"', "\"\"") + '"';
}

// Every text an import stores is printed, shown or dialled: none keeps a character that hides or
// reorders what it says. The raw data keeps the cell as the file had it.
void TestMasterlistImport::everyTextFieldIsCleanedAndTheRawCellKept_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("plain");
    // One row per text field and per hidden-character sample; money, number and date fields are
    // not text and are left out.
    for (const MlField& field : MlField::all()) {
        if (field.type != MlType::text)
            continue;
        for (const auto& hidden : test::hiddenCharacterTexts()) {
            QTest::addRow("%s, %s", qPrintable(field.key), hidden.kind) << int(field.id) << hidden.text << hidden.plain;
        }
    }
}

void TestMasterlistImport::everyTextFieldIsCleanedAndTheRawCellKept()
{
    QFETCH(int, field);
    QFETCH(QString, cell);
    QFETCH(QString, plain);
    // Indexing with the id relies on each field's place in MlField::all() being equal to its id's
    // integer value.
    const MlField& tested = MlField::all()[size_t(field)];
    const bool isName = tested.id == MlFieldId::customerName;
    // A row without a customer name is skipped, so every other field is tested in a second column
    // next to the name Ana.
    const QByteArray header = isName ? "customer name" : "customer name," + tested.aliases.front().toUtf8();
    const QByteArray row = isName ? quotedCsv(cell) : "Ana," + quotedCsv(cell);

    const ParseResult result = parseCsv(header + '\n' + row + '\n');
    QCOMPARE(result.rows.size(), qsizetype(1));
    // Converted without a client, as an import without one would be.
    const auto account = MasterlistImport::companionFromMap(result.rows.front(), std::nullopt, std::nullopt, kNow);
    QCOMPARE(test::columnText(account, accountFieldOf(tested)), std::optional(plain));

    const RawRecord raw = ColumnRemap::decodeRaw(test::columnText(account, QStringLiteral("rawData")));
    const auto kept = std::find_if(raw.begin(), raw.end(), [&tested](const auto& pair) {
        // The raw record is keyed by the header as written, which is "customer name" for the name
        // field and the field's first alias otherwise.
        return pair.first ==
               (tested.id == MlFieldId::customerName ? QStringLiteral("customer name") : tested.aliases.front());
    });
    QVERIFY(kept != raw.end());
    // The raw record keeps the cell trimmed but with its hidden characters, where the column holds
    // the plain text.
    QCOMPARE(kept->second, trimText(cell));
}

// Through the whole import: the stored texts of a row whose every text cell hides a right-to-left
// override, and its raw data as the file had it.
void TestMasterlistImport::importStoresEveryTextPlain()
{
    Fixture f;
    // Every text cell starts with this override, followed by a space and the field key, so each
    // stored column can be told apart.
    const QString hidden = QStringLiteral("Addr\u202Essel");
    QByteArray header;
    QByteArray cells;
    for (const MlField& field : MlField::all()) {
        if (field.type != MlType::text)
            continue;
        header += (header.isEmpty() ? "" : ",") + field.aliases.front().toUtf8();
        cells += (cells.isEmpty() ? "" : ",") + quotedCsv(hidden + QLatin1Char(' ') + field.key);
    }
    const ImportResult imported = f.importFile(f.files.csv(header + '\n' + cells + '\n'));
    QCOMPARE(imported.imported, qint64(1));
    QCOMPARE(imported.skipped, qint64(0));
    const auto accounts = f.accounts();
    QCOMPARE(accounts.size(), size_t(1));
    const CollectionAccount& stored = accounts.front();
    // The expected "Addrssel" shows the override removed and nothing put in its place.
    QCOMPARE(stored.phone, std::optional<QString>(QStringLiteral("Addrssel phone")));
    QCOMPARE(stored.address,
             std::optional<QString>(QStringLiteral("Addrssel address1, Addrssel address2, Addrssel address3")));
    // Every text value among the stored columns, except the raw data, is checked; values that are
    // not text are passed over.
    for (const ColumnValue& column : stored.toColumns()) {
        const auto* text = std::get_if<QString>(&std::get<SqlValue>(column.value));
        if (text && column.column->fieldName != QStringLiteral("rawData"))
            QVERIFY2(!test::holdsHiddenCharacters(*text), qPrintable(column.column->sqlName));
    }
    // The raw data alone still holds the cell with its override, as the file had it.
    QVERIFY(stored.rawData && stored.rawData->contains(hidden + QStringLiteral(" phone")));
}

// A workbook whose cells name shared strings that it does not hold: the rows whose customer name
// is lost that way are counted apart from rows left without a name, so the user can be told that
// the file, not the list, is at fault.
void TestMasterlistImport::workbookTextsMissingFromTheListAreToldApart_data()
{
    // Each expected result reads {imported, skipped, skipped for missing text}.
    QTest::addColumn<QByteArray>("dataRows");  // rows 2 on; column A is the name, B the phone
    QTest::addColumn<ImportResult>("expected");

    const auto shared = [](int row, char column, const QByteArray& index) {
        return "<c r=\"" + QByteArray(1, column) + QByteArray::number(row) + "\" t=\"s\"><v>" + index + "</v></c>";
    };
    const auto sheetRow = [](int row, const QByteArray& cells) {
        return "<row r=\"" + QByteArray::number(row) + "\">" + cells + "</row>";
    };
    // The list holds "Customer Name", "Phone" and "Ana": indexes 0 to 2.
    QTest::newRow("three names past the list")
        << sheetRow(2, shared(2, 'A', "2")) + sheetRow(3, shared(3, 'A', "3")) + sheetRow(4, shared(4, 'A', "7")) +
               sheetRow(5, shared(5, 'A', "4000000000"))
        << ImportResult{1, 3, 3};
    // "two" and "-1" are no valid indexes and count as missing text; the row with index 2 is
    // imported.
    QTest::newRow("index that is no number, and a negative one")
        << sheetRow(2, shared(2, 'A', "two")) + sheetRow(3, shared(3, 'A', "-1")) + sheetRow(4, shared(4, 'A', "2"))
        << ImportResult{1, 2, 2};
    // A blank name and a row with no name cell are skipped without counting as missing text; only
    // index 9 does, giving {0, 3, 1}.
    QTest::newRow("blank name is no missing text")
        << sheetRow(2, "<c r=\"A2\" t=\"inlineStr\"><is><t> </t></is></c>" + shared(2, 'B', "2")) +
               sheetRow(3, shared(3, 'B', "2")) + sheetRow(4, shared(4, 'A', "9"))
        << ImportResult{0, 3, 1};
    // Only the name decides a skip: the missing phone text leaves the row imported.
    QTest::newRow("missing phone text skips nothing")
        << sheetRow(2, shared(2, 'A', "2") + shared(2, 'B', "5")) << ImportResult{1, 0, 0};
    // In each row the later cell of column A wins: row 2 gets the name from index 2, row 3 an
    // empty name, which is skipped but not counted as missing.
    QTest::newRow("a later cell of the column replaces the missing one")
        << sheetRow(2, shared(2, 'A', "8") + shared(2, 'A', "2")) +
               sheetRow(3, shared(3, 'A', "2") + "<c r=\"A3\" t=\"inlineStr\"><is><t></t></is></c>")
        << ImportResult{1, 1, 0};
}

void TestMasterlistImport::workbookTextsMissingFromTheListAreToldApart()
{
    QFETCH(QByteArray, dataRows);
    QFETCH(ImportResult, expected);
    Fixture f;
    const QString path = f.files.path(QStringLiteral("list.xlsx"));
    test::XlsxFixture()
        .addSharedStrings("<si><t>Customer Name</t></si><si><t>Phone</t></si><si><t>Ana</t></si>")
        .addSheet(1, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>" + dataRows)
        .write(path);

    const ParseResult parsed = MasterlistImport::parseMasterlist(path, {});
    QCOMPARE(parsed.skipped, expected.skipped);
    QCOMPARE(parsed.skippedMissingText, expected.skippedMissingText);
    // The sheet has no column for most main fields; what this test follows is the rows it kept.
    ImportResult imported = f.importFile(path);
    // The unmatched fields are cleared, so the comparison covers only the counts.
    imported.unmatched.clear();
    QCOMPARE(imported, expected);
}

void TestMasterlistImport::emptyFilesGiveNothing()
{
    // An empty file and a file with a header alone both give no rows and no skips.
    for (const QByteArray& text : {QByteArray(), QByteArray("Customer Name,OS\n")}) {
        const ParseResult result = parseCsv(text);
        QCOMPARE(result.rows.size(), qsizetype(0));
        QCOMPARE(result.skipped, qint64(0));
    }
}

void TestMasterlistImport::everyFieldIsConverted()
{
    QByteArray header;
    QByteArray cells;
    for (const MlField& field : MlField::all()) {
        // Each field's first alias becomes a header; the trailing comma leaves an empty last
        // column.
        header += field.aliases.front().toUtf8() + ",";
        switch (field.type) {
        case MlType::text:
            cells += field.key.toUtf8() + " v,";
            break;
        case MlType::money:
            // Quoted so that the thousands comma stays within the cell: 1,000.25 is stored as
            // 100025 cents.
            cells += "\"1,000.25\",";
            break;
        case MlType::intVal:
            cells += "100,";
            break;
        case MlType::date:
            cells += "2024-01-05,";
            break;
        }
    }
    const ParseResult result = parseCsv(header + "\n" + cells + "\n");
    QCOMPARE(result.rows.size(), qsizetype(1));
    const ParsedRow& row = result.rows.front();
    const auto text = [](const char* key) {
        return std::optional<QString>(QString::fromLatin1(key) + QStringLiteral(" v"));
    };
    const std::optional<QDateTime> date(utcDate(2024, 1, 5));
    QCOMPARE(row.customerName, QStringLiteral("customerName v"));
    for (const auto& [value, key] : {std::pair{row.accountNo, "accountNo"},
                                     {row.cardNo, "cardNo"},
                                     {row.phone, "phone"},
                                     {row.mobile, "mobile"},
                                     {row.email, "email"},
                                     {row.employerName, "employerName"},
                                     {row.branch, "branch"},
                                     {row.collector, "collector"},
                                     {row.lastAction, "lastAction"},
                                     {row.lastResult, "lastResult"},
                                     {row.gender, "gender"},
                                     {row.maritalStatus, "maritalStatus"},
                                     {row.tin, "tin"},
                                     {row.spouseName, "spouseName"},
                                     {row.company, "company"},
                                     {row.homeNumber, "homeNumber"},
                                     {row.officeNumber, "officeNumber"},
                                     {row.otherNumber, "otherNumber"},
                                     {row.area, "area"},
                                     {row.businessUnit, "businessUnit"},
                                     {row.campaign, "campaign"}})
        QCOMPARE(value, text(key));
    QCOMPARE(row.address, std::optional<QString>(QStringLiteral("address1 v, address2 v, address3 v")));
    for (const qint64 cents : {row.outstandingCents, row.grandTotalCents, row.minDueCents, row.creditLimitCents,
                               row.pastDueCents, row.currDueCents, row.due30Cents, row.due60Cents, row.due90Cents,
                               row.due120Cents, row.due150Cents, row.due180Cents, row.lastPaymentCents})
        QCOMPARE(cents, qint64(100025));
    QCOMPARE(row.agingDays, qint64(100));
    // 100 days falls in the bucket "120", the next multiple of thirty.
    QCOMPARE(row.dpdBucket, QStringLiteral("120"));
    for (const auto& value :
         {row.paymentDueDate, row.lastActionDate, row.allocationDate, row.lastPaymentDate, row.dateOfBirth})
        QCOMPARE(value, date);
    // The raw data keys are the headers as written, in column order, starting with the customer
    // name.
    QVERIFY(row.rawData->startsWith(R"({"customer name":"customerName v","account no":"accountNo v",)"));
}

void TestMasterlistImport::workbookIsReadLikeCsv()
{
    Files files;
    const QString path = files.path(QStringLiteral("list.xlsx"));
    // The cells come from a shared string, inline strings and plain numbers; a numeric date cell
    // and an amount of 1234.5, which becomes 123450 cents, parse to what a CSV would give.
    test::XlsxFixture()
        .addSharedStrings("<si><t>Customer Name</t></si><si><t>Peña</t></si>")
        .addSheet(1, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>Payment Due "
                     "Date</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>Outstanding Amount</t></is></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>45292</v></c>"
                     "<c r=\"C2\"><v>1234.5</v></c></row>")
        .write(path);
    const ParseResult result = MasterlistImport::parseMasterlist(path, {});
    QCOMPARE(result.rows.size(), qsizetype(1));
    QCOMPARE(result.rows.front().customerName, QString::fromUtf8("Peña"));
    QCOMPARE(result.rows.front().paymentDueDate, std::optional<QDateTime>(utcDate(2024, 1, 1)));
    QCOMPARE(result.rows.front().outstandingCents, qint64(123450));
}

void TestMasterlistImport::companionFromMapFillsTheImportColumnsOnly()
{
    test::TempDatabase temp;
    ParsedRow row;
    row.customerName = QStringLiteral("Ana");
    row.accountNo = QStringLiteral("A1");
    row.outstandingCents = 500;
    row.agingDays = 45;
    row.dpdBucket = QStringLiteral("60");
    row.paymentDueDate = utcDate(2024, 1, 5);
    row.rawData = QByteArray(R"({"Customer Name":"Peña"})");

    const auto withClient = MasterlistImport::companionFromMap(row, QStringLiteral("Acme"), 7, kNow);
    const auto withoutClient = MasterlistImport::companionFromMap(row, std::nullopt, std::nullopt, kNow);
    // Each conversion draws a new random uuid, even from the same row.
    QVERIFY(withClient.uuid.value() != withoutClient.uuid.value());
    QCOMPARE(QUuid::fromString(withClient.uuid.value()).version(), QUuid::Random);
    // Nones are present NULLs, so every record fills the same columns.
    QVERIFY(withoutClient.client.isNull());
    QVERIFY(withoutClient.cardNo.isNull());
    QCOMPARE(withClient.toColumns().size(), withoutClient.toColumns().size());
    // The columns left absent are not written, so the stored row takes the table's defaults:
    // status new, sync pending and no one assigned.
    QVERIFY(withClient.status.isAbsent());
    QVERIFY(withClient.syncStatus.isAbsent());
    QVERIFY(withClient.assignedTo.isAbsent());

    const qint64 id = temp.run([&withClient](SqlConnection& c) { return c.insert(withClient); });
    const CollectionAccount stored = *temp.run([id](SqlConnection& c) {
        return c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts WHERE id = ?"), {id});
    });
    QCOMPARE(stored.customerName, QStringLiteral("Ana"));
    QCOMPARE(stored.accountNo, std::optional<QString>(QStringLiteral("A1")));
    QCOMPARE(stored.cardNo, std::nullopt);
    QCOMPARE(stored.outstandingCents, qint64(500));
    QCOMPARE(stored.dpdBucket, QStringLiteral("60"));
    QCOMPARE(stored.paymentDueDate, std::optional<QDateTime>(utcDate(2024, 1, 5)));
    QCOMPARE(stored.client, std::optional<QString>(QStringLiteral("Acme")));
    QCOMPARE(stored.clientId, std::optional<qint64>(7));
    QCOMPARE(stored.rawData, std::optional<QString>(QString::fromUtf8(R"({"Customer Name":"Peña"})")));
    QCOMPARE(stored.createdAt, kNow);
    QCOMPARE(stored.updatedAt, kNow);
    QCOMPARE(stored.status, QStringLiteral("new"));
    QCOMPARE(stored.syncStatus, QStringLiteral("pending"));
    QCOMPARE(stored.attempts, qint64(0));
    QCOMPARE(stored.assignedTo, std::nullopt);
}

// ---------------------------------------------------------------- importing

void TestMasterlistImport::importNamesTheMainFieldsNoColumnFed_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<ColumnMap>("columnMap");
    QTest::addColumn<std::vector<MlFieldId>>("unmatched");
    QTest::addColumn<qint64>("imported");

    using enum MlFieldId;
    // Outstanding and Mobile only look like aliases, so the balance and mobile fields, along with
    // the absent account number, are reported unmatched.
    QTest::newRow("look-alike headers match nothing")
        << QByteArray("Customer Name,Outstanding,Mobile\nAna,100,0917\n") << ColumnMap{}
        << std::vector{accountNo, mobile, outstandingCents} << qint64(1);
    // Loan ID matches after normalising, CP Number is an alias of the mobile and OS_CURRENT one of
    // the balance, so no field is reported.
    QTest::newRow("aliases, as written or normalised")
        << QByteArray("CUSTOMER_NAME,Loan ID,CP Number,OS_CURRENT\nAna,L-1,0917,100\n") << ColumnMap{}
        << std::vector<MlFieldId>{} << qint64(1);
    // The client's saved map covers the balance and mobile headers, which leaves only the account
    // number unmatched.
    QTest::newRow("the client's aligned columns")
        << QByteArray("Customer Name,Outstanding,Mobile\nAna,100,0917\n")
        << ColumnMap{{QStringLiteral("outstandingCents"), QStringLiteral("Outstanding")},
                     {QStringLiteral("mobile"), QStringLiteral("Mobile")}}
        << std::vector{accountNo} << qint64(1);
    // Without a customer name nothing is saved, and the name is the only field reported.
    QTest::newRow("no name column: nothing saved, and said why")
        << QByteArray("Name,Account No,Mobile Phone,OS\nAna,A-1,0917,100\n") << ColumnMap{} << std::vector{customerName}
        << qint64(0);
}

// A file whose balance or mobile column is not recognised imports accounts with nothing there;
// the result names those fields so the user can align them before the accounts are worked.
void TestMasterlistImport::importNamesTheMainFieldsNoColumnFed()
{
    QFETCH(QByteArray, csv);
    QFETCH(ColumnMap, columnMap);
    QFETCH(std::vector<MlFieldId>, unmatched);
    QFETCH(qint64, imported);
    Fixture f;
    // The map is stored for client 7, the client that importFile is given below.
    f.temp.run([&columnMap](SqlConnection& c) {
        for (const auto& [key, header] : columnMap)
            c.insert(ClientColumnMapsCompanion::insert(7, key, header));
    });
    const ImportResult result = f.importFile(f.files.csv(csv), false, 7, QStringLiteral("Acme"));
    QCOMPARE(result.imported, imported);
    QCOMPARE(result.unmatched, unmatched);
}

void TestMasterlistImport::importSavesAccountsWithClientAndAudit()
{
    Fixture f;
    // The three rows give: one named row with aging 45, one without a name, which is skipped, and
    // one whose quoted 2,500.50 becomes 250050 cents.
    const QString path = f.files.csv("Customer Name,OS,Aging\nAna,1,45\n,2,3\nBen,\"2,500.50\",\n");
    const std::vector<MlFieldId> noAccountNoOrMobile{MlFieldId::accountNo, MlFieldId::mobile};
    QCOMPARE(f.importFile(path, false, 4, QStringLiteral("Acme")), (ImportResult{2, 1, 0, noAccountNoOrMobile}));
    // Imports never match rows against existing accounts: a second import adds them again.
    QCOMPARE(f.importFile(path), (ImportResult{2, 1, 0, noAccountNoOrMobile}));

    const auto accounts = f.accounts();
    // The first import's two accounts come before the second import's two, in id order.
    QCOMPARE(test::customerNames(accounts), (QStringList{"Ana", "Ben", "Ana", "Ben"}));
    QCOMPARE(accounts[0].client, std::optional<QString>(QStringLiteral("Acme")));
    QCOMPARE(accounts[0].clientId, std::optional<qint64>(4));
    QCOMPARE(accounts[0].dpdBucket, QStringLiteral("60"));
    QCOMPARE(accounts[1].outstandingCents, qint64(250050));
    QCOMPARE(accounts[1].createdAt, kNow);
    // The second import had no client, so its accounts have neither client name nor client id.
    QCOMPARE(accounts[2].client, std::nullopt);
    QCOMPARE(accounts[2].clientId, std::nullopt);
    // Each import writes exactly one audit line, naming the actor and both counts.
    QCOMPARE(
        test::auditTrail(f.temp.db()),
        (QStringList{"import|collection_account|-|user-1|Ana Cruz|Imported 2 accounts (1 skipped) from masterlist.",
                     "import|collection_account|-|user-1|Ana Cruz|Imported 2 accounts (1 skipped) from masterlist."}));
}

void TestMasterlistImport::importStoresTheRawDataThatParsingGives()
{
    Fixture f;
    const QString path = f.files.csv("Customer Name,Dirección,Note\n"
                                     "Peña,Parañaque,\"Say \"\"hi\"\"\"\n"
                                     "Ana,,\"a\\b\nc\td\"\n"
                                     "Ben,\xF0\x9F\x98\x80 Makati,x\x01y\n");
    // Parsed separately so that each stored raw data can be compared with what parsing alone gives
    // for the same row.
    const ParseResult parsed = MasterlistImport::parseMasterlist(path, {});
    QCOMPARE(f.importFile(path),
             (ImportResult{3, 0, 0, {MlFieldId::accountNo, MlFieldId::mobile, MlFieldId::outstandingCents}}));
    const auto accounts = f.accounts();
    QCOMPARE(qsizetype(accounts.size()), parsed.rows.size());
    for (qsizetype i = 0; i < parsed.rows.size(); ++i) {
        QVERIFY(parsed.rows[i].rawData);
        QCOMPARE(accounts[size_t(i)].rawData, std::optional(QString::fromUtf8(*parsed.rows[i].rawData)));
        QCOMPARE(accounts[size_t(i)].customerName, parsed.rows[i].customerName);
    }
    const QString expected = QString::fromUtf8("{\"Customer Name\":\"Peña\",\"Dirección\":\"Parañaque\","
                                               "\"Note\":\"Say \\\"hi\\\"\"}");
    QCOMPARE(accounts[0].rawData, std::optional(expected));
}

void TestMasterlistImport::progressFollowsEveryBatchOnTheCallingThread()
{
    Fixture f;
    // 4001 accounts are saved in batches of 2000, so the reports come after 2000, 4000 and 4001,
    // each with the total 4001.
    const QString path = f.files.csv(customersCsv(4001));
    QList<std::pair<qint64, qint64>> reports;
    bool allOnCallingThread = true;
    bool anyAfterFinish = false;
    QFuture<ImportResult> future;
    // The callback reads future by reference to catch any report arriving after the import has
    // finished.
    future = f.import.importMasterlistFile(
        path, kActor, std::nullopt, std::nullopt,
        [&](qint64 saved, qint64 total) {
            reports.append({saved, total});
            // thread() is the thread of the test object, the one that called the import.
            allOnCallingThread &= QThread::currentThread() == thread();
            anyAfterFinish |= future.isFinished();
        },
        false);
    QCOMPARE(awaitOnUiThread(future, 60000), (ImportResult{4001, 0, 0, {MlFieldId::accountNo, MlFieldId::mobile}}));
    QCOMPARE(reports, (QList<std::pair<qint64, qint64>>{{2000, 4001}, {4000, 4001}, {4001, 4001}}));
    QVERIFY(allOnCallingThread);
    QVERIFY(!anyAfterFinish);
    QCOMPARE(f.count(QStringLiteral("collection_accounts")), qint64(4001));
}

void TestMasterlistImport::replaceRemovesEarlierAccountsAndHistory()
{
    Fixture f;
    f.addEarlierAccounts();
    // Written an hour before the import, so the removal stamps them with the import's own time.
    const QString anHourBefore = QString::number(kNow.toSecsSinceEpoch() - 3600);
    // Marking the accounts synced means the removal must set them pending again to be sent.
    f.execute(QStringLiteral("UPDATE collection_accounts SET sync_status = 'synced', updated_at = ") + anHourBefore);
    f.execute(QStringLiteral("UPDATE collection_activities SET updated_at = ") + anHourBefore);
    // The removal reports how far it has come, on the calling thread, before the accounts are saved.
    QList<std::pair<qint64, qint64>> removed;
    QStringList saved;
    bool removedAfterSaving = false;
    // Any removal report arriving once a save report exists would set removedAfterSaving.
    const auto recordRemoved = [&removed, &saved, &removedAfterSaving](qint64 done, qint64 total) {
        removedAfterSaving |= !saved.isEmpty();
        removed.append({done, total});
    };
    const auto recordSaved = [&saved](qint64 done, qint64 total) {
        saved << QStringLiteral("%1/%2").arg(done).arg(total);
    };
    QCOMPARE(awaitOnUiThread(f.import.importMasterlistFile(f.files.csv("Customer Name\nAna\n"), kActor, std::nullopt,
                                                           std::nullopt, recordSaved, true, recordRemoved),
                             30000),
             (ImportResult{1, 0, 0, {MlFieldId::accountNo, MlFieldId::mobile, MlFieldId::outstandingCents}}));
    // From nothing to the whole, each report further on, every one before the first account is saved.
    QVERIFY(removed.size() >= 3);
    const qint64 total = removed.first().second;
    QCOMPARE(removed.first(), (std::pair<qint64, qint64>{0, total}));
    QCOMPARE(removed.last(), (std::pair<qint64, qint64>{total, total}));
    for (qsizetype i = 1; i < removed.size(); ++i) {
        QCOMPARE(removed[i].second, total);
        QVERIFY(removed[i].first > removed[i - 1].first);
    }
    QVERIFY(!removedAfterSaving);
    // A single account means a single save report, 1 of 1.
    QCOMPARE(saved, QStringList{"1/1"});
    QCOMPARE(f.liveNames(), QStringList{"Ana"});
    // The earlier rows stay, marked deleted now and pending, so the removal reaches the other PCs,
    // without the debtors' names.
    const QString now = QString::number(kNow.toSecsSinceEpoch());
    // Each row reads name|deleted_at|updated_at|sync_status; the empty name before the first bar
    // is the blanked debtor name.
    QCOMPARE(f.rowsOf(QStringLiteral("SELECT customer_name, deleted_at, updated_at, sync_status FROM "
                                     "collection_accounts WHERE deleted_at IS NOT NULL ORDER BY id")),
             (QStringList{"|" + now + "|" + now + "|pending", "|" + now + "|" + now + "|pending"}));
    QCOMPARE(f.rowsOf(QStringLiteral("SELECT deleted_at, sync_status FROM collection_activities")),
             QStringList{now + "|pending"});
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{"import|collection_account|-|user-1|Ana Cruz|Imported 1 accounts (0 skipped) from masterlist "
                         "(replaced existing)."});
}

// A replaced account of the client with the same account number is made anew under its uuid, once:
// the removed copy goes, so that one record holds that uuid. Of two accounts of one number, the
// earlier one hands its uuid on, whatever order the client's accounts are read in (here, by campaign).
void TestMasterlistImport::replaceMakesAnewTheAccountsOfTheSameNumber()
{
    Fixture f;
    // u1 and u1b share ACC-1 for client 1, with u1 inserted first; u3 has ACC-1 for client 2, u4
    // was removed before and u5 has an empty number.
    f.execute(QStringLiteral(
        "INSERT INTO collection_accounts (uuid, customer_name, account_no, client_id, campaign, deleted_at) "
        "VALUES ('u1', 'One', 'ACC-1', 1, 'Zeta', NULL), ('u1b', 'One Again', 'ACC-1', 1, 'Alpha', NULL), "
        "('u2', 'Two', 'ACC-2', 1, 'Zeta', NULL), ('u3', 'Of Another Client', 'ACC-1', 2, 'Zeta', NULL), "
        "('u4', 'Removed Before', 'ACC-3', 1, 'Zeta', 1700000000), ('u5', 'No Number', '', 1, 'Zeta', NULL)"));
    const QString list = f.files.csv("Customer Name,Account No\nNew One,ACC-1\nNew One Twin,ACC-1\n"
                                     "New Three,ACC-3\nNew Blank,\n");
    // All four rows are imported, replacing client 1's accounts.
    QCOMPARE(f.importFile(list, true, 1, QStringLiteral("Alpha")).imported, 4);

    const QStringList live = f.rowsOf(QStringLiteral(
        "SELECT customer_name, uuid IN ('u1', 'u1b', 'u2', 'u3', 'u4', 'u5') AS reused, uuid = 'u1' AS first "
        "FROM collection_accounts WHERE deleted_at IS NULL ORDER BY customer_name"));
    // Only New One takes an old uuid, that of u1; its twin gets a new one, ACC-3 matches only the
    // already removed u4, and a blank number matches nothing.
    QCOMPARE(live, (QStringList{"New Blank|0|0", "New One|1|1", "New One Twin|0|0", "New Three|0|0"}));
    // u1 is live again, so it is absent here; u3 of the other client is removed as well, though
    // its number handed nothing on.
    QCOMPARE(
        f.rowsOf(QStringLiteral("SELECT uuid FROM collection_accounts WHERE deleted_at IS NOT NULL ORDER BY uuid")),
        (QStringList{"u1b", "u2", "u3", "u4", "u5"}));
}

// The removed copies are dropped a chunk of the list at a time: across chunks, every account of the
// list is made anew under the uuid it had, once, and none is left beside its removed copy.
void TestMasterlistImport::replacingAListOverItselfKeepsEveryUuid()
{
    Fixture f;
    constexpr int kRows = 4500;  // several chunks of the reading
    QByteArray text = "Customer Name,Account No\n";
    for (int i = 0; i < kRows; ++i)
        text += "Debtor " + QByteArray::number(i) + ",AC-" + QByteArray::number(i) + "\n";
    // A number that comes again in a later chunk: its second account is a new one.
    text += "Debtor Twin,AC-7\n";
    const QString list = f.files.csv(text);
    // kRows accounts plus the twin, none skipped.
    QCOMPARE(f.importFile(list, true, 1, QStringLiteral("Alpha")).imported, kRows + 1);
    const QString live = QStringLiteral("SELECT account_no || ' ' || customer_name || ' ' || uuid FROM "
                                        "collection_accounts WHERE deleted_at IS NULL ORDER BY id");
    const QStringList first = f.rowsOf(live);

    QCOMPARE(f.importFile(list, true, 1, QStringLiteral("Alpha")).imported, kRows + 1);
    const QStringList second = f.rowsOf(live);
    QCOMPARE(second.size(), kRows + 1);
    // The first kRows accounts come back with the same number, name and uuid, in the same id
    // order.
    QCOMPARE(second.mid(0, kRows), first.mid(0, kRows));
    QVERIFY(second.last().startsWith(QStringLiteral("AC-7 Debtor Twin ")));
    // AC-7 was already used by Debtor 7 in this import, so the twin gets a new uuid each time.
    QVERIFY(second.last() != first.last());
    // Only the twin's removed copy stays; every uuid is held once.
    QCOMPARE(f.rowsOf(QStringLiteral("SELECT uuid FROM collection_accounts WHERE deleted_at IS NOT NULL")),
             QStringList{first.last().section(u' ', -1)});
    // kRows + 2 rows in all: the accounts made anew, the live twin and the removed twin, each with
    // a uuid of its own.
    QCOMPARE(f.rowsOf(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM collection_accounts")),
             QStringList{QStringLiteral("%1|%1").arg(kRows + 2)});
    // Every account made anew, in every chunk, is noted so, and nothing else: the twin is new.
    QCOMPARE(f.rowsOf(QStringLiteral("SELECT (SELECT COUNT(*) FROM app_settings WHERE key LIKE 'account_made_anew:%'),"
                                     " (SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS NULL AND"
                                     " 'account_made_anew:' || uuid IN (SELECT key FROM app_settings))")),
             QStringList{QStringLiteral("%1|%1").arg(kRows)});
    QCOMPARE(f.integrity(), QStringList{"ok"});
}

// The replacement empties the day figures and the search index in one statement each, with their
// triggers paused: what it leaves, and what later writes add, must be what a recount gives.
void TestMasterlistImport::replacingKeepsDayFiguresAndSearchAsARecount()
{
    Fixture f;
    f.temp.run([](SqlConnection& c) {
        // Six accounts of client 1, each with three activities on different days, split between
        // two agents, with connected and unconnected calls alternating.
        c.insert(ClientsCompanion::insert(QStringLiteral("c1"), QStringLiteral("Acme")));
        for (int i = 0; i < 6; ++i) {
            auto account = test::accountRow(QStringLiteral("Dela Cruz %1").arg(i));
            account.accountNo = std::optional<QString>(QStringLiteral("QX-%1").arg(i));
            account.clientId = std::optional<qint64>(1);
            c.insert(account);
            for (int day = 0; day < 3; ++day) {
                auto activity = test::activityRow(account.uuid.value(), QStringLiteral("call"));
                activity.occurredAt = kNow.addDays(-day - i);
                activity.agentUuid = std::optional<QString>(QStringLiteral("agent-%1").arg(i % 2));
                activity.connected = std::optional<bool>(day % 2 == 0);
                c.insert(activity);
            }
        }
    });
    const QString days = QStringLiteral("SELECT day, agent_key, first_id, activities, attempts, connected, "
                                        "unconnected, rpc, tpc, ptp, ptp_kept, ptp_broken FROM "
                                        "collection_activity_days ORDER BY day, agent_key");
    // The day figures must hold rows before the import, or emptying them would prove nothing.
    QVERIFY(!f.rowsOf(days).isEmpty());
    const QStringList schema = f.accountSchema();
    const QStringList activityTriggers = f.rowsOf(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'collection_activities' ORDER BY name"));

    // The same account numbers again, for the same client: the new accounts stand beside their
    // removed predecessors.
    QCOMPARE(f.importFile(f.files.csv("Customer Name,Account No\nDela Cruz 1,QX-1\nRosa Dela Cruz,QX-2\n"), true, 1,
                          QStringLiteral("Acme")),
             (ImportResult{2, 0, 0, {MlFieldId::mobile, MlFieldId::outstandingCents}}));
    // Every activity belonged to a removed account, so no day figures remain.
    QCOMPARE(f.rowsOf(days), QStringList());
    QCOMPARE(f.accountSchema(), schema);
    QCOMPARE(f.rowsOf(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = "
                                     "'collection_activities' ORDER BY name")),
             activityTriggers);
    QCOMPARE(f.integrity(), QStringList{"ok"});
    QCOMPARE(f.rowsOf(QStringLiteral("SELECT account_no FROM collection_accounts WHERE deleted_at IS NULL AND "
                                     "client_id = 1 ORDER BY account_no")),
             (QStringList{"QX-1", "QX-2"}));

    // Activities logged on the new accounts count through the triggers, which are back.
    f.temp.run([](SqlConnection& c) {
        for (const ResultRow& row :
             c.select(QStringLiteral("SELECT uuid FROM collection_accounts WHERE deleted_at IS NULL"))) {
            auto activity = test::activityRow(row.text(u"uuid").value(), QStringLiteral("call"));
            activity.occurredAt = kNow;
            c.insert(activity);
        }
    });
    const QStringList kept = f.rowsOf(days);
    // Both activities fall on one day under one agent key, so they make one row.
    QCOMPARE(kept.size(), 1);
    // Rebuilding from scratch must give the same row that the triggers kept.
    f.temp.run([](SqlConnection& c) { ActivityDayFigures::rebuild(c); });
    QCOMPARE(f.rowsOf(days), kept);

    // The search names exactly the live accounts that a plain scan finds, before and after the
    // index is made anew from every account.
    const CollectionsQuery query(f.temp.db(), [] { return kNow; });
    const auto search = [&query](const char* text) {
        auto names = test::customerNames(
            await(query.accounts(AccountsQuery().copyWith({.search = text}), AccountScope::unrestricted())));
        names.sort();
        return names;
    };
    // The plain scan matches by LIKE on the name, which SQLite compares without regard to ASCII
    // case.
    const QStringList plain = f.rowsOf(QStringLiteral("SELECT customer_name FROM collection_accounts WHERE "
                                                      "deleted_at IS NULL AND customer_name LIKE '%dela cruz%' "
                                                      "ORDER BY customer_name"));
    QCOMPARE(plain, (QStringList{"Dela Cruz 1", "Rosa Dela Cruz"}));
    QCOMPARE(search("dela cruz"), plain);
    // The account number prefix finds the same two accounts, so numbers are indexed too.
    QCOMPARE(search("qx-"), plain);
    // After a full rebuild of the index the search still gives the same names.
    f.temp.run([](SqlConnection& c) { AccountSearchIndex::rebuild(c); });
    QCOMPARE(search("dela cruz"), plain);
}

void TestMasterlistImport::importedAccountsAreFoundBySearch_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("added") << false;
    QTest::newRow("replacing") << true;
}

void TestMasterlistImport::importedAccountsAreFoundBySearch()
{
    QFETCH(bool, replace);
    Fixture f;
    f.addEarlierAccounts();
    const CollectionsQuery query(f.temp.db(), [] { return kNow; });
    auto search = [&query](const char* text) {
        auto names = test::customerNames(
            await(query.accounts(AccountsQuery().copyWith({.search = text}), AccountScope::unrestricted())));
        names.sort();
        return names;
    };
    // Before the import the index already names both earlier accounts.
    QCOMPARE(search("earlier"), (QStringList{"Earlier One", "Earlier Two"}));
    QCOMPARE(f.importFile(f.files.csv("Customer Name,Account No\nZelda Quintero,QX-1\nAna,QX-2\n"), replace),
             (ImportResult{2, 0, 0, {MlFieldId::mobile, MlFieldId::outstandingCents}}));
    QCOMPARE(search("quintero"), QStringList{"Zelda Quintero"});
    QCOMPARE(search("qx-"), (QStringList{"Ana", "Zelda Quintero"}));
    // Replacing removes the earlier accounts from the search; adding leaves them there.
    QCOMPARE(search("earlier"), replace ? QStringList() : (QStringList{"Earlier One", "Earlier Two"}));
    // The index follows the accounts written after the import as before it.
    f.execute(
        QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name) VALUES ('later', 'Later Quintero')"));
    QCOMPARE(search("quintero"), (QStringList{"Later Quintero", "Zelda Quintero"}));
}

void TestMasterlistImport::largeImportMatchesTheOrdinaryPath_data()
{
    QTest::addColumn<int>("accountsBefore");
    QTest::addColumn<bool>("indexesMadeAnew");
    // The third column says whether the import drops and makes anew the accounts' indexes: with 10
    // accounts before a file of 30 it does, with 40 it does not.
    QTest::newRow("into an empty table") << 0 << true;
    QTest::newRow("more than the table held") << 10 << true;
    QTest::newRow("fewer than the table held") << 40 << false;
}

void TestMasterlistImport::largeImportMatchesTheOrdinaryPath()
{
    QFETCH(int, accountsBefore);
    QFETCH(bool, indexesMadeAnew);
    // Balances, buckets, campaigns and numbers in no order, so every index takes rows all over.
    QByteArray text = "Customer Name,Account No,OS,Aging,Mobile Phone,Campaign\n";
    // Multiplying by fixed numbers and taking remainders scatters the numbers, balances, aging and
    // mobiles, while i % 4 spreads the campaigns.
    for (int i = 1; i <= 30; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "Dela Cruz " + n + ",QX-" + QByteArray::number(i * 7919 % 100) + "," +
                QByteArray::number(i * 7877 % 5000) + ".25," + QByteArray::number(i * 53 % 200) + ",0917" +
                QByteArray::number(i * 104729 % 10000000) + ",Wave " + QByteArray::number(i % 4) + "\n";
    }
    // The reference keeps every index in step: the table holds more accounts than the file adds.
    Fixture reference;
    reference.addFillers(40);
    Fixture f;
    f.addFillers(accountsBefore);
    const QString worklist = QStringLiteral("idx_collection_accounts_worklist");
    const qint64 worklistPlace = f.schemaPlaceOf(worklist);
    const QStringList schema = f.accountSchema();
    QVERIFY(worklistPlace > 0);
    // The spy checks that the accounts table is still reported changed when its indexes are made
    // anew.
    const QSignalSpy changes(&f.temp.db().changes(), &DatabaseChanges::tablesChanged);

    QCOMPARE(reference.importFile(reference.files.csv(text)), (ImportResult{30, 0}));
    QCOMPARE(f.importFile(f.files.csv(text)), (ImportResult{30, 0}));

    QCOMPARE(f.schemaPlaceOf(worklist) != worklistPlace, indexesMadeAnew);
    QCOMPARE(f.accountSchema(), schema);
    QCOMPARE(f.integrity(), QStringList{"ok"});
    QCOMPARE(reference.integrity(), QStringList{"ok"});
    // Ids and uuids differ between the two databases, so they are cleared before comparing; the
    // fillers are left out.
    const auto imported = [](Fixture& fixture) {
        std::vector<CollectionAccount> accounts;
        for (CollectionAccount account : fixture.accounts()) {
            if (account.customerName.startsWith(QStringLiteral("Filler ")))
                continue;
            account.id = 0;
            account.uuid.clear();
            accounts.push_back(account);
        }
        return accounts;
    };
    QCOMPARE(imported(f), imported(reference));
    bool accountsReported = false;
    // The first argument of each signal is the set of table names changed.
    for (const QList<QVariant>& report : changes)
        accountsReported |= report.at(0).value<QSet<QString>>().contains(QStringLiteral("collection_accounts"));
    QVERIFY(accountsReported);

    // Searches and filters read the indexes made anew as they read those kept in step.
    const auto names = [](Fixture& fixture, const AccountsQueryChange& change) {
        const CollectionsQuery query(fixture.temp.db(), [] { return kNow; });
        return test::customerNames(
            await(query.accounts(AccountsQuery().copyWith(change), AccountScope::unrestricted())));
    };
    // Each change has to find something, so an empty result on both sides cannot pass as a match.
    const QList<AccountsQueryChange> changesToTry{
        {.search = QStringLiteral("dela")},
        {.search = QStringLiteral("qx-1")},
        {.search = QStringLiteral("0917")},
        {.search = QStringLiteral("cruz 2")},
        {.search = QStringLiteral("dela"), .dpd = QStringLiteral("60")},
        {.search = QStringLiteral("dela"), .campaign = QStringLiteral("Wave 2")},
    };
    for (const AccountsQueryChange& change : changesToTry) {
        const QStringList found = names(f, change);
        QVERIFY(!found.isEmpty());
        QCOMPARE(found, names(reference, change));
    }
}

void TestMasterlistImport::listWithoutAccountsChangesNothing()
{
    Fixture f;
    f.addEarlierAccounts();
    // A list with a header alone imports nothing and, even with replace, removes nothing.
    QCOMPARE(f.importFile(f.files.csv("Customer Name,OS\n"), true), (ImportResult{0, 0}));
    // Name is no alias, so both rows are skipped and, with nothing to save, the earlier accounts
    // stay.
    QCOMPARE(f.importFile(f.files.csv("Name,OS\nAna,1\nBen,2\n"), true),
             (ImportResult{0, 2, 0, {MlFieldId::customerName, MlFieldId::accountNo, MlFieldId::mobile}}));
    QCOMPARE(test::customerNames(f.accounts()), (QStringList{"Earlier One", "Earlier Two"}));
    QCOMPARE(f.count(QStringLiteral("collection_activities")), qint64(1));
    // Neither call writes an audit entry.
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
}

void TestMasterlistImport::failureWhileSavingChangesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    // The reports made before the failure. Those before the file's end is known wait for it: a
    // failure before then may come before any report, so there only their order is certain.
    QTest::addColumn<QList<qint64>>("reportsBefore");
    QTest::addColumn<bool>("exact");
    // Customer 3000 falls in the second batch, so at most the report of 2000 comes first.
    QTest::newRow("an account half-way")
        << QStringLiteral("CREATE TRIGGER stop_import BEFORE INSERT ON collection_accounts WHEN NEW.customer_name = "
                          "'Customer 3000' BEGIN SELECT RAISE(ABORT, 'stopped at 3000'); END")
        << QList<qint64>{2000} << false;
    // The failure comes in the last batch, after the reports for 2000 and 4000.
    QTest::newRow("the last account")
        << QStringLiteral("CREATE TRIGGER stop_import BEFORE INSERT ON collection_accounts WHEN NEW.customer_name = "
                          "'Customer 4001' BEGIN SELECT RAISE(ABORT, 'stopped at 4001'); END")
        << QList<qint64>{2000, 4000} << true;
    // The audit entry is written after every account is saved, so all three reports come first.
    QTest::newRow("the audit entry")
        << QStringLiteral(
               "CREATE TRIGGER stop_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'no audit'); END")
        << QList<qint64>{2000, 4000, 4001} << true;
}

void TestMasterlistImport::failureWhileSavingChangesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QList<qint64>, reportsBefore);
    QFETCH(bool, exact);
    Fixture f;
    f.addEarlierAccounts();
    f.execute(trigger);
    // Taken after the test trigger is created, so the restored schema must hold that trigger too.
    const QStringList schema = f.accountSchema();
    QList<qint64> reports;
    auto future = f.import.importMasterlistFile(
        f.files.csv(customersCsv(4001)), kActor, std::nullopt, std::nullopt,
        [&reports](qint64 saved, qint64) { reports << saved; }, true);
    // The database error passes out through the future.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitOnUiThread(future, 60000));
    // The earlier accounts are still live: the removal done for the replacement was undone along
    // with the saving.
    QCOMPARE(test::customerNames(f.accounts()), (QStringList{"Earlier One", "Earlier Two"}));
    QCOMPARE(f.count(QStringLiteral("collection_activities")), qint64(1));
    QCOMPARE(f.count(QStringLiteral("audit_logs")), qint64(0));
    // The indexes and the trigger taken away for the import are back as they were.
    QCOMPARE(f.accountSchema(), schema);
    QCOMPARE(f.integrity(), QStringList{"ok"});
    // The search index's trigger, taken away for the import, is back with everything else.
    const qint64 notes = f.count(QStringLiteral("collection_accounts_search_pending"));
    f.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name) VALUES ('later', 'Later')"));
    // A new account adds one note to the pending search table, which shows the search trigger
    // works again.
    QCOMPARE(f.count(QStringLiteral("collection_accounts_search_pending")), notes + 1);
    if (exact) {
        QCOMPARE(reports, reportsBefore);
    } else {
        QVERIFY(reports.size() <= reportsBefore.size());
        // The reports that did arrive must be the first ones expected, in order.
        QCOMPARE(reports, reportsBefore.first(reports.size()));
    }
}

void TestMasterlistImport::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    // Every case fails with GridReadError before anything changes, even a file that is missing
    // altogether.
    QTest::newRow("workbook that is no ZIP archive")
        << QStringLiteral("list.xlsx") << QByteArray("Customer Name\nAna\n") << true;
    QTest::newRow("CSV that is not UTF-8") << QStringLiteral("list.csv")
                                           << QByteArray("Customer Name\nPe\xf1"
                                                         "a\n")
                                           << true;
    QTest::newRow("old binary workbook") << QStringLiteral("list.xls") << QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")
                                         << true;
    QTest::newRow("file that is gone") << QStringLiteral("gone.csv") << QByteArray() << false;
}

void TestMasterlistImport::unreadableFileChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    Fixture f;
    f.addEarlierAccounts();
    const QString path = exists ? f.files.write(name, bytes) : f.files.path(name);
    QVERIFY_THROWS_EXCEPTION(GridReadError, f.importFile(path, true));
    QCOMPARE(test::customerNames(f.accounts()), (QStringList{"Earlier One", "Earlier Two"}));
    QCOMPARE(f.count(QStringLiteral("collection_activities")), qint64(1));
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
}

void TestMasterlistImport::readFailureMidFileUndoesEverything_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CSV with a byte that is not UTF-8 near its end") << QStringLiteral("list.csv")
                                                                    << QByteArray(paddedCsv(12000, 0) + "Pe\xf1"
                                                                                                        "a,1,x\n");
    QTest::newRow("workbook whose XML breaks near its end") << QStringLiteral("list.xlsx") << QByteArray();
}

void TestMasterlistImport::readFailureMidFileUndoesEverything()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    Fixture f;
    f.addEarlierAccounts();
    const QStringList schema = f.accountSchema();
    const QString path = f.files.path(name);
    // An empty byte array stands for the workbook case, which is written from brokenSheetRows
    // instead.
    if (bytes.isEmpty())
        test::XlsxFixture().addSheet(1, brokenSheetRows(12000)).write(path);
    else
        f.files.write(name, bytes);

    // Accounts arrive before the fault: the import has begun saving when it meets it.
    {
        MasterlistPipeline pipeline(path, [](const QStringList&) -> MasterlistPipeline::ChunkConverter {
            // The converter only counts each chunk's rows, enough to see chunks arrive before the
            // fault.
            return [](std::vector<QStringList>& cells, MasterlistChunk& chunk) {
                chunk.accountCount = qint64(cells.size());
            };
        });
        qint64 rowsBeforeFault = 0;
        QVERIFY_THROWS_EXCEPTION(GridReadError, [&] {
            while (const auto chunk = pipeline.next())
                rowsBeforeFault += chunk->accountCount;
        }());
        QVERIFY(rowsBeforeFault > 0);
    }

    QList<qint64> reports;
    auto future = f.import.importMasterlistFile(
        path, kActor, std::nullopt, std::nullopt, [&reports](qint64 saved, qint64) { reports << saved; }, true);
    QVERIFY_THROWS_EXCEPTION(GridReadError, awaitOnUiThread(future, 60000));
    QCOMPARE(test::customerNames(f.accounts()), (QStringList{"Earlier One", "Earlier Two"}));
    QCOMPARE(f.count(QStringLiteral("collection_activities")), qint64(1));
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
    QCOMPARE(f.accountSchema(), schema);
    QCOMPARE(f.integrity(), QStringList{"ok"});
    QVERIFY(reports.isEmpty());  // the file's end was never reached
}

void TestMasterlistImport::idsFollowFileOrderAcrossChunks()
{
    Fixture f;
    // 1285 of the 9000 rows have no name, which leaves 7715 accounts in several chunks.
    const QByteArray text = paddedCsv(9000, 7);
    QStringList expected;
    for (int i = 1; i <= 9000; ++i) {
        if (i % 7 != 0)
            expected << QStringLiteral("Customer %1").arg(i);
    }
    const QString path = f.files.csv(text);
    QCOMPARE(f.importFile(path),
             (ImportResult{qint64(expected.size()), 9000 / 7, 0, {MlFieldId::accountNo, MlFieldId::mobile}}));
    const auto accounts = f.accounts();  // in id order
    QCOMPARE(test::customerNames(accounts), expected);
    // Customer 9000 keeps its name, since 9000 is no multiple of 7, and its OS of 9000 becomes
    // 900000 cents.
    QCOMPARE(accounts.back().outstandingCents, qint64(900000));
    QCOMPARE(accounts.front().createdAt, accounts.back().createdAt);  // one instant for the import

    const ParseResult parsed = MasterlistImport::parseMasterlist(path, {});
    QStringList parsedNames;
    for (const ParsedRow& row : parsed.rows)
        parsedNames << row.customerName;
    QCOMPARE(parsedNames, expected);
    QCOMPARE(parsed.skipped, qint64(9000 / 7));
}

// Each row reaches column XFD: 16,384 cells that weigh 24 bytes each however empty. Chunks end at
// their weight, not only at their number of rows, so what waits between reading and saving stays
// bounded.
void TestMasterlistImport::wideRowsMakeShortChunks()
{
    Files files;
    const QString path = files.path(QStringLiteral("wide.xlsx"));
    // The rows carry no row number, so their place comes from their order.
    QByteArray rows = "<row><c r=\"A1\" t=\"inlineStr\"><is><t>Customer Name</t></is></c></row>";
    for (int i = 2; i <= 201; ++i) {
        const QByteArray n = QByteArray::number(i);
        rows += "<row><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"XFD" + n + "\"><v>x</v></c></row>";
    }
    test::XlsxFixture().addSheet(1, rows).write(path);

    // Converters may run on several threads at once, so the largest chunk size is updated under a
    // lock.
    std::mutex mutex;
    size_t largestChunk = 0;
    MasterlistPipeline pipeline(path, [&](const QStringList&) -> MasterlistPipeline::ChunkConverter {
        return [&](std::vector<QStringList>& cells, MasterlistChunk& chunk) {
            const std::lock_guard lock(mutex);
            // A row weighs 16384 × 24 = 393216 bytes, and 4194304 / 393216 is about 10.7, so the
            // chunk that passes 4 MiB holds at most 11 rows.
            largestChunk = std::max(largestChunk, cells.size());
            chunk.accountCount = qint64(cells.size());
        };
    });
    qint64 total = 0;
    while (const auto chunk = pipeline.next())
        total += chunk->accountCount;
    // Every one of the 200 data rows arrives, whatever the chunk sizes.
    QCOMPARE(total, qint64(200));
    // 4 MiB of such rows is 11 of them.
    QVERIFY2(largestChunk <= 11, qPrintable(QString::number(largestChunk)));
}

void TestMasterlistImport::readingOnOneCoreHandsOnEveryRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("workbook") << QStringLiteral("shared.xlsx");
    QTest::newRow("CSV text of two megabyte pieces") << QStringLiteral("padded.csv");
}

// With one core to share, reading, making texts and converting take turns one at a time, and a short
// read-ahead makes each stage wait for the next, a workbook's parser from inside its turn: every row
// still arrives, in file order.
void TestMasterlistImport::readingOnOneCoreHandsOnEveryRow()
{
    QFETCH(QString, name);
    constexpr int kRows = 6000;
    Files files;
    const QString path = files.path(name);
    QStringList expected;
    for (int i = 1; i <= kRows; ++i)
        expected << QStringLiteral("Customer %1").arg(i);
    if (name.endsWith(QStringLiteral(".csv"))) {
        files.write(name, paddedCsv(kRows, 0));
    } else {
        QByteArray strings = "<si><t>Customer Name</t></si>";
        QByteArray rows = "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        for (int i = 1; i <= kRows; ++i) {
            const QByteArray n = QByteArray::number(i);
            strings += "<si><t>Customer " + n + "</t></si>";
            rows +=
                "<row><c r=\"A" + n + "\" t=\"s\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" + n + "</v></c></row>";
        }
        test::XlsxFixture().addSharedStrings(strings).addSheet(1, rows).write(path);
    }

    MasterlistPipeline pipeline(path,
                                [](const QStringList&) -> MasterlistPipeline::ChunkConverter {
                                    return [](std::vector<QStringList>& cells, MasterlistChunk& chunk) {
                                        for (const QStringList& row : cells)
                                            chunk.rows.push_back(ParsedRow{.customerName = row.value(0)});
                                        chunk.accountCount = qint64(cells.size());
                                    };
                                },
                                {.chunkRows = 40, .converters = 2, .cores = 1, .chunksAhead = 2});
    QStringList names;
    while (const auto chunk = pipeline.next()) {
        for (const ParsedRow& row : chunk->rows)
            names << row.customerName;
    }
    QCOMPARE(names, expected);
}

// The thread that takes the chunks writes them to the database, the slowest stage: the threads that
// read and convert run below it, so that it is not kept waiting for a core.
void TestMasterlistImport::convertingRunsBelowTheThreadTakingTheChunks()
{
#ifndef Q_OS_LINUX
    QSKIP("threads have no priority of their own to lower here");
#else
    const int taker = platform::threadPriorityLevel();
    // The code takes a higher level as a lower priority, with 19 as the lowest, so a taker there
    // leaves the converters no room below it.
    if (taker >= 19)
        QSKIP("the tests already run at the lowest priority");
    Files files;
    QByteArray text = "Customer Name\n";
    for (int i = 0; i < 200; ++i)
        text += "Customer " + QByteArray::number(i) + "\n";
    const QString path = files.write(QStringLiteral("list.csv"), text);
    std::mutex mutex;
    QList<int> converterLevels;
    MasterlistPipeline pipeline(path,
                                [&](const QStringList&) -> MasterlistPipeline::ChunkConverter {
                                    return [&](std::vector<QStringList>& cells, MasterlistChunk& chunk) {
                                        const std::lock_guard lock(mutex);
                                        // Recorded under the lock, as the converters run on their
                                        // own threads.
                                        converterLevels << platform::threadPriorityLevel();
                                        chunk.accountCount = qint64(cells.size());
                                    };
                                },
                                {.chunkRows = 40, .converters = 2});
    qint64 accounts = 0;
    while (const auto chunk = pipeline.next())
        accounts += chunk->accountCount;
    QCOMPARE(accounts, 200);
    // The taking thread keeps its own level throughout.
    QCOMPARE(platform::threadPriorityLevel(), taker);
    QVERIFY(!converterLevels.isEmpty());
    for (const int level : std::as_const(converterLevels))
        QVERIFY2(level > taker, qPrintable(QStringLiteral("a converter at %1, the taker at %2").arg(level).arg(taker)));
#endif
}

void TestMasterlistImport::progressSequenceIsExact_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("skipEvery");
    QTest::addColumn<QList<qint64>>("saved");
    QTest::addColumn<qint64>("total");
    QTest::newRow("one account") << 1 << 0 << QList<qint64>{1} << qint64(1);
    QTest::newRow("exactly one batch") << 2000 << 0 << QList<qint64>{2000} << qint64(2000);
    QTest::newRow("exactly two batches") << 4000 << 0 << QList<qint64>{2000, 4000} << qint64(4000);
    // With 6001 rows and every third one nameless, 2000 rows are skipped and 4001 saved, so the
    // reports come at 2000, 4000 and 4001.
    QTest::newRow("skipped rows between the accounts") << 6001 << 3 << QList<qint64>{2000, 4000, 4001} << qint64(4001);
    // 10001 accounts make five full batches of 2000 and a last report of 10001.
    QTest::newRow("many chunks") << 10001 << 0 << QList<qint64>{2000, 4000, 6000, 8000, 10000, 10001} << qint64(10001);
}

void TestMasterlistImport::progressSequenceIsExact()
{
    QFETCH(int, rows);
    QFETCH(int, skipEvery);
    QFETCH(QList<qint64>, saved);
    QFETCH(qint64, total);
    Fixture f;
    QList<std::pair<qint64, qint64>> reports;
    bool anyAfterFinish = false;
    QFuture<ImportResult> future;
    future = f.import.importMasterlistFile(
        f.files.csv(paddedCsv(rows, skipEvery)), kActor, std::nullopt, std::nullopt,
        [&](qint64 done, qint64 all) {
            reports.append({done, all});
            // A report that arrived after the future had finished would set anyAfterFinish.
            anyAfterFinish |= future.isFinished();
        },
        false);
    QCOMPARE(awaitOnUiThread(future, 60000).imported, total);
    QList<std::pair<qint64, qint64>> expected;
    for (const qint64 count : saved)
        expected.append({count, total});
    QCOMPARE(reports, expected);
    QVERIFY(!anyAfterFinish);
}

void TestMasterlistImport::savedColumnMapIsUsed()
{
    Fixture f;
    f.temp.run([](SqlConnection& c) {
        c.insert(ClientColumnMapsCompanion::insert(3, QStringLiteral("customerName"), QStringLiteral("Debtor")));
        c.insert(ClientColumnMapsCompanion::insert(3, QStringLiteral("outstandingCents"), QStringLiteral("Balance")));
        // A map of another client, which must not leak into client 3's map.
        c.insert(ClientColumnMapsCompanion::insert(4, QStringLiteral("customerName"), QStringLiteral("Other")));
    });
    QCOMPARE(await(f.import.columnMapFor(3)),
             (ColumnMap{{QStringLiteral("customerName"), QStringLiteral("Debtor")},
                        {QStringLiteral("outstandingCents"), QStringLiteral("Balance")}}));
    // A client with no saved map gets an empty one.
    QVERIFY(await(f.import.columnMapFor(5)).empty());

    const QString path = f.files.csv("Customer Name,Debtor,Balance\nAna,Ben,7\n");
    // Client 3's map makes the Debtor column the name, giving Ben, and Balance 7 gives 700.
    QCOMPARE(f.importFile(path, false, 3, QStringLiteral("Acme")),
             (ImportResult{1, 0, 0, {MlFieldId::accountNo, MlFieldId::mobile}}));
    // No client: the aliases alone, which know no "Balance".
    QCOMPARE(f.importFile(path),
             (ImportResult{1, 0, 0, {MlFieldId::accountNo, MlFieldId::mobile, MlFieldId::outstandingCents}}));
    const auto accounts = f.accounts();
    QCOMPARE(test::customerNames(accounts), (QStringList{"Ben", "Ana"}));
    QCOMPARE(accounts[0].outstandingCents, qint64(700));
    QCOMPARE(accounts[1].outstandingCents, qint64(0));
}

void TestMasterlistImport::deleteAllKeepsClientsAndSettings()
{
    Fixture f;
    f.addEarlierAccounts();
    f.temp.run([](SqlConnection& c) {
        // The payment, arrangement, visit and trace log refer to the account by this uuid.
        const QString account = QStringLiteral("acc-1");
        c.insert(CollectionPaymentsCompanion::insert(QStringLiteral("p1"), account, kNow));
        c.insert(PaymentArrangementsCompanion::insert(QStringLiteral("a1"), account));
        c.insert(FieldVisitsCompanion::insert(QStringLiteral("v1"), account));
        c.insert(SkiptraceLogsCompanion::insert(QStringLiteral("s1"), account));
        c.insert(ClientsCompanion::insert(QStringLiteral("c1"), QStringLiteral("Acme")));
        c.insert(ClientColumnMapsCompanion::insert(1, QStringLiteral("customerName"), QStringLiteral("Debtor")));
        c.insert(MessageTemplatesCompanion::insert(QStringLiteral("t1"), QStringLiteral("T"), QStringLiteral("body")));
    });
    f.temp.run([](SqlConnection& c) {
        Transaction transaction(c);
        // deleteAll runs inside a transaction that the test commits itself.
        CollectionsDeletion::deleteAll(c, kNow);
        transaction.commit();
    });
    // Accounts, activities, payments, arrangements and visits are only marked deleted: none is
    // left live.
    for (const char* table : {"collection_accounts", "collection_activities", "collection_payments",
                              "payment_arrangements", "field_visits"})
        QCOMPARE(f.count(QString::fromLatin1(table) + QStringLiteral(" WHERE deleted_at IS NULL")), qint64(0));
    // Both earlier accounts are pending, so their deletion can be sent.
    QCOMPARE(f.count(QStringLiteral("collection_accounts WHERE sync_status = 'pending'")), qint64(2));
    // The trace logs are gone outright rather than marked deleted.
    QCOMPARE(f.count(QStringLiteral("skiptrace_logs")), qint64(0));
    // Clients, column maps and message templates are left as they were.
    for (const char* table : {"clients", "client_column_maps", "message_templates"})
        QCOMPARE(f.count(QString::fromLatin1(table)), qint64(1));
}

QTEST_GUILESS_MAIN(TestMasterlistImport)
#include "tst_masterlist_import.moc"
