#include "app/section_screens.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/shell/nav_config.h"
#include "support/collections_rows.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui_await.h"
#include "support/worker_gate.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <memory>

using namespace virav;

namespace {

// How often each screen is opened and closed. The window in which a closing screen can meet an
// answer lasts microseconds, so the rounds sweep the moment of closing across the answers.
constexpr int kRounds = 120;
constexpr int kGroupingRounds = 800;

void spinFor(qint64 microseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < microseconds * 1000) {
    }
}

}  // namespace

// Screens are closed while their reads finish on the database worker and their follow-up work on
// the thread pool: an answer must never reach a screen that is gone.
class TestScreensClosedWhileLoading : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aSectionClosedWhileItsDataArrives_data();
    void aSectionClosedWhileItsDataArrives();
    void theAccountDialogClosedWhileItsDataArrives();
    void theCalendarClosedWhileItGroupsItsEvents();

private:
    // Opens a screen while the worker is held, so every read it asks for is still to come; lets the
    // worker go and closes the screen after a few turns of the event loop and a short spell, each
    // a little different from one round to the next.
    void closeWhileLoading(const std::function<QWidget*()>& open);

    std::unique_ptr<test::AccountDialogFixture> fixture_;
    CollectionAccount account_;
};

void TestScreensClosedWhileLoading::initTestCase()
{
    fixture_ = std::make_unique<test::AccountDialogFixture>(QStringLiteral("super_admin"));
    // Enough on the calendar and the dashboard that their loads carry rows and the calendar groups
    // them on the thread pool.
    for (int index = 0; index < 30; ++index) {
        CollectionAccountsCompanion row = test::accountRow(QStringLiteral("Debtor %1").arg(index));
        row.ptpDate = fixture_->now.addDays(index % 20);
        row.ptpAmountCents = 10000 + index;
        account_ = fixture_->addAccount(row);
    }
}

void TestScreensClosedWhileLoading::closeWhileLoading(const std::function<QWidget*()>& open)
{
    for (int round = 0; round < kRounds; ++round) {
        test::WorkerGate gate(fixture_->temp.db());
        std::unique_ptr<QWidget> screen(open());
        gate.release();
        for (int turn = 0; turn < round % 4; ++turn)
            QCoreApplication::processEvents();
        spinFor((round * 37) % 400);
        screen.reset();
    }
    // Whatever was still under way ends before the next screen: nothing of it may reach a screen.
    QThreadPool::globalInstance()->waitForDone();
    test::awaitOnUiThread(fixture_->temp.db().run([](SqlConnection&) {}));
    QCoreApplication::processEvents();
}

void TestScreensClosedWhileLoading::aSectionClosedWhileItsDataArrives_data()
{
    QTest::addColumn<QString>("section");
    for (const NavItem& item : NavConfig::items())
        QTest::newRow(qPrintable(item.id)) << item.id;
}

void TestScreensClosedWhileLoading::aSectionClosedWhileItsDataArrives()
{
    QFETCH(QString, section);
    const auto& items = NavConfig::items();
    const auto item = std::find_if(items.begin(), items.end(), [&](const NavItem& each) { return each.id == section; });
    QVERIFY(item != items.end());
    QWidget host;
    host.resize(1280, 800);
    host.show();
    closeWhileLoading([&] { return SectionScreens::make(*item, fixture_->container, &host); });
    // The section still opens and loads after all that.
    std::unique_ptr<QWidget> screen(SectionScreens::make(*item, fixture_->container, &host));
    QVERIFY(screen);
}

void TestScreensClosedWhileLoading::theAccountDialogClosedWhileItsDataArrives()
{
    closeWhileLoading([this] {
        auto* dialog = new AccountDetailDialog(fixture_->container, account_, nullptr);
        dialog->show();
        return dialog;
    });
    const auto dialog = fixture_->openDetailDialog(account_);
    QVERIFY(dialog->isVisible());
}

void TestScreensClosedWhileLoading::theCalendarClosedWhileItGroupsItsEvents()
{
    // The calendar groups its month on the thread pool once its events are read, and hands the
    // groups back to itself. Here the month holds thousands of promises, so the grouping lasts long
    // enough that the closing can be swept across its end, a few microseconds later each round.
    const QDateTime now = fixture_->now;
    fixture_->temp.run([now](SqlConnection& c) {
        for (int index = 0; index < 1500; ++index) {
            CollectionAccountsCompanion row = test::accountRow(QStringLiteral("Promise %1").arg(index));
            row.ptpDate = now.addSecs(3600 * (index % 400));
            row.ptpAmountCents = 5000 + index;
            c.insert(row);
        }
    });
    const auto& items = NavConfig::items();
    const auto calendar = std::find_if(items.begin(), items.end(),
                                       [](const NavItem& item) { return item.id == QStringLiteral("calendar"); });
    QVERIFY(calendar != items.end());
    QWidget host;
    host.resize(1280, 800);
    host.show();
    for (int round = 0; round < kGroupingRounds; ++round) {
        std::unique_ptr<QWidget> screen(SectionScreens::make(*calendar, fixture_->container, &host));
        // Once the worker has answered, the answer's delivery starts the grouping.
        test::awaitOnUiThread(fixture_->temp.db().run([](SqlConnection&) {}));
        QCoreApplication::processEvents();
        spinFor(round % 800);
        screen.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestScreensClosedWhileLoading)
#include "tst_screens_closed_while_loading.moc"
