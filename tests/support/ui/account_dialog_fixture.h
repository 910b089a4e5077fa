#pragma once

#include "core/state/state.h"
#include "data/repositories/audit_writer.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"
#include "support/ui/stand_in_date_pickers.h"
#include "support/ui/test_session.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"

#include <QDateTime>
#include <QStringList>

class QWidget;

#include <memory>

namespace virav {
class AccountDetailDialog;
struct ComplianceConfig;
struct MessagingConfig;
}  // namespace virav

namespace virav::test {

// Tuesday, March 10, 2026, 9:30 in the morning in Manila: inside the default call window.
inline const QDateTime kDialogNow(QDate(2026, 3, 10), QTime(9, 30));
// The client of the fixture's accounts, assigned to the signed-in user.
inline constexpr qint64 kDialogClient = 1;

// What the account dialogs are tested against: a database of its own, a container wired to it as
// the application's is (fresh state after every write), a fixed clock for the screens and for the
// engine, a fixed time zone (Asia/Manila), the date picker seam, an in-memory secure store and a
// signed-in user "agent-1" named "Ana Agent".
class AccountDialogFixture {
public:
    explicit AccountDialogFixture(const QString& role = QStringLiteral("supervisor"), QDateTime now = kDialogNow,
                                  std::vector<state::Override> extraOverrides = {});

    TempDatabase temp;
    MemorySecureStore secrets;
    std::shared_ptr<StandInDatePickers> pickers = std::make_shared<StandInDatePickers>();
    const QDateTime now;
    state::ProviderContainer container;

    TestSession& session();
    // The acting user as the signed-in user writes it.
    static Actor actor();

    // Inserts the account and gives it back as stored.
    CollectionAccount addAccount(const CollectionAccountsCompanion& row);
    CollectionAccount addAccount(const QString& customerName);
    CollectionAccount stored(const CollectionAccount& account);
    std::vector<CollectionActivity> activities();
    QStringList audit();
    // A user who can be assigned accounts.
    void addAgent(const QString& uuid, const QString& name);

    // The account detail dialog on the account, shown, once the account has been read.
    std::unique_ptr<AccountDetailDialog> openDetailDialog(const CollectionAccount& account, QWidget* parent = nullptr);

    void storeCompliance(const ComplianceConfig& config);
    void storeMessaging(const MessagingConfig& config);
};

}  // namespace virav::test
