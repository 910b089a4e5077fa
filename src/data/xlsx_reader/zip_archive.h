#pragma once

#include "data/xlsx_reader/inflation_budget.h"
#include "data/xlsx_reader/zip_entry_reader.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <zip.h>

namespace virav {

// A ZIP archive opened read-only. Entries are inflated on demand through ZipEntryReader, so the
// archive never has to be unpacked whole.
class ZipArchive {
public:
    // Throws GridReadError when the file cannot be opened or is not a ZIP archive.
    static ZipArchive open(const QString& path);

    // The entry names in archive order, as UTF-8.
    const QStringList& entryNames() const { return names_; }
    std::optional<zip_uint64_t> indexOf(const QString& name) const;
    ZipEntryReader openEntry(zip_uint64_t index, InflationBudget& budget) const;

private:
    struct ArchiveDiscarder {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };

    explicit ZipArchive(zip_t* archive);

    std::unique_ptr<zip_t, ArchiveDiscarder> archive_;
    QStringList names_;
};

}  // namespace virav
