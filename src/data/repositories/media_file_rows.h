#pragma once

#include "data/repositories/local_time_cache.h"
#include "tables/media_files_table.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace virav {

class RowView;
enum class MediaFilter;
enum class MediaSort;

// Builds the file records of one listing. A folder holds tens of thousands of rows that repeat a
// few values (the folder, the uploader, the type, the sync state, the upload time of a batch):
// each repeated value is made once and shared, so a listing allocates little beyond the names.
// Records are built in place and moved once, into their final order.
class MediaFileRows {
public:
    // The columns add() reads by position.
    static const QString kSelect;

    // Rows the type filter leaves out are skipped as they are read.
    explicit MediaFileRows(MediaFilter filter);

    void add(const RowView& row);
    // The rows in the order SQLite's ORDER BY <key>, id would give (names by code point, as its
    // binary collation compares UTF-8), without SQLite sorting whole records.
    std::vector<MediaFile> sorted(MediaSort sort);
    // The rows in the order they were added.
    std::vector<MediaFile> inOrder();

private:
    class SharedTexts {
    public:
        QString text(QByteArrayView utf8);

    private:
        static constexpr std::size_t kKept = 16;  // the distinct values worth remembering
        std::vector<std::pair<QByteArray, QString>> kept_;
    };

    std::optional<QString> optionalText(const RowView& row, int column, SharedTexts& texts);
    QDateTime time(qint64 seconds, std::optional<std::pair<qint64, QDateTime>>& last);

    MediaFilter filter_;
    std::deque<MediaFile> rows_;
    std::vector<qint64> createdSeconds_;
    SharedTexts folders_;
    SharedTexts creators_;
    SharedTexts extensions_;
    SharedTexts statuses_;
    SharedTexts others_;
    LocalTimeCache times_;
    std::optional<std::pair<qint64, QDateTime>> lastCreated_;
    std::optional<std::pair<qint64, QDateTime>> lastUpdated_;
};

}  // namespace virav
