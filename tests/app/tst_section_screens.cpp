/*
 * Checks that the section table from app_section, the grantable list from app_section::all() and
 * NavConfig's navigation items agree entry by entry, and that SectionScreens::make builds a real
 * screen for each navigation item. The first three tests compare static tables only. The last
 * needs a provider container wired to a temporary database, an in-memory secure store and a
 * signed-in test session, because the screens are built from that container.
 */
#include "app/section_screens.h"
#include "core/access/app_section.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "features/shell/nav_config.h"
#include "features/shell/placeholder_screen.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"
#include "support/ui/test_session.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <memory>

using namespace virav;

class TestSectionScreens : public QObject {
    Q_OBJECT

private slots:
    void theTableListsEachSectionOnceInItsOrder();
    void everyGrantableSectionIsOfferedOnce();
    void theNavigationFollowsTheTable();
    void everySectionOpensItsOwnScreen();
};

void TestSectionScreens::theTableListsEachSectionOnceInItsOrder()
{
    // entry() reads the table by the enum's value, so the two orders must agree.
    const auto& sections = app_section::sections();
    QSet<QString> ids;
    // Each entry's section value must equal its index, and its id must be non-empty and not seen
    // before; a failure names the offending label or id.
    for (size_t i = 0; i < sections.size(); ++i) {
        QCOMPARE(int(sections[i].section), int(i));
        QVERIFY2(!sections[i].id.isEmpty(), qPrintable(sections[i].label));
        QVERIFY2(!ids.contains(sections[i].id), qPrintable(sections[i].id));
        ids.insert(sections[i].id);
    }
    // Pins the end of the table to Section::Sync and one known id, so a shift in the table's order
    // or ids fails here.
    QCOMPARE(int(sections.back().section), int(Section::Sync));
    QCOMPARE(app_section::id(Section::Expenses), QStringLiteral("expenses"));
}

void TestSectionScreens::everyGrantableSectionIsOfferedOnce()
{
    QHash<QString, SectionGrant> granted;
    // Only entries that carry a grant are collected. take() removes each match, so the final
    // isEmpty check catches grants that all() does not list, and a key listed twice in all() fails
    // the contains check on its second pass.
    for (const SectionEntry& entry : app_section::sections()) {
        if (entry.grant)
            granted.insert(entry.id, *entry.grant);
    }
    QCOMPARE(app_section::all().size(), size_t(granted.size()));
    for (const AppSection& section : app_section::all()) {
        QVERIFY2(granted.contains(section.key), qPrintable(section.key));
        QCOMPARE(SectionGrant(section.label, section.group), granted.take(section.key));
    }
    QVERIFY(granted.isEmpty());
}

void TestSectionScreens::theNavigationFollowsTheTable()
{
    const auto& sections = app_section::sections();
    const auto& items = NavConfig::items();
    QCOMPARE(items.size(), sections.size());
    // Items and sections are matched by position, not by id lookup, so the two lists must share
    // their order as well as their content.
    for (size_t i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i].id, sections[i].id);
        QCOMPARE(items[i].label, sections[i].label);
        QCOMPARE(items[i].group, sections[i].group);
        QCOMPARE(items[i].icon, NavConfig::icon(sections[i].section));
    }
}

void TestSectionScreens::everySectionOpensItsOwnScreen()
{
    test::TempDatabase temp;
    test::MemorySecureStore secrets;
    // Overrides the database, secure store and session providers so that every screen built below
    // uses these test doubles.
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    // The cast holds only because the override above makes the session notifier a TestSession; the
    // sign-in happens before any screen is made.
    static_cast<test::TestSession&>(container.notifier(sessionProvider))
        .signIn(QStringLiteral("admin-1"), QStringLiteral("super_admin"), QStringLiteral("Ada Admin"));
    QWidget host;
    QSet<QString> screenClasses;
    for (const NavItem& item : NavConfig::items()) {
        std::unique_ptr<QWidget> screen(SectionScreens::make(item, container, &host));
        QVERIFY2(screen, qPrintable(item.id));
        // A section that falls back to PlaceholderScreen fails here, and the message names its id.
        QVERIFY2(!qobject_cast<PlaceholderScreen*>(screen.get()), qPrintable(item.id));
        // Collects the concrete class name of each screen; the count check after the loop allows
        // exactly one shared class.
        screenClasses.insert(QString::fromUtf8(screen->metaObject()->className()));
    }
    // The two blasting sections share their screen; every other section has one of its own.
    QCOMPARE(screenClasses.size(), int(NavConfig::items().size()) - 1);
}

QTEST_MAIN(TestSectionScreens)
#include "tst_section_screens.moc"
