/*
 * Builds the provider container the account dialogs run against, with the fixture's own database,
 * session, clock, secure store, date pickers and two repositories in place of the application's.
 * The members are declared so that temp, secrets, pickers and now exist before the container takes
 * them. The constructor then refreshes state on database writes, signs in "agent-1" with the given
 * role and assigns the client kDialogClient to that user. The helpers insert and read rows
 * directly, storeMessaging saves through the settings store, and storeCompliance writes the
 * settings row directly.
 */
#include "support/ui/account_dialog_fixture.h"

#include "core/collections/account_scope.h"
#include "support/user_rows.h"

#include "core/compliance/compliance_config.h"
#include "core/messaging/messaging_config.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/providers/secure_store_provider.h"
#include "data/repositories/collections_repository.h"
#include "data/repositories/messaging_settings_store.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/state/settings_providers.h"
#include "features/common/app_database_provider.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/stored_compliance.h"
#include "support/ui_await.h"
#include "tables/users_table.h"

#include <ctime>

namespace virav::test {
namespace {

// Dates are shown and compared in one zone, whatever the machine's.
void fixTimeZone()
{
    qputenv("TZ", "Asia/Manila");
    // Setting TZ does not reach the C library's time conversions until tzset() reads it again.
    tzset();
}

std::vector<state::Override> overrides(TempDatabase& temp, MemorySecureStore& secrets,
                                       const std::shared_ptr<StandInDatePickers>& pickers, const QDateTime& now,
                                       std::vector<state::Override> extra)
{
    fixTimeZone();
    // The same fixed clock drives the screens and both repositories, so every current time the
    // tests see is now.
    const platform::Clock clock = [now] { return now; };
    std::vector<state::Override> all{appDatabaseProvider.overrideWithValue(&temp.db()),
                                     sessionProvider.overrideWith([] { return std::make_unique<TestSession>(); }),
                                     clockProvider.overrideWithValue(clock),
                                     secureStoreProvider.overrideWithValue(static_cast<SecureStore*>(&secrets)),
                                     datePickersProvider.overrideWithValue(std::shared_ptr<DatePickers>(pickers)),
                                     collectionsRepositoryProvider.overrideWithValue(
                                         std::make_shared<const CollectionsRepository>(temp.db(), clock)),
                                     complianceSettingsStoreProvider.overrideWithValue(
                                         std::make_shared<const ComplianceSettingsStore>(temp.db(), clock))};
    for (state::Override& override : extra)
        all.push_back(std::move(override));
    return all;
}

}  // namespace

AccountDialogFixture::AccountDialogFixture(const QString& role, QDateTime moment,
                                           std::vector<state::Override> extraOverrides)
    : now(std::move(moment)),
      container(overrides(temp, secrets, pickers, now, std::move(extraOverrides)))
{
    refreshOnDatabaseChanges(container, temp.db());
    session().signIn(QStringLiteral("agent-1"), role, QStringLiteral("Ana Agent"));
    // The signed-in user gets the fixture's client, so accounts added with the default client fall
    // within that user's scope.
    assignClients(temp.db(), QStringLiteral("agent-1"), {kDialogClient});
}

std::unique_ptr<AccountDetailDialog> AccountDialogFixture::openDetailDialog(const CollectionAccount& account,
                                                                            QWidget* parent)
{
    auto dialog = std::make_unique<AccountDetailDialog>(container, account, parent);
    dialog->show();
    // Returns only after the account's provider has settled, so the dialog already shows the
    // account as read.
    settled(container, singleAccountProvider(account.uuid));
    return dialog;
}

TestSession& AccountDialogFixture::session()
{
    // The session override creates a TestSession, which is what makes this cast valid.
    return static_cast<TestSession&>(container.notifier(sessionProvider));
}

Actor AccountDialogFixture::actor()
{
    return {QStringLiteral("agent-1"), QStringLiteral("Ana Agent")};
}

CollectionAccount AccountDialogFixture::addAccount(const CollectionAccountsCompanion& given)
{
    // Within the signed-in user's scope unless the test says otherwise: of the user's client, and
    // for an agent the agent's own.
    CollectionAccountsCompanion row = given;
    // An unset client becomes kDialogClient, while a client the test set, even to none, is kept.
    if (!row.clientId.isPresent())
        row.clientId = std::optional<qint64>(kDialogClient);
    const std::optional<User>& user = container.read(sessionProvider);
    // For a user limited to their own accounts, an unset assignee becomes that user's uuid; for
    // other users it stays unset.
    if (!row.assignedTo.isPresent() && user && AccountScope::worksOwnAccountsOnly(user))
        row.assignedTo = std::optional<QString>(user->uuid);
    const qint64 id = insertRow(temp, row);
    // The account is read back by id, so the result also holds values the database filled in.
    return *rowById<CollectionAccount>(temp, id);
}

CollectionAccount AccountDialogFixture::addAccount(const QString& customerName)
{
    return addAccount(accountRow(customerName));
}

CollectionAccount AccountDialogFixture::stored(const CollectionAccount& account)
{
    return *rowById<CollectionAccount>(temp, account.id);
}

std::vector<CollectionActivity> AccountDialogFixture::activities()
{
    return allRows<CollectionActivity>(temp);
}

QStringList AccountDialogFixture::audit()
{
    return auditTrail(temp.db());
}

void AccountDialogFixture::addAgent(const QString& uuid, const QString& name)
{
    auto user = UsersCompanion::insert(uuid, name, uuid, QStringLiteral("x"));
    user.role = QStringLiteral("agent");
    insertRow(temp, user);
}

void AccountDialogFixture::storeCompliance(const ComplianceConfig& config)
{
    storeComplianceRow(temp.db(), config);
}

void AccountDialogFixture::storeMessaging(const MessagingConfig& config)
{
    // Saved by the office's administrator, whoever the test signs in: saving checks who saves.
    const Actor admin{QStringLiteral("settings-admin"), QStringLiteral("Settings Admin")};
    temp.run([&admin](SqlConnection& c) {
        // The administrator is inserted only when absent, so repeated calls keep one such user.
        if (!c.selectFirst(QStringLiteral("SELECT id FROM users WHERE uuid = ?"), {*admin.uuid}))
            c.insert(userRow(*admin.uuid, *admin.name, QStringLiteral("admin")));
    });
    // Saved through the real store and awaited on the UI thread, with the administrator as the one
    // who saves.
    awaitOnUiThread(MessagingSettingsStore(temp.db(), secrets).setMessagingConfig(config, admin));
}

}  // namespace virav::test
