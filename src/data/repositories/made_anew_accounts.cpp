#include "data/repositories/made_anew_accounts.h"

#include "data/database/sql_connection.h"

namespace virav {
namespace {

// "account_made_anew:<uuid>"; the prefix's range of the primary key finds them all.
constexpr char kPrefix[] = "account_made_anew:";

QByteArray keyOf(std::string_view uuid)
{
    return QByteArray(kPrefix) + QByteArray(uuid.data(), qsizetype(uuid.size()));
}

// The uuids as a JSON array of strings, their bytes as they are: a round trip through QString would
// turn bytes that are not UTF-8 into other keys than note() and contains() use.
QByteArray jsonArrayOf(const QList<QByteArray>& texts)
{
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray json;
    json.reserve(2 + texts.size() * 40);
    json += '[';
    for (const QByteArray& text : texts) {
        if (json.size() > 1)
            json += ',';
        json += '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (byte < 0x20) {
                json += "\\u00";
                json += kHex[byte >> 4];
                json += kHex[byte & 0xf];
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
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
    noteAll_->bindText(1, QByteArray(kPrefix));
    noteAll_->bindText(2, jsonArrayOf(accountUuids));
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
