#include "data/database/account_search_index.h"

#include "data/database/sql_connection.h"

#include <QStringList>

namespace virav {
namespace {

// Shorter runs make no trigram.
constexpr qsizetype kTrigramLength = 3;

const QString kSearchedColumns = QStringLiteral("customer_name, account_no, card_no, mobile, phone");

QString searchRowOf(const QString& row)
{
    return QStringLiteral("%1.id, %1.customer_name, %1.account_no, %1.card_no, %1.mobile, %1.phone").arg(row);
}

// Notes an account whose searched fields the index must read again.
QString notePending(const QString& row)
{
    return QStringLiteral("INSERT INTO collection_accounts_search_pending (id) VALUES (%1.id);").arg(row);
}

qsizetype codePoints(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

// A run as one full-text phrase: within double quotes only a double quote means anything, and
// doubling it makes it literal.
QString quotedPhrase(QStringView run)
{
    QString phrase = run.toString();
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + phrase + QLatin1Char('"');
}

}  // namespace

void AccountSearchIndex::create(SqlConnection& connection)
{
    // Case is folded by the index, more widely than LIKE folds it (beyond ASCII), which only ever
    // names more rows, never fewer.
    connection.execute(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS collection_accounts_search"
                                      " USING fts5(%1, tokenize = 'trigram')")
                           .arg(kSearchedColumns));
    // The triggers only note which accounts changed; the index reads them in one statement before
    // it is next searched, so a write of many accounts (an import, a synchronisation) pays for the
    // index once rather than account by account. No key on purpose: a note never conflicts,
    // whatever conflict rule the write that fires it carries.
    connection.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS collection_accounts_search_pending (id INTEGER NOT NULL)"));
    connection.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS collection_accounts_search_insert AFTER INSERT"
                                      " ON collection_accounts BEGIN %1 END")
                           .arg(notePending(QStringLiteral("NEW"))));
    connection.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS collection_accounts_search_delete AFTER DELETE"
                                      " ON collection_accounts BEGIN %1 END")
                           .arg(notePending(QStringLiteral("OLD"))));
    connection.execute(
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS collection_accounts_search_update AFTER UPDATE OF"
                       " id, %1 ON collection_accounts BEGIN %2 %3 END")
            .arg(kSearchedColumns, notePending(QStringLiteral("OLD")), notePending(QStringLiteral("NEW"))));
}

void AccountSearchIndex::rebuild(SqlConnection& connection)
{
    connection.execute(QStringLiteral("DELETE FROM collection_accounts_search"));
    connection.execute(QStringLiteral("INSERT INTO collection_accounts_search (rowid, %1) SELECT %2"
                                      " FROM collection_accounts")
                           .arg(kSearchedColumns, searchRowOf(QStringLiteral("collection_accounts"))));
    connection.execute(QStringLiteral("DELETE FROM collection_accounts_search_pending"));
}

void AccountSearchIndex::catchUp(SqlConnection& connection)
{
    if (!connection.selectFirst(QStringLiteral("SELECT 1 FROM collection_accounts_search_pending LIMIT 1")))
        return;
    Transaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM collection_accounts_search WHERE rowid IN"
                                      " (SELECT id FROM collection_accounts_search_pending)"));
    connection.execute(QStringLiteral("INSERT INTO collection_accounts_search (rowid, %1) SELECT %2"
                                      " FROM collection_accounts WHERE id IN"
                                      " (SELECT id FROM collection_accounts_search_pending)")
                           .arg(kSearchedColumns, searchRowOf(QStringLiteral("collection_accounts"))));
    connection.execute(QStringLiteral("DELETE FROM collection_accounts_search_pending"));
    transaction.commit();
}

qint64 AccountSearchIndex::suspendInsertNotes(SqlConnection& connection)
{
    connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS collection_accounts_search_insert"));
    const auto row = connection.selectFirst(QStringLiteral("SELECT MAX(id) AS id FROM collection_accounts"));
    return row ? row->integer(u"id").value_or(0) : 0;
}

void AccountSearchIndex::resumeInsertNotes(SqlConnection& connection, qint64 highestIdBefore)
{
    // New rows take ids above every existing one.
    connection.execute(QStringLiteral("INSERT INTO collection_accounts_search_pending (id)"
                                      " SELECT id FROM collection_accounts WHERE id > ?"),
                       {highestIdBefore});
    create(connection);
}

void AccountSearchIndex::forgetAllAccounts(SqlConnection& connection)
{
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS collection_accounts_search"));
    connection.execute(QStringLiteral("DELETE FROM collection_accounts_search_pending"));
    create(connection);
}

void AccountSearchIndex::suspendUpdateNotes(SqlConnection& connection)
{
    connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS collection_accounts_search_update"));
}

std::optional<QString> AccountSearchIndex::matchQuery(QStringView likePattern)
{
    QStringList phrases;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= likePattern.size(); ++i) {
        if (i < likePattern.size() && likePattern.at(i) != QLatin1Char('%') && likePattern.at(i) != QLatin1Char('_'))
            continue;
        const QStringView run = likePattern.mid(start, i - start);
        if (codePoints(run) >= kTrigramLength)
            phrases << quotedPhrase(run);
        start = i + 1;
    }
    if (phrases.isEmpty())
        return std::nullopt;
    return phrases.join(QStringLiteral(" AND "));
}

}  // namespace virav
