#pragma once

#include "core/collections/ml_field.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/collection_accounts_table.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace virav {

class AppDatabase;
class SqlConnection;

// A client's chosen file header per import field key.
using ColumnMap = std::map<QString, QString>;

// The import fields of one masterlist row as typed values, in the order of the field table; the
// three address parts are joined into one address. Texts are trimmed and never blank: none
// stands for a missing or empty cell.
struct ParsedRow {
    QString customerName;
    std::optional<QString> accountNo;
    std::optional<QString> cardNo;
    qint64 outstandingCents = 0;
    qint64 grandTotalCents = 0;
    qint64 minDueCents = 0;
    qint64 creditLimitCents = 0;
    qint64 pastDueCents = 0;
    qint64 agingDays = 0;
    QString dpdBucket;
    std::optional<QDateTime> paymentDueDate;
    std::optional<QString> phone;
    std::optional<QString> mobile;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> employerName;
    std::optional<QString> branch;
    std::optional<QString> collector;
    std::optional<QString> lastAction;
    std::optional<QDateTime> lastActionDate;
    std::optional<QString> lastResult;
    std::optional<QDateTime> allocationDate;
    qint64 currDueCents = 0;
    qint64 due30Cents = 0;
    qint64 due60Cents = 0;
    qint64 due90Cents = 0;
    qint64 due120Cents = 0;
    qint64 due150Cents = 0;
    qint64 due180Cents = 0;
    std::optional<QDateTime> lastPaymentDate;
    qint64 lastPaymentCents = 0;
    std::optional<QString> gender;
    std::optional<QString> maritalStatus;
    std::optional<QDateTime> dateOfBirth;
    std::optional<QString> tin;
    std::optional<QString> spouseName;
    std::optional<QString> company;
    std::optional<QString> homeNumber;
    std::optional<QString> officeNumber;
    std::optional<QString> otherNumber;
    std::optional<QString> area;
    std::optional<QString> businessUnit;
    std::optional<QString> campaign;
    // The whole row as a compact JSON object from header to cell, in UTF-8, which holds a large
    // file's rows in half the memory; none when every pair was empty.
    std::optional<QByteArray> rawData;

    bool operator==(const ParsedRow&) const = default;
};

// The accounts of a file in file order, and the data rows left out for want of a customer name.
// The rows are shared on copy, so handing a result from the parsing thread to the database job
// never duplicates them.
struct ParseResult {
    QList<ParsedRow> rows;
    qint64 skipped = 0;
    // Of the skipped rows, those whose customer name cell names a shared string that the workbook
    // does not hold: a damaged file rather than a row left blank.
    qint64 skippedMissingText = 0;
};

struct ImportResult {
    qint64 imported = 0;
    qint64 skipped = 0;
    qint64 skippedMissingText = 0;  // as in ParseResult
    // The main fields (kMainFields) that no column of the file fed, in that order: the saved
    // accounts hold nothing there until the client's columns are aligned.
    std::vector<MlFieldId> unmatched = {};

    // The fields whose absence makes the accounts unusable: whom to call, how, under which
    // account, for how much.
    static constexpr std::array kMainFields{MlFieldId::customerName, MlFieldId::accountNo, MlFieldId::mobile,
                                            MlFieldId::outstandingCents};

    bool operator==(const ImportResult&) const = default;
};

// (accounts saved so far, accounts to save).
using ImportProgress = std::function<void(qint64 saved, qint64 total)>;

// Turns a client's masterlist (.xlsx or .csv) into new collection accounts. One database job does
// the whole import in one transaction: the replacement's deletion, every account and the audit
// entry, so an import that fails, for an unreadable file as for a refused insert, leaves the
// accounts as they were. Meanwhile the file is read on a pool thread and its rows converted to
// bound insert values on a few others, and handed to the job in file order a chunk at a time (see
// MasterlistPipeline): inserting overlaps with reading, and the file is never held whole.
class MasterlistImport {
public:
    static constexpr int kBatchRows = 2000;
    // The rows of each chunk a replacing import reads (a fresh one reads smaller chunks): it drops
    // the removed copies of a chunk's accounts in one statement before the chunk goes in.
    static constexpr int kReplacingChunkRows = 2000;

    explicit MasterlistImport(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // The client's saved headers by field key; empty when none are saved.
    QFuture<ColumnMap> columnMapFor(qint64 clientId) const;

    // Imports the file for the client (both none: no client), first removing every live account
    // with its history when replace is set, as CollectionsDeletion does. A file without accounts changes nothing, replace or not.
    // Accounts get ids in file order. Progress (saved, total) is reported after every kBatchRows
    // accounts and after the last one, total being the accounts of the whole file. That number is
    // only known once the file is read, so reports wait for it and then go out in order: the first
    // ones may come late and together. They are delivered on the thread that called this, which
    // must run an event loop (the UI thread), all before the future finishes; an import that fails
    // may stop its reports short. A replacing import first reports its removal of the accounts to
    // removal in the same way, as (rows marked deleted so far, rows to mark), before any progress
    // report. Fails with GridReadError for an unreadable file, with DatabaseError where the
    // database refuses a write, and with PermissionDeniedError, before reading the file, unless the
    // actor is a stored, live, active super administrator; in every case nothing has changed.
    QFuture<ImportResult> importMasterlistFile(const QString& path, const Actor& actor,
                                               const std::optional<QString>& clientName, std::optional<qint64> clientId,
                                               ImportProgress progress, bool replace,
                                               ImportProgress removal = {}) const;

    // parseMasterlist on a pool thread; a GridReadError arrives through the future as itself.
    static QFuture<ParseResult> parseInIsolate(const QString& path, const ColumnMap& columnMap);
    // Reads the file and converts every data row under the header row, several rows at once on
    // pool threads; throws GridReadError.
    static ParseResult parseMasterlist(const QString& path, const ColumnMap& columnMap);
    // The insert record of a new account: a new uuid, the row's fields (a none written as NULL),
    // the client, and time as its creation and update time. Every other column keeps its default.
    static CollectionAccountsCompanion companionFromMap(const ParsedRow& row, const std::optional<QString>& clientName,
                                                        std::optional<qint64> clientId, const QDateTime& time);
    // The same with the uuid given, for conversions that make uuids in bulk.
    static CollectionAccountsCompanion companionFromMap(const ParsedRow& row, const std::optional<QString>& clientName,
                                                        std::optional<qint64> clientId, const QDateTime& time,
                                                        const QString& uuid);

    // Shared with the column remapping.
    static ColumnMap readColumnMap(SqlConnection& connection, qint64 clientId);
    // The typed values of the fields whose trimmed, non-blank cell texts cellOf gives (none for a
    // field without one); customerName is "" without a cell, rawData stays none. Every text field
    // loses its control and direction control characters (plainText); one left with nothing is none.
    using CellLookup = std::function<std::optional<QString>(MlFieldId)>;
    static ParsedRow convertFields(const CellLookup& cellOf);
    // Copies the account columns of the fields that include selects. agingDays brings dpdBucket
    // with it, any address part brings the joined address, and an empty customerName is never
    // copied: an account does not lose its name.
    using FieldFilter = std::function<bool(MlFieldId)>;
    static void assignFields(const ParsedRow& row, CollectionAccountsCompanion& account, const FieldFilter& include);

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
