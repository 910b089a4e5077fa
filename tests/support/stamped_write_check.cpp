/*
 * Records every update of the column-merged tables through a temporary AFTER UPDATE trigger, which
 * passes the table name, the uuid and the row's old and new values as JSON to a custom SQL
 * function. noteWrite keeps, per table and uuid, the first old row and the latest new row.
 * takeFaults takes that map under its mutex and compares the ColumnStamps of each changed, stamped
 * column. The map is shared through a shared_ptr held both by this object and by the function's
 * user data, which SQLite frees when it drops the function.
 */
#include "support/stamped_write_check.h"

#include "data/database/column_stamps.h"
#include "data/repositories/sync_tables.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <utility>

namespace virav::test {
namespace {

// Triggers are created for these names only, and each name must be found by SyncTables::find.
const char* const kTables[] = {"collection_accounts", "users"};
constexpr char kFunction[] = "test_stamped_write";
// SQLite takes at most 127 arguments to a function: json_object gets its pairs in parts.
constexpr int kPairsPerObject = 60;

using Json = nlohmann::json;

// Worked out again on every PC from the account's records after each pull (AccountBalances,
// AccountAttempts): whichever copy a merge keeps, the records decide, so their stamps do not.
const QStringList kWorkedOut{QStringLiteral("outstanding_cents"), QStringLiteral("attempts")};

struct Copy {
    Json old;
    Json latest;
};

// The row's values as an object, from the trigger's OLD or NEW.
QString rowObjectSql(const TableDef& table, const QString& row)
{
    // Builds SQL such as json_array(json_object('uuid', OLD."uuid", ...), json_object(...)). A
    // table of 130 columns splits into 60, 60 and 10 pairs, so the calls take 120, 120 and 20
    // arguments, each under SQLite's limit.
    QStringList parts;
    QStringList pairs;
    for (const ColumnDef& column : table.columns) {
        pairs << QStringLiteral("'%1', %2.\"%1\"").arg(column.sqlName, row);
        if (pairs.size() == kPairsPerObject) {
            parts << QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
            pairs.clear();
        }
    }
    if (!pairs.isEmpty())
        parts << QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
    // The parts as one JSON array of objects: json_patch would drop the NULL members.
    return QStringLiteral("json_array(%1)").arg(parts.join(QStringLiteral(", ")));
}

// Merges the array of partial objects back into one row object. Parse runs with exceptions off, so
// a null pointer or text that is not an array yields an empty object.
Json joined(const char* text)
{
    Json parts = Json::parse(text ? text : "[]", nullptr, false);
    Json row = Json::object();
    if (!parts.is_array())
        return row;
    for (const Json& part : parts)
        row.update(part);
    return row;
}

qint64 integerOf(const Json& row, const char* key)
{
    const auto found = row.find(key);
    // A missing or non-integer value reads as 0.
    return found != row.end() && found->is_number_integer() ? found->get<qint64>() : 0;
}

ColumnStamps stampsOf(const Json& row, const TableDef& table)
{
    const auto text = row.find(ColumnStamps::kColumn);
    std::optional<std::string_view> stamps;
    if (text != row.end() && text->is_string())
        stamps = std::string_view(text->get_ref<const std::string&>());
    return ColumnStamps::read(stamps, integerOf(row, "updated_at"), &table);
}

bool removed(const Json& row)
{
    const auto deleted = row.find("deleted_at");
    // Only a present, non-null deleted_at marks the row removed; the JSON null of an SQL NULL does
    // not.
    return deleted != row.end() && !deleted->is_null();
}

}  // namespace

struct StampedWriteCheck::Seen {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, Copy> rows;  // by table and uuid
};

namespace {

void noteWrite(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    // The user data is the heap-allocated shared_ptr handed to sqlite3_create_function_v2, so the
    // map stays alive as long as the function is registered, even after the StampedWriteCheck is
    // gone.
    auto* seen = static_cast<std::shared_ptr<StampedWriteCheck::Seen>*>(sqlite3_user_data(context))->get();
    if (count != 4)
        return;
    const auto text = [arguments](int i) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(arguments[i]));
        return std::string(value ? value : "");
    };
    const auto* oldText = reinterpret_cast<const char*>(sqlite3_value_text(arguments[2]));
    const auto* newText = reinterpret_cast<const char*>(sqlite3_value_text(arguments[3]));
    const std::lock_guard lock(seen->mutex);
    // try_emplace inserts only the first time a table and uuid pair is seen since the last
    // takeFaults. So old keeps the row as it was before the first write, while latest follows
    // every write: updates A->B->C->D leave old A and latest D.
    auto [entry, first] = seen->rows.try_emplace({text(0), text(1)});
    if (first)
        entry->second.old = joined(oldText);
    entry->second.latest = joined(newText);
}

}  // namespace

StampedWriteCheck::StampedWriteCheck(TempDatabase& temp) : seen_(std::make_shared<Seen>())
{
    temp.run([seen = seen_](SqlConnection& c) {
        sqlite3_create_function_v2(c.handle(), kFunction, 4, SQLITE_UTF8, new std::shared_ptr<Seen>(seen), noteWrite,
                                   nullptr, nullptr,
                                   [](void* data) { delete static_cast<std::shared_ptr<Seen>*>(data); });
        for (const char* name : kTables) {
            const TableDef& table = SyncTables::find(QString::fromLatin1(name))->definition();
            // A TEMP trigger lives only in this connection and leaves the file's schema untouched;
            // main. points it at the file's table, and it calls the function once per updated row.
            c.execute(QStringLiteral("CREATE TEMP TRIGGER \"stamped_write_check_%1\" AFTER UPDATE ON main.\"%1\" "
                                     "BEGIN SELECT %2('%1', NEW.uuid, %3, %4); END")
                          .arg(QString::fromLatin1(name), QString::fromLatin1(kFunction),
                               rowObjectSql(table, QStringLiteral("OLD")), rowObjectSql(table, QStringLiteral("NEW"))));
        }
    });
}

StampedWriteCheck::~StampedWriteCheck() = default;

QStringList StampedWriteCheck::takeFaults()
{
    // Swapping the map out under the lock keeps the comparison outside it; writes that arrive
    // meanwhile start a fresh round.
    std::map<std::pair<std::string, std::string>, Copy> rows;
    {
        const std::lock_guard lock(seen_->mutex);
        rows = std::exchange(seen_->rows, {});
    }
    QStringList faults;
    for (const auto& [key, copy] : rows) {
        if (removed(copy.old) || removed(copy.latest))
            continue;
        const TableDef& table = SyncTables::find(QString::fromStdString(key.first))->definition();
        const ColumnStamps before = stampsOf(copy.old, table);
        const ColumnStamps after = stampsOf(copy.latest, table);
        for (const ColumnDef& column : table.columns) {
            if (!ColumnStamps::stamps(column) ||
                (key.first == "collection_accounts" && kWorkedOut.contains(column.sqlName)))
                continue;
            const std::string name = column.sqlName.toStdString();
            const Json was = copy.old.value(name, Json());
            const Json is = copy.latest.value(name, Json());
            // Compares JSON values, so an update that writes back the same value is no edit.
            if (was == is)
                continue;
            const qint64 wasStamp = before.of(name);
            const qint64 isStamp = after.of(name);
            // A greater stamp wins whatever the value. At equal stamps a value replacing a null
            // wins; otherwise the greater dump text wins. At stamp 5 both ways, "a" -> "b" wins,
            // while "b" -> "a" is named.
            const bool wins = isStamp != wasStamp             ? isStamp > wasStamp
                              : was.is_null() != is.is_null() ? was.is_null()
                                                              : is.dump() > was.dump();
            if (wins)
                continue;
            // The multi-argument arg() takes strings only, so the qint64 stamps fill %5 and %7
            // through separate arg calls, and the new value fills %6 between them.
            faults << QStringLiteral("%1.%2 of %3: %4 at %5 -> %6 at %7")
                          .arg(QString::fromStdString(key.first), column.sqlName, QString::fromStdString(key.second),
                               QString::fromStdString(was.dump()))
                          .arg(wasStamp)
                          .arg(QString::fromStdString(is.dump()))
                          .arg(isStamp);
        }
    }
    return faults;
}

}  // namespace virav::test
