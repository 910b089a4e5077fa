#include "data/repositories/masterlist_import.h"

#include "core/collections/dpd.h"
#include "core/collections/text_trim.h"
#include "core/platform/random_uuids.h"
#include "core/platform/uuid.h"
#include "core/state/hand_over.h"
#include "data/database/account_search_index.h"
#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/database/index_pause.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/collections_deletion.h"
#include "data/repositories/masterlist_account_batch.h"
#include "data/repositories/masterlist_layout.h"
#include "data/repositories/masterlist_pipeline.h"
#include "data/repositories/masterlist_values.h"
#include "data/repositories/replaced_account_uuids.h"
#include "data/xlsx_reader/date_parsing.h"
#include "tables/client_column_maps_table.h"
#include "tables/collection_accounts_table.h"

#include <QMetaObject>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace virav {
namespace {

using F = MlFieldId;

// How the import reads ahead of its inserts. A fresh import waits on reading: a short read-ahead
// keeps its inserts fed, and a long one only holds memory. A replacing import is the other way
// round: while it removes the accounts it replaces, it takes no chunks for seconds, and after that
// its inserts and drops go faster than a workbook is read. Reading then goes on as far ahead as the
// bound on the bytes read ahead lets it, so that the lead it builds during the removal lasts to the
// end of the file instead of running out halfway. A replacing import also drops the removed copies
// of a chunk's accounts in one statement before the chunk goes in: larger chunks make fewer, larger
// drops that reach the removed rows' pages and index entries in longer runs.
MasterlistPipelineOptions importReading(bool replacing)
{
    if (replacing)
        return {.chunkRows = MasterlistImport::kReplacingChunkRows, .chunksAhead = std::numeric_limits<int>::max()};
    return {.chunksAhead = 6};
}

// The indexes of the accounts table keyed on what a masterlist brings in no order (balances, DPD
// buckets, new uuids), so that every imported row lands on some other page of them. The others take
// imported rows in order (a key all imported rows share, or ascending ids) or not at all (a date an
// import never fills): keeping them costs an append per row, while making one anew reads the whole
// table.
IndexPause pauseImportIndexes(SqlConnection& connection)
{
    static const QStringList names{
        QStringLiteral("idx_collection_accounts_worklist"),  QStringLiteral("idx_collection_accounts_buckets"),
        QStringLiteral("idx_collection_accounts_dpd"),       QStringLiteral("idx_collection_accounts_blast"),
        QStringLiteral("idx_collection_accounts_uuid_name"), QStringLiteral("idx_collection_accounts_sort_aging"),
        QStringLiteral("idx_collection_accounts_sort_due"),  QStringLiteral("idx_collection_accounts_agent"),
    };
    return IndexPause::named(connection, CollectionAccountsTable::definition().sqlName, names);
}

std::optional<QDateTime> dateOf(const std::optional<QString>& cell)
{
    return cell ? DateParsing::parseDate(*cell) : std::nullopt;
}

// The address parts in order, each once.
std::optional<QString> joinedAddress(std::initializer_list<std::optional<QString>> parts)
{
    QStringList taken;
    for (const auto& part : parts) {
        if (part && !taken.contains(*part))
            taken << *part;
    }
    if (taken.isEmpty())
        return std::nullopt;
    return taken.join(QStringLiteral(", "));
}

template <class T>
void assignIf(bool included, const T& value, Value<T>& column)
{
    if (included)
        column = value;
}

// Keeps the pages an import writes in the page cache until its commit. Spilled to the file, they
// would be written twice and read back: by the rows that follow on the same pages and by every
// index made anew at the end, each of which reads the whole table. The cache grows with what has
// been inserted, up to a bound that keeps a huge list from holding all of its table in memory.
class ImportPageCache {
public:
    explicit ImportPageCache(SqlConnection& connection) : cache_(connection, kBaseKiB) {}

    void inserted(qint64 bytes)
    {
        inserted_ += bytes;
        // Room for the new rows and the index pages made from them, grown a step at a time.
        const qint64 wanted = kBaseKiB + inserted_ / 1024 * 3 / 2;
        if (wanted > cache_.kibibytes())
            cache_.growTo(std::min(kMaxKiB, (wanted / kStepKiB + 1) * kStepKiB));
    }

private:
    static constexpr qint64 kBaseKiB = 64 * 1024;  // the connection's own
    static constexpr qint64 kStepKiB = 32 * 1024;
    static constexpr qint64 kMaxKiB = 1024 * 1024;

    BulkWriteCache cache_;
    qint64 inserted_ = 0;
};

struct ImportRequest {
    QString path;
    Actor actor;
    std::optional<QString> clientName;
    std::optional<qint64> clientId;
    bool replace = false;
};

QString auditDetails(qint64 imported, qint64 skipped, bool replace)
{
    return QStringLiteral("Imported %1 accounts (%2 skipped) from masterlist%3.")
        .arg(imported)
        .arg(skipped)
        .arg(replace ? QStringLiteral(" (replaced existing)") : QString());
}

// Progress reports wait until the file's number of accounts is known, which is only once reading
// has ended; they then go out in order.
class ProgressQueue {
public:
    explicit ProgressQueue(std::function<void(qint64, qint64)> report) : report_(std::move(report)) {}

    void saved(qint64 count)
    {
        if (count % MasterlistImport::kBatchRows == 0 || (total_ && count == *total_))
            pending_.push_back(count);
        flush();
    }

    void knowTotal(qint64 total)
    {
        if (!total_)
            total_ = total;
        flush();
    }

    // After the last account: its report, unless it fell on a batch boundary and went already.
    void finish(qint64 saved)
    {
        knowTotal(saved);
        if (last_ != saved)
            report_(saved, saved);
        last_ = saved;
    }

private:
    void flush()
    {
        if (!total_)
            return;
        for (const qint64 count : pending_)
            report_(count, *total_);
        if (!pending_.empty())
            last_ = pending_.back();
        pending_.clear();
    }

    std::function<void(qint64, qint64)> report_;
    std::optional<qint64> total_;
    std::vector<qint64> pending_;
    qint64 last_ = 0;
};

// Counts a data row left out for want of a customer name, telling a name cell that names a text
// the workbook does not hold from one left empty.
void countSkipped(MasterlistChunk& chunk, const MasterlistLayout& layout, qsizetype row)
{
    ++chunk.skipped;
    const auto& missing = chunk.missingTexts;
    const auto found = std::lower_bound(missing.begin(), missing.end(), row,
                                        [](const RowMissingTexts& entry, qsizetype at) { return entry.row < at; });
    if (found != missing.end() && found->row == row && found->columns.contains(layout.column(F::customerName)))
        ++chunk.skippedMissingText;
}

// Turns raw data rows into parsed rows, for a caller that keeps them.
MasterlistPipeline::ConverterFactory parsingConverters(const ColumnMap& columnMap)
{
    return [columnMap](const QStringList& header) -> MasterlistPipeline::ChunkConverter {
        return [layout = MasterlistLayout(header, columnMap)](std::vector<QStringList>& cells,
                                                              MasterlistChunk& chunk) mutable {
            chunk.rows.reserve(cells.size());
            for (size_t i = 0; i < cells.size(); ++i) {
                if (auto parsed = layout.convert(cells[i]))
                    chunk.rows.push_back(std::move(*parsed));
                else
                    countSkipped(chunk, layout, qsizetype(i));
            }
            chunk.accountCount = qint64(chunk.rows.size());
        };
    };
}

// The main fields that the file's header row leaves without a column, found once by whichever
// converter starts first; read only after the pipeline has handed over its chunks.
struct UnmatchedFields {
    std::once_flag found;
    std::vector<MlFieldId> fields;

    void find(const MasterlistLayout& layout)
    {
        std::call_once(found, [&] {
            for (const MlFieldId id : ImportResult::kMainFields) {
                if (!layout.feeds(id))
                    fields.push_back(id);
            }
        });
    }
};

// Turns raw data rows straight into the bound values of new accounts.
MasterlistPipeline::ConverterFactory importingConverters(const ColumnMap& columnMap, const ImportRequest& request,
                                                         const QDateTime& time,
                                                         std::shared_ptr<const ImportColumns> columns,
                                                         std::shared_ptr<UnmatchedFields> unmatched)
{
    return [columnMap, request, time, columns,
            unmatched](const QStringList& header) -> MasterlistPipeline::ChunkConverter {
        MasterlistLayout layout(header, columnMap);
        unmatched->find(layout);
        // One converter per thread: its uuids are made a block of random bytes at a time.
        return [layout = std::move(layout), request, time, columns,
                uuids = platform::RandomUuids()](std::vector<QStringList>& cells, MasterlistChunk& chunk) mutable {
            // The rows' UTF-8 weighs about what their UTF-16 cells did: half for the columns, half
            // for the raw data that repeats them.
            chunk.accounts.reserve(qsizetype(cells.size()), chunk.rawBytes, *columns);
            for (size_t i = 0; i < cells.size(); ++i) {
                auto parsed = layout.convert(cells[i]);
                if (!parsed) {
                    countSkipped(chunk, layout, qsizetype(i));
                    continue;
                }
                // The raw data goes into the batch as the UTF-8 it was made as.
                const std::optional<QByteArray> rawData = std::exchange(parsed->rawData, std::nullopt);
                auto account = MasterlistImport::companionFromMap(*parsed, request.clientName, request.clientId, time,
                                                                  uuids.next());
                account.rawData = decltype(account.rawData)::absent();
                chunk.accounts.append(account, *columns, rawData);
            }
            chunk.accountCount = chunk.accounts.size();
        };
    };
}

// The deletion, every account and the audit entry of one import, as one transaction: a failure
// anywhere, reading the file included, leaves the accounts exactly as they were. The file is read
// and converted on other threads while this one removes the replaced accounts and inserts what has
// arrived. A file that yields no account leaves everything as it was: a removal already made is
// rolled back.
ImportResult saveAccounts(SqlConnection& connection, const ImportRequest& request, const QDateTime& now,
                          const std::function<void(qint64, qint64)>& report,
                          const std::function<void(qint64, qint64)>& removalReport)
{
    // Before the file is read: a refused import reads nothing and leaves every account as it was.
    ActorPermissions::requireSuperAdmin(connection, request.actor, QStringLiteral("Importing a masterlist"));
    const ColumnMap columnMap =
        request.clientId ? MasterlistImport::readColumnMap(connection, *request.clientId) : ColumnMap{};
    // The same instant in UTC: a local time would be converted anew, with a time-zone look-up,
    // for each of the two columns of every account.
    const QDateTime time = now.toUTC();
    const auto columns = std::make_shared<const ImportColumns>();
    ProgressQueue progress(report);
    std::optional<ImportPageCache> cache;  // before the transaction: its pages stay until the commit
    std::optional<Transaction> transaction;
    qint64 highestIdBefore = 0;
    std::optional<AccountBatchInserter> inserter;  // after the transaction: it goes first
    std::optional<ReplacedAccountUuids> replaced;  // likewise
    std::optional<IndexPause> indexPause;
    qint64 saved = 0;
    const auto unmatched = std::make_shared<UnmatchedFields>();
    MasterlistPipeline pipeline(request.path, importingConverters(columnMap, request, time, columns, unmatched),
                                importReading(request.replace));
    if (request.replace) {
        // The removal goes first, while the file is read: a workbook gives its first row only once
        // all of its shared texts are read, seconds that the removal would otherwise wait out.
        cache.emplace(connection);
        transaction.emplace(connection);
        // The removal blanks every column these indexes are keyed on, and would make them anew
        // once it is done; paused until the end, they are made once, over the new accounts too.
        indexPause.emplace(pauseImportIndexes(connection));
        replaced.emplace(connection, request.clientId);
        CollectionsDeletion::deleteAll(connection, time, removalReport);
    }
    while (const auto chunk = pipeline.next()) {
        if (const auto total = pipeline.totalAccounts())
            progress.knowTotal(*total);
        if (chunk->accounts.isEmpty())
            continue;
        if (!inserter) {
            if (!transaction) {
                cache.emplace(connection);
                transaction.emplace(connection);
            }
            highestIdBefore = AccountSearchIndex::suspendInsertNotes(connection);
            inserter.emplace(connection, *columns);
        }
        // The uuids the chunk's accounts take over, their removed copies dropped all at once.
        std::vector<QByteArray> uuids(size_t(chunk->accounts.size()));
        if (replaced) {
            for (qsizetype i = 0; i < chunk->accounts.size(); ++i)
                uuids[size_t(i)] = replaced->take(chunk->accounts.textAt(i, columns->accountNumberIndex()));
            replaced->dropTaken();
        }
        for (qsizetype i = 0; i < chunk->accounts.size();) {
            // Once the import has added as many accounts as the table held, making the indexes anew
            // at the end costs less than keeping them in step with the rest. Ids only grow, so the
            // highest id bounds the accounts held.
            if (!indexPause && saved >= highestIdBefore)
                indexPause.emplace(pauseImportIndexes(connection));
            qsizetype count = std::min<qsizetype>(chunk->accounts.size() - i, AccountBatchInserter::kRowsPerStatement);
            if (!indexPause)
                count = std::min(count, highestIdBefore - saved);
            inserter->insert(chunk->accounts, i, count, std::span(uuids).subspan(size_t(i), size_t(count)));
            for (const qsizetype end = i + count; i < end; ++i)
                progress.saved(++saved);
        }
        cache->inserted(chunk->accounts.storedBytes());
    }
    const qint64 skipped = pipeline.skipped();
    if (!inserter)
        return {0, skipped, pipeline.skippedMissingText(), unmatched->fields};  // the transaction rolls back
    if (replaced)
        replaced->noteMadeAnew();
    progress.finish(saved);
    AuditWriter::write(connection, {QStringLiteral("import"), QStringLiteral("collection_account"), std::nullopt,
                                    auditDetails(saved, skipped, request.replace), request.actor});
    inserter.reset();
    if (indexPause)
        indexPause->restore();
    AccountSearchIndex::resumeInsertNotes(connection, highestIdBefore);
    transaction->commit();
    return {saved, skipped, pipeline.skippedMissingText(), unmatched->fields};
}

// One import from its start to its result. The result is delivered on the thread that started it,
// through a context object living there; progress reports are posted to the same object, so they
// arrive in order and before the result.
class ImportFlow : public std::enable_shared_from_this<ImportFlow> {
public:
    ImportFlow(AppDatabase& database, platform::Clock clock, ImportRequest request, ImportProgress progress,
               ImportProgress removal)
        : database_(database),
          clock_(std::move(clock)),
          request_(std::move(request)),
          progress_(std::move(progress)),
          removal_(std::move(removal)),
          context_(new QObject)
    {}

    QFuture<ImportResult> start()
    {
        promise_.start();
        // Posted to the context object like the result, so the reports arrive in order and before it.
        const auto poster = [self = shared_from_this()](ImportProgress ImportFlow::*callback) {
            return [self, callback](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(
                    self->context_.get(),
                    [self, callback, done, total] {
                        if (self.get()->*callback)
                            (self.get()->*callback)(done, total);
                    },
                    Qt::QueuedConnection);
            };
        };
        then(database_.run([request = request_, now = clock_(), report = poster(&ImportFlow::progress_),
                            removalReport = poster(&ImportFlow::removal_)](SqlConnection& c) {
            return saveAccounts(c, request, now, report, removalReport);
        }),
             &ImportFlow::complete);
        return promise_.future();
    }

private:
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    template <class T>
    void then(QFuture<T> future, void (ImportFlow::*next)(T))
    {
        handOver(std::move(future)).then(context_.get(), [self = shared_from_this(), next](QFuture<T> done) {
            // result(), not takeResult(): taking resets the shared state while the producing side may
            // still hold its promise, which then reports a second, cancelled finish.
            try {
                (self.get()->*next)(done.result());  // rethrows the failure of the step
            } catch (...) {
                self->fail(std::current_exception());
            }
        });
    }

    void complete(ImportResult result)
    {
        promise_.addResult(result);
        promise_.finish();
    }

    void fail(const std::exception_ptr& error)
    {
        promise_.setException(error);
        promise_.finish();
    }

    AppDatabase& database_;
    platform::Clock clock_;
    ImportRequest request_;
    ImportProgress progress_;
    ImportProgress removal_;
    QPromise<ImportResult> promise_;
    std::unique_ptr<QObject, DeleteLater> context_;  // created on, and living on, the calling thread
};

}  // namespace

MasterlistImport::MasterlistImport(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

ColumnMap MasterlistImport::readColumnMap(SqlConnection& connection, qint64 clientId)
{
    ColumnMap map;
    const auto rows = connection.selectRows<ClientColumnMap>(
        QStringLiteral("SELECT * FROM client_column_maps WHERE client_id = ? ORDER BY id"), {clientId});
    for (const ClientColumnMap& row : rows)
        map[row.targetKey] = row.sourceHeader;
    return map;
}

QFuture<ColumnMap> MasterlistImport::columnMapFor(qint64 clientId) const
{
    return database_.run([clientId](SqlConnection& c) { return readColumnMap(c, clientId); });
}

QFuture<ImportResult> MasterlistImport::importMasterlistFile(const QString& path, const Actor& actor,
                                                             const std::optional<QString>& clientName,
                                                             std::optional<qint64> clientId, ImportProgress progress,
                                                             bool replace, ImportProgress removal) const
{
    auto flow =
        std::make_shared<ImportFlow>(database_, clock_, ImportRequest{path, actor, clientName, clientId, replace},
                                     std::move(progress), std::move(removal));
    return flow->start();
}

QFuture<ParseResult> MasterlistImport::parseInIsolate(const QString& path, const ColumnMap& columnMap)
{
    // Through a promise, so a GridReadError reaches the caller as itself, not wrapped in a
    // QUnhandledException.
    return QtConcurrent::run([path, columnMap](QPromise<ParseResult>& promise) {
        try {
            promise.addResult(parseMasterlist(path, columnMap));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

ParseResult MasterlistImport::parseMasterlist(const QString& path, const ColumnMap& columnMap)
{
    ParseResult result;
    MasterlistPipeline pipeline(path, parsingConverters(columnMap));
    while (auto chunk = pipeline.next()) {
        for (ParsedRow& row : chunk->rows)
            result.rows.push_back(std::move(row));
    }
    result.skipped = pipeline.skipped();
    result.skippedMissingText = pipeline.skippedMissingText();
    return result;
}

ParsedRow MasterlistImport::convertFields(const CellLookup& cellOf)
{
    const auto money = [&cellOf](MlFieldId id) { return MasterlistValues::money(cellOf(id)); };
    const auto date = [&cellOf](MlFieldId id) { return dateOf(cellOf(id)); };
    // No text keeps a control or direction-reordering character: names and addresses are printed
    // in letters, numbers dialled, and every one of them shown and sent as read here. The raw data
    // keeps the cells as they came.
    const auto text = [&cellOf](MlFieldId id) -> std::optional<QString> {
        const std::optional<QString> cell = cellOf(id);
        if (!cell)
            return std::nullopt;
        QString plain = plainText(*cell);
        if (plain.isEmpty())
            return std::nullopt;
        return plain;
    };
    ParsedRow row;
    row.customerName = text(F::customerName).value_or(QString());
    row.accountNo = text(F::accountNo);
    row.cardNo = text(F::cardNo);
    row.outstandingCents = money(F::outstandingCents);
    row.grandTotalCents = money(F::grandTotalCents);
    row.minDueCents = money(F::minDueCents);
    row.creditLimitCents = money(F::creditLimitCents);
    row.pastDueCents = money(F::pastDueCents);
    row.agingDays = MasterlistValues::wholeNumberOrZero(cellOf(F::agingDays));
    row.dpdBucket = Dpd::bucketFor(row.agingDays);
    row.paymentDueDate = date(F::paymentDueDate);
    row.phone = text(F::phone);
    row.mobile = text(F::mobile);
    row.email = text(F::email);
    row.address = joinedAddress({text(F::address1), text(F::address2), text(F::address3)});
    row.employerName = text(F::employerName);
    row.branch = text(F::branch);
    row.collector = text(F::collector);
    row.lastAction = text(F::lastAction);
    row.lastActionDate = date(F::lastActionDate);
    row.lastResult = text(F::lastResult);
    row.allocationDate = date(F::allocationDate);
    row.currDueCents = money(F::currDueCents);
    row.due30Cents = money(F::due30Cents);
    row.due60Cents = money(F::due60Cents);
    row.due90Cents = money(F::due90Cents);
    row.due120Cents = money(F::due120Cents);
    row.due150Cents = money(F::due150Cents);
    row.due180Cents = money(F::due180Cents);
    row.lastPaymentDate = date(F::lastPaymentDate);
    row.lastPaymentCents = money(F::lastPaymentCents);
    row.gender = text(F::gender);
    row.maritalStatus = text(F::maritalStatus);
    row.dateOfBirth = date(F::dateOfBirth);
    row.tin = text(F::tin);
    row.spouseName = text(F::spouseName);
    row.company = text(F::company);
    row.homeNumber = text(F::homeNumber);
    row.officeNumber = text(F::officeNumber);
    row.otherNumber = text(F::otherNumber);
    row.area = text(F::area);
    row.businessUnit = text(F::businessUnit);
    row.campaign = text(F::campaign);
    return row;
}

void MasterlistImport::assignFields(const ParsedRow& row, CollectionAccountsCompanion& account,
                                    const FieldFilter& include)
{
    if (include(F::customerName) && !row.customerName.isEmpty())
        account.customerName = row.customerName;
    assignIf(include(F::accountNo), row.accountNo, account.accountNo);
    assignIf(include(F::cardNo), row.cardNo, account.cardNo);
    assignIf(include(F::outstandingCents), row.outstandingCents, account.outstandingCents);
    assignIf(include(F::grandTotalCents), row.grandTotalCents, account.grandTotalCents);
    assignIf(include(F::minDueCents), row.minDueCents, account.minDueCents);
    assignIf(include(F::creditLimitCents), row.creditLimitCents, account.creditLimitCents);
    assignIf(include(F::pastDueCents), row.pastDueCents, account.pastDueCents);
    if (include(F::agingDays)) {
        account.agingDays = row.agingDays;
        account.dpdBucket = row.dpdBucket;
    }
    assignIf(include(F::paymentDueDate), row.paymentDueDate, account.paymentDueDate);
    assignIf(include(F::phone), row.phone, account.phone);
    assignIf(include(F::mobile), row.mobile, account.mobile);
    assignIf(include(F::email), row.email, account.email);
    assignIf(include(F::address1) || include(F::address2) || include(F::address3), row.address, account.address);
    assignIf(include(F::employerName), row.employerName, account.employerName);
    assignIf(include(F::branch), row.branch, account.branch);
    assignIf(include(F::collector), row.collector, account.collector);
    assignIf(include(F::lastAction), row.lastAction, account.lastAction);
    assignIf(include(F::lastActionDate), row.lastActionDate, account.lastActionDate);
    assignIf(include(F::lastResult), row.lastResult, account.lastResult);
    assignIf(include(F::allocationDate), row.allocationDate, account.allocationDate);
    assignIf(include(F::currDueCents), row.currDueCents, account.currDueCents);
    assignIf(include(F::due30Cents), row.due30Cents, account.due30Cents);
    assignIf(include(F::due60Cents), row.due60Cents, account.due60Cents);
    assignIf(include(F::due90Cents), row.due90Cents, account.due90Cents);
    assignIf(include(F::due120Cents), row.due120Cents, account.due120Cents);
    assignIf(include(F::due150Cents), row.due150Cents, account.due150Cents);
    assignIf(include(F::due180Cents), row.due180Cents, account.due180Cents);
    assignIf(include(F::lastPaymentDate), row.lastPaymentDate, account.lastPaymentDate);
    assignIf(include(F::lastPaymentCents), row.lastPaymentCents, account.lastPaymentCents);
    assignIf(include(F::gender), row.gender, account.gender);
    assignIf(include(F::maritalStatus), row.maritalStatus, account.maritalStatus);
    assignIf(include(F::dateOfBirth), row.dateOfBirth, account.dateOfBirth);
    assignIf(include(F::tin), row.tin, account.tin);
    assignIf(include(F::spouseName), row.spouseName, account.spouseName);
    assignIf(include(F::company), row.company, account.company);
    assignIf(include(F::homeNumber), row.homeNumber, account.homeNumber);
    assignIf(include(F::officeNumber), row.officeNumber, account.officeNumber);
    assignIf(include(F::otherNumber), row.otherNumber, account.otherNumber);
    assignIf(include(F::area), row.area, account.area);
    assignIf(include(F::businessUnit), row.businessUnit, account.businessUnit);
    assignIf(include(F::campaign), row.campaign, account.campaign);
}

CollectionAccountsCompanion MasterlistImport::companionFromMap(const ParsedRow& row,
                                                               const std::optional<QString>& clientName,
                                                               std::optional<qint64> clientId, const QDateTime& time)
{
    return companionFromMap(row, clientName, clientId, time, platform::newUuid());
}

CollectionAccountsCompanion MasterlistImport::companionFromMap(const ParsedRow& row,
                                                               const std::optional<QString>& clientName,
                                                               std::optional<qint64> clientId, const QDateTime& time,
                                                               const QString& uuid)
{
    auto account = CollectionAccountsCompanion::insert(uuid, row.customerName);
    assignFields(row, account, [](MlFieldId) { return true; });
    account.rawData = row.rawData ? std::optional<QString>(QString::fromUtf8(*row.rawData)) : std::nullopt;
    account.client = clientName;
    account.clientId = clientId;
    account.createdAt = time;
    account.updatedAt = time;
    // A new account has no payments yet: what it owes is its balance before payments.
    account.balanceBeforePaymentsCents = std::optional<qint64>(row.outstandingCents);
    return account;
}

}  // namespace virav
