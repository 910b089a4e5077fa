#include "data/repositories/masterlist_import.h"

#include "core/collections/dpd.h"
#include "core/collections/text_trim.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/collections_deletion.h"
#include "data/repositories/masterlist_values.h"
#include "data/xlsx_reader/date_parsing.h"
#include "data/xlsx_reader/grid_file_reader.h"

#include <QMetaObject>
#include <QObject>
#include <QPromise>
#include <QStringEncoder>
#include <QStringList>
#include <QtConcurrent>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <stdexcept>

namespace virav {
namespace {

using F = MlFieldId;

bool isTrimmable(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// Most cells need no trimming; those keep their text instead of getting a copy.
void trimCells(QStringList& cells)
{
    for (QString& cell : cells) {
        if (!cell.isEmpty() && (isTrimmable(cell.front()) || isTrimmable(cell.back())))
            cell = trimText(cell);
    }
}

// Only a-z and 0-9 of a lower-cased header, so "CUSTOMER_NAME" meets the alias "customer name".
QString normalised(const QString& lowerCased)
{
    QString result;
    result.reserve(lowerCased.size());
    for (const QChar c : lowerCased) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            result += c;
    }
    return result;
}

void appendUtf8(QByteArray& out, QStringView text)
{
    if (text.isEmpty())
        return;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype size = out.size();
    out.resize(size + encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(out.data() + size, text);
    out.truncate(end - out.constData());
}

// A JSON string literal in UTF-8: quotes, backslashes and control characters escaped, everything
// else (letters beyond ASCII included) written as it is. Runs without escapes go in one piece.
void appendJsonString(QByteArray& out, QStringView text)
{
    out += '"';
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        appendUtf8(out, text.sliced(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 0xF];
        }
    }
    appendUtf8(out, text.sliced(plainFrom));
    out += '"';
}

// The column of one field: the client's saved header first, then the aliases as written, then the
// aliases with only their letters and digits compared; -1 when nothing matches.
int resolveColumn(const MlField& field, const ColumnMap& columnMap, const QStringList& matchForms,
                  const QStringList& normalForms)
{
    if (const auto saved = columnMap.find(field.key); saved != columnMap.end() && !isBlankText(saved->second)) {
        if (const qsizetype column = matchForms.indexOf(trimText(saved->second).toLower()); column >= 0)
            return int(column);
    }
    for (const QString& alias : field.aliases) {
        if (const qsizetype column = matchForms.indexOf(alias.toLower()); column >= 0)
            return int(column);
    }
    for (const QString& alias : field.aliases) {
        if (const qsizetype column = normalForms.indexOf(normalised(alias.toLower())); column >= 0)
            return int(column);
    }
    return -1;
}

// What a file's header row says: which column feeds each field, and under which key each column
// goes into the raw data.
class SheetLayout {
public:
    SheetLayout(const QStringList& headers, const ColumnMap& columnMap)
    {
        QStringList matchForms;
        QStringList normalForms;
        for (const QString& header : headers) {
            const QString rawKey = trimText(header);
            matchForms << rawKey.toLower();
            normalForms << normalised(matchForms.back());
            int key = -1;
            if (!rawKey.isEmpty()) {
                const auto known = std::find(rawKeys_.begin(), rawKeys_.end(), rawKey);
                key = int(std::distance(rawKeys_.begin(), known));
                if (known == rawKeys_.end()) {
                    rawKeys_.push_back(rawKey);
                    QByteArray json;
                    appendJsonString(json, rawKey);
                    jsonKeys_.push_back(json + ':');
                }
            }
            keyOfColumn_.push_back(key);
        }
        for (const MlField& field : MlField::all())
            columns_[size_t(field.id)] = resolveColumn(field, columnMap, matchForms, normalForms);
        valueColumn_.assign(rawKeys_.size(), -1);
    }

    // The trimmed cell of a field, none when the field has no column, the row is shorter or the
    // cell is empty.
    std::optional<QString> cell(const QStringList& cells, MlFieldId id) const
    {
        const int column = columns_[size_t(id)];
        if (column < 0 || column >= cells.size() || cells[column].isEmpty())
            return std::nullopt;
        return cells[column];
    }

    // Every non-empty (header, cell) pair of a trimmed row as a JSON object. A repeated header
    // keeps the place of its first pair and the value of its last one.
    std::optional<QByteArray> rawJson(const QStringList& cells)
    {
        const qsizetype width = std::min<qsizetype>(cells.size(), qsizetype(keyOfColumn_.size()));
        order_.clear();
        for (qsizetype column = 0; column < width; ++column) {
            const int key = keyOfColumn_[size_t(column)];
            if (key < 0 || cells[column].isEmpty())
                continue;
            if (valueColumn_[size_t(key)] < 0)
                order_.push_back(key);
            valueColumn_[size_t(key)] = int(column);
        }
        if (order_.empty())
            return std::nullopt;
        QByteArray json;
        json.reserve(lastJsonSize_ + lastJsonSize_ / 2 + 64);  // rows of one file are alike
        json += '{';
        for (const int key : order_) {
            if (json.size() > 1)
                json += ',';
            json += jsonKeys_[size_t(key)];
            appendJsonString(json, cells[valueColumn_[size_t(key)]]);
            valueColumn_[size_t(key)] = -1;
        }
        json += '}';
        json.squeeze();  // the whole file's rows are held: no slack in each
        lastJsonSize_ = json.size();
        return json;
    }

private:
    std::array<int, MlField::kCount> columns_{};
    std::vector<int> keyOfColumn_;  // per header column, an index into rawKeys_; -1 for a blank header
    std::vector<QString> rawKeys_;  // distinct trimmed headers in first-seen order
    std::vector<QByteArray> jsonKeys_;  // the same as UTF-8 JSON keys with their colon
    std::vector<int> valueColumn_;  // per key, the column whose cell it takes in the current row
    std::vector<int> order_;        // keys of the current row in first-pair order
    qsizetype lastJsonSize_ = 0;
};

std::optional<QDateTime> dateOf(const std::optional<QString>& cell)
{
    return cell ? DateParsing::parseDate(*cell) : std::nullopt;
}

// The address parts in order, each once.
std::optional<QString> joinedAddress(std::initializer_list<std::optional<QString>> parts)
{
    QStringList taken;
    for (const auto& part : parts) {
        if (part && !taken.contains(*part))
            taken << *part;
    }
    if (taken.isEmpty())
        return std::nullopt;
    return taken.join(QStringLiteral(", "));
}

template <class T>
void assignIf(bool included, const T& value, Value<T>& column)
{
    if (included)
        column = value;
}

// One INSERT prepared once and run for every account of an import: preparing a statement of some
// fifty columns for each row costs about as much again as inserting it. Its columns are the ones
// the first record fills, which companionFromMap makes the same for every record; each record
// still passes the integrity check of the typed inserts.
class AccountInserter {
public:
    explicit AccountInserter(SqlConnection& connection) : db_(connection.handle()) {}
    ~AccountInserter() { sqlite3_finalize(statement_); }
    AccountInserter(const AccountInserter&) = delete;
    AccountInserter& operator=(const AccountInserter&) = delete;

    void insert(const CollectionAccountsCompanion& account)
    {
        const TableDef& table = CollectionAccountsTable::definition();
        const ColumnValues values = account.toColumns();
        if (auto failures = validateIntegrity(table, values, true); !failures.empty())
            throw InvalidDataError(account.toString(), failures);
        if (!statement_)
            prepare(table, values);
        if (values.size() != columns_.size())
            throw std::logic_error("An import record fills other columns than the first one.");
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].column != columns_[i] || values[i].isExpression())
                throw std::logic_error("An import record fills other columns than the first one.");
            bind(int(i) + 1, std::get<SqlValue>(values[i].value));
        }
        if (const int code = sqlite3_step(statement_); code != SQLITE_DONE)
            fail(code);
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

private:
    void prepare(const TableDef& table, const ColumnValues& values)
    {
        QStringList names;
        QStringList marks;
        for (const ColumnValue& value : values) {
            columns_.push_back(value.column);
            names << quoteIdentifier(value.column->sqlName);
            marks << QStringLiteral("?");
        }
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteIdentifier(table.sqlName), names.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")))
                                   .toUtf8();
        if (const int code = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &statement_, nullptr);
            code != SQLITE_OK)
            fail(code);
    }

    void bind(int index, const SqlValue& value)
    {
        int code = SQLITE_OK;
        if (const auto* integer = std::get_if<qint64>(&value)) {
            code = sqlite3_bind_int64(statement_, index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(statement_, index, *real);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            code = sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            code = sqlite3_bind_null(statement_, index);
        }
        if (code != SQLITE_OK)
            fail(code);
    }

    // The statement is left as it failed: the inserter is dropped with the transaction it was in.
    [[noreturn]] void fail(int code) const
    {
        const int extended = sqlite3_extended_errcode(db_);
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)), extended != SQLITE_OK ? extended : code);
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<const ColumnDef*> columns_;
};

struct ImportRequest {
    QString path;
    Actor actor;
    std::optional<QString> clientName;
    std::optional<qint64> clientId;
    bool replace = false;
};

QString auditDetails(qint64 imported, qint64 skipped, bool replace)
{
    return QStringLiteral("Imported %1 accounts (%2 skipped) from masterlist%3.")
        .arg(imported)
        .arg(skipped)
        .arg(replace ? QStringLiteral(" (replaced existing)") : QString());
}

// The deletion, every account and the audit entry of one import, as one transaction: a failure
// anywhere leaves the accounts exactly as they were. report(saved, total) follows every batch.
ImportResult saveAccounts(SqlConnection& connection, const ParseResult& parsed, const ImportRequest& request,
                          const QDateTime& now, const std::function<void(qint64, qint64)>& report)
{
    // The same instant in UTC: a local time would be converted anew, with a time-zone look-up,
    // for each of the two columns of every account.
    const QDateTime time = now.toUTC();
    Transaction transaction(connection);
    if (request.replace)
        CollectionsDeletion::deleteAll(connection);
    AccountInserter inserter(connection);
    const qint64 total = qint64(parsed.rows.size());
    qint64 saved = 0;
    for (const ParsedRow& row : parsed.rows) {
        inserter.insert(MasterlistImport::companionFromMap(row, request.clientName, request.clientId, time));
        ++saved;
        if (saved % MasterlistImport::kBatchRows == 0 || saved == total)
            report(saved, total);
    }
    AuditWriter::write(connection, {QStringLiteral("import"), QStringLiteral("collection_account"), std::nullopt,
                                    auditDetails(total, parsed.skipped, request.replace), request.actor});
    transaction.commit();
    return {total, parsed.skipped};
}

// One import from its start to its result. Every step after a wait runs on the thread that
// started it, through a context object living there; progress reports are posted to the same
// object, so they arrive in order and before the result.
class ImportFlow : public std::enable_shared_from_this<ImportFlow> {
public:
    ImportFlow(AppDatabase& database, platform::Clock clock, ImportRequest request, ImportProgress progress)
        : database_(database),
          clock_(std::move(clock)),
          request_(std::move(request)),
          progress_(std::move(progress)),
          context_(new QObject)
    {
    }

    QFuture<ImportResult> start()
    {
        promise_.start();
        then(database_.run([clientId = request_.clientId](SqlConnection& c) {
                 return clientId ? MasterlistImport::readColumnMap(c, *clientId) : ColumnMap{};
             }),
             &ImportFlow::parse);
        return promise_.future();
    }

private:
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    template <class T>
    void then(QFuture<T> future, void (ImportFlow::*next)(T))
    {
        future.then(context_.get(), [self = shared_from_this(), next](QFuture<T> done) {
            // result(), not takeResult(): taking resets the shared state while the producing side may
            // still hold its promise, which then reports a second, cancelled finish.
            try {
                (self.get()->*next)(done.result());  // rethrows the failure of the step
            } catch (...) {
                self->fail(std::current_exception());
            }
        });
    }

    void parse(ColumnMap columnMap) { then(MasterlistImport::parseInIsolate(request_.path, columnMap), &ImportFlow::save); }

    void save(ParseResult parsed)
    {
        if (parsed.rows.empty()) {
            complete({0, parsed.skipped});
            return;
        }
        auto report = [self = shared_from_this()](qint64 saved, qint64 total) {
            QMetaObject::invokeMethod(
                self->context_.get(),
                [self, saved, total] {
                    if (self->progress_)
                        self->progress_(saved, total);
                },
                Qt::QueuedConnection);
        };
        then(database_.run([parsed = std::move(parsed), request = request_, now = clock_(),
                            report = std::move(report)](SqlConnection& c) {
                 return saveAccounts(c, parsed, request, now, report);
             }),
             &ImportFlow::complete);
    }

    void complete(ImportResult result)
    {
        promise_.addResult(result);
        promise_.finish();
    }

    void fail(const std::exception_ptr& error)
    {
        promise_.setException(error);
        promise_.finish();
    }

    AppDatabase& database_;
    platform::Clock clock_;
    ImportRequest request_;
    ImportProgress progress_;
    QPromise<ImportResult> promise_;
    std::unique_ptr<QObject, DeleteLater> context_;  // created on, and living on, the calling thread
};

}  // namespace

MasterlistImport::MasterlistImport(AppDatabase& database, platform::Clock clock)
    : database_(database), clock_(std::move(clock))
{
}

ColumnMap MasterlistImport::readColumnMap(SqlConnection& connection, qint64 clientId)
{
    ColumnMap map;
    const auto rows = connection.selectRows<ClientColumnMap>(
        QStringLiteral("SELECT * FROM client_column_maps WHERE client_id = ? ORDER BY id"), {clientId});
    for (const ClientColumnMap& row : rows)
        map[row.targetKey] = row.sourceHeader;
    return map;
}

QFuture<ColumnMap> MasterlistImport::columnMapFor(qint64 clientId) const
{
    return database_.run([clientId](SqlConnection& c) { return readColumnMap(c, clientId); });
}

QFuture<ImportResult> MasterlistImport::importMasterlistFile(const QString& path, const Actor& actor,
                                                             const std::optional<QString>& clientName,
                                                             std::optional<qint64> clientId, ImportProgress progress,
                                                             bool replace) const
{
    auto flow = std::make_shared<ImportFlow>(database_, clock_, ImportRequest{path, actor, clientName, clientId, replace},
                                             std::move(progress));
    return flow->start();
}

QFuture<void> MasterlistImport::deleteAll() const
{
    return database_.run([](SqlConnection& c) {
        Transaction transaction(c);
        CollectionsDeletion::deleteAll(c);
        transaction.commit();
    });
}

QFuture<ParseResult> MasterlistImport::parseInIsolate(const QString& path, const ColumnMap& columnMap)
{
    // Through a promise, so a GridReadError reaches the caller as itself, not wrapped in a
    // QUnhandledException.
    return QtConcurrent::run([path, columnMap](QPromise<ParseResult>& promise) {
        try {
            promise.addResult(parseMasterlist(path, columnMap));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

ParseResult MasterlistImport::parseMasterlist(const QString& path, const ColumnMap& columnMap)
{
    ParseResult result;
    std::optional<SheetLayout> layout;
    GridFileReader::forEachRow(path, [&](QStringList&& cells) {
        if (!layout) {
            layout.emplace(cells, columnMap);
            return;
        }
        trimCells(cells);
        if (!layout->cell(cells, F::customerName)) {
            ++result.skipped;
            return;
        }
        ParsedRow row = convertFields([&](MlFieldId id) { return layout->cell(cells, id); });
        row.rawData = layout->rawJson(cells);
        result.rows.push_back(std::move(row));
    });
    return result;
}

ParsedRow MasterlistImport::convertFields(const CellLookup& cellOf)
{
    const auto money = [&cellOf](MlFieldId id) { return MasterlistValues::money(cellOf(id)); };
    const auto date = [&cellOf](MlFieldId id) { return dateOf(cellOf(id)); };
    ParsedRow row;
    row.customerName = cellOf(F::customerName).value_or(QString());
    row.accountNo = cellOf(F::accountNo);
    row.cardNo = cellOf(F::cardNo);
    row.outstandingCents = money(F::outstandingCents);
    row.grandTotalCents = money(F::grandTotalCents);
    row.minDueCents = money(F::minDueCents);
    row.creditLimitCents = money(F::creditLimitCents);
    row.pastDueCents = money(F::pastDueCents);
    row.agingDays = MasterlistValues::wholeNumberOrZero(cellOf(F::agingDays));
    row.dpdBucket = Dpd::bucketFor(row.agingDays);
    row.paymentDueDate = date(F::paymentDueDate);
    row.phone = cellOf(F::phone);
    row.mobile = cellOf(F::mobile);
    row.email = cellOf(F::email);
    row.address = joinedAddress({cellOf(F::address1), cellOf(F::address2), cellOf(F::address3)});
    row.employerName = cellOf(F::employerName);
    row.branch = cellOf(F::branch);
    row.collector = cellOf(F::collector);
    row.lastAction = cellOf(F::lastAction);
    row.lastActionDate = date(F::lastActionDate);
    row.lastResult = cellOf(F::lastResult);
    row.allocationDate = date(F::allocationDate);
    row.currDueCents = money(F::currDueCents);
    row.due30Cents = money(F::due30Cents);
    row.due60Cents = money(F::due60Cents);
    row.due90Cents = money(F::due90Cents);
    row.due120Cents = money(F::due120Cents);
    row.due150Cents = money(F::due150Cents);
    row.due180Cents = money(F::due180Cents);
    row.lastPaymentDate = date(F::lastPaymentDate);
    row.lastPaymentCents = money(F::lastPaymentCents);
    row.gender = cellOf(F::gender);
    row.maritalStatus = cellOf(F::maritalStatus);
    row.dateOfBirth = date(F::dateOfBirth);
    row.tin = cellOf(F::tin);
    row.spouseName = cellOf(F::spouseName);
    row.company = cellOf(F::company);
    row.homeNumber = cellOf(F::homeNumber);
    row.officeNumber = cellOf(F::officeNumber);
    row.otherNumber = cellOf(F::otherNumber);
    row.area = cellOf(F::area);
    row.businessUnit = cellOf(F::businessUnit);
    row.campaign = cellOf(F::campaign);
    return row;
}

void MasterlistImport::assignFields(const ParsedRow& row, CollectionAccountsCompanion& account,
                                    const FieldFilter& include)
{
    if (include(F::customerName) && !row.customerName.isEmpty())
        account.customerName = row.customerName;
    assignIf(include(F::accountNo), row.accountNo, account.accountNo);
    assignIf(include(F::cardNo), row.cardNo, account.cardNo);
    assignIf(include(F::outstandingCents), row.outstandingCents, account.outstandingCents);
    assignIf(include(F::grandTotalCents), row.grandTotalCents, account.grandTotalCents);
    assignIf(include(F::minDueCents), row.minDueCents, account.minDueCents);
    assignIf(include(F::creditLimitCents), row.creditLimitCents, account.creditLimitCents);
    assignIf(include(F::pastDueCents), row.pastDueCents, account.pastDueCents);
    if (include(F::agingDays)) {
        account.agingDays = row.agingDays;
        account.dpdBucket = row.dpdBucket;
    }
    assignIf(include(F::paymentDueDate), row.paymentDueDate, account.paymentDueDate);
    assignIf(include(F::phone), row.phone, account.phone);
    assignIf(include(F::mobile), row.mobile, account.mobile);
    assignIf(include(F::email), row.email, account.email);
    assignIf(include(F::address1) || include(F::address2) || include(F::address3), row.address, account.address);
    assignIf(include(F::employerName), row.employerName, account.employerName);
    assignIf(include(F::branch), row.branch, account.branch);
    assignIf(include(F::collector), row.collector, account.collector);
    assignIf(include(F::lastAction), row.lastAction, account.lastAction);
    assignIf(include(F::lastActionDate), row.lastActionDate, account.lastActionDate);
    assignIf(include(F::lastResult), row.lastResult, account.lastResult);
    assignIf(include(F::allocationDate), row.allocationDate, account.allocationDate);
    assignIf(include(F::currDueCents), row.currDueCents, account.currDueCents);
    assignIf(include(F::due30Cents), row.due30Cents, account.due30Cents);
    assignIf(include(F::due60Cents), row.due60Cents, account.due60Cents);
    assignIf(include(F::due90Cents), row.due90Cents, account.due90Cents);
    assignIf(include(F::due120Cents), row.due120Cents, account.due120Cents);
    assignIf(include(F::due150Cents), row.due150Cents, account.due150Cents);
    assignIf(include(F::due180Cents), row.due180Cents, account.due180Cents);
    assignIf(include(F::lastPaymentDate), row.lastPaymentDate, account.lastPaymentDate);
    assignIf(include(F::lastPaymentCents), row.lastPaymentCents, account.lastPaymentCents);
    assignIf(include(F::gender), row.gender, account.gender);
    assignIf(include(F::maritalStatus), row.maritalStatus, account.maritalStatus);
    assignIf(include(F::dateOfBirth), row.dateOfBirth, account.dateOfBirth);
    assignIf(include(F::tin), row.tin, account.tin);
    assignIf(include(F::spouseName), row.spouseName, account.spouseName);
    assignIf(include(F::company), row.company, account.company);
    assignIf(include(F::homeNumber), row.homeNumber, account.homeNumber);
    assignIf(include(F::officeNumber), row.officeNumber, account.officeNumber);
    assignIf(include(F::otherNumber), row.otherNumber, account.otherNumber);
    assignIf(include(F::area), row.area, account.area);
    assignIf(include(F::businessUnit), row.businessUnit, account.businessUnit);
    assignIf(include(F::campaign), row.campaign, account.campaign);
}

CollectionAccountsCompanion MasterlistImport::companionFromMap(const ParsedRow& row,
                                                               const std::optional<QString>& clientName,
                                                               std::optional<qint64> clientId, const QDateTime& time)
{
    auto account = CollectionAccountsCompanion::insert(platform::newUuid(), row.customerName);
    assignFields(row, account, [](MlFieldId) { return true; });
    account.rawData = row.rawData ? std::optional<QString>(QString::fromUtf8(*row.rawData)) : std::nullopt;
    account.client = clientName;
    account.clientId = clientId;
    account.createdAt = time;
    account.updatedAt = time;
    return account;
}

}  // namespace virav
