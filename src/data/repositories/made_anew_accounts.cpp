#include "data/repositories/made_anew_accounts.h"

#include "data/database/sql_connection.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace virav {
namespace {

// "account_made_anew:<uuid>"; the prefix's range of the primary key finds them all.
constexpr char kPrefix[] = "account_made_anew:";

QByteArray keyOf(std::string_view uuid)
{
    return QByteArray(kPrefix) + QByteArray(uuid.data(), qsizetype(uuid.size()));
}

}  // namespace

MadeAnewAccounts::MadeAnewAccounts(SqlConnection& connection) : connection_(connection)
{}

MadeAnewAccounts::~MadeAnewAccounts() = default;

void MadeAnewAccounts::note(std::string_view accountUuid)
{
    if (!note_) {
        note_ = std::make_unique<Statement>(connection_.handle(),
                                            QStringLiteral("INSERT OR IGNORE INTO app_settings (key, value) "
                                                           "VALUES (?1, '1')"));
    }
    note_->bindText(1, keyOf(accountUuid));
    while (note_->step()) {
    }
    note_->reset();
    any_ = true;
}

void MadeAnewAccounts::noteAll(const QList<QByteArray>& accountUuids)
{
    if (accountUuids.isEmpty())
        return;
    if (!noteAll_) {
        // In key order, so that the keys go into the settings' index one after another.
        noteAll_ = std::make_unique<Statement>(connection_.handle(),
                                               QStringLiteral("INSERT OR IGNORE INTO app_settings (key, value) "
                                                              "SELECT ?1 || value, '1' FROM json_each(?2) ORDER BY 1"));
    }
    QJsonArray uuids;
    for (const QByteArray& uuid : accountUuids)
        uuids.append(QString::fromUtf8(uuid));
    noteAll_->bindText(1, QByteArray(kPrefix));
    noteAll_->bindText(2, QJsonDocument(uuids).toJson(QJsonDocument::Compact));
    while (noteAll_->step()) {
    }
    noteAll_->reset();
    any_ = true;
}

bool MadeAnewAccounts::contains(std::string_view accountUuid)
{
    if (!any_) {
        // Most offices never replace a list: one look at the keys, not one per account.
        Statement any(connection_.handle(),
                      QStringLiteral("SELECT 1 FROM app_settings WHERE key >= ?1 AND key < ?2 LIMIT 1"));
        QByteArray end(kPrefix);
        any.bindText(1, end);
        end.back() = char(end.back() + 1);
        any.bindText(2, end);
        any_ = any.step();
    }
    if (!*any_)
        return false;
    if (!find_) {
        find_ = std::make_unique<Statement>(connection_.handle(),
                                            QStringLiteral("SELECT 1 FROM app_settings WHERE key = ?1"));
    }
    find_->bindText(1, keyOf(accountUuid));
    const bool found = find_->step();
    find_->reset();
    return found;
}

}  // namespace virav
