/*
 * Checks the navigation configuration that decides which sidebar entries a role may see and how
 * those entries become sidebar rows. Each data-driven case passes a role and an optional custom
 * permission set to NavConfig::visibleItems and compares the resulting ids in order.
 * NavConfig::customPermissions turns a stored permission text and an active flag into that
 * optional set. The row tests pass three things to sidebarRows: the visible items, the id of the
 * shown entry and the names of collapsed groups. render flattens the rows so a whole sidebar is
 * compared as one string list, and shownItem picks the entry to display, with a fallback when the
 * wanted one is not visible.
 */
#include "features/shell/nav_config.h"

#include <QTest>

using namespace virav;

// Both metatypes let QTest::addColumn and QFETCH carry a role and an optional permission set
// through the data tables.
Q_DECLARE_METATYPE(AppRole)
Q_DECLARE_METATYPE(std::optional<QSet<QString>>)

namespace {

using Permissions = std::optional<QSet<QString>>;

// Reduces items to their ids in the order given, so each comparison checks the order visibleItems
// returns as well as membership.
QStringList ids(const std::vector<NavItem>& items)
{
    QStringList result;
    for (const NavItem& item : items)
        result << item.id;
    return result;
}

// "[CRM]" for an open header, "[CRM v]" for a collapsed one, "  Label" for an indented row and a
// trailing " *" on the shown one.
QStringList render(const std::vector<SidebarRow>& rows)
{
    QStringList lines;
    for (const SidebarRow& row : rows) {
        if (row.kind == SidebarRow::Kind::Header) {
            lines << QStringLiteral("[%1%2]").arg(row.group, row.collapsed ? QStringLiteral(" v") : QString());
            continue;
        }
        // Header rows have already continued above, so row.item is read only for entry rows; an
        // indented, shown Reports entry renders as "  Reports *".
        lines << (row.indented ? QStringLiteral("  ") : QString()) + row.item->label +
                     (row.shown ? QStringLiteral(" *") : QString());
    }
    return lines;
}

// Builds any item sequence straight from the catalogue and dereferences NavConfig::item directly,
// so every id passed must be one the catalogue knows.
std::vector<NavItem> itemsOf(const QStringList& wanted)
{
    std::vector<NavItem> items;
    for (const QString& id : wanted)
        items.push_back(*NavConfig::item(id));
    return items;
}

// All eighteen entry ids in the order a super admin sees them; a full sidebar is these 18 entries
// plus 4 group headers, the 22 rows the row tests count.
const QStringList kAll{"dashboard", "calendar",    "clients",  "accounts", "templates",  "field",
                       "sms_blast", "email_blast", "expenses", "reports",  "commission", "cashflow",
                       "media",     "time_cards",  "leave",    "users",    "roles",      "sync"};

}  // namespace

class TestNavConfig : public QObject {
    Q_OBJECT

private slots:
    void visibleSections_data();
    void visibleSections();
    void customPermissions_data();
    void customPermissions();
    void sidebarRowsOfASuperAdmin();
    void collapsingAGroupKeepsItsHeader();
    void aGroupStartsAnewAfterAnUngroupedEntry();
    void shownEntryFallsBackToTheFirstVisible();
};

void TestNavConfig::visibleSections_data()
{
    QTest::addColumn<AppRole>("role");
    QTest::addColumn<Permissions>("custom");
    QTest::addColumn<QStringList>("visible");
    // Supervisor and manager share this list, which is kAll without clients, users, roles and
    // sync.
    const QStringList officeStaff{"dashboard", "calendar",    "accounts",   "templates", "field",
                                  "sms_blast", "email_blast", "expenses",   "reports",   "commission",
                                  "cashflow",  "media",       "time_cards", "leave"};
    // An admin sees everything but users and roles, so sync stays in the list.
    QStringList admin = kAll;
    admin.removeAll("users");
    admin.removeAll("roles");

    QTest::newRow("super admin") << AppRole::SuperAdmin << Permissions() << kAll;
    // The custom set is present, yet the expected list is still kAll, so a super admin's entries
    // do not depend on it.
    QTest::newRow("super admin ignores a custom role")
        << AppRole::SuperAdmin << Permissions(QSet<QString>{"dashboard"}) << kAll;
    QTest::newRow("admin") << AppRole::Admin << Permissions() << admin;
    QTest::newRow("supervisor") << AppRole::Supervisor << Permissions() << officeStaff;
    QTest::newRow("manager") << AppRole::Manager << Permissions() << officeStaff;
    QTest::newRow("agent") << AppRole::Agent << Permissions()
                           << QStringList{"dashboard", "calendar", "accounts",   "templates",
                                          "field",     "media",    "time_cards", "leave"};
    // The expected order is dashboard then expenses, whatever order the set was written in: the
    // output follows catalogue order, and a QSet has none of its own.
    QTest::newRow("custom role replaces the built-in one")
        << AppRole::Admin << Permissions(QSet<QString>{"expenses", "dashboard"})
        << QStringList{"dashboard", "expenses"};
    QTest::newRow("custom role can grant sync")
        << AppRole::Agent << Permissions(QSet<QString>{"sync"}) << QStringList{"sync"};
    // Even a custom role that names users and roles leaves them out for an admin, while media from
    // the same set is kept.
    QTest::newRow("super-admin-only stays hidden")
        << AppRole::Admin << Permissions(QSet<QString>{"users", "roles", "media"}) << QStringList{"media"};
    // Keys that match no entry are dropped without error, so only media remains.
    QTest::newRow("keys that match no entry grant nothing")
        << AppRole::Agent << Permissions(QSet<QString>{"crm", "leads", "media"}) << QStringList{"media"};
    // A present but empty set differs from no set: it yields no entries instead of the manager's
    // built-in list.
    QTest::newRow("empty custom role") << AppRole::Manager << Permissions(QSet<QString>{}) << QStringList{};
}

void TestNavConfig::visibleSections()
{
    QFETCH(AppRole, role);
    QFETCH(Permissions, custom);
    QFETCH(QStringList, visible);
    QCOMPARE(ids(NavConfig::visibleItems(role, custom)), visible);
}

void TestNavConfig::customPermissions_data()
{
    // The stored permissions arrive as optional text plus an active flag; the expected value is
    // the parsed set, or nullopt when the built-in role should apply.
    QTest::addColumn<std::optional<QString>>("permissions");
    QTest::addColumn<bool>("active");
    QTest::addColumn<Permissions>("expected");
    QTest::newRow("no custom role") << std::optional<QString>() << true << Permissions();
    QTest::newRow("active role") << std::optional<QString>("[\"dashboard\",\"expenses\"]") << true
                                 << Permissions(QSet<QString>{"dashboard", "expenses"});
    // An active "[]" stays a present empty set, unlike the nullopt cases around it, so such a role
    // hides every entry.
    QTest::newRow("active empty role") << std::optional<QString>("[]") << true << Permissions(QSet<QString>{});
    QTest::newRow("inactive role") << std::optional<QString>("[\"dashboard\"]") << false << Permissions();
    // A JSON object instead of an array counts as undecodable and falls back to nullopt, the same
    // as having no custom role.
    QTest::newRow("undecodable list") << std::optional<QString>("{}") << true << Permissions();
}

void TestNavConfig::customPermissions()
{
    QFETCH(std::optional<QString>, permissions);
    QFETCH(bool, active);
    QFETCH(Permissions, expected);
    QCOMPARE(NavConfig::customPermissions(permissions, active), expected);
}

void TestNavConfig::sidebarRowsOfASuperAdmin()
{
    // Reports is the shown entry, so only its row ends in " *"; the empty set collapses no group.
    const auto rows =
        NavConfig::sidebarRows(NavConfig::visibleItems(AppRole::SuperAdmin, {}), QStringLiteral("reports"), {});
    // Ungrouped entries such as Dashboard and Media Library sit unindented between groups, and
    // each group header precedes its indented members.
    QCOMPARE(render(rows),
             (QStringList{"Dashboard",        "Calendar",       "[CRM]",          "  Clients",        "  CRM",
                          "  Templates",      "  Field Visits", "  SMS Blasting", "  Email Blasting", "[Finance]",
                          "  Expenses",       "  Reports *",    "  Commission",   "  CashFlow",       "Media Library",
                          "[Team]",           "  Time Cards",   "  Leave",        "[Administration]", "  Users & Roles",
                          "  Roles & Access", "  LAN Sync"}));
}

void TestNavConfig::collapsingAGroupKeepsItsHeader()
{
    const auto visible = NavConfig::visibleItems(AppRole::SuperAdmin, {});
    // Templates, the shown entry, lies inside the collapsed CRM group.
    const auto rows = NavConfig::sidebarRows(visible, QStringLiteral("templates"), {QStringLiteral("CRM")});
    // The collapsed header stays and is marked " v", and the very next row is already the Finance
    // header.
    QCOMPARE(render(rows).mid(0, 5), (QStringList{"Dashboard", "Calendar", "[CRM v]", "[Finance]", "  Expenses"}));
    // The 22 rows of a full sidebar less the six CRM members: clients, accounts, templates, field,
    // sms_blast and email_blast.
    QCOMPARE(rows.size(), size_t(22 - 6));
    // Collapsing hides rows only; shownItem still returns templates because it works on the
    // visible items, not on the rows.
    QCOMPARE(NavConfig::shownItem(visible, QStringLiteral("templates"))->id, QStringLiteral("templates"));
}

void TestNavConfig::aGroupStartsAnewAfterAnUngroupedEntry()
{
    // Clients and accounts both belong to CRM but are split by media, which has no group.
    const auto rows =
        NavConfig::sidebarRows(itemsOf({"clients", "media", "accounts", "reports"}), QStringLiteral("media"), {});
    // The CRM header appears a second time before accounts, so a header is emitted whenever the
    // group differs from the previous row, not once per group.
    QCOMPARE(render(rows),
             (QStringList{"[CRM]", "  Clients", "Media Library *", "[CRM]", "  CRM", "[Finance]", "  Reports"}));
}

void TestNavConfig::shownEntryFallsBackToTheFirstVisible()
{
    // The agent's list contains field but not expenses.
    const auto agent = NavConfig::visibleItems(AppRole::Agent, {});
    QCOMPARE(NavConfig::shownItem(agent, QStringLiteral("field"))->id, QStringLiteral("field"));
    // Expenses is not visible to an agent, so the first visible item, dashboard, is shown instead;
    // nullopt on the next line falls back the same way.
    QCOMPARE(NavConfig::shownItem(agent, QStringLiteral("expenses"))->id, QStringLiteral("dashboard"));
    QCOMPARE(NavConfig::shownItem(agent, std::nullopt)->id, QStringLiteral("dashboard"));
    // With no visible items nothing can be shown, so even a known id gives an empty optional.
    QCOMPARE(NavConfig::shownItem({}, QStringLiteral("dashboard")), std::optional<NavItem>());
}

// No widget is built, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestNavConfig)
#include "tst_nav_config.moc"
