#include "core/sync/pull_answer.h"

#include "core/sync/hub_client.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_error.h"

#include <cmath>
#include <limits>

namespace virav {
namespace {

// A table name as the hub sent it, short enough for a message line.
QString shownName(const std::string& name)
{
    constexpr qsizetype kLimit = 64;
    const QString text = QString::fromStdString(name);
    return text.size() > kLimit ? text.left(kLimit) + QStringLiteral("…") : text;
}

qint64 serverSeqOf(const RowMap& answer, qint64 cursor)
{
    const auto found = answer.find("server_seq");
    if (found == answer.end() || found->is_null())
        return cursor;
    if (found->is_number_integer() && !found->is_number_unsigned())
        return found->get<qint64>();
    if (found->is_number_unsigned() && found->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(found->get<quint64>());
    if (found->is_number_float()) {
        // A real cursor is cut to its integer part, as long as it has one.
        const double value = found->get<double>();
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        if (std::isfinite(value) && value > -kLimit && value < kLimit)
            return qint64(std::trunc(value));
    }
    throw SyncError(QStringLiteral("The hub's server_seq is not a number."));
}

}  // namespace

PullAnswer PullAnswer::read(const QByteArray& body, qint64 cursor, const SyncCrypto* crypto)
{
    RowMap answer = HubClient::readAnswer(body, QStringLiteral("the pull"));
    PullAnswer result;
    result.serverSeq = serverSeqOf(answer, cursor);
    const auto more = answer.find("has_more");
    result.hasMore = more != answer.end() && more->is_boolean() && more->get<bool>();

    const auto changes = answer.find("changes");
    if (changes == answer.end() || changes->is_null())
        return result;
    if (!changes->is_object())
        throw SyncError(QStringLiteral("The hub's changes are not an object."));
    for (auto table = changes->begin(); table != changes->end(); ++table) {
        const std::string& name = table.key();
        RowMap& rows = table.value();
        if (!rows.is_array())
            throw SyncError(QStringLiteral("The hub's changes of %1 are not a list.").arg(shownName(name)));
        PulledTable kept{QString::fromStdString(name), {}};
        for (RowMap& row : rows) {
            if (!row.is_object())
                throw SyncError(QStringLiteral("A row of %1 from the hub is not an object.").arg(shownName(name)));
            if (!SyncCrypto::isSealed(row)) {
                // With a passphrase set, every PC seals what it sends: a plain row is someone
                // else's, and could plant users, roles or payments here.
                if (crypto)
                    ++result.refused;
                else
                    kept.rows.push_back(std::move(row));
                continue;
            }
            if (!crypto) {
                ++result.unopened;
                continue;
            }
            try {
                kept.rows.push_back(crypto->open(row));
            } catch (const std::exception&) {
                ++result.unopened;
            }
        }
        if (!kept.rows.empty())
            result.page.tables.push_back(std::move(kept));
    }
    return result;
}

}  // namespace virav
