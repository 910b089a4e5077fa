/*
 * Renders the bulk-action dialogs of the collections workspace into gallery screenshots under the
 * light theme. The helpers build Client and User values in memory, so these dialogs get their data
 * from values rather than a database. Each slot builds a dialog, puts it into a state through
 * named children, the list model or the keyboard, and render saves it. The distribute slot also
 * checks that Tab moves focus into the staff list before it picks a user with keys.
 */
#include "app/theme_installer.h"
#include "features/collections/workspace/distribute_dialog.h"
#include "features/collections/workspace/import_masterlist_dialog.h"
#include "features/collections/workspace/import_progress_dialog.h"
#include "features/collections/workspace/workspace_actions.h"
#include "features/common/confirm_dialog.h"
#include "features/common/message_bar.h"
#include "support/ui/gallery.h"
#include "support/ui/widget_lookup.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QTest>

using namespace virav;

namespace {

Client client(qint64 id, const QString& name)
{
    Client row;
    row.id = id;
    row.name = name;
    return row;
}

// Six users, one supervisor and five agents. Each name doubles as the uuid, so every uuid is
// distinct.
std::vector<User> staff()
{
    std::vector<User> users;
    const std::pair<const char*, const char*> people[] = {
        {"Angela Bautista", "supervisor"},     {"Benjie Ocampo", "agent"},
        {"Carmela Villanueva", "agent"},       {"Dominic Soriano", "agent"},
        {"Erlinda Castillo-Navarro", "agent"}, {"Francis Tan", "agent"},
    };
    for (const auto& [name, role] : people) {
        User user;
        user.uuid = QString::fromLatin1(name);
        user.name = QString::fromLatin1(name);
        user.role = QString::fromLatin1(role);
        users.push_back(user);
    }
    return users;
}

void render(QWidget& widget, const QString& name)
{
    QVERIFY(test::saveGalleryShot(widget, name, QSize()));
}

// Ticks the first rows entries of the staff list by writing Qt::Checked into the model's
// check-state role.
void pick(DistributeDialog& dialog, int rows)
{
    auto* list = test::child<QListView>(dialog, QStringLiteral("staffList"));
    for (int row = 0; row < rows; ++row)
        list->model()->setData(list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
}

}  // namespace

class TestGalleryBulkActions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void importDialog();
    void progressDialog();
    void distributeDialog();
    void confirmations();
    void errorBar();
};

void TestGalleryBulkActions::importDialog()
{
    // An empty client list shows the dialog with no client to choose.
    ImportMasterlistDialog none({});
    render(none, QStringLiteral("bulk_import_no_clients"));

    ImportMasterlistDialog some({client(1, QStringLiteral("Alpha Bank")), client(2, QStringLiteral("Beta Card"))});
    // Index 2 selects the third entry of the client combo.
    test::child<QComboBox>(some, QStringLiteral("clientChoice"))->setCurrentIndex(2);
    test::child<QCheckBox>(some, QStringLiteral("replaceExisting"))->setChecked(true);
    render(some, QStringLiteral("bulk_import_with_clients_replace"));
}

void TestGalleryBulkActions::progressDialog()
{
    ImportProgressDialog preparing;
    render(preparing, QStringLiteral("bulk_import_progress_preparing"));

    ImportProgressDialog saving;
    saving.setProgress(2000, 123456);
    render(saving, QStringLiteral("bulk_import_progress_saving"));
}

void TestGalleryBulkActions::distributeDialog()
{
    // The shots use 1234 accounts with nobody picked, then 10 accounts among three users and among
    // one user, then keyboard picking, then 0 accounts with two users picked.
    DistributeDialog nobody(1234, staff());
    render(nobody, QStringLiteral("bulk_distribute_nobody_picked"));

    DistributeDialog three(10, staff());
    pick(three, 3);
    render(three, QStringLiteral("bulk_distribute_three_picked"));

    DistributeDialog one(10, staff());
    pick(one, 1);
    render(one, QStringLiteral("bulk_distribute_one_picked"));

    // Keyboard work: Tab from "Select all" into the list, Down to the second user, Space picks.
    DistributeDialog keyboard(10, staff());
    // The dialog must be shown and active before key clicks reach its focus widget.
    // qWaitForWindowActive fails the slot if activation does not happen.
    keyboard.show();
    keyboard.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&keyboard));
    QTest::keyClick(keyboard.focusWidget(), Qt::Key_Tab);
    auto* list = test::child<QListView>(keyboard, QStringLiteral("staffList"));
    QVERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    render(keyboard, QStringLiteral("bulk_distribute_keyboard"));

    DistributeDialog empty(0, staff());
    pick(empty, 2);
    render(empty, QStringLiteral("bulk_distribute_no_matches"));
}

void TestGalleryBulkActions::confirmations()
{
    // Each confirmation factory is called with no parent. The unique_ptr owns the returned dialog
    // and deletes it when the slot ends.
    const std::unique_ptr<ConfirmDialog> clear(WorkspaceActions::clearAllConfirmation(12345, nullptr));
    render(*clear, QStringLiteral("bulk_clear_all_confirmation"));
    const std::unique_ptr<ConfirmDialog> clearNothing(WorkspaceActions::clearAllConfirmation(0, nullptr));
    render(*clearNothing, QStringLiteral("bulk_clear_all_confirmation_nothing_stored"));
    const std::unique_ptr<ConfirmDialog> replace(WorkspaceActions::replaceConfirmation(4, nullptr));
    render(*replace, QStringLiteral("bulk_replace_confirmation"));
}

void TestGalleryBulkActions::errorBar()
{
    QWidget screen;
    screen.resize(900, 300);
    // The bar is owned by screen and reused for all four tones. Each render captures the whole 900
    // by 300 screen with the message set just before it.
    auto* bar = new MessageBar(&screen);
    bar->setDuration(60000);
    bar->error(QStringLiteral("Distributing accounts needs a user who may assign accounts (an administrator, "
                              "supervisor or manager) with access to CRM."));
    render(screen, QStringLiteral("bulk_error_bar"));
    bar->success(QStringLiteral("Exported 2 tokenized record(s) \u2014 no names/balances."));
    render(screen, QStringLiteral("bulk_success_bar"));
    bar->warning(QStringLiteral("No callable accounts to export."));
    render(screen, QStringLiteral("bulk_warning_bar"));
    bar->showMessage(QStringLiteral("Walang assignable na agent/supervisor."), MessageBar::Tone::Neutral);
    render(screen, QStringLiteral("bulk_neutral_bar"));
}

QTEST_MAIN(TestGalleryBulkActions)
#include "tst_gallery_bulk_actions.moc"
