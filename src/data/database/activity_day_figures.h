#pragma once

#include <QString>

namespace virav {

class SqlConnection;

// The per-day figures of collection_activity_days: the triggers that keep them in step with every
// write of collection_activities (an insert, an update of a counted column, a soft or hard
// delete), and the recount from the activities themselves.
class ActivityDayFigures {
public:
    ActivityDayFigures() = delete;

    static constexpr qint64 kDaySeconds = 86400;
    static inline const QString kSystemKey = QStringLiteral("__system__");

    static void createTriggers(SqlConnection& connection);
    // Replaces triggers that an older version created in a slower form; the figures stay as they are.
    static void replaceOutdatedTriggers(SqlConnection& connection);
    // Replaces the table's rows with a recount of the live activities.
    static void rebuild(SqlConnection& connection);

    // For a write that takes every live activity away at once (clearing the portfolio): the
    // triggers are dropped for its length, and the figures then emptied in one statement. Both
    // belong to the caller's transaction, so a failure in between brings the triggers back.
    static void suspendTriggers(SqlConnection& connection);
    static void resumeTriggersEmpty(SqlConnection& connection);

    // For an insert of many activities inside one transaction: the insert trigger, whose statement
    // runs once per row, is taken away for its length, and the new activities are added to their
    // days at the end in one statement. Returns the highest activity id before the insert; hand it
    // to resumeInsertTrigger in the same transaction, so that a failure in between takes the
    // trigger's removal back with everything else.
    static qint64 suspendInsertTrigger(SqlConnection& connection);
    static void resumeInsertTrigger(SqlConnection& connection, qint64 highestIdBefore);

    // For a write of many activities inside one transaction that may also change some it finds
    // (a pulled page): every trigger is taken away for its length, since an activity written
    // twice would otherwise leave a day it was never added to, and a temporary one only notes
    // whether an activity held before the write changed. At the end the new activities are added
    // to their days in one statement, or every day is counted anew where an earlier activity
    // changed. Hand what suspendForBulkWrite returns to resumeAfterBulkWrite in the same
    // transaction.
    static qint64 suspendForBulkWrite(SqlConnection& connection);
    static void resumeAfterBulkWrite(SqlConnection& connection, qint64 highestIdBefore);
};

}  // namespace virav
