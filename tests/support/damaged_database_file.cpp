/*
 * Makes a database with thousands of collection accounts and then overwrites one page of its file,
 * either a page of the accounts table or a page of the index that keeps account uuids unique. The
 * page is found from SQLite's own catalogue and the documented b-tree page layout. The database is
 * opened only to read the page size and root pages and is closed before the file is rewritten.
 * Each step returns an empty string on success or an error text, and makeDamagedDatabase stops at
 * the first error.
 */
#include "support/damaged_database_file.h"

#include "data/database/app_database.h"
#include "data/repositories/auth_repository.h"
#include "support/await_future.h"
#include "support/collections_rows.h"

#include <QFile>
#include <QtEndian>

#include <optional>

namespace virav::test {
namespace {

// Enough accounts that the table and its uuid index each spread over more than one page.
constexpr int kAccounts = 3000;

// Zero in any field means the value was not found; damagePage checks all three before using them.
struct Layout {
    int pageSize = 0;
    int tableRoot = 0;
    int indexRoot = 0;
};

Layout layoutOf(AppDatabase& database)
{
    return database.runAndWait([](SqlConnection& c) {
        Layout layout;
        // value_or(0) turns a missing value into the zero that damagePage rejects.
        layout.pageSize = int(c.selectFirst(QStringLiteral("PRAGMA page_size"))->integer(u"page_size").value_or(0));
        layout.tableRoot = int(c.selectFirst(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' "
                                                            "AND name = 'collection_accounts'"))
                                   ->integer(u"rootpage")
                                   .value_or(0));
        // The index that keeps the uuids unique: one entry per account, over many pages.
        layout.indexRoot = int(c.selectFirst(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'index' "
                                                            "AND tbl_name = 'collection_accounts' "
                                                            "AND name LIKE 'sqlite_autoindex%' ORDER BY name LIMIT 1"))
                                   ->integer(u"rootpage")
                                   .value_or(0));
        return layout;
    });
}

// The page to overwrite under a b-tree's root: the middle child of an interior root (a leaf of a
// two-level tree), or the root itself when it is the only page.
int pageUnder(const QByteArray& file, int pageSize, int root)
{
    // Page numbers start at 1, so page n begins at byte (n - 1) * pageSize.
    const qsizetype start = qsizetype(root - 1) * pageSize;
    // Page 1 starts with the 100-byte database file header, so its b-tree header begins at byte
    // 100.
    const qsizetype header = start + (root == 1 ? 100 : 0);
    const auto type = quint8(file.at(header));
    // In the SQLite format, 0x02 marks an interior index page and 0x05 an interior table page.
    const bool interior = type == 0x02 || type == 0x05;
    if (!interior)
        return root;
    // The header holds the cell count as a big-endian 16-bit number at offset 3.
    const int cells = qFromBigEndian<quint16>(file.constData() + header + 3);
    // On interior pages the cell pointer array starts 12 bytes into the header; with 5 cells the
    // middle index is 2, read at header + 16.
    const qsizetype pointer = header + 12 + 2 * (cells / 2);
    const int cell = qFromBigEndian<quint16>(file.constData() + pointer);
    // Cell offsets are counted from the start of the page, and an interior cell begins with its
    // left child's page number as a big-endian 32-bit value.
    return int(qFromBigEndian<quint32>(file.constData() + start + cell));
}

}  // namespace

QString makeAccountsDatabase(const QString& path, const QString& seedPassword)
{
    AppDatabase database(path);
    try {
        // Seeds the sign-in data with the given password before the accounts are added.
        await(AuthRepository(database, [seedPassword] { return std::optional(seedPassword); }).ensureSeeded());
        database.runAndWait([](SqlConnection& c) {
            Transaction transaction(c);
            for (int i = 0; i < kAccounts; ++i)
                c.insert(accountRow(QStringLiteral("Customer %1 of the damaged file").arg(i, 5, 10, QLatin1Char('0'))));
            transaction.commit();
        });
    } catch (const std::exception& error) {
        // Returns the failure text; an empty string means success.
        return QString::fromUtf8(error.what());
    }
    return {};
}

QString damagePage(const QString& path, DamagedPage page)
{
    Layout layout;
    {
        AppDatabase database(path);
        layout = layoutOf(database);
    }
    if (layout.pageSize <= 0 || layout.tableRoot <= 0 || layout.indexRoot <= 0)
        return QStringLiteral("cannot find the pages of the accounts");
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    const QByteArray bytes = file.readAll();
    const int victim =
        pageUnder(bytes, layout.pageSize, page == DamagedPage::Table ? layout.tableRoot : layout.indexRoot);
    // Refuses page 1, which holds the file header, and any page that would run past the end of the
    // file.
    if (victim <= 1 || qsizetype(victim) * layout.pageSize > bytes.size())
        return QStringLiteral("no page to damage (page %1)").arg(victim);
    // Overwrites the whole page with one repeated byte, leaving every other page as it was.
    if (!file.seek(qint64(victim - 1) * layout.pageSize) ||
        file.write(QByteArray(layout.pageSize, char(0xA5))) != layout.pageSize)
        return file.errorString();
    return {};
}

QString makeDamagedDatabase(const QString& path, DamagedPage page, const QString& seedPassword)
{
    const QString made = makeAccountsDatabase(path, seedPassword);
    // The page is damaged only when the database was made without error; otherwise that error is
    // returned.
    return made.isEmpty() ? damagePage(path, page) : made;
}

}  // namespace virav::test
