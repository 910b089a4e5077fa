/*
 * Turns scanned media_files rows into MediaFile records, skipping rows the type filter excludes,
 * then hands them out either in scan order or sorted in memory. Repeated text cells are decoded
 * once through small per-column SharedTexts caches. Created and updated times go through the
 * LocalTimeCache behind a one-entry memo of the last seconds value seen. A sort orders a vector of
 * indices over rows_ and then moves each record once into the result. sorted and inOrder both
 * empty rows_ and createdSeconds_, so a second call returns nothing until more rows are added.
 */
#include "data/repositories/media_file_rows.h"

#include "core/media/media_file_types.h"
#include "data/database/sql_connection.h"
#include "data/repositories/media_repository.h"

#include <algorithm>
#include <numeric>

namespace virav {
namespace {

// A UTF-16 code unit moved so that code units compare in code point order: surrogates (which
// stand for code points above U+FFFF) after U+E000..U+FFFF.
char16_t mediaCodePointRank(char16_t unit)
{
    // Example: U+E000 becomes 0xD800 and U+FFFF becomes 0xF7FF, while surrogates 0xD800..0xDFFF
    // become 0xF800..0xFFFF. Surrogates thus rank above every unit from U+E000 up, as their code
    // points (U+10000 and above) do in UTF-8.
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

// Orders as SQLite's binary collation orders the UTF-8 of the two texts.
int mediaCompareCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return mediaCodePointRank(x) < mediaCodePointRank(y) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one text is a prefix of the other, the shorter comes first, as with their UTF-8 bytes.
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

const QString MediaFileRows::kSelect = QStringLiteral(
    "SELECT id, uuid, folder_uuid, name, original_name, alt_text, stored_name, mime, extension, size, is_favorite, "
    "created_by, created_at, updated_at, deleted_at, sync_status FROM media_files ");

MediaFileRows::MediaFileRows(MediaFilter filter) : filter_(filter)
{}

QString MediaFileRows::SharedTexts::text(QByteArrayView utf8)
{
    // A linear search over at most kKept entries; on a hit the kept QString is returned, and Qt's
    // implicit sharing makes that copy share its data.
    for (const auto& [bytes, text] : kept_) {
        if (QByteArrayView(bytes) == utf8)
            return text;
    }
    QString text = QString::fromUtf8(utf8);
    // Once kKept distinct values are held, new ones are decoded every time and not remembered; the
    // first ones seen stay for the builder's life.
    if (kept_.size() < kKept)
        kept_.emplace_back(utf8.toByteArray(), text);
    return text;
}

std::optional<QString> MediaFileRows::optionalText(const RowView& row, int column, SharedTexts& texts)
{
    if (row.isNull(column))
        return std::nullopt;
    return texts.text(row.utf8(column));
}

// Rows of one upload share a created time, so consecutive equal seconds skip the times_ lookup.
// Example: 100, 100, 200 looks up twice.
QDateTime MediaFileRows::time(qint64 seconds, std::optional<std::pair<qint64, QDateTime>>& last)
{
    if (!last || last->first != seconds)
        last.emplace(seconds, times_.at(seconds));
    return last->second;
}

void MediaFileRows::add(const RowView& row)
{
    // The extension is read before the record is made, so a row the filter drops costs only this
    // decode. A null extension is tested as an empty one.
    std::optional<QString> extension = optionalText(row, 8, extensions_);
    if (filter_ != MediaFilter::All &&
        media_types::isImage(extension.value_or(QString())) != (filter_ == MediaFilter::Images))
        return;
    // A deque keeps references to its elements valid across emplace_back, so file stays usable
    // while this row is filled.
    MediaFile& file = rows_.emplace_back();
    file.id = row.integer(0);
    file.uuid = QString::fromUtf8(row.utf8(1));
    file.folderUuid = optionalText(row, 2, folders_);
    file.name = QString::fromUtf8(row.utf8(3));
    const QByteArrayView original = row.utf8(4);
    // When the original name's bytes equal the name's, the record shares the name's QString
    // instead of decoding again.
    file.originalName = original == row.utf8(3) ? file.name : QString::fromUtf8(original);
    file.altText = optionalText(row, 5, others_);
    file.storedName = QString::fromUtf8(row.utf8(6));
    file.mime = optionalText(row, 7, others_);
    file.extension = std::move(extension);
    file.size = row.integer(9);
    file.isFavorite = row.integer(10) != 0;
    file.createdBy = optionalText(row, 11, creators_);
    const qint64 created = row.integer(12);
    // createdSeconds_ runs parallel to rows_ (index i is row i), so the Newest sort compares
    // integers instead of QDateTime values.
    createdSeconds_.push_back(created);
    file.createdAt = time(created, lastCreated_);
    file.updatedAt = time(row.integer(13), lastUpdated_);
    // Trash times are rare, so they skip the one-entry memo and go straight to times_.
    if (!row.isNull(14))
        file.deletedAt = times_.at(row.integer(14));
    file.syncStatus = statuses_.text(row.utf8(15));
}

std::vector<MediaFile> MediaFileRows::sorted(MediaSort sort)
{
    // Indices are sorted instead of records, so each MediaFile is moved only once, into its final
    // place.
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // The id tie-break stands in for the ", id" of ORDER BY <key>, id and makes the order total.
    const auto byId = [this](std::size_t a, std::size_t b) { return rows_[a].id < rows_[b].id; };
    switch (sort) {
    case MediaSort::Newest:
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            // Larger seconds come first; at equal seconds the lower id does. Example: (200, id 5),
            // (200, id 3), (300, id 9) gives 9, 3, 5.
            if (createdSeconds_[a] != createdSeconds_[b])
                return createdSeconds_[a] > createdSeconds_[b];
            return byId(a, b);
        });
        break;
    case MediaSort::Name:
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int names = mediaCompareCodePoints(rows_[a].name, rows_[b].name);
            return names != 0 ? names < 0 : byId(a, b);
        });
        break;
    case MediaSort::SizeDesc:
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            // Larger sizes come first; at equal sizes the lower id does.
            if (rows_[a].size != rows_[b].size)
                return rows_[a].size > rows_[b].size;
            return byId(a, b);
        });
        break;
    }
    std::vector<MediaFile> files;
    files.reserve(order.size());
    for (const std::size_t index : order)
        files.push_back(std::move(rows_[index]));
    // The moved-from shells are dropped along with the parallel seconds, so a later add starts
    // both vectors empty and in step.
    rows_.clear();
    createdSeconds_.clear();
    return files;
}

std::vector<MediaFile> MediaFileRows::inOrder()
{
    std::vector<MediaFile> files;
    files.reserve(rows_.size());
    for (MediaFile& file : rows_)
        files.push_back(std::move(file));
    rows_.clear();
    createdSeconds_.clear();
    return files;
}

}  // namespace virav
