/*
 * Reads one libzip archive entry in pieces and charges every inflated byte to a shared
 * InflationBudget. The constructor checks the entry's declared size against the budget before
 * opening the entry. Each read adds the bytes it returns to this entry's running count and spends
 * them from the shared budget. Any libzip failure becomes a GridReadError that names the entry.
 */
#include "data/xlsx_reader/zip_entry_reader.h"

#include "data/xlsx_reader/grid_read_error.h"

#include <limits>

namespace virav {
namespace {

[[noreturn]] void throwArchiveError(const QString& entryName, zip_error_t* error)
{
    throw GridReadError(QStringLiteral("Cannot read the workbook entry %1: %2")
                            .arg(entryName, QString::fromUtf8(zip_error_strerror(error))));
}

}  // namespace

ZipEntryReader::ZipEntryReader(zip_t* archive, zip_uint64_t index, QString name, InflationBudget& budget)
    : name_(std::move(name)),
      budget_(&budget)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The entry is examined before it is opened, so one that declares too much is refused before
    // any byte is inflated.
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throwArchiveError(name_, zip_get_error(archive));
    // The declared size is checked only when libzip marks it valid; otherwise only the running
    // count in read guards the entry.
    if (stat.valid & ZIP_STAT_SIZE)
        budget_->checkPart(name_, qint64(qMin<zip_uint64_t>(stat.size, std::numeric_limits<qint64>::max())));

    file_.reset(zip_fopen_index(archive, index, 0));
    if (!file_)
        throwArchiveError(name_, zip_get_error(archive));
}

qsizetype ZipEntryReader::read(char* buffer, qsizetype capacity)
{
    // zip_fread returns 0 at the end of the entry and a negative value on failure.
    const zip_int64_t got = zip_fread(file_.get(), buffer, zip_uint64_t(capacity));
    if (got < 0)
        throwArchiveError(name_, zip_file_get_error(file_.get()));
    // inflated_ is this entry's own total, checked against the per-part limit, while spend charges
    // only this call's bytes to the budget all entries share.
    inflated_ += got;
    budget_->checkPart(name_, inflated_);
    budget_->spend(got);
    return qsizetype(got);
}

}  // namespace virav
