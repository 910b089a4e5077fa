/*
 * Drives the sync page's state: its message, busy flag and encryption flag. Save, test and sync
 * each go through an ActionRunner. begin() refuses a second action while one runs, after()
 * attaches the completion, and finish() hands text and tone back to the runner's callback, which
 * writes the message into state. The busy flag mirrors the runner's busyChanged signal. Every
 * action first stores the address, token and passphrase one after another, then tests the
 * connection or syncs. resultMessage turns a SyncResult into the text and tone the page shows.
 */
#include "features/sync/sync_page_controller.h"

#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/sync/settled_future.h"
#include "core/sync/sync_service.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"
#include "features/sync/sync_providers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace virav {
namespace {

using Tone = SyncMessage::Tone;

SyncMessage errorMessage(const std::exception_ptr& error)
{
    return {QStringLiteral("Error: ") + state::exceptionMessage(error), Tone::Error};
}

// SyncMessage has no neutral tone, so both Neutral and Success map to Success.
Tone syncTone(ActionRunner::Tone tone)
{
    switch (tone) {
    case ActionRunner::Tone::Warning:
        return Tone::Warning;
    case ActionRunner::Tone::Error:
        return Tone::Error;
    case ActionRunner::Tone::Success:
    case ActionRunner::Tone::Neutral:
        break;
    }
    return Tone::Success;
}

// What a failed synchronisation did before it stopped: rows the hub took stay taken, and rows
// pulled stay written, so "nothing happened" would be wrong.
QString doneBeforeFailure(const SyncResult& result)
{
    // If nothing was pushed or pulled, nothing is added. Otherwise the text starts on a new line:
    // for example, pushed 3 and pulled 0 give "Before it stopped: pushed 3, pulled 0…".
    if (result.pushed == 0 && result.pulled == 0)
        return {};
    return QLatin1Char('\n') + QObject::tr("Before it stopped: pushed %1, pulled %2. Those stay done; the next sync "
                                           "goes on from there.")
                                   .arg(result.pushed)
                                   .arg(result.pulled);
}

ActionRunner::Tone runnerTone(Tone tone)
{
    switch (tone) {
    case Tone::Warning:
        return ActionRunner::Tone::Warning;
    case Tone::Error:
        return ActionRunner::Tone::Error;
    case Tone::Success:
        break;
    }
    return ActionRunner::Tone::Success;
}

}  // namespace

SyncPageController::SyncPageController()
    : runner_(new ActionRunner(
          [this](const QString& text, ActionRunner::Tone tone) {
              // The state is read afresh and only the message is replaced, so the busy and
              // encrypted flags set elsewhere survive.
              SyncPageState next = state();
              next.message = SyncMessage{text, syncTone(tone)};
              setState(next);
          },
          context_.get()))
{
    // context_ is the connection's context object, so the connection ends when that object is
    // destroyed.
    QObject::connect(runner_, &ActionRunner::busyChanged, context_.get(), [this](bool busy) {
        SyncPageState next = state();
        next.busy = busy;
        setState(next);
    });
}

QFuture<StoredSyncSecrets> SyncPageController::open()
{
    SyncPageState opened = state();
    // Opening the page clears any old message. It does not go through the runner, so it never sets
    // the busy flag.
    opened.message.reset();
    setState(opened);
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    return handOver(repository->secrets().token())
        .then(
            context_.get(),
            [repository, context = context_.get()](const std::optional<QString>& token) -> QFuture<StoredSyncSecrets> {
                // The passphrase is read only after the token has been read. A missing value
                // becomes an empty string.
                return handOver(repository->secrets().passphrase())
                    .then(context, [token](const std::optional<QString>& passphrase) {
                        return StoredSyncSecrets{token.value_or(QString()), passphrase.value_or(QString())};
                    });
            })
        .unwrap()
        .then(context_.get(), [this](QFuture<StoredSyncSecrets> read) {
            SyncPageState next = state();
            try {
                // takeSettled rethrows a failed read. The catch turns it into an error message and
                // returns empty secrets, so the page gets a value either way.
                const StoredSyncSecrets stored = takeSettled(read);
                // The page counts as encrypted exactly when a passphrase is stored.
                next.encrypted = !stored.passphrase.isEmpty();
                setState(next);
                return stored;
            } catch (...) {
                next.message = errorMessage(std::current_exception());
                setState(next);
                return StoredSyncSecrets{};
            }
        });
}

QFuture<void> SyncPageController::save(const SyncFields& fields)
{
    // begin(false) keeps the current message until finish replaces it. While another action runs,
    // nothing is saved and a ready future is returned.
    if (!begin(false))
        return QtFuture::makeReadyFuture();
    return runner_->after(saveFields(fields), [this] { finish(SyncMessage{kSaved, Tone::Success}); });
}

QFuture<void> SyncPageController::testConnection(const SyncFields& fields)
{
    if (!begin(true))
        return QtFuture::makeReadyFuture();
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    return runner_->after(
        handOver(saveFields(fields))
            .then(context_.get(), [repository] { return repository->testConnection(); })
            .unwrap(),
        [this](const std::optional<QString>& problem) {
            // An empty optional means the connection worked. A returned string is shown as the
            // error.
            finish(problem ? SyncMessage{*problem, Tone::Error} : SyncMessage{kConnected, Tone::Success});
        });
}

QFuture<void> SyncPageController::syncNow(const SyncFields& fields)
{
    if (!begin(true))
        return QtFuture::makeReadyFuture();
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    // The actor is taken from the session at the moment of the call, before the save starts.
    const Actor actor = sessionActor(ref().read(sessionProvider));
    return runner_->after(handOver(saveFields(fields))
                              .then(context_.get(), [repository, actor] { return repository->syncNow(actor); })
                              .unwrap(),
                          [this](const SyncResult& result) { finish(resultMessage(result)); });
}

SyncMessage SyncPageController::resultMessage(const SyncResult& result)
{
    // On failure, the message gives the service's failure text plus what was already done, and the
    // statistics below are skipped.
    if (!result.ok)
        return {QStringLiteral("Sync failed: ") +
                    SyncService::failureText(result.message, result.httpStatus, result.unreachable) +
                    doneBeforeFailure(result),
                Tone::Error};
    // Each PC keeps its own first administrator by design: not a failure.
    std::vector<const SkippedRecord*> administrators;
    std::vector<const SkippedRecord*> refusals;
    for (const SkippedRecord& record : result.skippedRecords)
        (record.reason == SkippedRecord::Reason::FirstAdministrator ? administrators : refusals).push_back(&record);
    // First-administrator records do not count as skipped. For example, 5 skipped records of which
    // 2 are first administrators are reported as "skipped 3".
    const int skipped = result.skipped - int(administrators.size());
    QString text = QStringLiteral("Synced — pushed %1, ").arg(result.pushed);
    // Rows that arrived as this PC has them already (another PC sent everything again) changed nothing.
    if (result.received - result.skipped > result.pulled)
        text += QObject::tr("%1 received, %2 changed").arg(result.received).arg(result.pulled);
    else
        text += QStringLiteral("pulled %1").arg(result.pulled);
    if (skipped >= 1)
        text += QStringLiteral(", skipped %1").arg(skipped);
    text += QLatin1Char('.');
    // The tone starts as success. Each notice below that applies raises it to warning, and nothing
    // lowers it again.
    Tone tone = Tone::Success;
    if (result.logReplaced) {
        text += QObject::tr(" The hub's log was replaced (the hub was reset, or its file was changed): this PC sent "
                            "all its records again.");
        tone = Tone::Warning;
    }
    if (result.renewedFromDeviceId) {
        text += QObject::tr(" This database was copied here from another PC (where it is %1): this PC took a device "
                            "id of its own, sent all its records again and read the hub's log from its start.")
                    .arg(*result.renewedFromDeviceId);
        tone = Tone::Warning;
    }
    if (result.logWentBack) {
        text += QObject::tr(" The hub's log went back (its file was put back from an older copy): this PC sent all "
                            "its records again and read the hub's log from its start. Sync the other PCs too.");
        tone = Tone::Warning;
    }
    if (result.ownRowsTakenBack > 0) {
        text += QObject::tr(" This PC's database went back to an older copy of itself: %n record(s) it had sent "
                            "after that copy were taken back from the hub.",
                            nullptr, result.ownRowsTakenBack);
        tone = Tone::Warning;
    }
    for (const UserNotice& notice : result.userNotices) {
        tone = Tone::Warning;
        if (notice.kind == UserNotice::Kind::Renamed)
            text += QLatin1Char('\n') +
                    QObject::tr("The user name \"%1\" was made on two PCs for two people: %2 signs in as \"%3\" "
                                "from now on, with the same password. Tell them.")
                        .arg(notice.username, notice.name, notice.newUsername);
        else
            text += QLatin1Char('\n') +
                    QObject::tr("Another PC demoted, deactivated or removed \"%1\", the last active Super Admin of "
                                "this PC: %2 stays an active Super Admin on this PC only, and the other PCs keep the "
                                "change. Make another user an active Super Admin here (Users & Roles), and the "
                                "change applies here too.")
                        .arg(notice.username, notice.name);
    }
    // Said once, however many other PCs there are: each has its first administrator, by one name.
    if (administrators.size() == 1)
        text += QObject::tr(" The other PC's first administrator \"%1\" is kept on that PC only.")
                    .arg(administrators.front()->name);
    else if (administrators.size() > 1)
        text += QObject::tr(" The first administrator \"%1\" of each of the %2 other PCs is kept on that PC only.")
                    .arg(administrators.front()->name)
                    .arg(administrators.size());
    if (!refusals.empty()) {
        tone = Tone::Warning;
        // At most kNamedSkipsShown refusals are named. If that limit were 5 and 7 records were
        // skipped, 5 are named and "2 more" follows.
        const size_t shown = std::min(refusals.size(), size_t(kNamedSkipsShown));
        for (size_t i = 0; i < shown; ++i)
            text += QLatin1Char('\n') + skippedRecordText(*refusals[i]);
        // The count of extra records uses the skipped total, not the number of refusals, so
        // skipped records without an entry of their own are counted too.
        const int more = skipped - int(shown);
        if (more > 0)
            text += QLatin1Char('\n') + QObject::tr("%n more record(s) not taken.", nullptr, more);
    }
    if (result.unopened > 0) {
        text += QStringLiteral(" %1 sealed record(s) could not be opened: check that the passphrase is the same as on "
                               "the other PCs. They are kept, and opened once it is.")
                    .arg(result.unopened);
        tone = Tone::Warning;
    }
    if (result.refused > 0) {
        text += QStringLiteral(" %1 record(s) arrived unsealed and were refused: they come from a PC without the "
                               "passphrase, or from before it was set.")
                    .arg(result.refused);
        tone = Tone::Warning;
    }
    // The offset is in seconds and is reported in whole minutes. For example, an offset of -600
    // gives "10 minutes".
    if (result.hubClockOffset && std::abs(*result.hubClockOffset) > kClockSkewLimitSeconds) {
        text += QStringLiteral(" This PC's clock differs from the hub's by %1 minutes: set it right, or its edits "
                               "will win or lose against the other PCs' by that much.")
                    .arg(std::abs(*result.hubClockOffset) / 60);
        tone = Tone::Warning;
    }
    return {text, tone};
}

QString SyncPageController::skippedRecordText(const SkippedRecord& record)
{
    using Reason = SkippedRecord::Reason;
    QString name = QStringLiteral("\"%1\"").arg(record.name);
    // Without a name, the record is called "a record", with the first 8 characters of its uuid
    // when it has one.
    if (record.name.isEmpty())
        name = record.uuid.empty() ? QObject::tr("a record")
                                   : QObject::tr("a record (%1)").arg(QString::fromStdString(record.uuid).left(8));
    QString reason;
    switch (record.reason) {
    case Reason::FirstAdministrator:
    // A first administrator and a taken user name get the same reason text.
    case Reason::UserNameTaken:
        reason = QObject::tr("a user with this user name exists on this PC");
        break;
    case Reason::Duplicate:
        reason = QObject::tr("another record on this PC has the same %1").arg(record.detail);
        break;
    case Reason::BadValue:
        reason = QObject::tr("its %1 is not a value this PC can store there").arg(record.detail);
        break;
    case Reason::Refused:
        reason = QObject::tr("this PC's database refused it (%1)").arg(record.detail);
        break;
    case Reason::Damaged:
        reason = QObject::tr("it arrived damaged");
        break;
    }
    // The line reads, for example, "Not taken: <table> <name>: <reason>."
    return QObject::tr("Not taken: %1 %2: %3.").arg(record.table, name, reason);
}

QString SyncPageController::lastSyncText(const std::optional<QDateTime>& lastSyncAt)
{
    if (!lastSyncAt)
        return QStringLiteral("Never");
    // The stored time is converted to local time and shown to the minute.
    return lastSyncAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

bool SyncPageController::begin(bool clearMessage)
{
    // While an action runs, begin returns false and the state is left untouched.
    if (!runner_->begin())
        return false;
    if (clearMessage) {
        SyncPageState next = state();
        next.message.reset();
        setState(next);
    }
    return true;
}

QFuture<void> SyncPageController::saveFields(const SyncFields& fields)
{
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    // Encryption is judged on the trimmed passphrase, but the passphrase is stored as typed. The
    // address is stored trimmed.
    const bool encrypted = !fields.passphrase.trimmed().isEmpty();
    const Actor actor = sessionActor(ref().read(sessionProvider));
    // The address, token and passphrase are written in that order, each only after the step before
    // it has finished. If a step fails, the steps after it do not run and the failure reaches the
    // caller.
    return handOver(repository->setServerUrl(fields.address.trimmed(), actor))
        .then(context_.get(),
              [repository, actor, token = fields.token] { return repository->secrets().setToken(token, actor); })
        .unwrap()
        .then(context_.get(),
              [repository, actor, passphrase = fields.passphrase] {
                  return repository->secrets().setPassphrase(passphrase, actor);
              })
        .unwrap()
        .then(context_.get(), [this, encrypted] {
            SyncPageState next = state();
            next.encrypted = encrypted;
            setState(next);
        });
}

void SyncPageController::finish(const SyncMessage& message)
{
    runner_->finish(message.text, runnerTone(message.tone));
}

}  // namespace virav
