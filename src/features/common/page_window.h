#pragma once

#include <QString>

namespace virav {

// Where one page of a paged list lies in the whole match: the numbers and texts of a pager line.
struct PageWindow {
    qint64 page = 0;   // counted from 0
    qint64 rows = 0;   // rows on this page
    qint64 total = 0;  // every match
    qint64 pageSize = 100;

    qint64 pages() const;
    qint64 first() const;  // 1-based; 0 when nothing matches
    qint64 last() const;
    bool hasPrevious() const { return page >= 1; }
    bool hasNext() const { return page + 1 < pages(); }

    // "Showing 1–100 of 1,234" (numbers with the locale's group separators).
    QString showingText() const;
    // "Page 2 of 13": the current page as a plain number, the count grouped.
    QString pageText() const;
};

}  // namespace virav
