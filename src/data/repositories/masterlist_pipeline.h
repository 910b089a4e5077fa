#pragma once

#include "data/repositories/masterlist_account_batch.h"
#include "data/repositories/masterlist_import.h"
#include "data/xlsx_reader/core_share.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace virav {

// The cells of one data row of a workbook that name a shared string the workbook does not hold
// (see MissingTextSink).
struct RowMissingTexts {
    qsizetype row = 0;  // among the rows of its chunk
    QList<int> columns;
};

// A run of consecutive data rows of a masterlist after conversion. A converter fills either rows
// (parsing) or accounts (importing), with accountCount, skipped and skippedMissingText.
struct MasterlistChunk {
    std::vector<ParsedRow> rows;
    AccountBatch accounts;
    qint64 accountCount = 0;                    // rows or accounts it holds
    qint64 skipped = 0;                         // data rows left out for want of a customer name
    qint64 skippedMissingText = 0;              // of those, the rows whose name cell names a missing text
    bool last = false;                          // holds the file's last data row
    qint64 rawBytes = 0;                        // what its raw rows weighed (RowWeight), counted until it is taken
    std::vector<RowMissingTexts> missingTexts;  // of its raw rows, in row order
};

// A chunk ends at chunkRows rows or once its rows weigh chunkBytes, whichever comes first, so that
// rows reaching far to the right or full of text make short chunks; and reading waits while
// chunksAhead chunks, or chunks weighing bytesAhead, are read but not yet taken.
struct MasterlistPipelineOptions {
    int chunkRows = 500;
    int converters = 0;  // 0: MasterlistPipeline::defaultConverters()
    int cores = 0;       // the cores reading shares with the caller (CoreShare); 0: the ideal thread count
    int chunksAhead = 16;
    qint64 chunkBytes = qint64(4) << 20;
    qint64 bytesAhead = qint64(64) << 20;
};

// Reads a masterlist on one pool thread and converts its data rows on a few others, a chunk at a
// time, while the caller takes the converted chunks in file order. Reading and converting stay a
// bounded number of chunks ahead of the caller, so a large file is never held whole, and the
// caller's own work (the inserts) overlaps with both. While they are ahead of the caller, reading
// and converting leave it a core of its own (CoreShare).
//
// The threads belong to a pool of the pipeline's own, so they never wait for unrelated work of the
// global pool. Destroying the pipeline stops reading and converting and waits for both.
class MasterlistPipeline {
public:
    // Turns the raw cells of some data rows into a chunk, filling its rows or accounts, its
    // accountCount and skipped. Several run at once, each on the converter that the factory made
    // for its thread from the header row.
    using ChunkConverter = std::function<void(std::vector<QStringList>& cells, MasterlistChunk& chunk)>;
    using ConverterFactory = std::function<ChunkConverter(const QStringList& header)>;

    MasterlistPipeline(QString path, ConverterFactory factory, MasterlistPipelineOptions options = {});
    ~MasterlistPipeline();
    MasterlistPipeline(const MasterlistPipeline&) = delete;
    MasterlistPipeline& operator=(const MasterlistPipeline&) = delete;

    // The next chunk in file order, waiting for it; none after the last one. Rethrows the first
    // failure of reading (GridReadError) or converting, as itself.
    std::optional<MasterlistChunk> next();
    // The accounts of the whole file, known once the file is read and every chunk converted; always
    // known by the time the chunk marked last is taken.
    std::optional<qint64> totalAccounts() const;
    // The data rows left out in the whole file, and of those the ones whose customer name is a
    // text the workbook does not hold; complete once next() has given none.
    qint64 skipped() const;
    qint64 skippedMissingText() const;

    static int defaultConverters();

private:
    struct RawChunk {
        qint64 sequence = 0;
        std::vector<QStringList> rows;
        std::vector<RowMissingTexts> missingTexts;
        qint64 bytes = 0;
        bool last = false;
    };
    struct Stopped {};

    void read();
    void convert();
    void push(RawChunk&& chunk, bool endOfFile);
    void fail(std::exception_ptr error);

    const QString path_;
    const ConverterFactory factory_;
    const MasterlistPipelineOptions options_;
    CoreShare share_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<const QStringList> header_;
    std::deque<RawChunk> toConvert_;
    std::map<qint64, MasterlistChunk> converted_;
    qint64 chunksRead_ = 0;
    qint64 chunksConverted_ = 0;
    qint64 nextToTake_ = 0;
    qint64 bytesAhead_ = 0;
    qint64 accountsConverted_ = 0;
    qint64 skippedConverted_ = 0;
    qint64 skippedMissingTextConverted_ = 0;
    bool readingDone_ = false;
    std::exception_ptr error_;
    std::atomic<bool> stopping_ = false;

    QThreadPool pool_;  // last: its threads are joined before the state above goes
};

}  // namespace virav
