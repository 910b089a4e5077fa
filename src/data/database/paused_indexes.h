#pragma once

#include <QString>

#include <set>

namespace virav {

class IndexPause;
class SqlConnection;

// Indexes that a bulk write spread over several transactions (a pull, page after page) keeps
// dropped from one transaction to the next, written down in the local settings in the
// transaction that drops them. A process killed between two of the transactions leaves a file
// that says what it lacks; restore makes it anew. Readers in between get the same answers,
// slower. Beside the indexes, the write may leave the attempts of the accounts it adds activities
// to for the end (see AccountAttempts): the count each account came with stands meanwhile.
class PausedIndexes {
public:
    PausedIndexes() = delete;

    // The tables whose indexes are paused.
    static std::set<QString> tables(SqlConnection& connection);
    // Writes down the table as paused, with the statements of the indexes the pause dropped; call
    // it in the transaction that dropped them.
    static void record(SqlConnection& connection, const QString& table, const IndexPause& dropped);
    // Writes down that the accounts of every activity above this id follow their attempts at the end.
    static void recordAttemptsAfter(SqlConnection& connection, qint64 activityId);
    // Makes every index written down anew from the table as it stands (one already there is left
    // as it is), has the accounts written down follow their attempts, and forgets the record, in
    // one transaction. Answers whether anything was paused;
    // a file that never paused anything costs one look-up.
    static bool restore(SqlConnection& connection);
};

}  // namespace virav
