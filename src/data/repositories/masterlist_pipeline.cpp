#include "data/repositories/masterlist_pipeline.h"

#include "core/platform/background_priority.h"
#include "data/xlsx_reader/grid_file_reader.h"
#include "data/xlsx_reader/row_weight.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace virav {

int MasterlistPipeline::defaultConverters()
{
    // One core reads and one inserts; a few converters keep up with the reader, and more would
    // only contend for the allocator.
    return std::clamp(QThread::idealThreadCount() - 2, 1, 4);
}

MasterlistPipeline::MasterlistPipeline(QString path, ConverterFactory factory, MasterlistPipelineOptions options)
    : path_(std::move(path)),
      factory_(std::move(factory)),
      options_(options),
      share_(options.cores > 0 ? options.cores : QThread::idealThreadCount())
{
    const int converters = options_.converters > 0 ? options_.converters : defaultConverters();
    // Every task is a loop for the life of the pipeline: each needs a thread of its own.
    pool_.setMaxThreadCount(1 + converters);
    pool_.start([this] { read(); });
    for (int i = 0; i < converters; ++i)
        pool_.start([this] { convert(); });
}

MasterlistPipeline::~MasterlistPipeline()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    pool_.waitForDone();
}

void MasterlistPipeline::read()
{
    // Below the thread that takes the chunks, which is the slowest stage wherever it writes them to
    // the database: it runs whenever it can, and reading takes the rest. The reader's own helper
    // threads inherit this. The pool is the pipeline's own, so no later work runs this low.
    platform::lowerThreadPriority();
    const qsizetype chunkRows = std::max(1, options_.chunkRows);
    RawChunk current;
    current.rows.reserve(size_t(chunkRows));
    QList<int> missingTexts;  // of the row about to arrive
    const auto onRow = [&](QStringList&& row) {
        if (stopping_)
            throw Stopped();
        const QList<int> missing = std::exchange(missingTexts, {});
        if (!header_) {
            const std::lock_guard lock(mutex_);
            header_ = std::make_shared<const QStringList>(std::move(row));
            return;
        }
        // A full chunk waits for the next row, so that the chunk with the file's last row is
        // always known to be the last.
        if (qsizetype(current.rows.size()) == chunkRows || current.bytes >= options_.chunkBytes) {
            push(std::move(current), false);
            current = RawChunk();
            current.rows.reserve(size_t(chunkRows));
        }
        if (!missing.isEmpty())
            current.missingTexts.push_back({qsizetype(current.rows.size()), missing});
        current.bytes += RowWeight::of(row);
        current.rows.push_back(std::move(row));
    };
    try {
        GridFileReader::forEachRow(
            path_, onRow, {}, [&missingTexts](const QList<int>& columns) { missingTexts = columns; }, &share_);
        push(std::move(current), true);
    } catch (const Stopped&) {
        // Stopped by the caller, or by a failure that is already recorded.
    } catch (...) {
        fail(std::current_exception());
    }
}

void MasterlistPipeline::push(RawChunk&& chunk, bool endOfFile)
{
    std::unique_lock lock(mutex_);
    if (!endOfFile) {
        changed_.wait(lock, [this] {
            return stopping_ || error_ ||
                   (chunksRead_ - nextToTake_ < options_.chunksAhead && bytesAhead_ < options_.bytesAhead);
        });
    }
    if (stopping_ || error_)
        throw Stopped();
    if (!chunk.rows.empty()) {
        chunk.sequence = chunksRead_++;
        chunk.last = endOfFile;
        bytesAhead_ += chunk.bytes;
        toConvert_.push_back(std::move(chunk));
    }
    readingDone_ = endOfFile;
    lock.unlock();
    changed_.notify_all();
}

void MasterlistPipeline::convert()
{
    platform::lowerThreadPriority();  // as read() does
    ChunkConverter converter;
    for (;;) {
        RawChunk raw;
        std::shared_ptr<const QStringList> header;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || error_ || !toConvert_.empty() || readingDone_; });
            if (stopping_ || error_ || toConvert_.empty())
                return;
            raw = std::move(toConvert_.front());
            toConvert_.pop_front();
            header = header_;
        }
        MasterlistChunk chunk;
        chunk.last = raw.last;
        chunk.rawBytes = raw.bytes;
        chunk.missingTexts = std::move(raw.missingTexts);
        try {
            const CoreShare::Turn turn(&share_);
            if (!converter)
                converter = factory_(*header);
            converter(raw.rows, chunk);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        raw.rows = {};  // the raw cells go before the lock is taken
        {
            const std::lock_guard lock(mutex_);
            accountsConverted_ += chunk.accountCount;
            skippedConverted_ += chunk.skipped;
            skippedMissingTextConverted_ += chunk.skippedMissingText;
            ++chunksConverted_;
            converted_.emplace(raw.sequence, std::move(chunk));
        }
        changed_.notify_all();
    }
}

void MasterlistPipeline::fail(std::exception_ptr error)
{
    {
        const std::lock_guard lock(mutex_);
        if (!error_)
            error_ = std::move(error);
    }
    changed_.notify_all();
}

std::optional<MasterlistChunk> MasterlistPipeline::next()
{
    std::unique_lock lock(mutex_);
    const auto ready = [this] {
        return error_ || converted_.contains(nextToTake_) || (readingDone_ && nextToTake_ == chunksRead_);
    };
    // A caller that waits for its chunk leaves every core to reading and converting until it finds
    // more than that chunk ready: till then they, not it, hold the import up.
    if (!ready()) {
        share_.setReadingBehind(true);
        changed_.wait(lock, ready);
    } else if (converted_.size() > 1) {
        share_.setReadingBehind(false);
    }
    if (error_)
        std::rethrow_exception(error_);
    const auto found = converted_.find(nextToTake_);
    if (found == converted_.end())
        return std::nullopt;
    MasterlistChunk chunk = std::move(found->second);
    converted_.erase(found);
    ++nextToTake_;
    bytesAhead_ -= chunk.rawBytes;
    lock.unlock();
    changed_.notify_all();  // the reader may be waiting for room
    return chunk;
}

std::optional<qint64> MasterlistPipeline::totalAccounts() const
{
    const std::lock_guard lock(mutex_);
    if (readingDone_ && chunksConverted_ == chunksRead_)
        return accountsConverted_;
    return std::nullopt;
}

qint64 MasterlistPipeline::skipped() const
{
    const std::lock_guard lock(mutex_);
    return skippedConverted_;
}

qint64 MasterlistPipeline::skippedMissingText() const
{
    const std::lock_guard lock(mutex_);
    return skippedMissingTextConverted_;
}

}  // namespace virav
