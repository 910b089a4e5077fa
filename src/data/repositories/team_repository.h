#pragma once

#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/leave_requests_table.h"
#include "tables/time_cards_table.h"
#include "tables/users_table.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace virav {

class AppDatabase;

// A period whose end lies before its start.
class InvalidTimeRangeError : public std::runtime_error {
public:
    explicit InvalidTimeRangeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// What a press of the clock button means: the action the page offered when it was pressed.
enum class ClockAction { In, Out };

// A clock action that no longer applies: clocking in with a card open, or out with none open.
class ClockStateError : public std::runtime_error {
public:
    ClockStateError(ClockAction refused, const QString& message)
        : std::runtime_error(message.toStdString()),
          refused_(refused)
    {}

    ClockAction refused() const { return refused_; }

private:
    ClockAction refused_;
};

// A review of a leave request that is no longer pending: its decision stands.
class LeaveDecidedError : public std::runtime_error {
public:
    explicit LeaveDecidedError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct ManualTimeCard {
    QString userUuid;
    QDateTime clockIn;
    QDateTime clockOut;
    std::optional<QString> note;
};

struct NewLeave {
    QString userUuid;
    QString type;
    QDateTime start;
    QDateTime end;
    std::optional<QString> reason;
};

// The closed cards of one person added up, in seconds.
struct WorkedTime {
    QString userUuid;
    qint64 seconds = 0;
    bool operator==(const WorkedTime&) const = default;
};

// The staff list, time cards and leave requests. Time cards and leave stay on this PC: no sync
// column. Who may write is judged from the stored user row of the actor: people clock in and out
// for themselves only; manual cards and leave reviews are for whoever holds ManageTimeCards or
// ManageLeave (access_right), their own card and request included; leave is filed for oneself, or
// by such a manager for anyone. A manual card and a review write their audit entry, under the
// actor, in the same transaction.
class TeamRepository {
public:
    explicit TeamRepository(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // Users not deleted, active and inactive, by name in plain text order (capitals first).
    QFuture<std::vector<User>> staff() const;
    // Every card, or one person's, newest clock-in first.
    QFuture<std::vector<TimeCard>> timeCards(const std::optional<QString>& userUuid) const;
    // The person's newest card without a clock-out.
    QFuture<std::optional<TimeCard>> openCard(const QString& userUuid) const;
    // Does what the person meant, and only when it still applies: clocking in opens a card unless
    // one is open, clocking out closes the newest open card. An action that no longer applies (a
    // second press of the same intent, a page that showed an old state) writes nothing and fails
    // with ClockStateError. The check and the write are one transaction.
    QFuture<void> clock(const QString& userUuid, ClockAction action, const Actor& actor) const;
    QFuture<void> clockIn(const QString& userUuid, const Actor& actor) const
    {
        return clock(userUuid, ClockAction::In, actor);
    }
    QFuture<void> clockOut(const QString& userUuid, const Actor& actor) const
    {
        return clock(userUuid, ClockAction::Out, actor);
    }
    // A closed card entered by a manager for anyone, themself included; refused when the clock-out
    // is before the clock-in.
    QFuture<void> addManualTimeCard(const ManualTimeCard& card, const Actor& actor) const;
    // The closed cards' time per person, ordered by each person's most recent closed card,
    // newest first. Open cards count nowhere.
    QFuture<std::vector<WorkedTime>> workedHours() const;
    // Every request, or one person's, newest filed first.
    QFuture<std::vector<LeaveRequest>> leaveRequests(const std::optional<QString>& userUuid) const;
    // Files a pending request; refused when its last day is before its first. Leave is taken by
    // the day: the times of day the two ends carry play no part.
    QFuture<void> fileLeave(const NewLeave& leave, const Actor& actor) const;
    // Approves or rejects a pending request, the reviewer's own included; a request already decided
    // fails with LeaveDecidedError and keeps its decision; an unknown id is a no-op.
    QFuture<void> reviewLeave(qint64 id, bool approve, const Actor& reviewer) const;

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
