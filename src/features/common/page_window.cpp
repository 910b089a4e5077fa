/*
 * Computes a pager's page count, row range and texts from page, rows, total and pageSize.
 */
#include "features/common/page_window.h"

#include <QLocale>

namespace virav {

qint64 PageWindow::pages() const
{
    // Rounds up: a total of 1234 with pageSize 100 gives 13 pages, and no matches still count as
    // one page.
    return total <= 0 ? 1 : (total + pageSize - 1) / pageSize;
}

qint64 PageWindow::first() const
{
    return total <= 0 ? 0 : page * pageSize + 1;
}

qint64 PageWindow::last() const
{
    return page * pageSize + rows;
}

QString PageWindow::showingText() const
{
    const QLocale locale;
    return QStringLiteral("Showing %1\u2013%2 of %3")
        .arg(locale.toString(first()), locale.toString(last()), locale.toString(total));
}

QString PageWindow::pageText() const
{
    return QStringLiteral("Page %1 of %2").arg(page + 1).arg(QLocale().toString(pages()));
}

}  // namespace virav
