#include "features/collections/workspace/workspace_actions.h"

#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "data/xlsx_reader/csv_reader.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/distribute_dialog.h"
#include "features/collections/workspace/import_masterlist_dialog.h"
#include "features/collections/workspace/import_progress_dialog.h"
#include "features/collections/workspace/masterlist_import_run.h"
#include "features/common/action_runner.h"
#include "features/common/confirm_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"
#include "features/common/settled_value.h"

#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace virav {
namespace {

const QStringList kMasterlistExtensions{QStringLiteral("csv"), QStringLiteral("xlsx")};
const QStringList kCsv{QStringLiteral("csv")};
constexpr int kClearingPollMs = 100;

QString grouped(qint64 number)
{
    return QLocale(QLocale::English).toString(number);
}

// Replaces the file's content with the text in UTF-8, all or nothing.
void writeUtf8File(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// The file as strict UTF-8 text, read and decoded off the UI thread. Through a promise, so a
// failure arrives as itself (its message says what is wrong with the file), not wrapped in a
// QUnhandledException.
QFuture<QString> readTextFile(const QString& path)
{
    return QtConcurrent::run([path](QPromise<QString>& promise) {
        try {
            promise.addResult(CsvReader::readText(path));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

}  // namespace

WorkspaceActions::WorkspaceActions(state::ProviderContainer& container, QWidget& screen, MessageBar& bar)
    : QObject(&screen),
      container_(container),
      screen_(&screen),
      bar_(&bar),
      runner_(new ActionRunner(bar, this))
{
    connect(runner_, &ActionRunner::busyChanged, this, &WorkspaceActions::busyChanged);
}

bool WorkspaceActions::isBusy() const
{
    return runner_->isBusy();
}

// ---------------------------------------------------------------- the confirmations

ConfirmDialog* WorkspaceActions::replaceConfirmation(qint64 stored, QWidget* parent)
{
    const QString text =
        tr("\"Replace existing accounts\" removes ALL %1 collection account(s) of every client and their history "
           "(calls, PTPs, notes, payments, arrangements, field visits) before the file is imported, on this PC and "
           "on every PC that synchronises with it. The debtors' details and amounts are erased, not kept: only a "
           "marker of each removal stays, to tell the other PCs. This cannot be undone.")
            .arg(grouped(stored));
    return new ConfirmDialog(tr("Replace existing accounts?"), text, tr("Delete and import"),
                             ConfirmDialog::Kind::Destructive, parent);
}

ConfirmDialog* WorkspaceActions::clearAllConfirmation(qint64 stored, QWidget* parent)
{
    const QString count = stored > 0 ? QStringLiteral(" (%1 in all)").arg(grouped(stored)) : QString();
    const QString text =
        tr("This removes ALL collection accounts%1 and their history (calls, PTPs, notes, payments, arrangements, "
           "field visits), on this PC and on every PC that synchronises with it. The debtors' details and amounts are "
           "erased, not kept: only a marker of each removal stays, to tell the other PCs. An account that another PC "
           "works on after the removal comes back there with its history. This cannot be undone.")
            .arg(count);
    return new ConfirmDialog(tr("Clear All Accounts?"), text, tr("Delete all"), ConfirmDialog::Kind::Destructive,
                             parent);
}

// ---------------------------------------------------------------- the steps every action shares

bool WorkspaceActions::begin(bool allowed)
{
    return allowed && screen_ && runner_->begin();
}

// ---------------------------------------------------------------- masterlist import

void WorkspaceActions::importMasterlist()
{
    if (!begin(container_.read(canManageDataProvider)))
        return;
    runner_->after(container_.read(clientsRepositoryProvider)->list(false), [this](const std::vector<Client>& clients) {
        runner_->ask(new ImportMasterlistDialog(clients, screen_), [this](const ImportMasterlistDialog& dialog) {
            const std::optional<Client> chosen = dialog.chosenClient();
            chooseMasterlistFile(chosen ? MasterlistClient{chosen->id, chosen->name} : MasterlistClient{},
                                 dialog.replaceExisting());
        });
    });
}

void WorkspaceActions::chooseMasterlistFile(const MasterlistClient& client, bool replace)
{
    runner_->after(
        container_.read(fileDialogsProvider)->openFile(screen_, tr("Choose a masterlist file"), kMasterlistExtensions),
        [this, client, replace](const std::optional<QString>& path) {
            if (!path)
                runner_->finish();
            else if (replace)
                confirmReplacement(*path, client);
            else
                importFile(*path, client, false);
        });
}

// A replacing import removes every client's accounts, not just this file's client: the user
// confirms how many, counted as the engine will remove them.
void WorkspaceActions::confirmReplacement(const QString& path, const MasterlistClient& client)
{
    runner_->after(container_.read(collectionsRepositoryProvider)->bulk().storedAccountCount(),
                   [this, path, client](qint64 stored) {
                       if (stored == 0) {
                           importFile(path, client, true);
                           return;
                       }
                       runner_->ask(replaceConfirmation(stored, screen_),
                                    [this, path, client](const ConfirmDialog&) { importFile(path, client, true); });
                   });
}

void WorkspaceActions::importFile(const QString& path, const MasterlistClient& client, bool replace)
{
    if (!screen_ || !bar_) {
        runner_->finish();
        return;
    }
    runner_->after(importMasterlistWithProgress(*screen_, container_, *bar_, path, client, replace),
                   [this] { runner_->finish(); });
}

// ---------------------------------------------------------------- distribution

void WorkspaceActions::distribute()
{
    if (!begin(container_.read(canAssignProvider)))
        return;
    runner_->after(settledValue(container_, assignableAgentsProvider), [this](const std::vector<User>& staff) {
        if (staff.empty()) {
            runner_->finish(tr("Walang assignable na agent/supervisor."), MessageBar::Tone::Neutral);
            return;
        }
        offerDistribution(staff);
    });
}

void WorkspaceActions::offerDistribution(const std::vector<User>& staff)
{
    const qint64 matching = container_.read(accountsMatchCountProvider).valueOr(0);
    runner_->ask(new DistributeDialog(matching, staff, screen_), [this](const DistributeDialog& dialog) {
        const std::vector<DistributionTarget> targets = dialog.targets();
        if (targets.empty())
            runner_->finish();
        else
            runDistribution(targets);
    });
}

// The engine checks again, as it deals, that the acting user may assign: a sign-out or a role
// changed while the dialog was open is refused there, with the reason in the red bar.
void WorkspaceActions::runDistribution(const std::vector<DistributionTarget>& targets)
{
    // The engine deals within the user's scope as stored, whatever the screen believes it to be.
    const AccountsQuery query = container_.read(accountsQueryProvider);
    const Actor actor = sessionActor(container_);
    runner_->after(container_.read(collectionsRepositoryProvider)->bulk().distributeByFilter(query, actor, targets),
                   [this](const DistributionResult& result) {
                       qint64 total = 0;
                       for (const DistributionShare& share : result)
                           total += share.count;
                       runner_->finish(tr("Distributed %1 lead(s) sa %2 staff.").arg(total).arg(qint64(result.size())),
                                       MessageBar::Tone::Success);
                   });
}

// ---------------------------------------------------------------- clear all

void WorkspaceActions::clearAll()
{
    if (!begin(container_.read(canManageDataProvider)))
        return;
    // The count clearing removes, every live account: not the rows of one page.
    runner_->after(container_.read(collectionsRepositoryProvider)->bulk().storedAccountCount(), [this](qint64 stored) {
        runner_->ask(clearAllConfirmation(stored, screen_), [this](const ConfirmDialog&) { runClearing(); });
    });
}

// A portfolio of millions of rows takes seconds to remove: the progress dialog shows how far the
// engine has come. The engine reports from its worker thread; the dialog reads the latest report
// on a timer of its own, so nothing it is sent can outlive it.
void WorkspaceActions::runClearing()
{
    struct Reported {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
    };
    const auto reported = std::make_shared<Reported>();
    auto* dialog = new ImportProgressDialog(screen_, ImportProgressDialog::Purpose::Clearing);
    dialog->open();
    auto* poll = new QTimer(dialog);
    connect(poll, &QTimer::timeout, dialog,
            [dialog, reported] { dialog->setRemoving(reported->done.load(), reported->total.load()); });
    poll->start(kClearingPollMs);
    const QPointer<ImportProgressDialog> progress(dialog);
    const Actor actor = sessionActor(container_);
    const QFuture<qint64> removal = container_.read(collectionsRepositoryProvider)
                                        ->bulk()
                                        .clearAllAccounts(actor, [reported](qint64 done, qint64 total) {
                                            reported->total.store(total);
                                            reported->done.store(done);
                                        });
    // The dialog closes before the outcome shows, whatever the outcome.
    QFuture<qint64> clearing = handOver(removal).then(this, [progress](QFuture<qint64> settled) {
        if (progress) {
            progress->finish();
            progress->deleteLater();
        }
        return settled.result();  // rethrows the failure
    });
    runner_->after(clearing, [this](qint64 cleared) {
        runner_->finish(tr("Cleared %1 account(s).").arg(cleared), MessageBar::Tone::Success);
    });
}

// ---------------------------------------------------------------- the dialer bridge

void WorkspaceActions::exportCallingList()
{
    if (!begin(container_.read(sessionProvider).has_value()))
        return;
    // The engine lists the user's scope as stored, whatever the screen believes it to be: an
    // agent's list holds the accounts assigned to them.
    runner_->after(container_.read(collectionsRepositoryProvider)->bulk().exportCallingList(sessionActor(container_)),
                   [this](const CallingList& list) {
                       if (list.count == 0) {
                           runner_->finish(tr("No callable accounts to export."), MessageBar::Tone::Warning);
                           return;
                       }
                       saveCallingList(list);
                   });
}

// Tokens handed out by the export stay stored even when the user cancels here: the dialer may
// still get them with the next export, which repeats them.
void WorkspaceActions::saveCallingList(const CallingList& list)
{
    runner_->after(
        container_.read(fileDialogsProvider)
            ->saveFile(screen_, tr("Export tokenized calling list"), QStringLiteral("calling-list.csv"), kCsv),
        [this, list](const std::optional<QString>& path) {
            if (!path) {
                runner_->finish();
                return;
            }
            writeUtf8File(*path, list.csv);
            runner_->finish(tr("Exported %1 tokenized record(s) \u2014 no names/balances.").arg(list.count),
                            MessageBar::Tone::Success);
        });
}

void WorkspaceActions::importDialerResults()
{
    if (!begin(container_.read(sessionProvider).has_value()))
        return;
    runner_->after(container_.read(fileDialogsProvider)->openFile(screen_, tr("Import dialer results"), kCsv),
                   [this](const std::optional<QString>& path) {
                       if (!path) {
                           runner_->finish();
                           return;
                       }
                       runner_->after(readTextFile(*path), [this](const QString& text) {
                           const Actor actor = sessionActor(container_);
                           runner_->after(
                               container_.read(collectionsRepositoryProvider)->bulk().importDialerResults(text, actor),
                               [this](const DialerImportResult& result) {
                                   const QString counts =
                                       tr("Imported %1 result(s), %2 skipped.").arg(result.applied).arg(result.skipped);
                                   // A file saved with semicolons, or without its header row, names
                                   // no token column: every row is skipped, and the user is told why.
                                   if (result.noTokenColumn)
                                       runner_->finish(tr("No \"token\" column found in the file's first row "
                                                          "(comma-separated, with a header row). %1")
                                                           .arg(counts),
                                                       MessageBar::Tone::Warning);
                                   else
                                       runner_->finish(counts, MessageBar::Tone::Success);
                               });
                       });
                   });
}

}  // namespace virav
