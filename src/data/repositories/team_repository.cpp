/*
 * Reads and writes the staff list, time cards and leave requests, each call running as one job
 * through AppDatabase::run on its SqlConnection. Each write first checks the actor through
 * ActorPermissions. A check and the write it guards share one Transaction, and commit is the job's
 * last step, so a throw leaves commit unreached. Calls that stamp a row read clock_ when the call
 * is made, not when the job later runs. A manual card and a leave review also write an AuditWriter
 * entry inside that same transaction.
 */
#include "data/repositories/team_repository.h"

#include "core/platform/uuid.h"
#include "core/team/leave_type.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/local_time_cache.h"

namespace virav {
namespace {

// Card lists are read through row views by column position: a year of everyone's cards is read
// without building a named result row for each.
std::vector<TimeCard> selectTimeCards(SqlConnection& c, const QString& whereAndOrder, const SqlParams& params)
{
    std::vector<TimeCard> cards;
    // One cache serves the whole scan; times.at turns each stored integer stamp into the card's
    // date-time.
    LocalTimeCache times;
    // Both helpers read a column by its position in the SELECT below, so the two must be changed
    // together.
    const auto text = [](const RowView& row, int column) { return QString::fromUtf8(row.utf8(column)); };
    const auto optionalText = [&text](const RowView& row, int column) -> std::optional<QString> {
        if (row.isNull(column))
            return std::nullopt;
        return text(row, column);
    };
    // whereAndOrder is appended straight after FROM, so it must be empty or begin with WHERE or
    // ORDER BY, and its placeholders must match params.
    c.scanRows(QStringLiteral("SELECT id, uuid, user_uuid, clock_in, clock_out, note, source, created_by, created_at "
                              "FROM time_cards ") +
                   whereAndOrder,
               params, [&](const RowView& row) {
                   TimeCard card;
                   card.id = row.integer(0);
                   card.uuid = text(row, 1);
                   card.userUuid = text(row, 2);
                   card.clockIn = times.at(row.integer(3));
                   // A null clock_out marks an open card, whose clockOut is left unset.
                   if (!row.isNull(4))
                       card.clockOut = times.at(row.integer(4));
                   card.note = optionalText(row, 5);
                   card.source = text(row, 6);
                   card.createdBy = optionalText(row, 7);
                   card.createdAt = times.at(row.integer(8));
                   cards.push_back(std::move(card));
               });
    return cards;
}

std::optional<TimeCard> newestOpenCard(SqlConnection& c, const QString& userUuid)
{
    // Among cards with the same clock_in, the higher id wins, so the result is deterministic even
    // when two open cards share a start.
    return c.selectRow<TimeCard>(QStringLiteral("SELECT * FROM time_cards WHERE user_uuid = ? AND clock_out IS NULL "
                                                "ORDER BY clock_in DESC, id DESC LIMIT 1"),
                                 {userUuid});
}

const QString kTimeCardEntity = QStringLiteral("time_card");
const QString kLeaveEntity = QStringLiteral("leave_request");
const QString kLeavePending = QStringLiteral("pending");

// A person as the audit details name them: the stored name, else the uuid.
QString personName(SqlConnection& c, const QString& userUuid)
{
    const auto row = c.selectFirst(QStringLiteral("SELECT name FROM users WHERE uuid = ? LIMIT 1"), {userUuid});
    // A missing user row, or one without a name, falls back to the uuid itself.
    return row ? row->text(u"name").value_or(userUuid) : userUuid;
}

// Why a request can no longer be reviewed: who decided it, and how.
QString leaveDecidedMessage(SqlConnection& c, const LeaveRequest& request)
{
    // Any status other than approved or rejected is reported as "decided".
    const QString decision = request.status == QStringLiteral("approved")   ? QStringLiteral("approved")
                             : request.status == QStringLiteral("rejected") ? QStringLiteral("rejected")
                                                                            : QStringLiteral("decided");
    if (request.reviewedBy) {
        return QStringLiteral("This leave request was already %1 by %2 and cannot be reviewed again.")
            .arg(decision, personName(c, *request.reviewedBy));
    }
    return QStringLiteral("This leave request was already %1 and cannot be reviewed again.").arg(decision);
}

QString auditTime(const QDateTime& time)
{
    // Local time to the minute, as audit text shows it.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

TeamRepository::TeamRepository(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<std::vector<User>> TeamRepository::staff() const
{
    // Sorted by name under SQLite's default text comparison, with id breaking ties between equal
    // names.
    return database_.run([](SqlConnection& c) {
        return c.selectRows<User>(QStringLiteral("SELECT * FROM users WHERE deleted_at IS NULL ORDER BY name, id"));
    });
}

QFuture<std::vector<TimeCard>> TeamRepository::timeCards(const std::optional<QString>& userUuid) const
{
    // The filter is captured by value because the job runs later, on the database worker.
    return database_.run([userUuid](SqlConnection& c) {
        if (userUuid) {
            return selectTimeCards(c, QStringLiteral("WHERE user_uuid = ? ORDER BY clock_in DESC, id DESC"),
                                   {*userUuid});
        }
        return selectTimeCards(c, QStringLiteral("ORDER BY clock_in DESC, id DESC"), {});
    });
}

QFuture<std::optional<TimeCard>> TeamRepository::openCard(const QString& userUuid) const
{
    return database_.run([userUuid](SqlConnection& c) { return newestOpenCard(c, userUuid); });
}

QFuture<void> TeamRepository::clock(const QString& userUuid, ClockAction action, const Actor& actor) const
{
    // now is read here, when the call is made, so every write of this job carries the moment the
    // button was pressed.
    return database_.run([userUuid, action, actor, now = clock_()](SqlConnection& c) {
        // The transaction opens before the permission check and the open-card lookup, so no other
        // job can open or close a card between the check and the write.
        Transaction transaction(c);
        const bool in = action == ClockAction::In;
        ActorPermissions::requireSelf(c, actor, userUuid,
                                      in ? QStringLiteral("Clocking in") : QStringLiteral("Clocking out"));
        const std::optional<TimeCard> open = newestOpenCard(c, userUuid);
        if (in) {
            if (open)
                throw ClockStateError(action, QStringLiteral("You are already clocked in."));
            // clock_in is set from now; clock_out stays null, which makes this the open card that
            // newestOpenCard finds on the next press.
            auto row = TimeCardsCompanion::insert(platform::newUuid(), userUuid, now);
            row.createdBy = std::optional<QString>(userUuid);
            c.insert(row);
        } else {
            if (!open)
                throw ClockStateError(action, QStringLiteral("You are not clocked in."));
            // Only the newest open card is closed; an older card that is still open stays open.
            c.update(TimeCardsCompanion{.clockOut = std::optional<QDateTime>(now)}, QStringLiteral("id = ?"),
                     {open->id});
        }
        transaction.commit();
    });
}

QFuture<void> TeamRepository::addManualTimeCard(const ManualTimeCard& card, const Actor& actor) const
{
    return database_.run([card, actor](SqlConnection& c) {
        // The permission and range checks run before the transaction opens; either can throw
        // before anything is written.
        ActorPermissions::requireRight(c, actor, AccessRight::ManageTimeCards,
                                       QStringLiteral("Entering a time card by hand"));
        // Equal clock-in and clock-out pass, giving a card of zero length.
        if (card.clockOut < card.clockIn)
            throw InvalidTimeRangeError(QStringLiteral("The clock-out is before the clock-in."));
        Transaction transaction(c);
        const QString uuid = platform::newUuid();
        auto row = TimeCardsCompanion::insert(uuid, card.userUuid, card.clockIn);
        row.clockOut = std::optional<QDateTime>(card.clockOut);
        row.note = card.note;
        row.source = QStringLiteral("manual");
        row.createdBy = actor.uuid;
        c.insert(row);
        // Written before commit, so the card and its audit entry are stored together or not at
        // all.
        AuditWriter::write(c,
                           {QStringLiteral("time_card_manual"), kTimeCardEntity, uuid,
                            QStringLiteral("Time card entered by hand for %1: %2 to %3.")
                                .arg(personName(c, card.userUuid), auditTime(card.clockIn), auditTime(card.clockOut)),
                            actor});
        transaction.commit();
    });
}

QFuture<std::vector<WorkedTime>> TeamRepository::workedHours() const
{
    return database_.run([](SqlConnection& c) {
        std::vector<WorkedTime> worked;
        // Each closed card adds clock_out minus clock_in; a card from 09:00 to 12:00 and one from
        // 13:00 to 17:00 give 25200 seconds. Persons are ordered by their latest closed clock-in,
        // with the lowest card id breaking ties.
        c.scanRows(QStringLiteral("SELECT user_uuid, SUM(clock_out - clock_in) FROM time_cards "
                                  "WHERE clock_out IS NOT NULL GROUP BY user_uuid "
                                  "ORDER BY MAX(clock_in) DESC, MIN(id)"),
                   {}, [&worked](const RowView& row) {
                       worked.push_back({QString::fromUtf8(row.utf8(0)), row.integer(1)});
                   });
        return worked;
    });
}

QFuture<std::vector<LeaveRequest>> TeamRepository::leaveRequests(const std::optional<QString>& userUuid) const
{
    return database_.run([userUuid](SqlConnection& c) {
        if (userUuid) {
            return c.selectRows<LeaveRequest>(
                QStringLiteral("SELECT * FROM leave_requests WHERE user_uuid = ? ORDER BY created_at DESC, id DESC"),
                {*userUuid});
        }
        return c.selectRows<LeaveRequest>(
            QStringLiteral("SELECT * FROM leave_requests ORDER BY created_at DESC, id DESC"));
    });
}

QFuture<void> TeamRepository::fileLeave(const NewLeave& leave, const Actor& actor) const
{
    return database_.run([leave, actor, now = clock_()](SqlConnection& c) {
        // Passes when the actor files for themself or holds ManageLeave.
        ActorPermissions::requireSelfOrRight(c, actor, leave.userUuid, AccessRight::ManageLeave,
                                             QStringLiteral("Filing leave"));
        // Only the local calendar days are compared: a leave from 18:00 to 08:00 on the same day
        // passes, while one ending the day before it starts is refused.
        if (leave.end.toLocalTime().date() < leave.start.toLocalTime().date())
            throw InvalidTimeRangeError(QStringLiteral("The leave ends before it starts."));
        auto row =
            LeaveRequestsCompanion::insert(platform::newUuid(), leave.userUuid, leave.type, leave.start, leave.end);
        row.reason = leave.reason;
        // createdAt comes from the captured now, which leaveRequests then orders by, newest first.
        row.createdAt = now;
        c.insert(row);
    });
}

QFuture<void> TeamRepository::reviewLeave(qint64 id, bool approve, const Actor& reviewer) const
{
    return database_.run([id, approve, reviewer, now = clock_()](SqlConnection& c) {
        // The right is checked before the transaction opens; the pending status is tested inside
        // it.
        ActorPermissions::requireRight(c, reviewer, AccessRight::ManageLeave, QStringLiteral("Reviewing leave"));
        // A decision stands: the status is tested in the transaction that would replace it, so of
        // two managers deciding the same request, the second is told the first one's decision.
        Transaction transaction(c);
        const std::optional<LeaveRequest> request =
            c.selectRow<LeaveRequest>(QStringLiteral("SELECT * FROM leave_requests WHERE id = ?"), {id});
        // An unknown id returns before any write, and the transaction is never committed.
        if (!request)
            return;
        if (request->status != kLeavePending)
            throw LeaveDecidedError(leaveDecidedMessage(c, *request));
        c.update(
            LeaveRequestsCompanion{
                .status = approve ? QStringLiteral("approved") : QStringLiteral("rejected"),
                .adminNote = std::optional<QString>(),
                .reviewedBy = reviewer.uuid,
                .reviewedAt = std::optional<QDateTime>(now),
            },
            QStringLiteral("id = ?"), {id});
        // The dates are written in local time, by day, matching how fileLeave compares the ends.
        AuditWriter::write(c, {approve ? QStringLiteral("leave_approve") : QStringLiteral("leave_reject"), kLeaveEntity,
                               request->uuid,
                               QStringLiteral("%1 %2 leave of %3: %4 to %5.")
                                   .arg(approve ? QStringLiteral("Approved") : QStringLiteral("Rejected"),
                                        leave_type::label(request->type), personName(c, request->userUuid),
                                        request->startDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")),
                                        request->endDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"))),
                               reviewer});
        transaction.commit();
    });
}

}  // namespace virav
