#include "core/sync/pull_answer.h"

#include "core/sync/hub_client.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_error.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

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

// The texts of a pull answer that does not parse as a whole: its top-level members parsed, and
// each row of "changes" as its own text, so that one row that is not JSON costs only that row.
// The walk knows only where strings, objects and arrays end; each piece is parsed on its own.
struct PullAnswerPieces {
    RowMap top = RowMap::object();
    bool hasChanges = false;
    std::vector<std::pair<std::string, std::vector<std::string_view>>> tables;
};

class PullAnswerSplitter {
public:
    explicit PullAnswerSplitter(const QByteArray& body) : p_(body.constData()), end_(body.constData() + body.size()) {}

    // None when even the structure cannot be followed.
    std::optional<PullAnswerPieces> split()
    {
        PullAnswerPieces pieces;
        if (!take('{'))
            return std::nullopt;
        if (take('}'))
            return finished(std::move(pieces));
        do {
            const std::optional<std::string> key = parsedKey();
            if (!key || !take(':'))
                return std::nullopt;
            if (*key == "changes" && peek() == '{') {
                if (!changes(pieces))
                    return std::nullopt;
                continue;
            }
            const std::string_view value = span();
            if (value.empty())
                return std::nullopt;
            RowMap parsed = RowMap::parse(value, nullptr, false);
            if (parsed.is_discarded())
                return std::nullopt;
            pieces.top[*key] = std::move(parsed);
        } while (take(','));
        if (!take('}'))
            return std::nullopt;
        return finished(std::move(pieces));
    }

private:
    std::optional<PullAnswerPieces> finished(PullAnswerPieces pieces)
    {
        skipSpace();
        if (p_ != end_)
            return std::nullopt;
        return pieces;
    }

    bool changes(PullAnswerPieces& pieces)
    {
        pieces.hasChanges = true;
        take('{');
        if (take('}'))
            return true;
        do {
            const std::optional<std::string> table = parsedKey();
            if (!table || !take(':') || !take('['))
                return false;
            std::vector<std::string_view>& rows =
                pieces.tables.emplace_back(*table, std::vector<std::string_view>()).second;
            if (take(']'))
                continue;
            do {
                const std::string_view row = span();
                if (row.empty())
                    return false;
                rows.push_back(row);
            } while (take(','));
            if (!take(']'))
                return false;
        } while (take(','));
        return take('}');
    }

    std::optional<std::string> parsedKey()
    {
        if (peek() != '"')
            return std::nullopt;
        const RowMap key = RowMap::parse(span(), nullptr, false);
        if (!key.is_string())
            return std::nullopt;
        return key.get<std::string>();
    }

    // The text of the next value; empty when it does not end.
    std::string_view span()
    {
        skipSpace();
        const char* start = p_;
        int depth = 0;
        while (p_ < end_) {
            const char c = *p_;
            if (c == '"') {
                if (!skipString())
                    return {};
                if (depth == 0)
                    break;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                if (--depth == 0) {
                    ++p_;
                    break;
                }
            } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
                break;
            }
            ++p_;
        }
        if (depth != 0)
            return {};
        return {start, size_t(p_ - start)};
    }

    // From an opening quote to after its closing one.
    bool skipString()
    {
        ++p_;
        while (p_ < end_ && *p_ != '"')
            p_ += *p_ == '\\' ? 2 : 1;
        if (p_ >= end_)
            return false;
        ++p_;
        return true;
    }

    void skipSpace()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    char peek()
    {
        skipSpace();
        return p_ < end_ ? *p_ : '\0';
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++p_;
        return true;
    }

    const char* p_;
    const char* end_;
};

// Sorts one row of the hub into the page: kept plain, opened, refused or held.
void sortPulledRow(RowMap& row, const std::string& table, PulledTable& kept, PullAnswer& result,
                   const SyncCrypto* crypto)
{
    if (!row.is_object())
        throw SyncError(QStringLiteral("A row of %1 from the hub is not an object.").arg(shownName(table)));
    if (!SyncCrypto::isSealed(row)) {
        // With a passphrase set, every PC seals what it sends: a plain row is someone else's, and
        // could plant users, roles or payments here.
        if (crypto)
            ++result.refused;
        else
            kept.rows.push_back(std::move(row));
        return;
    }
    if (crypto) {
        try {
            kept.rows.push_back(crypto->open(row));
            return;
        } catch (const std::exception&) {
            // held below
        }
    }
    ++result.unopened;
    const auto uuid = row.find("uuid");
    if (uuid == row.end() || !uuid->is_string())
        return;  // nothing could ever replace it
    const auto updatedAt = row.find("updated_at");
    const qint64 time = updatedAt != row.end() && updatedAt->is_number_integer() ? updatedAt->get<qint64>() : 0;
    result.page.held.push_back({QString::fromStdString(table), uuid->get<std::string>(), time, row.dump()});
}

void readTop(const RowMap& answer, qint64 cursor, PullAnswer& result)
{
    result.serverSeq = serverSeqOf(answer, cursor);
    const auto more = answer.find("has_more");
    result.hasMore = more != answer.end() && more->is_boolean() && more->get<bool>();
    const auto logId = answer.find("log_id");
    if (logId != answer.end() && logId->is_string() && !logId->get_ref<const std::string&>().empty())
        result.page.logId = logId->get<std::string>();
}

PullAnswer readPieces(const QByteArray& body, qint64 cursor, const SyncCrypto* crypto)
{
    std::optional<PullAnswerPieces> pieces = PullAnswerSplitter(body).split();
    if (!pieces)
        return {};
    PullAnswer result;
    readTop(pieces->top, cursor, result);
    for (const auto& [name, rows] : pieces->tables) {
        PulledTable kept{QString::fromStdString(name), {}};
        for (const std::string_view text : rows) {
            ++result.rows;
            RowMap row = RowMap::parse(text, nullptr, false);
            if (row.is_discarded()) {
                ++result.undecodable;
                continue;
            }
            sortPulledRow(row, name, kept, result, crypto);
        }
        if (!kept.rows.empty())
            result.page.tables.push_back(std::move(kept));
    }
    return result;
}

}  // namespace

PullAnswer PullAnswer::read(const QByteArray& body, qint64 cursor, const SyncCrypto* crypto)
{
    RowMap answer;
    try {
        answer = HubClient::readAnswer(body, QStringLiteral("the pull"));
    } catch (const SyncError&) {
        // A row that is not JSON must not stop every PC that pulls it: read the answer row by row.
        PullAnswer pieces = readPieces(body, cursor, crypto);
        if (pieces.undecodable == 0)
            throw;
        return pieces;
    }
    PullAnswer result;
    readTop(answer, cursor, result);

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
            ++result.rows;
            sortPulledRow(row, name, kept, result, crypto);
        }
        if (!kept.rows.empty())
            result.page.tables.push_back(std::move(kept));
    }
    return result;
}

}  // namespace virav
