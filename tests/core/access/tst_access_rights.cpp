/*
 * Checks whether an access right holds for a built-in role, with or without an active custom role.
 * Each data row gives a right, a role, an optional set of custom-role section ids and the expected
 * outcome. The test slot compares `access_right::holds` with that outcome. When the right holds,
 * it also checks that `app_section::reaches` lets the same role and custom sections into the
 * right's section. An absent set means no custom role, while a present set, even an empty one,
 * replaces what the built-in role would reach.
 */
#include "core/access/access_right.h"

#include <QTest>

#include <optional>

using namespace virav;

namespace {

using Sections = std::optional<QSet<QString>>;

// Turns a list of sections into the id strings a custom role stores, using `app_section::id`. An
// empty list yields a present but empty set. That differs from `none`, which means no custom role
// at all.
Sections only(std::initializer_list<Section> sections)
{
    QSet<QString> keys;
    for (const Section section : sections)
        keys.insert(app_section::id(section));
    return keys;
}

}  // namespace

// QTest data columns need these types registered as metatypes before `addColumn` and `QFETCH` can
// carry them.
Q_DECLARE_METATYPE(virav::AccessRight)
Q_DECLARE_METATYPE(virav::AppRole)
Q_DECLARE_METATYPE(Sections)

class TestAccessRights : public QObject {
    Q_OBJECT

private slots:
    void aRightNeedsItsSectionAndARoleThatHoldsIt_data();
    void aRightNeedsItsSectionAndARoleThatHoldsIt();
};

void TestAccessRights::aRightNeedsItsSectionAndARoleThatHoldsIt_data()
{
    QTest::addColumn<AccessRight>("right");
    QTest::addColumn<AppRole>("role");
    QTest::addColumn<Sections>("custom");  // none: no active custom role
    QTest::addColumn<bool>("holds");

    // With no custom role, the built-in role alone decides each right below.
    const Sections none;
    const Sections mediaOnly = only({Section::Media});
    const Sections crm = only({Section::Accounts, Section::Media});
    const Sections team = only({Section::TimeCards, Section::Leave});

    // The built-in role alone.
    QTest::newRow("assign, supervisor") << AccessRight::AssignAccounts << AppRole::Supervisor << none << true;
    // An agent lacks the right even though nothing narrows its sections.
    QTest::newRow("assign, agent") << AccessRight::AssignAccounts << AppRole::Agent << none << false;
    QTest::newRow("time cards, manager") << AccessRight::ManageTimeCards << AppRole::Manager << none << true;
    QTest::newRow("leave, agent") << AccessRight::ManageLeave << AppRole::Agent << none << false;
    QTest::newRow("compliance, admin") << AccessRight::ChangeCompliance << AppRole::Admin << none << true;
    // A supervisor lacks compliance changes even though it can assign accounts and manage time
    // cards in the rows above.
    QTest::newRow("compliance, supervisor") << AccessRight::ChangeCompliance << AppRole::Supervisor << none << false;

    // A custom role that leaves the section out takes the right away, whatever the built-in role.
    QTest::newRow("assign, supervisor with Media only")
        << AccessRight::AssignAccounts << AppRole::Supervisor << mediaOnly << false;
    // Time cards need a team section, so a Media-only custom role removes the right the supervisor
    // had without one.
    QTest::newRow("time cards, supervisor with Media only")
        << AccessRight::ManageTimeCards << AppRole::Supervisor << mediaOnly << false;
    // Leave needs a team section, and the CRM role grants only Accounts and Media, so even an
    // admin loses it.
    QTest::newRow("leave, admin with CRM") << AccessRight::ManageLeave << AppRole::Admin << crm << false;
    QTest::newRow("compliance, admin with Media only")
        << AccessRight::ChangeCompliance << AppRole::Admin << mediaOnly << false;
    // A present but empty set is a custom role granting no section, so it removes every right,
    // unlike `none`.
    QTest::newRow("assign, supervisor with an empty role")
        << AccessRight::AssignAccounts << AppRole::Supervisor << Sections(QSet<QString>{}) << false;

    // One that grants the section gives the right only to a role that holds it there.
    QTest::newRow("assign, supervisor with CRM") << AccessRight::AssignAccounts << AppRole::Supervisor << crm << true;
    // The section alone is not enough: the agent still lacks the role-level right, so the result
    // stays false.
    QTest::newRow("assign, agent with CRM") << AccessRight::AssignAccounts << AppRole::Agent << crm << false;
    QTest::newRow("compliance, admin with CRM") << AccessRight::ChangeCompliance << AppRole::Admin << crm << true;
    // The manager reaches the Accounts section through CRM but does not hold compliance changes as
    // a role.
    QTest::newRow("compliance, manager with CRM") << AccessRight::ChangeCompliance << AppRole::Manager << crm << false;
    QTest::newRow("leave, supervisor with the team sections")
        << AccessRight::ManageLeave << AppRole::Supervisor << team << true;
    // Granting the section cannot give the right to a role that never holds it.
    QTest::newRow("time cards, agent with the team sections")
        << AccessRight::ManageTimeCards << AppRole::Agent << team << false;

    // A super administrator reaches every section: no custom role narrows them.
    QTest::newRow("assign, super admin with Media only")
        << AccessRight::AssignAccounts << AppRole::SuperAdmin << mediaOnly << true;
    // Leave needs a section that Media-only leaves out, yet the super admin keeps it because
    // custom roles do not narrow that role.
    QTest::newRow("leave, super admin with Media only")
        << AccessRight::ManageLeave << AppRole::SuperAdmin << mediaOnly << true;
}

void TestAccessRights::aRightNeedsItsSectionAndARoleThatHoldsIt()
{
    QFETCH(AccessRight, right);
    QFETCH(AppRole, role);
    QFETCH(Sections, custom);
    QFETCH(bool, holds);
    // Holding the right is decided from the right, the built-in role and the optional custom
    // sections together.
    QCOMPARE(access_right::holds(right, role, custom), holds);
    // The rule and the sidebar agree: no right without its section.
    if (holds)
        QVERIFY(app_section::reaches(app_section::entry(access_right::rule(right).section), role, custom));
}

QTEST_GUILESS_MAIN(TestAccessRights)
#include "tst_access_rights.moc"
