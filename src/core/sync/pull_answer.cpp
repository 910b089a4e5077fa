#include "core/sync/pull_answer.h"

#include "core/sync/hub_client.h"
#include "core/sync/packed_row.h"
#include "core/sync/plain_row_packer.h"
#include "core/sync/record_key.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_error.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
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

// What became of one row of the hub, decided on its own so that rows can be read side by side.
struct PulledRowFate {
    enum class Kind : quint8 { Kept, Refused, Unopened, Undecodable, NotObject };
    Kind kind = Kind::Undecodable;
    RowMap row;                   // kept: plain, or opened here
    std::optional<HeldRow> held;  // unopened, with a uuid a later copy can replace it by
};

PulledRowFate fateOfPulledRow(RowMap row, const QString& table, const SyncCrypto* crypto)
{
    using Kind = PulledRowFate::Kind;
    if (row.is_discarded())
        return {};
    if (!row.is_object())
        return {Kind::NotObject, {}, {}};
    if (!SyncCrypto::isSealed(row)) {
        // With a passphrase set, every PC seals what it sends: a plain row is someone else's, and
        // could plant users, roles or payments here.
        if (crypto)
            return {Kind::Refused, {}, {}};
        return {Kind::Kept, std::move(row), {}};
    }
    if (crypto) {
        try {
            return {Kind::Kept, crypto->open(row), {}};
        } catch (const std::exception&) {
            // held below
        }
    }
    const auto uuid = row.find("uuid");
    if (uuid == row.end() || !uuid->is_string() || !RecordKey::isValid(uuid->get_ref<const std::string&>()))
        return {Kind::Unopened, {}, {}};  // nothing could ever replace it
    const auto updatedAt = row.find("updated_at");
    const qint64 time = updatedAt != row.end() && updatedAt->is_number_integer() ? updatedAt->get<qint64>() : 0;
    return {Kind::Unopened, {}, HeldRow{table, uuid->get<std::string>(), time, row.dump()}};
}

// Adds one row's fate to the answer, in the hub's order.
void takePulledRowFate(PulledRowFate& fate, const std::string& tableName, PulledTable& kept, PullAnswer& result)
{
    using Kind = PulledRowFate::Kind;
    ++result.rows;
    switch (fate.kind) {
    case Kind::Kept:
        kept.rows.push_back(std::move(fate.row));
        return;
    case Kind::Refused:
        ++result.refused;
        return;
    case Kind::Unopened:
        ++result.unopened;
        if (fate.held)
            result.page.held.push_back(std::move(*fate.held));
        return;
    case Kind::Undecodable:
        ++result.undecodable;
        return;
    case Kind::NotObject:
        throw SyncError(QStringLiteral("A row of %1 from the hub is not an object.").arg(shownName(tableName)));
    }
}

void readTop(const RowMap& answer, qint64 cursor, PullAnswer& result)
{
    result.serverSeq = serverSeqOf(answer, cursor);
    const auto more = answer.find("has_more");
    result.hasMore = more != answer.end() && more->is_boolean() && more->get<bool>();
    const auto logId = answer.find("log_id");
    if (logId != answer.end() && logId->is_string() && !logId->get_ref<const std::string&>().empty())
        result.page.logId = logId->get<std::string>();
    result.page.since = cursor;
    result.deviceSeq = PullAnswer::logPosition(answer, "device_seq");
    for (const auto& [key, mark] :
         {std::pair("since_mark", &result.page.sinceMark), std::pair("seq_mark", &result.page.seqMark)}) {
        const auto found = answer.find(key);
        if (found != answer.end() && found->is_string())
            *mark = found->get<std::string>();
    }
}

// Rows read (parsed, and opened when sealed) by one task of the thread pool.
constexpr size_t kPulledRowsPerTask = 512;

// The rows of a split answer, each read on its own: side by side on the thread pool, since parsing
// and opening a page of tens of thousands of rows is most of a pull's work outside the database.
PullAnswer readPieces(const PullAnswerPieces& pieces, qint64 cursor, const SyncCrypto* crypto, PullAnswer::RowForm form)
{
    PullAnswer result;
    readTop(pieces.top, cursor, result);
    std::vector<QString> names;
    std::vector<std::pair<size_t, std::string_view>> texts;  // the table's place in names, the row's text
    for (const auto& [name, rows] : pieces.tables) {
        names.push_back(QString::fromStdString(name));
        for (const std::string_view text : rows)
            texts.emplace_back(names.size() - 1, text);
    }
    std::vector<PulledRowFate> fates(texts.size());
    std::vector<size_t> taskStarts;
    for (size_t start = 0; start < texts.size(); start += kPulledRowsPerTask)
        taskStarts.push_back(start);
    QtConcurrent::blockingMap(taskStarts, [&](const size_t start) {
        const size_t end = std::min(texts.size(), start + kPulledRowsPerTask);
        PlainRowPacker packer;
        for (size_t i = start; i < end; ++i) {
            const auto& [table, text] = texts[i];
            if (form == PullAnswer::RowForm::Packed) {
                // Most rows are plain objects: packed as they are read. A passphrase refuses them.
                if (std::optional<RowMap> packed = PackedRow::packPlainJson(text, packer)) {
                    fates[i] = crypto ? PulledRowFate{PulledRowFate::Kind::Refused, {}, {}}
                                      : PulledRowFate{PulledRowFate::Kind::Kept, std::move(*packed), {}};
                    continue;
                }
            }
            fates[i] = fateOfPulledRow(RowMap::parse(text, nullptr, false), names[table], crypto);
            if (form == PullAnswer::RowForm::Packed && fates[i].kind == PulledRowFate::Kind::Kept)
                fates[i].row = PackedRow::pack(fates[i].row);
        }
    });
    size_t next = 0;
    for (size_t table = 0; table < pieces.tables.size(); ++table) {
        const std::string& name = pieces.tables[table].first;
        PulledTable kept{names[table], {}};
        for (size_t i = 0; i < pieces.tables[table].second.size(); ++i, ++next) {
            takePulledRowFate(fates[next], name, kept, result);
            fates[next] = {};  // the row is in the page now, or dropped
        }
        if (!kept.rows.empty())
            result.page.tables.push_back(std::move(kept));
    }
    return result;
}

}  // namespace

std::optional<qint64> PullAnswer::logPosition(const RowMap& answer, const char* key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_number_integer())
        return std::nullopt;
    if (found->is_number_unsigned())
        return found->get<quint64>() <= quint64(std::numeric_limits<qint64>::max())
                   ? std::optional<qint64>(qint64(found->get<quint64>()))
                   : std::nullopt;
    const qint64 value = found->get<qint64>();
    return value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

PullAnswer PullAnswer::read(const QByteArray& body, qint64 cursor, const SyncCrypto* crypto, RowForm form)
{
    // The answer is split into its rows first, each then read on its own; an answer whose
    // structure cannot be followed, or whose changes are no object of lists, is read whole below,
    // which says what is wrong with it.
    if (const std::optional<PullAnswerPieces> pieces = PullAnswerSplitter(body).split()) {
        const auto changes = pieces->top.find("changes");
        if (pieces->hasChanges || changes == pieces->top.end() || changes->is_null())
            return readPieces(*pieces, cursor, crypto, form);
    }
    RowMap answer;
    try {
        answer = HubClient::readAnswer(body, QStringLiteral("the pull"));
    } catch (const SyncError&) {
        // A row that is not JSON must not stop every PC that pulls it: read the answer row by row.
        const std::optional<PullAnswerPieces> pieces = PullAnswerSplitter(body).split();
        if (!pieces)
            throw;
        PullAnswer read = readPieces(*pieces, cursor, crypto, form);
        if (read.undecodable == 0)
            throw;
        return read;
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
            PulledRowFate fate = fateOfPulledRow(std::move(row), kept.table, crypto);
            if (form == RowForm::Packed && fate.kind == PulledRowFate::Kind::Kept)
                fate.row = PackedRow::pack(fate.row);
            takePulledRowFate(fate, name, kept, result);
        }
        if (!kept.rows.empty())
            result.page.tables.push_back(std::move(kept));
    }
    return result;
}

}  // namespace virav
