#pragma once

#include "data/xlsx_reader/inflation_budget.h"

#include <QString>

#include <memory>

#include <zip.h>

namespace virav {

// Inflates one archive entry piece by piece, counting what comes out against the budget: the
// size an entry declares is checked before the first byte, and the count while inflating catches
// an entry whose declared size is a lie. Must not outlive the ZipArchive it came from.
class ZipEntryReader {
public:
    // Throws GridReadError when the entry cannot be opened or declares too much.
    ZipEntryReader(zip_t* archive, zip_uint64_t index, QString name, InflationBudget& budget);

    // Fills up to capacity bytes; 0 at the end of the entry. Throws GridReadError on a damaged
    // entry and when the budget runs out.
    qsizetype read(char* buffer, qsizetype capacity);

    const QString& name() const { return name_; }

private:
    struct FileCloser {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };

    std::unique_ptr<zip_file_t, FileCloser> file_;
    QString name_;
    InflationBudget* budget_;
    qint64 inflated_ = 0;
};

}  // namespace virav
