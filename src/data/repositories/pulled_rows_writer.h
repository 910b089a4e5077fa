#pragma once

#include "core/sync/packed_row.h"
#include "core/sync/sync_rows.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace virav {

class AccountBalances;
class AccountHistoryRule;
class DatabaseError;
class PulledClientLinks;
class PulledUserRules;
class SqlConnection;
class Statement;
class SyncTable;

// Writes pulled rows into the local tables, last writer winning on `updated_at`, inside a job on
// the database worker (and its transaction). Table and column names reach SQL only from the
// schema's metadata; values are always bound.
class PulledRowsWriter {
public:
    enum class Fate {
        Written,    // inserted, or overwritten a local row that was older, or as old and losing the tie
        Unchanged,  // as old as the local row and holding the same values: nothing to write
        Ignored,    // no uuid, or the local row is newer or as old and winning the tie
        Failed,     // a value that does not fit its column, a uuid that is no text, a refused write
    };

    explicit PulledRowsWriter(SqlConnection& connection);
    ~PulledRowsWriter();
    PulledRowsWriter(const PulledRowsWriter&) = delete;
    PulledRowsWriter& operator=(const PulledRowsWriter&) = delete;

    // Every row of the page; tables that are not syncable here are passed over, uncounted.
    ApplyOutcome write(const PulledPage& page);

    // A row map object, or one packed by PackedRow.
    Fate writeRow(const SyncTable& table, const RowMap& row);

    // Why the latest row that failed did, named for the user; call it right after writeRow
    // answered Failed, while the row is still there.
    SkippedRecord skippedRecord(const SyncTable& table) const;

private:
    // The statements for one table and one set of present columns, prepared once per page.
    struct Statements {
        std::unique_ptr<Statement> localTime;
        std::unique_ptr<Statement> insert;
        std::unique_ptr<Statement> update;
    };
    Statements& statementsFor(const SyncTable& table, const QByteArray& present);
    // On equal updated_at, whether the incoming row wins: the same rule on every PC, so that two
    // PCs that changed one record in the same second end with the same copy.
    enum class Tie { IncomingWins, LocalWins, Same };
    Tie decideTie(const SyncTable& table, QByteArrayView uuid);
    // The local row as the JSON it would travel as; not an object when there is none.
    RowMap localRow(const SyncTable& table, QByteArrayView uuid);
    // Two live copies of a row that keeps column stamps merge column by column (see ColumnStamps):
    // the incoming values that lose are dropped from the write, and the row takes the merged
    // stamps. So does a later live copy that brings a removed record back, with what the removal
    // kept. WholeRow where the local copy is a removal as late as the incoming one (the removal
    // decides for the whole row), or there is none.
    enum class Merge { WholeRow, Unchanged, Write };
    Merge mergeColumns(const SyncTable& table, QByteArrayView uuid, qint64 incomingTime, QByteArray& present);
    // A row from a PC of the previous version, which knows no balance before payments, meant its
    // outstanding balance: what the account owes here once its payments are counted.
    bool outstandingAsMeant(const SyncTable& table) const;
    Fate fail(SkippedRecord::Reason reason, QString detail = {});
    // A row that names its client by uuid and name takes the local client's number.
    void linkClient(const SyncTable& table, const RowMember* clientUuid, const RowMember* clientName);
    const RowMember* member(std::string_view key) const;
    void failOnRefusal(const SyncTable& table, const DatabaseError& error);
    // Binds the present values in column order (uuid only when asked); answers how many.
    int bindValues(Statement& statement, const SyncTable& table, bool withUuid);
    // The accounts whose balance may have changed with a written row: an account row, or a
    // payment of the account. Their balances follow their payments once the page is written.
    void noteBalance(const SyncTable& table, const RowMember& uuid);
    bool balanceAsImported(const SyncTable& table) const;
    AccountBalances& balances();
    // The accounts whose attempts may have changed with a written row: an account row merged
    // here, or an activity of the account. Their counts follow their records once the page is
    // written.
    void noteAttempts(const SyncTable& table, const RowMember& uuid);
    // A removal of a portfolio record keeps only what it needs to travel, whatever the sender
    // left in it: the other columns take their blanks.
    void blankRemoved(const SyncTable& table, QByteArray& present);
    // What the row, stamped at stamp, means for its account's history once written (see
    // AccountHistoryRule).
    void noteHistory(const SyncTable& table, const RowMember& uuid, bool removal, qint64 stamp);

    SqlConnection& connection_;
    std::unordered_map<std::string, Statements> statements_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> localRows_;  // a row's JSON text by uuid, per table
    std::vector<RowMember> members_;                                         // of the row being written
    std::vector<const RowMember*> values_;  // its members that are sync columns here, by column
    SkippedRecord::Reason failure_ = SkippedRecord::Reason::Refused;  // of the latest failed row
    QString failureDetail_;
    std::unique_ptr<PulledClientLinks> clients_;
    std::unique_ptr<AccountBalances> balances_;
    std::unique_ptr<AccountHistoryRule> history_;
    std::unique_ptr<PulledUserRules> userRules_;
    // The blanks of each portfolio table's columns, by column; none for a column that is kept.
    std::unordered_map<const SyncTable*, std::vector<std::optional<RowMember>>> blanks_;
    std::vector<std::unique_ptr<std::string>> blankTexts_;
    std::vector<std::string> balancesToFollow_;  // account uuids, in the order written
    std::vector<std::string> attemptsToFollow_;  // likewise
    const SyncTable* accounts_;
    const SyncTable* payments_;
    const SyncTable* activities_;
    const SyncTable* users_;
    std::vector<const SyncTable*> portfolio_;  // the accounts and their history
    // Whether the row names its client by uuid and name; then the local client's number, written
    // in place of the number it came with, and the client's uuid as it came.
    bool clientLinked_ = false;
    RowMember clientId_;
    RowMap clientUuid_;
    // What a merge writes for the row's stamp and its column stamps; NULL column stamps for a row
    // from an older PC, which stamped the whole row.
    RowMember mergedTime_;
    RowMember mergedStamps_;
    std::string mergedStampsText_;
    RowMember noStamps_;
    bool keepPending_ = false;   // the merged row goes out: edits of its own, or a merge the hub lacks
    bool madeAnew_ = false;      // the merge took a later making of the record
    bool attemptsWait_ = false;  // new activities leave their accounts' attempts to the end of the pull
};

}  // namespace virav
