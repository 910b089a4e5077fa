/*
 * Checks, for each public repository operation that changes shared data, settings, files or the
 * keyring, which kinds of actor may run it, and that a refused run leaves no row, audit entry,
 * export file or keyring write behind. A Fixture builds a database for one kind of actor: a setup
 * super administrator, a colleague, the actor, and a row for every operation to work on. The test
 * class keeps one such Fixture per Who, and each case works on a copy made with the copy
 * constructor. writes() pairs each operation with its allowed actors, whether it must audit and
 * what else it leaves, and eachWriteChecksTheStoredUser runs it against all ten actor kinds.
 * publicOperationsAreEachListed scans the repository headers, so a new QFuture operation fails
 * until it is added to writes() or kNotUserWrites.
 */
#include "core/access/app_section.h"
#include "core/compliance/compliance_config.h"
#include "core/messaging/messaging_config.h"
#include "core/platform/file_opener.h"
#include "core/security/password_hasher.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/blast_recorder.h"
#include "data/repositories/cash_flow_repository.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_payments.h"
#include "data/repositories/column_remap.h"
#include "data/repositories/compliance_settings_store.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/masterlist_import.h"
#include "data/repositories/media_repository.h"
#include "data/repositories/message_templates.h"
#include "data/repositories/messaging_settings_store.h"
#include "data/repositories/report_exports.h"
#include "data/repositories/roles_repository.h"
#include "data/repositories/sync_repository.h"
#include "data/repositories/team_repository.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/memory_secure_store.h"
#include "support/recording_file_opener.h"
#include "support/temp_database.h"
#include "support/test_files.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/client_column_maps_table.h"
#include "tables/clients_table.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"
#include "tables/time_cards_table.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace virav;
using test::awaitOnUiThread;

namespace {

// The fixed time that every repository's clock returns, so the dates derived from it (a promise
// three days out, leave ten and eleven days out) come out the same on every run.
const QDateTime kNow(QDate(2026, 4, 6), QTime(9, 0, 0));
// The uuid that the actor's row is stored under and that every non-empty Actor in the cases
// carries; for UnknownUuid and Nobody no row with it exists.
const QString kActorUuid = QStringLiteral("actor-uuid");
const QString kColleagueUuid = QStringLiteral("colleague-uuid");
// Stored as a super administrator before anything else, and named on every fixture write and role
// change the tests make, so that none of those writes is credited to the actor.
const Actor kSetup{QStringLiteral("setup-uuid"), QStringLiteral("Setup")};
// The value that setToken is given and that the keyring entry must hold after an allowed run.
const QString kHubToken = QStringLiteral("hub-token");
// Names the colleague's media file row and its stored copy, which is "<uuid>.pdf" under the media
// directory.
const QString kFileUuid = QStringLiteral("3f0c1d2e-4b5a-4c6d-8e7f-9a0b1c2d3e4f");

// Who acts. The accounts that may no longer act were administrators: their refusal is about the
// account, not the role. "Custom" is an agent whose active custom role grants SMS Blasting and the
// Media Library only, in place of the agent's sections; "CustomSupervisor" a supervisor whose
// active custom role grants the Media Library only: no right of a supervisor's outside it.
enum class Who {
    // Stored as a built-in agent with no custom role.
    Agent,
    Supervisor,
    // Also the built-in role that Deactivated and Deleted are stored with (see storeActor's
    // default branch).
    Admin,
    SuperAdmin,
    // Stored as an agent whose roleUuid points at the "Blaster" role that storeActor creates.
    Custom,
    // Stored as a supervisor whose roleUuid points at the "Librarian" role.
    CustomSupervisor,
    // An administrator row with isActive false.
    Deactivated,
    // An administrator row with deletedAt set; the row is still there, so actorAsStored finds it.
    Deleted,
    // No row is stored, yet the Actor passed still carries kActorUuid.
    UnknownUuid,
    // No row is stored, and the cases pass a default-constructed Actor.
    Nobody
};

using Allowed = std::set<Who>;
// Every kind of actor that has a stored row which is active and not deleted; the revoked kinds and
// Nobody are never in any of these sets.
const Allowed kLive{Who::Agent, Who::Supervisor, Who::Admin, Who::SuperAdmin, Who::Custom, Who::CustomSupervisor};
// Built-in supervisor and above. CustomSupervisor is left out because its active custom role
// grants the Media Library only.
const Allowed kBuiltInNotAgent{Who::Supervisor, Who::Admin, Who::SuperAdmin};
// As kBuiltInNotAgent plus Custom, whose role grants SMS Blasting; CustomSupervisor's role does
// not.
const Allowed kBlasters{Who::Supervisor, Who::Admin, Who::SuperAdmin, Who::Custom};
const Allowed kAdministrators{Who::Admin, Who::SuperAdmin};
const Allowed kSuperAdmin{Who::SuperAdmin};
// The four built-in roles; both custom-role kinds are left out, because their sections replace the
// built-in ones.
const Allowed kBuiltInRoles{Who::Agent, Who::Supervisor, Who::Admin, Who::SuperAdmin};

// The setup's jobs finish on the database worker without the UI thread's help.
template <class T>
T ready(QFuture<T> future)
{
    // Blocks the calling thread until the job is done; the constructor uses this instead of await
    // because no UI event loop is needed for the setup.
    future.waitForFinished();
    // A QFuture<void> has no result() to call, so the void case only waits.
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// The rows the operations work on, as the prepared database holds them (its copies too).
struct FixtureRows {
    // A stored agent under kColleagueUuid, which the user-management writes act on instead of the
    // actor.
    User colleague;
    // The id that the client insert returned, shared by the column map, the account and the
    // assignments.
    qint64 clientId = 0;
    // Read back after insert, so its id and defaults are the ones stored.
    CollectionAccount account;
    // The "ptp" activity that the setup logged, which markPtp acts on.
    CollectionActivity promise;
    PaymentArrangement arrangement;
    ExpenseCategory category;
    OperationalExpense expense;
    // The report for kNow's year; the setup adds one fund and one liability, so funds.front() and
    // liabilities.front() exist for the delete operations.
    CashFlowReport cash;
    MessageTemplate messageTemplate;
    Role role;
    MediaFolder folder;
    MediaFile file;
    // The id of the colleague's leave request, which reviewLeave acts on.
    qint64 colleagueLeaveId = 0;
};

// The row values sit in a base, so the copy constructor can copy them in one step while the
// database, directories, keyring and repositories below are built afresh for the copy.
struct Fixture : FixtureRows {
    // Declared before the repositories: members are set up in declaration order, and each
    // repository's initializer needs temp.db() and clock to exist already.
    test::TempDatabase temp;
    // Holds the attachment store, the media store, the export target and the files that the tests
    // write; it is a new directory for every Fixture, copies included.
    QTemporaryDir files;
    // The keyring shared by messaging and sync; the cases read its entries and compare its
    // writeCount before and after an operation.
    test::MemorySecureStore secrets;
    // Passed to every repository that takes a clock, so each one reads kNow as the current time.
    const platform::Clock clock = [] { return kNow; };
    AuthRepository auth{temp.db(), [] { return std::optional<QString>(); }, clock};
    RolesRepository roles{temp.db(), clock};
    ClientsRepository clients{temp.db(), clock};
    ColumnRemap remap{temp.db(), clock};
    CollectionsActions actions{temp.db(), clock};
    CollectionsPayments payments{temp.db(), clock};
    CollectionsBulk bulk{temp.db(), clock};
    MasterlistImport import{temp.db(), clock};
    ComplianceSettingsStore compliance{temp.db(), clock};
    MessagingSettingsStore messaging{temp.db(), secrets, clock};
    BlastRecorder blasts{temp.db(), clock};
    CashFlowRepository cashFlow{temp.db(), clock};
    ExpensesRepository expenses{temp.db(), ExpenseAttachmentStore(files.filePath(QStringLiteral("attachments"))),
                                clock};
    MessageTemplatesRepository templates{temp.db(), clock};
    // Stored copies live under "media" in the temporary directory, which is the same path that
    // storeCopy writes to.
    MediaRepository media{temp.db(), files.filePath(QStringLiteral("media")), clock};
    ReportExports reports{temp.db()};
    // Takes the same secrets as messaging, so both kinds of keyring entry land in the one store
    // that the cases inspect.
    SyncRepository sync{temp.db(), secrets, HubClient(), clock};
    TeamRepository team{temp.db(), clock};

    // What every operation works on, made by a super administrator other than the actor: a client
    // with an alignment and one callable account of the actor's, with a promise and an arrangement;
    // an expense, a fund and a liability; a template; a role; a colleague's folder, not shared, with
    // the colleague's file in it (the library is everyone's); a colleague with a leave request. Then
    // the actor as the case says.
    explicit Fixture(Who who)
    {
        // Hundreds of small databases: durability on disk is not what this test is about.
        temp.run([](SqlConnection& c) { c.execute(QStringLiteral("PRAGMA synchronous = OFF")); });
        // The setup user must exist as a super administrator before any write that names kSetup.
        test::storeActor(temp.db(), kSetup, AppRole::SuperAdmin);
        // An agent row under kColleagueUuid, so the user, leave and time-card writes have someone
        // other than the actor to act on.
        colleague = test::storeUser(
            temp.db(), {.username = QStringLiteral("colleague"), .role = AppRole::Agent, .uuid = kColleagueUuid});
        // For Custom and CustomSupervisor this also creates their custom role, before the
        // fixture's own role "Auditors" is made.
        storeActor(who);
        // The insert's return value is kept as the client's id.
        clientId = temp.run([](SqlConnection& c) {
            return c.insert(ClientsCompanion::insert(QStringLiteral("client-uuid"), QStringLiteral("Acme")));
        });
        temp.run([this](SqlConnection& c) {
            // Maps "customerName" to "Debtor", the key that the account's rawData carries.
            c.insert(
                ClientColumnMapsCompanion::insert(clientId, QStringLiteral("customerName"), QStringLiteral("Debtor")));
            // The account's stored name differs from the name in rawData under "Debtor".
            auto row = test::accountRow(QStringLiteral("Old name"));
            row.clientId = clientId;
            row.rawData = std::optional<QString>(QStringLiteral(R"({"Debtor":"New name"})"));
            // 100000 cents outstanding; the setup arrangement of 50000 and the payments in the
            // cases stay below it.
            row.outstandingCents = 100000;
            row.mobile = std::optional<QString>(QStringLiteral("+639171234567"));
            row.email = std::optional<QString>(QStringLiteral("debtor@example.com"));
            // Both consents start granted.
            row.consentCall = true;
            row.consentSms = true;
            // The token that the importDialerResults case's CSV refers to.
            row.token = std::optional<QString>(QStringLiteral("tok-1"));
            // Assigned to the actor, so the account is theirs.
            row.assignedTo = std::optional<QString>(kActorUuid);
            c.insert(row);
            // LIMIT 1 is enough because this is the only account row.
            account = *c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts LIMIT 1"));
        });
        // The colleague and the actor are both assigned to the client by kSetup, which leaves the
        // setup user unassigned.
        ready(clients.assignUser(clientId, kColleagueUuid, kSetup));
        ready(clients.assignUser(clientId, kActorUuid, kSetup));
        // A promise to pay of 5000 cents due three days after kNow; it is read back below by its
        // type.
        ready(actions.logActivity(account, kSetup,
                                  {.type = QStringLiteral("ptp"),
                                   .direction = QStringLiteral("out"),
                                   .promisedCents = 5000,
                                   .promisedDate = kNow.addDays(3)}));
        promise = temp.run([](SqlConnection& c) {
            return *c.selectRow<CollectionActivity>(
                QStringLiteral("SELECT * FROM collection_activities WHERE type = 'ptp' LIMIT 1"));
        });
        // A 50000-cent arrangement due seven days after kNow, the only arrangement row, which is
        // read back next.
        ready(payments.recordArrangement(account, kSetup, 50000, kNow.addDays(7), std::nullopt, std::nullopt, false));
        arrangement = temp.run([](SqlConnection& c) {
            return *c.selectRow<PaymentArrangement>(QStringLiteral("SELECT * FROM payment_arrangements LIMIT 1"));
        });
        // The category and the 300-cent expense that the update and delete cases act on.
        category = ready(expenses.createCategory(QStringLiteral("Fuel"), QStringLiteral("cos"), kSetup));
        expense = ready(
            expenses.createExpense(kSetup, {.expenseDate = kNow, .title = QStringLiteral("Load"), .amountCents = 300}));
        // One fund of 100000 and one liability of 70000, so the report read on the next lines
        // holds one of each.
        ready(cashFlow.addFund(QStringLiteral("Bank"), 100000, kSetup));
        ready(cashFlow.addLiability(QStringLiteral("Loans"), QStringLiteral("Car"), 70000, kSetup));
        cash = ready(cashFlow.report(kNow.date().year()));
        messageTemplate =
            ready(templates.createTemplate(QStringLiteral("Letter"), QStringLiteral("letter"),
                                           QStringLiteral("Dear {name}"), std::nullopt, std::nullopt, kSetup));
        // A role with the single section "reports", distinct from any custom role the actor holds;
        // updateRole and deleteRole act on it.
        role = ready(roles.createRole({QStringLiteral("Auditors"), {QStringLiteral("reports")}}, kSetup));
        // The colleague's leave, filed by kSetup for the tenth and eleventh days after kNow.
        ready(team.fileLeave(
            {kColleagueUuid, QStringLiteral("vacation"), kNow.addDays(10), kNow.addDays(11), std::nullopt}, kSetup));
        // The colleague has only this one request, so front() is it.
        colleagueLeaveId = ready(team.leaveRequests(kColleagueUuid)).front().id;
        // Media comes last: storeColleaguesMedia reads the folder and file back through the
        // repository.
        storeColleaguesMedia();
    }

    // A copy of a prepared database: the same rows, its own files and keyring. Preparing takes a
    // hundred jobs; copying a file takes none.
    explicit Fixture(const Fixture& prepared) : FixtureRows(prepared), temp(prepared.temp.path())
    {
        temp.run([](SqlConnection& c) { c.execute(QStringLiteral("PRAGMA synchronous = OFF")); });
        // files is a new, empty directory here, so the media file's stored copy has to be written
        // again for the copy.
        storeCopy();
    }

    void storeActor(Who who)
    {
        // Neither kind stores a row; they differ only in the Actor the cases pass.
        if (who == Who::UnknownUuid || who == Who::Nobody)
            return;
        // The default branch makes Admin, Deactivated and Deleted administrators, which is why
        // their refusals are about the account and not the role.
        const auto builtIn = [who] {
            switch (who) {
            case Who::Agent:
            case Who::Custom:
                return AppRole::Agent;
            case Who::Supervisor:
            case Who::CustomSupervisor:
                return AppRole::Supervisor;
            case Who::SuperAdmin:
                return AppRole::SuperAdmin;
            default:
                return AppRole::Admin;
            }
        }();
        // isActive is false only for Deactivated, and deletedAt is set only for Deleted.
        test::storeUser(temp.db(), {.username = QStringLiteral("actor"),
                                    .role = builtIn,
                                    .name = QStringLiteral("Actor"),
                                    .isActive = who != Who::Deactivated,
                                    .deletedAt = who == Who::Deleted ? std::optional(kNow) : std::nullopt,
                                    .uuid = kActorUuid});
        // Built-in kinds and revoked accounts keep the built-in role with no roleUuid.
        if (who != Who::Custom && who != Who::CustomSupervisor)
            return;
        // Custom gets "Blaster" with SMS Blasting and the Media Library; CustomSupervisor gets
        // "Librarian" with the Media Library only. kSetup creates both roles.
        const Role custom =
            who == Who::Custom
                ? ready(roles.createRole({QStringLiteral("Blaster"),
                                          {app_section::id(Section::SmsBlast), app_section::id(Section::Media)}},
                                         kSetup))
                : ready(roles.createRole({QStringLiteral("Librarian"), {app_section::id(Section::Media)}}, kSetup));
        // Only roleUuid changes; the built-in role stored above stays as the role used when the
        // custom one is inactive.
        temp.run([&custom](SqlConnection& c) {
            c.update(UsersCompanion{.roleUuid = std::optional<QString>(custom.uuid)}, QStringLiteral("uuid = ?"),
                     {kActorUuid});
        });
    }

    // A folder of the colleague's, not shared, with one file they uploaded that has its stored copy.
    void storeColleaguesMedia()
    {
        temp.run([this](SqlConnection& c) {
            // sharedAll is left at the insert's default, which theMediaLibraryIsEveryones checks
            // to be false.
            auto folderRow = MediaFoldersCompanion::insert(QStringLiteral("folder-uuid"), QStringLiteral("Theirs"));
            folderRow.createdBy = std::optional<QString>(kColleagueUuid);
            c.insert(folderRow);
            // The stored name is kFileUuid plus ".pdf", the file that storeCopy writes.
            auto fileRow = MediaFilesCompanion::insert(kFileUuid, QStringLiteral("scan.pdf"),
                                                       QStringLiteral("scan.pdf"), kFileUuid + QStringLiteral(".pdf"));
            fileRow.folderUuid = std::optional<QString>(QStringLiteral("folder-uuid"));
            fileRow.extension = std::optional<QString>(QStringLiteral("pdf"));
            // Four bytes, the length of the "%PDF" that storeCopy writes.
            fileRow.size = 4;
            fileRow.createdBy = std::optional<QString>(kColleagueUuid);
            c.insert(fileRow);
        });
        storeCopy();
        // breadcrumb's last element is the folder itself, read back through the repository so that
        // folder matches what the media operations expect.
        folder = ready(media.breadcrumb(QStringLiteral("folder-uuid"))).back();
        // The folder holds only this one file.
        file = ready(media.files(folder.uuid)).front();
    }

    void storeCopy()
    {
        // The media directory is created first, because the open below would fail without it.
        QDir().mkpath(files.filePath(QStringLiteral("media")));
        QFile copy(files.filePath(QStringLiteral("media/") + kFileUuid + QStringLiteral(".pdf")));
        // QVERIFY in a void function returns from it on failure, so the current test fails instead
        // of going on without a stored copy.
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // Four bytes, to match fileRow.size; the QFile closes when it goes out of scope.
        copy.write("%PDF");
    }

    // A CSV with the header "Debtor" and two rows, written into the fixture's own directory on
    // each call.
    QString masterlist() { return test::writeTestFile(files, QStringLiteral("list.csv"), "Debtor\nAna\nBen\n"); }
    // A small file for upload to take, three bytes long.
    QString picture() { return test::writeTestFile(files, QStringLiteral("photo.png"), "png"); }
    // Where an export writes: a refused one leaves nothing there.
    QString exportPath() const { return files.filePath(QStringLiteral("export.csv")); }

    // Every row that any statement of this database's one connection has written so far.
    qint64 rowsWritten()
    {
        // total_changes() counts the rows that this connection has changed since it opened, so a
        // before and after pair around one operation shows whether it wrote anything. If run
        // yields no value, this gives 0.
        return temp
            .run([](SqlConnection& c) {
                return c.selectFirst(QStringLiteral("SELECT total_changes() AS n"))->integer(u"n");
            })
            .value_or(0);
    }

    // The actor's row, or what a session would still hold of a user no longer stored here.
    User actorAsStored()
    {
        return temp
            .run([](SqlConnection& c) {
                return c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE uuid = ?"), {kActorUuid});
            })
            .value_or(User{.uuid = kActorUuid, .name = QStringLiteral("Actor")});
    }
};

// What an operation leaves besides rows: a file it exports, a secret it keeps in the keyring.
struct Leaves {
    // When true, an allowed run must create exportPath() and a refused run must not.
    bool exportFile = false;
    // The keyring entry must hold this value after an allowed run and hold nothing after a refused
    // one.
    std::optional<std::pair<QString, QString>> secret;  // entry, value
};

using Operation = std::function<void(Fixture&, const Actor&)>;
using Prepare = std::function<void(Fixture&)>;

// One public write: who may run it, whether it writes an audit entry, what else it leaves.
struct Write {
    // Must match the text that declaredOperations builds from the headers, or
    // publicOperationsAreEachListed fails.
    QString name;  // Class::method, as its header declares it
    // The kinds of actor that must succeed; every other kind must get a PermissionDeniedError.
    Allowed allowed;
    // When true, an allowed run must add at least one audit entry. When false it need not, but any
    // entry it does add must still name the stored actor.
    bool audited;
    Operation run;
    Leaves leaves = {};
    // Runs on the case's copy before the baselines are taken, so rows written here are not
    // credited to the operation.
    Prepare prepare = {};
};

template <class T>
void await(QFuture<T> future)
{
    // Each case's operation runs through awaitOnUiThread with 30000 as its timeout, and the result
    // is dropped, so every lambda in the table returns void.
    awaitOnUiThread(std::move(future), 30000);
}

MessagingConfig gatewayConfig()
{
    MessagingConfig config;
    // The password is what the table's Leaves expects to find in the keyring under
    // kSmsPasswordEntry after an allowed run.
    config.smsUrl = QStringLiteral("http://192.168.1.20");
    config.smsPass = QStringLiteral("gateway-secret");
    return config;
}

// Every public operation of the repositories that changes shared data, settings, files or the
// keyring. publicOperationsAreEachListed fails for a public operation that is neither here nor
// among the reads and the application's own writes below.
std::vector<Write> writes()
{
    using F = Fixture;
    using A = const Actor&;
    // Every allowed run must write at least one row, so each entry acts on a fixture row it can
    // change, or on a row that its prepare step adds.
    return {
        // Users and roles.
        {"AuthRepository::createUser", kSuperAdmin, true,
         [](F& f, A a) {
             // A new username and an eight-character password; only a super administrator may
             // create users.
             await(f.auth.createUser({.name = QStringLiteral("New"),
                                      .username = QStringLiteral("newcomer"),
                                      .password = QStringLiteral("secret12")},
                                     a));
         }},
        {"AuthRepository::updateUser", kSuperAdmin, true,
         [](F& f, A a) {
             // Acts on the colleague, so the actor's own row is untouched.
             await(f.auth.updateUser(f.colleague, {.name = QStringLiteral("Renamed"), .role = AppRole::Agent}, a));
         }},
        {"AuthRepository::changePassword", kSuperAdmin, true,
         [](F& f, A a) { await(f.auth.changePassword(f.colleague, QStringLiteral("secret34"), a)); }},
        {"AuthRepository::changeOwnPassword",
         kLive,
         true,
         [](F& f, A a) {
             await(f.auth.changeOwnPassword(f.actorAsStored(), QStringLiteral("secret12"), QStringLiteral("secret56"),
                                            a));
         },
         {},
         [](F& f) {
             // Gives the actor a known password hash so that the old-password check can succeed;
             // for kinds with no row the update matches nothing.
             f.temp.run([](SqlConnection& c) {
                 c.update(UsersCompanion{.passwordHash = PasswordHasher::hash(QStringLiteral("secret12"))},
                          QStringLiteral("uuid = ?"), {kActorUuid});
             });
         }},
        {"AuthRepository::deleteUser", kSuperAdmin, true, [](F& f, A a) { await(f.auth.deleteUser(f.colleague, a)); }},
        {"RolesRepository::createRole", kSuperAdmin, true,
         [](F& f, A a) {
             // A role distinct from the fixture's "Auditors", granting "accounts".
             await(f.roles.createRole({QStringLiteral("Callers"), {QStringLiteral("accounts")}}, a));
         }},
        {"RolesRepository::updateRole", kSuperAdmin, true,
         [](F& f, A a) { await(f.roles.updateRole(f.role, QStringLiteral("Audit"), {}, true, a)); }},
        {"RolesRepository::deleteRole", kSuperAdmin, true, [](F& f, A a) { await(f.roles.deleteRole(f.role, a)); }},
        // Clients.
        {"ClientsRepository::create", kAdministrators, true,
         [](F& f, A a) { await(f.clients.create({QStringLiteral("Beta")}, a)); }},
        {"ClientsRepository::update", kAdministrators, true,
         [](F& f, A a) { await(f.clients.update(f.clientId, {QStringLiteral("Acme Bank")}, a)); }},
        {"ClientsRepository::setActive", kAdministrators, true,
         [](F& f, A a) { await(f.clients.setActive(f.clientId, false, a)); }},
        {"ClientsRepository::assignUser", kSuperAdmin, true,
         [](F& f, A a) { await(f.clients.assignUser(f.clientId, kSetup.uuid.value(), a)); }},
        {"ClientsRepository::unassignUser", kSuperAdmin, true,
         [](F& f, A a) { await(f.clients.unassignUser(f.clientId, kColleagueUuid, a)); }},
        {"ClientsRepository::saveFieldConfig", kAdministrators, true,
         [](F& f, A a) {
             // Maps the CSV column "Debtor" to the label "Name" for the fixture's client.
             await(f.clients.saveFieldConfig(f.clientId, {{QStringLiteral("Debtor"), QStringLiteral("Name")}}, a));
         }},
        {"ColumnRemap::saveColumnMap", kAdministrators, true,
         [](F& f, A a) {
             // The same mapping that the constructor stored, written again through ColumnRemap.
             await(f.remap.saveColumnMap(f.clientId, {{QStringLiteral("customerName"), QStringLiteral("Debtor")}}, a));
         }},
        {"ColumnRemap::applyMappingToExisting", kSuperAdmin, true,
         [](F& f, A a) { await(f.remap.applyMappingToExisting(f.clientId, a)); }},
        // Account work.
        {"CollectionsActions::logActivity", kLive, true,
         [](F& f, A a) {
             // An outgoing call logged on the actor's own account.
             await(f.actions.logActivity(f.account, a,
                                         {.type = QStringLiteral("call"), .direction = QStringLiteral("out")}));
         }},
        {"CollectionsActions::setConsent", kLive, true,
         [](F& f, A a) { await(f.actions.setConsent(f.account, a, false, std::nullopt)); }},
        {"CollectionsActions::setDoNotContact", kLive, true,
         [](F& f, A a) { await(f.actions.setDoNotContact(f.account, true, a)); }},
        {"CollectionsActions::setStatus", kLive, true,
         [](F& f, A a) { await(f.actions.setStatus(f.account, QStringLiteral("in_progress"), a)); }},
        {"CollectionsActions::assign", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.actions.assign(f.account, kColleagueUuid, a, QStringLiteral("colleague"))); }},
        {"CollectionsActions::markPtp", kLive, true, [](F& f, A a) { await(f.actions.markPtp(f.promise, true, a)); }},
        {"CollectionsActions::updateTracker", kLive, true,
         [](F& f, A a) { await(f.actions.updateTracker(f.account, a, {.campaign = QStringLiteral("Q2")})); }},
        {"CollectionsActions::addSkiptrace", kLive, true,
         [](F& f, A a) {
             // A skiptrace address with no other details.
             await(f.actions.addSkiptrace(f.account, a, QStringLiteral("12 Rizal St"), std::nullopt, std::nullopt));
         }},
        {"CollectionsActions::scheduleVisit", kLive, true,
         [](F& f, A a) {
             // A visit scheduled for the day after kNow.
             await(f.actions.scheduleVisit(f.account, a,
                                           {.area = QStringLiteral("Makati"), .scheduledDate = kNow.addDays(1)}));
         }},
        {"CollectionsActions::endorse", kLive, true,
         [](F& f, A a) { await(f.actions.endorse(f.account, QStringLiteral("legal"), a, std::nullopt)); }},
        {"CollectionsPayments::recordPayment", kLive, true,
         [](F& f, A a) {
             // A 5000-cent cash payment on the account.
             await(f.payments.recordPayment(f.account, a, 5000, kNow, QStringLiteral("cash"), std::nullopt));
         }},
        {"CollectionsPayments::recordArrangement", kLive, true,
         [](F& f, A a) {
             // A second arrangement of 20000 cents due five days out, next to the setup's one.
             await(
                 f.payments.recordArrangement(f.account, a, 20000, kNow.addDays(5), std::nullopt, std::nullopt, true));
         }},
        {"CollectionsPayments::setArrangementStatus", kLive, true,
         [](F& f, A a) { await(f.payments.setArrangementStatus(f.arrangement, QStringLiteral("signed"), a)); }},
        // The dialer bridge: whoever reaches CRM, agents included, within their scope.
        {"CollectionsBulk::exportCallingList", kBuiltInRoles, true,
         [](F& f, A a) { await(f.bulk.exportCallingList(a)); }},
        {"CollectionsBulk::importDialerResults", kBuiltInRoles, true,
         [](F& f, A a) { await(f.bulk.importDialerResults(QStringLiteral("token,disposition\ntok-1,rpc"), a)); }},
        {"CollectionsBulk::distributeByFilter", kBuiltInNotAgent, true,
         [](F& f, A a) {
             // An empty filter, with the colleague as the only target.
             await(f.bulk.distributeByFilter({}, a, {{QStringLiteral("colleague"), kColleagueUuid}}));
         }},
        {"CollectionsBulk::clearAllAccounts", kSuperAdmin, true, [](F& f, A a) { await(f.bulk.clearAllAccounts(a)); }},
        {"MasterlistImport::importMasterlistFile", kSuperAdmin, true,
         [](F& f, A a) {
             // Imports the two-row masterlist for the fixture's client, passed by name and id.
             await(f.import.importMasterlistFile(f.masterlist(), a, QStringLiteral("Acme"), f.clientId, {}, false));
         }},
        // Settings.
        {"ComplianceSettingsStore::setComplianceConfig", kAdministrators, true,
         [](F& f, A a) {
             // Only dailyFreqCap is changed from the defaults; the other fields are kept as
             // constructed.
             ComplianceConfig config;
             config.dailyFreqCap = 5;
             await(f.compliance.setComplianceConfig(config, a));
         }},
        {"MessagingSettingsStore::setMessagingConfig",
         kBlasters,
         true,
         [](F& f, A a) { await(f.messaging.setMessagingConfig(gatewayConfig(), a)); },
         {.secret = std::pair(MessagingSettingsStore::kSmsPasswordEntry, QStringLiteral("gateway-secret"))}},
        // Outreach.
        {"BlastRecorder::record", kBlasters, false,
         [](F& f, A a) {
             // Records an SMS to the fixture account; not audited in the table, yet any audit
             // entry it adds must still name the stored actor.
             await(f.blasts.record({f.account.id, QStringLiteral("Hello")}, QStringLiteral("sms"), a));
         }},
        {"BlastRecorder::checkAndRecord", kBuiltInNotAgent, false,
         [](F& f, A a) {
             // Narrower than record: Custom may record but not run checkAndRecord.
             await(f.blasts.checkAndRecord({{f.account.id, QStringLiteral("Hello")}}, QStringLiteral("email"), a));
         }},
        {"MessageTemplatesRepository::createTemplate", kBuiltInRoles, true,
         [](F& f, A a) {
             // Templates are open to the four built-in roles only; the Custom agent's role
             // replaces the agent's Templates section.
             await(f.templates.createTemplate(QStringLiteral("Reminder"), QStringLiteral("sms"), QStringLiteral("Hi"),
                                              std::nullopt, std::nullopt, a));
         }},
        {"MessageTemplatesRepository::updateTemplate", kBuiltInRoles, true,
         [](F& f, A a) {
             // Renames and rewrites the setup's template.
             await(f.templates.updateTemplate(f.messageTemplate, QStringLiteral("Letter 2"), QStringLiteral("Dear"),
                                              std::nullopt, a));
         }},
        {"MessageTemplatesRepository::deleteTemplate", kBuiltInRoles, true,
         [](F& f, A a) { await(f.templates.deleteTemplate(f.messageTemplate, a)); }},
        // Finance.
        {"CashFlowRepository::addFund", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.cashFlow.addFund(QStringLiteral("Petty cash"), 500, a)); }},
        {"CashFlowRepository::addLiability", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.cashFlow.addLiability(QStringLiteral("Loans"), QStringLiteral("Van"), 900, a)); }},
        {"CashFlowRepository::deleteFund", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.cashFlow.deleteFund(f.cash.funds.front(), a)); }},
        {"CashFlowRepository::deleteLiability", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.cashFlow.deleteLiability(f.cash.liabilities.front(), a)); }},
        {"ExpensesRepository::createCategory", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.expenses.createCategory(QStringLiteral("Rent"), QStringLiteral("opex"), a)); }},
        {"ExpensesRepository::updateCategory", kBuiltInNotAgent, true,
         [](F& f, A a) {
             // Renames the setup's category and keeps its "cos" type.
             await(f.expenses.updateCategory(f.category, QStringLiteral("Gas"), QStringLiteral("cos"), a));
         }},
        {"ExpensesRepository::deleteCategory", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.expenses.deleteCategory(f.category, a)); }},
        {"ExpensesRepository::createExpense", kBuiltInNotAgent, true,
         [](F& f, A a) {
             // A one-cent expense made by the actor.
             await(
                 f.expenses.createExpense(a, {.expenseDate = kNow, .title = QStringLiteral("Load"), .amountCents = 1}));
         }},
        {"ExpensesRepository::updateExpense", kBuiltInNotAgent, true,
         [](F& f, A a) {
             // Rewrites the setup's expense.
             await(f.expenses.updateExpense(f.expense, a,
                                            {.expenseDate = kNow, .title = QStringLiteral("Lunch"), .amountCents = 2}));
         }},
        {"ExpensesRepository::deleteExpense", kBuiltInNotAgent, true,
         [](F& f, A a) { await(f.expenses.deleteExpense(f.expense, a)); }},
        {"ExpensesRepository::exportCsv",
         kBuiltInNotAgent,
         true,
         [](F& f, A a) { await(f.expenses.exportCsv({}, f.exportPath(), a)); },
         {.exportFile = true}},
        {"ReportExports::exportCallLogs",
         kBuiltInNotAgent,
         true,
         [](F& f, A a) { await(f.reports.exportCallLogs(f.exportPath(), kNow.addDays(-1), kNow.addDays(1), a)); },
         {.exportFile = true}},
        // Media library: a colleague's folder, not shared, and the colleague's file.
        {"MediaRepository::createFolder", kLive, true,
         [](F& f, A a) { await(f.media.createFolder(QStringLiteral("New"), std::nullopt, a)); }},
        {"MediaRepository::renameFolder", kLive, true,
         [](F& f, A a) { await(f.media.renameFolder(f.folder, QStringLiteral("Ours"), a)); }},
        {"MediaRepository::toggleShareAll", kLive, true, [](F& f, A a) { await(f.media.toggleShareAll(f.folder, a)); }},
        {"MediaRepository::softDeleteFolder", kLive, true,
         [](F& f, A a) { await(f.media.softDeleteFolder(f.folder, a)); }},
        {"MediaRepository::restoreFolder", kLive, true, [](F& f, A a) { await(f.media.restoreFolder(f.folder, a)); }},
        {"MediaRepository::upload", kLive, true,
         [](F& f, A a) { await(f.media.upload({f.picture()}, f.folder.uuid, a)); }},
        {"MediaRepository::renameFile", kLive, true,
         [](F& f, A a) { await(f.media.renameFile(f.file, QStringLiteral("scan-2.pdf"), a)); }},
        {"MediaRepository::moveFile", kLive, true, [](F& f, A a) { await(f.media.moveFile(f.file, std::nullopt, a)); }},
        {"MediaRepository::toggleFavorite", kLive, true, [](F& f, A a) { await(f.media.toggleFavorite(f.file, a)); }},
        {"MediaRepository::softDeleteFile", kLive, true, [](F& f, A a) { await(f.media.softDeleteFile(f.file, a)); }},
        {"MediaRepository::restoreFile", kLive, true, [](F& f, A a) { await(f.media.restoreFile(f.file, a)); }},
        {"MediaRepository::forceDeleteFile", kLive, true, [](F& f, A a) { await(f.media.forceDeleteFile(f.file, a)); }},
        {"MediaRepository::exportFile",
         kLive,
         true,
         [](F& f, A a) { await(f.media.exportFile(f.file, f.exportPath(), a)); },
         {.exportFile = true}},
        // Synchronisation settings and the keyring.
        {"SyncRepository::setServerUrl", kAdministrators, true,
         [](F& f, A a) { await(f.sync.setServerUrl(QStringLiteral("http://192.168.1.9:8080"), a)); }},
        {"SyncRepository::syncNow", kAdministrators, false, [](F& f, A a) { await(f.sync.syncNow(a)); }},
        {"SyncSecrets::setToken",
         kAdministrators,
         true,
         [](F& f, A a) { await(f.sync.secrets().setToken(kHubToken, a)); },
         {.secret = std::pair(SyncSecrets::kTokenEntry, kHubToken)}},
        {"SyncSecrets::setPassphrase",
         kAdministrators,
         true,
         [](F& f, A a) { await(f.sync.secrets().setPassphrase(QStringLiteral("office words"), a)); },
         {.secret = std::pair(SyncSecrets::kPassphraseEntry, QStringLiteral("office words"))}},
        // Team: time cards and leave stay on this PC.
        {"TeamRepository::clock", kLive, false, [](F& f, A a) { await(f.team.clock(kActorUuid, ClockAction::In, a)); }},
        {"TeamRepository::clockIn", kLive, false, [](F& f, A a) { await(f.team.clockIn(kActorUuid, a)); }},
        {"TeamRepository::clockOut",
         kLive,
         false,
         [](F& f, A a) { await(f.team.clockOut(kActorUuid, a)); },
         {},
         [](F& f) {
             // An open card starting one hour before kNow, so clockOut has something to close;
             // without a row a kind with no stored user still gets it.
             f.temp.run([](SqlConnection& c) {
                 c.insert(TimeCardsCompanion::insert(QStringLiteral("card-uuid"), kActorUuid, kNow.addSecs(-3600)));
             });
         }},
        {"TeamRepository::addManualTimeCard", kBuiltInNotAgent, false,
         [](F& f, A a) {
             // A card entered by hand for the colleague, from two hours to one hour before kNow.
             await(
                 f.team.addManualTimeCard({kColleagueUuid, kNow.addSecs(-7200), kNow.addSecs(-3600), std::nullopt}, a));
         }},
        {"TeamRepository::fileLeave", kLive, false,
         [](F& f, A a) {
             // One day of sick leave for the actor, starting and ending on the same day.
             await(f.team.fileLeave(
                 {kActorUuid, QStringLiteral("sick"), kNow.addDays(1), kNow.addDays(1), std::nullopt}, a));
         }},
        {"TeamRepository::reviewLeave", kBuiltInNotAgent, false,
         [](F& f, A a) { await(f.team.reviewLeave(f.colleagueLeaveId, true, a)); }},
    };
}

// Public operations that change nothing shared: reads, and writes the application makes on its
// own account (first-start defaults, the sign-in trail, the synchronisation's own steps, which
// syncNow runs for its user).
const QSet<QString> kNotUserWrites{
    // Copies into the private attachment store; nothing is shared until an expense names them.
    QStringLiteral("AuditTrailRepository::latest"),
    QStringLiteral("AuthRepository::activeSuperAdminCount"),
    QStringLiteral("AuthRepository::allUsers"),
    QStringLiteral("AuthRepository::ensureSeeded"),
    QStringLiteral("AuthRepository::login"),
    QStringLiteral("AuthRepository::logout"),
    QStringLiteral("AuthRepository::usernameExists"),
    QStringLiteral("BlastAudience::count"),
    QStringLiteral("BlastAudience::recipients"),
    QStringLiteral("BlastAudience::summary"),
    QStringLiteral("BlastRecorder::check"),
    QStringLiteral("CalendarRepository::accountsByUuids"),
    QStringLiteral("CalendarRepository::events"),
    QStringLiteral("CashFlowRepository::availableYears"),
    QStringLiteral("CashFlowRepository::report"),
    QStringLiteral("ClientsRepository::accountCounts"),
    QStringLiteral("ClientsRepository::byId"),
    QStringLiteral("ClientsRepository::clientIdsForUser"),
    QStringLiteral("ClientsRepository::clientIdsOfAccountsAssignedTo"),
    QStringLiteral("ClientsRepository::detectFields"),
    QStringLiteral("ClientsRepository::fieldConfig"),
    QStringLiteral("ClientsRepository::list"),
    QStringLiteral("ClientsRepository::userUuidsForClient"),
    QStringLiteral("ClientsRepository::visibleFieldsFor"),
    QStringLiteral("CollectionsBulk::storedAccountCount"),
    QStringLiteral("CollectionsLookups::activities"),
    QStringLiteral("CollectionsLookups::latestArrangement"),
    QStringLiteral("CollectionsLookups::skiptraces"),
    QStringLiteral("CollectionsLookups::visits"),
    QStringLiteral("CollectionsPayments::cfRates"),
    QStringLiteral("CollectionsQuery::account"),
    QStringLiteral("CollectionsQuery::accountById"),
    QStringLiteral("CollectionsQuery::accountFor"),
    QStringLiteral("CollectionsQuery::accounts"),
    QStringLiteral("CollectionsQuery::accountsCount"),
    QStringLiteral("CollectionsQuery::distinctCampaigns"),
    QStringLiteral("CollectionsReports::agentReport"),
    QStringLiteral("CollectionsReports::allVisits"),
    QStringLiteral("CollectionsReports::callLogs"),
    QStringLiteral("CollectionsReports::commissionReport"),
    QStringLiteral("CollectionsReports::reportSummary"),
    QStringLiteral("CollectionsSeed::seedTemplates"),
    QStringLiteral("CollectionsSummaries::assignableAgents"),
    QStringLiteral("CollectionsSummaries::blastRecipients"),
    QStringLiteral("CollectionsSummaries::dpdBreakdown"),
    QStringLiteral("CollectionsSummaries::dpdSummary"),
    QStringLiteral("CollectionsSummaries::dueCount"),
    QStringLiteral("CollectionsSummaries::segregationToday"),
    QStringLiteral("CollectionsSummaries::statusSummary"),
    QStringLiteral("CollectionsSummaries::teamCounts"),
    QStringLiteral("ColumnRemap::accountsToReset"),
    QStringLiteral("ComplianceSettingsStore::attemptsToday"),
    QStringLiteral("ComplianceSettingsStore::checkContact"),
    QStringLiteral("ComplianceSettingsStore::checkOutgoingSms"),
    QStringLiteral("ComplianceSettingsStore::complianceConfig"),
    QStringLiteral("DashboardRepository::load"),
    QStringLiteral("ExpensesRepository::buildCsv"),
    QStringLiteral("ExpensesRepository::categories"),
    QStringLiteral("ExpensesRepository::copyAttachments"),
    QStringLiteral("ExpensesRepository::expenses"),
    QStringLiteral("ExpensesRepository::seedCategories"),
    QStringLiteral("ExpensesRepository::totalCents"),
    QStringLiteral("ExpensesSeed::seedCategories"),
    QStringLiteral("LocalSyncStore::adoptSealingKey"),
    QStringLiteral("LocalSyncStore::applyPulled"),
    QStringLiteral("LocalSyncStore::collectPending"),
    QStringLiteral("LocalSyncStore::endPull"),
    QStringLiteral("LocalSyncStore::heldRows"),
    QStringLiteral("LocalSyncStore::markSynced"),
    QStringLiteral("LocalSyncStore::ownRowsSeq"),
    QStringLiteral("LocalSyncStore::setOwnRowsSeq"),
    QStringLiteral("LocalSyncStore::startOverWithLog"),
    QStringLiteral("MasterlistImport::columnMapFor"),
    QStringLiteral("MasterlistImport::parseInIsolate"),
    QStringLiteral("MediaRepository::breadcrumb"),
    QStringLiteral("MediaRepository::destinationFolders"),
    QStringLiteral("MediaRepository::files"),
    QStringLiteral("MediaRepository::folders"),
    // Checks who opens (openingAFileChecksTheStoredUser), but changes nothing.
    QStringLiteral("MediaRepository::open"),
    QStringLiteral("MediaRepository::stats"),
    QStringLiteral("MediaRepository::trashedFiles"),
    QStringLiteral("MediaRepository::trashedFolders"),
    QStringLiteral("MessageTemplatesRepository::templates"),
    QStringLiteral("MessagingSettingsStore::messagingConfig"),
    QStringLiteral("RolesRepository::roleByUuid"),
    QStringLiteral("RolesRepository::roles"),
    QStringLiteral("RolesRepository::seedRoles"),
    QStringLiteral("SyncRepository::crypto"),
    QStringLiteral("SyncRepository::state"),
    QStringLiteral("SyncRepository::testConnection"),
    QStringLiteral("SyncSecrets::passphrase"),
    QStringLiteral("SyncSecrets::token"),
    QStringLiteral("TeamRepository::leaveRequests"),
    QStringLiteral("TeamRepository::openCard"),
    QStringLiteral("TeamRepository::staff"),
    QStringLiteral("TeamRepository::timeCards"),
    QStringLiteral("TeamRepository::workedHours"),
};

// "Class::method" of every public operation that gives a QFuture, as the repositories' headers
// declare them.
QSet<QString> declaredOperations()
{
    // Holds "Class::method" strings; a name declared in several headers counts once.
    QSet<QString> found;
    // The repositories' source directory, found relative to the test's source directory as the
    // build passes it in.
    const QDir headers(QStringLiteral(VIRAV_TEST_SOURCE_DIR "/../src/data/repositories"));
    // Line comments are stripped first, so a QFuture that appears only in prose is not counted.
    static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    // A class or struct head with no semicolon on the line, so that a forward declaration such as
    // "class Foo;" does not change the owner.
    static const QRegularExpression classStart(QStringLiteral(R"(^\s*(class|struct)\s+(\w+)\b[^;]*$)"));
    // Captures the name before "(" after a QFuture return type. For example, "QFuture<void>
    // bar(int x);" captures "bar".
    static const QRegularExpression operation(QStringLiteral(R"(QFuture<.*>\s+(\w+)\s*\()"));
    for (const QString& name : headers.entryList({QStringLiteral("*.h")})) {
        QFile header(headers.filePath(name));
        // An unreadable header is skipped; the test's size check catches a directory that was not
        // read at all.
        if (!header.open(QIODevice::ReadOnly))
            continue;
        // Reset for each header, so no owner carries over from the previous file.
        QString owner;
        bool visible = false;
        for (QString line : QString::fromUtf8(header.readAll()).split(QLatin1Char('\n'))) {
            line.remove(comment);
            if (const auto start = classStart.match(line); start.hasMatch()) {
                owner = start.captured(2);
                // Members are public by default in a struct and private in a class.
                visible = start.captured(1) == QLatin1String("struct");
            }
            const QString trimmed = line.trimmed();
            if (trimmed == QLatin1String("public:"))
                visible = true;
            else if (trimmed == QLatin1String("private:") || trimmed == QLatin1String("protected:"))
                visible = false;
            // Only declarations in a visible section of some class count. After "class Foo {",
            // "public:" and "QFuture<void> bar();", this adds "Foo::bar".
            if (const auto declared = operation.match(line); declared.hasMatch() && visible && !owner.isEmpty())
                found.insert(owner + QStringLiteral("::") + declared.captured(1));
        }
    }
    return found;
}

bool isRevoked(Who who)
{
    // The accounts whose refusal must be an ActorRevokedError. Nobody is not one of them: there is
    // no account, only a missing user.
    return who == Who::Deactivated || who == Who::Deleted || who == Who::UnknownUuid;
}

}  // namespace

// Registers these types so that QTest::addColumn and QFETCH can carry them through the data
// tables.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Who)
Q_DECLARE_METATYPE(Leaves)

class TestOperationRights : public QObject {
    Q_OBJECT

    // A database prepared once per kind of actor; each case works on a copy.
    std::map<Who, std::unique_ptr<Fixture>> prepared_;
    // Builds the fixture for a kind of actor the first time it is asked for and keeps it for the
    // rest of the run; operator[] inserts an empty pointer first, which is how a missing fixture
    // is detected.
    const Fixture& prepared(Who who)
    {
        std::unique_ptr<Fixture>& made = prepared_[who];
        if (!made)
            made = std::make_unique<Fixture>(who);
        return *made;
    }

private slots:
    void publicOperationsAreEachListed();
    // Each _data slot supplies the rows that QTest feeds one at a time to the slot of the same
    // name.
    void eachWriteChecksTheStoredUser_data();
    void eachWriteChecksTheStoredUser();
    void aRevokedAccountIsToldApartFromAMissingRight_data();
    void aRevokedAccountIsToldApartFromAMissingRight();
    void aCustomRoleReplacesTheBuiltInSections();
    void aCustomRoleDecidesEveryRight_data();
    void aCustomRoleDecidesEveryRight();
    void theMediaLibraryIsEveryones();
    void openingAFileChecksTheStoredUser_data();
    void openingAFileChecksTheStoredUser();
    void aCustomRoleWithoutTheMediaLibraryIsRefused();
};

void TestOperationRights::publicOperationsAreEachListed()
{
    // The set is built from the headers on disk, not from a list kept by hand.
    const QSet<QString> declared = declaredOperations();
    // More than a hundred names shows that the headers were found; an empty directory would
    // otherwise pass the checks below.
    QVERIFY2(declared.size() > 100, "the repositories' headers were not read");
    // Starts from the reads and the application's own writes; every write is then added once.
    QSet<QString> listed = kNotUserWrites;
    for (const Write& write : writes()) {
        // A name in both writes() and kNotUserWrites, or twice in writes(), is reported here.
        QVERIFY2(!listed.contains(write.name), qPrintable(write.name + QStringLiteral(" is listed twice")));
        listed.insert(write.name);
    }
    // Any public QFuture operation that is neither checked nor declared a read fails.
    for (const QString& name : declared)
        QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(" is neither a checked write nor a read")));
    // In the other direction, a listed name with no declaration fails, so a renamed or removed
    // operation cannot stay in the lists.
    for (const QString& name : listed)
        QVERIFY2(declared.contains(name), qPrintable(name + QStringLiteral(" is no public operation")));
}

void TestOperationRights::eachWriteChecksTheStoredUser_data()
{
    QTest::addColumn<Operation>("run");
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<Who>("who");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("audited");
    QTest::addColumn<Leaves>("leaves");
    // Ten kinds in all, CustomSupervisor included, each with the label that names the row.
    const std::vector<std::pair<const char*, Who>> actors{
        {"agent", Who::Agent},
        {"supervisor", Who::Supervisor},
        {"admin", Who::Admin},
        {"super admin", Who::SuperAdmin},
        {"custom role", Who::Custom},
        {"supervisor, custom role", Who::CustomSupervisor},
        {"deactivated admin", Who::Deactivated},
        {"deleted admin", Who::Deleted},
        {"unknown uuid", Who::UnknownUuid},
        {"nobody", Who::Nobody},
    };
    // One row for every write and every kind of actor, named "Class::method, label", with allowed
    // read off the write's set.
    for (const Write& write : writes()) {
        for (const auto& [label, who] : actors)
            QTest::addRow("%s, %s", qPrintable(write.name), label)
                << write.run << write.prepare << who << write.allowed.contains(who) << write.audited << write.leaves;
    }
}

void TestOperationRights::eachWriteChecksTheStoredUser()
{
    QFETCH(Operation, run);
    QFETCH(Prepare, prepare);
    QFETCH(Who, who);
    QFETCH(bool, allowed);
    QFETCH(bool, audited);
    QFETCH(Leaves, leaves);
    // A copy, so that one row's changes never reach the next row or the kept prepared fixture.
    Fixture f(prepared(who));
    // Runs before the baselines below, so its own writes are not credited to the operation.
    if (prepare)
        prepare(f);
    // The session's name is the caller's word; the trail takes the stored user's ("Actor").
    const Actor actor = who == Who::Nobody ? Actor{} : Actor{kActorUuid, QStringLiteral("System Administrator")};
    // The baselines for rows, audit entries and keyring writes, all taken after prepare.
    const qint64 writtenBefore = f.rowsWritten();
    const QStringList trail = test::auditTrail(f.temp.db());
    const int secretsBefore = f.secrets.writeCount();

    try {
        // A return without a throw means the operation ran to completion.
        run(f, actor);
        // If the write was let through, it must be one of the allowed ones.
        QVERIFY2(allowed, "refused operation let through");
    } catch (const PermissionDeniedError& error) {
        // The refusal must be one the table expects.
        QVERIFY2(!allowed, error.what());
        // The session ends for an account that may no longer act, and only then.
        QCOMPARE(dynamic_cast<const ActorRevokedError*>(&error) != nullptr, isRevoked(who));
        // The reason NoUser is given exactly when there is no user: not to a revoked account, and
        // not to a live user missing a right.
        QCOMPARE(error.reason() == Refusal::NoUser, who == Who::Nobody);
    } catch (const std::exception& error) {
        // Any other exception fails the row, so a write that breaks for another reason does not
        // pass as allowed.
        QFAIL(error.what());
    }

    // Read after the try in both branches, for the checks below.
    const QStringList after = test::auditTrail(f.temp.db());
    // exportPath lies in the copy's new directory, so the file can only exist because this run
    // wrote it.
    QCOMPARE(QFile::exists(f.exportPath()), allowed && leaves.exportFile);
    // Only writes that keep a secret check their entry: the value is there when allowed and absent
    // when refused.
    if (leaves.secret)
        QCOMPARE(f.secrets.entry(leaves.secret->first),
                 allowed ? std::optional(leaves.secret->second) : std::optional<QString>());
    // A refused write must leave all three counters exactly as they were.
    if (!allowed) {
        // Nothing at all: no row, no audit entry, nothing in the keyring.
        QCOMPARE(f.rowsWritten(), writtenBefore);
        QCOMPARE(after, trail);
        QCOMPARE(f.secrets.writeCount(), secretsBefore);
        return;
    }
    // An allowed write must change at least one row, which is why every entry acts on something it
    // can change.
    QVERIFY(f.rowsWritten() > writtenBefore);
    // Audited writes must add at least one audit entry; the others may add none.
    if (audited)
        QVERIFY(after.size() > trail.size());
    // Every new audit line, audited write or not, must carry kActorUuid in field 3 and the stored
    // name "Actor" in field 4 (zero-based, split on "|"). value() gives an empty string for a
    // short line, so such a line fails instead of going out of range.
    for (qsizetype i = trail.size(); i < after.size(); ++i) {
        const QStringList fields = after[i].split(QLatin1Char('|'));
        QVERIFY2(fields.value(3) == kActorUuid && fields.value(4) == QStringLiteral("Actor"), qPrintable(after[i]));
    }
}

void TestOperationRights::aRevokedAccountIsToldApartFromAMissingRight_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");
    // Deleted and UnknownUuid share the reason AccountGone and one message. The agent and Nobody
    // share a message but differ in reason, NotPermitted against NoUser.
    QTest::newRow("deactivated") << Who::Deactivated << int(Refusal::AccountDeactivated)
                                 << QStringLiteral("Changing the hub token was refused: your account has been "
                                                   "deactivated.");
    QTest::newRow("deleted") << Who::Deleted << int(Refusal::AccountGone)
                             << QStringLiteral("Changing the hub token was refused: your account no longer exists.");
    QTest::newRow("unknown") << Who::UnknownUuid << int(Refusal::AccountGone)
                             << QStringLiteral("Changing the hub token was refused: your account no longer exists.");
    QTest::newRow("agent") << Who::Agent << int(Refusal::NotPermitted)
                           << QStringLiteral("Changing the hub token needs access to LAN Sync.");
    QTest::newRow("nobody") << Who::Nobody << int(Refusal::NoUser)
                            << QStringLiteral("Changing the hub token needs access to LAN Sync.");
}

// The user is told about their account rather than a right they were never short of, and the
// error names whose session it ends.
void TestOperationRights::aRevokedAccountIsToldApartFromAMissingRight()
{
    QFETCH(Who, who);
    QFETCH(int, reason);
    QFETCH(QString, message);
    Fixture f(prepared(who));
    // Unlike eachWriteChecksTheStoredUser, the session's name here is the stored one.
    const Actor actor = who == Who::Nobody ? Actor{} : Actor{kActorUuid, QStringLiteral("Actor")};
    try {
        // setToken is the one operation this table checks, for every kind of actor.
        awaitOnUiThread(f.sync.secrets().setToken(kHubToken, actor));
        // Reaching this line means the token was saved, which no row allows.
        QFAIL("the token was saved");
    } catch (const PermissionDeniedError& error) {
        // what() is compared as UTF-8 with the whole message.
        QCOMPARE(QString::fromUtf8(error.what()), message);
        QCOMPARE(int(error.reason()), reason);
        // Only revoked accounts get an ActorRevokedError, and it carries kActorUuid, whose session
        // it ends.
        const auto* revoked = dynamic_cast<const ActorRevokedError*>(&error);
        QCOMPARE(revoked != nullptr, isRevoked(who));
        if (revoked)
            QCOMPARE(revoked->actorUuid(), std::optional(kActorUuid));
    }
}

// The role read at each write decides, not the one the session began with: granting SMS Blasting
// opens the gateway settings to an agent, taking it back closes them, and a role made inactive
// gives the agent's own sections back.
void TestOperationRights::aCustomRoleReplacesTheBuiltInSections()
{
    // Its own fixture, since this test rewrites the actor's role several times.
    Fixture f(Who::Custom);
    const Actor actor{kActorUuid, QStringLiteral("Actor")};
    const User stored = f.actorAsStored();
    // Finds the "Blaster" role through the stored actor's roleUuid.
    const Role blaster = *awaitOnUiThread(f.roles.roleByUuid(stored.roleUuid));
    // Allowed at first: the role is active and grants SMS Blasting.
    awaitOnUiThread(f.messaging.setMessagingConfig(gatewayConfig(), actor));
    // The agent's own Templates section is not theirs while the custom role applies.
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError,
                             awaitOnUiThread(f.templates.deleteTemplate(f.messageTemplate, actor)));

    // Now Media only, still active: the gateway settings are refused on the next write, with no
    // new session.
    awaitOnUiThread(f.roles.updateRole(blaster, blaster.name, {app_section::id(Section::Media)}, true, kSetup));
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError,
                             awaitOnUiThread(f.messaging.setMessagingConfig(gatewayConfig(), actor)));

    // SMS Blasting again but inactive: the role no longer applies, so the agent's built-in
    // sections decide. The gateway stays refused, and the template can now be deleted.
    awaitOnUiThread(f.roles.updateRole(blaster, blaster.name, {app_section::id(Section::SmsBlast)}, false, kSetup));
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError,
                             awaitOnUiThread(f.messaging.setMessagingConfig(gatewayConfig(), actor)));
    awaitOnUiThread(f.templates.deleteTemplate(f.messageTemplate, actor));
}

void TestOperationRights::aCustomRoleDecidesEveryRight_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("crmRights");   // assign, distribute, the calling list
    QTest::addColumn<bool>("teamRights");  // a card by hand, a leave review

    // The Media Library is kept in the first two rows so that the role grants at least that.
    const QString media = app_section::id(Section::Media);
    const QString crm = app_section::id(Section::Accounts);
    QTest::newRow("Media Library only") << QStringList{media} << true << false << false;
    QTest::newRow("CRM granted") << QStringList{media, crm} << true << true << false;
    QTest::newRow("nothing granted") << QStringList{} << true << false << false;
    // An inactive role gives back the built-in supervisor's sections, which hold both the CRM and
    // the team rights.
    QTest::newRow("role made inactive: the supervisor's own") << QStringList{media} << false << true << true;
}

// Every right reads the supervisor's custom role as stored at the write, as the sidebar reads the
// sections: CRM's rights follow CRM, the team's follow Time Cards and Leave, which no custom role
// written here grants.
void TestOperationRights::aCustomRoleDecidesEveryRight()
{
    QFETCH(QStringList, sections);
    QFETCH(bool, active);
    QFETCH(bool, crmRights);
    QFETCH(bool, teamRights);
    // A copy of the prepared CustomSupervisor fixture, whose role is then rewritten for this row.
    Fixture f(prepared(Who::CustomSupervisor));
    const Actor actor{kActorUuid, QStringLiteral("Actor")};
    const Role custom = *awaitOnUiThread(f.roles.roleByUuid(f.actorAsStored().roleUuid));
    // kSetup rewrites the role's sections and its active flag before any write is tried.
    awaitOnUiThread(f.roles.updateRole(custom, custom.name, sections, active, kSetup));
    // True when the operation completes and false on a PermissionDeniedError; any other exception
    // leaves the lambda and fails the test.
    const auto allowed = [](auto future) {
        try {
            awaitOnUiThread(std::move(future));
            return true;
        } catch (const PermissionDeniedError&) {
            return false;
        }
    };

    // All calls share one fixture, so each later call sees the rows written by any earlier one
    // that was allowed.
    QCOMPARE(allowed(f.actions.assign(f.account, kColleagueUuid, actor, QStringLiteral("colleague"))), crmRights);
    QCOMPARE(allowed(f.bulk.distributeByFilter({}, actor, {{QStringLiteral("colleague"), kColleagueUuid}})), crmRights);
    // The calling list follows CRM like assign and distribute, whatever the built-in supervisor
    // role would allow.
    QCOMPARE(allowed(f.bulk.exportCallingList(actor)), crmRights);
    // Both team rights follow the team's sections, which none of the custom roles here grants;
    // only the inactive row, which falls back to the supervisor, allows them.
    QCOMPARE(allowed(f.team.addManualTimeCard({kColleagueUuid, kNow.addSecs(-7200), kNow.addSecs(-3600), std::nullopt},
                                              actor)),
             teamRights);
    QCOMPARE(allowed(f.team.reviewLeave(f.colleagueLeaveId, true, actor)), teamRights);
    // Clocking in and out is everyone's own, whatever the role.
    QVERIFY(allowed(f.team.clockIn(kActorUuid, actor)));
}

// The library is the office's: a colleague's folder that is not shared, and the colleague's file in
// it, are listed for everyone and worked by whoever reaches the Media Library (the writes' table
// above runs each change on them); the share label is a label and lists nothing differently.
void TestOperationRights::theMediaLibraryIsEveryones()
{
    Fixture f(Who::Agent);
    const Actor agent{kActorUuid, QStringLiteral("Actor")};
    // Preconditions: the folder starts unshared and was created by the colleague, not the actor.
    QVERIFY(!f.folder.sharedAll);
    QCOMPARE(f.folder.createdBy, std::optional(kColleagueUuid));
    // Five counts: top-level folders, files in the folder, favourites anywhere, the folder's file
    // count in stats, and the folders a file could be moved to.
    const auto listed = [&f] {
        return QStringList{
            QString::number(awaitOnUiThread(f.media.folders(std::nullopt)).size()),
            QString::number(awaitOnUiThread(f.media.files(f.folder.uuid)).size()),
            QString::number(awaitOnUiThread(f.media.files(std::nullopt, {.favoritesOnly = true})).size()),
            QString::number(awaitOnUiThread(f.media.stats(f.folder.uuid)).files),
            QString::number(awaitOnUiThread(f.media.destinationFolders()).size()),
        };
    };
    // Marked as a favourite first, so the favourites-only count is 1 and not 0.
    awaitOnUiThread(f.media.toggleFavorite(f.file, agent));
    const QStringList everything{"1", "1", "1", "1", "1"};
    QCOMPARE(listed(), everything);
    // Toggling the share label must not change any of the five counts.
    awaitOnUiThread(f.media.toggleShareAll(f.folder, agent));
    QCOMPARE(listed(), everything);
    // f.folder is the value read at setup and the first toggle did not change it; it is marked
    // shared here so that the second toggle starts from the shared state.
    f.folder.sharedAll = true;
    awaitOnUiThread(f.media.toggleShareAll(f.folder, agent));
    QCOMPARE(listed(), everything);

    // Trashing the folder also trashes its one file, so each trash list holds one entry.
    awaitOnUiThread(f.media.softDeleteFolder(f.folder, agent));
    QCOMPARE(awaitOnUiThread(f.media.trashedFolders()).size(), size_t(1));
    QCOMPARE(awaitOnUiThread(f.media.trashedFiles()).size(), size_t(1));
    // Folder first, then file, so the file comes back into a folder that is no longer trashed.
    awaitOnUiThread(f.media.restoreFolder(f.folder, agent));
    awaitOnUiThread(f.media.restoreFile(f.file, agent));
    // A forced delete reports that the stored copy written by storeCopy was removed, and it leaves
    // the trash empty.
    QCOMPARE(awaitOnUiThread(f.media.forceDeleteFile(f.file, agent)), MediaRemoval::CopyRemoved);
    QVERIFY(awaitOnUiThread(f.media.trashedFiles()).empty());
}

// Opening hands a copy out of the store: it needs a live user who reaches the Media Library, as the
// library's writes do.
void TestOperationRights::openingAFileChecksTheStoredUser_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<bool>("allowed");
    // CustomSupervisor is not among these rows; allowed is membership in kLive.
    for (const auto& [label, who] : std::vector<std::pair<const char*, Who>>{
             {"agent", Who::Agent},
             {"supervisor", Who::Supervisor},
             {"admin", Who::Admin},
             {"super admin", Who::SuperAdmin},
             {"custom role", Who::Custom},
             {"deactivated admin", Who::Deactivated},
             {"deleted admin", Who::Deleted},
             {"unknown uuid", Who::UnknownUuid},
             {"nobody", Who::Nobody},
         })
        QTest::newRow(label) << who << kLive.contains(who);
}

void TestOperationRights::openingAFileChecksTheStoredUser()
{
    QFETCH(Who, who);
    QFETCH(bool, allowed);
    Fixture f(prepared(who));
    const Actor actor = who == Who::Nobody ? Actor{} : Actor{kActorUuid, QStringLiteral("Actor")};
    // Records the paths it is asked to open, so the test can see whether the library handed
    // anything out.
    const auto opener = std::make_shared<test::RecordingFileOpener>();
    try {
        // An allowed open must report Opened.
        QCOMPARE(awaitOnUiThread(f.media.open(f.file, actor, opener)), MediaOpening::Opened);
        QVERIFY2(allowed, "refused opening let through");
        // Exactly one path, the file's absolute path in the store.
        QCOMPARE(opener->opened, QStringList{*f.media.absolutePath(f.file)});
    } catch (const PermissionDeniedError& error) {
        QVERIFY2(!allowed, error.what());
        // A refused open must never reach the opener.
        QCOMPARE(opener->opened, QStringList());
    }
}

// A custom role that leaves out the Media Library shuts its user out of the library, however the
// built-in role would reach it.
void TestOperationRights::aCustomRoleWithoutTheMediaLibraryIsRefused()
{
    Fixture f(Who::Custom);
    const Actor actor{kActorUuid, QStringLiteral("Actor")};
    const Role blaster = *awaitOnUiThread(f.roles.roleByUuid(f.actorAsStored().roleUuid));
    // Still active, but now without the Media Library: the built-in agent role is not consulted.
    awaitOnUiThread(f.roles.updateRole(blaster, blaster.name, {app_section::id(Section::SmsBlast)}, true, kSetup));
    // Taken after the role change, so that only the refused calls below are measured.
    const QStringList trail = test::auditTrail(f.temp.db());
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError,
                             awaitOnUiThread(f.media.renameFolder(f.folder, QStringLiteral("Ours"), actor)));
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError, awaitOnUiThread(f.media.forceDeleteFile(f.file, actor)));
    const auto opener = std::make_shared<test::RecordingFileOpener>();
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError, awaitOnUiThread(f.media.open(f.file, actor, opener)));
    // The refused open handed nothing to the opener.
    QCOMPARE(opener->opened, QStringList());
    // None of the three refusals added an audit entry.
    QCOMPARE(test::auditTrail(f.temp.db()), trail);
    // The refused rename wrote nothing: the only top-level folder keeps the name the setup gave
    // it.
    QCOMPARE(awaitOnUiThread(f.media.folders(std::nullopt)).front().name, QStringLiteral("Theirs"));
}

// Runs the slots under a QCoreApplication with no GUI, which gives awaitOnUiThread an event loop
// on the main thread.
QTEST_GUILESS_MAIN(TestOperationRights)
#include "tst_operation_rights.moc"
