#include "data/repositories/pulled_rows_writer.h"

#include "core/sync/record_key.h"
#include "data/database/account_attempts.h"
#include "data/database/account_balances.h"
#include "data/database/column_stamps.h"
#include "data/database/damaged_database_error.h"
#include "data/database/removed_rows.h"
#include "data/database/sql_connection.h"
#include "data/repositories/account_history_rule.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/pulled_client_links.h"
#include "data/repositories/pulled_page_pause.h"
#include "data/repositories/pulled_user_rules.h"
#include "data/repositories/sync_tables.h"
#include "data/repositories/sync_values.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <unordered_set>

namespace virav {
namespace {

const QString kUuid = QStringLiteral("uuid");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kUpdatedAt = QStringLiteral("updated_at");
const QString kSyncStatus = QStringLiteral("sync_status");
const QString kDeletedAt = QStringLiteral("deleted_at");
const QString kBalanceBeforePayments = QStringLiteral("balance_before_payments_cents");
const QString kUniqueFailed = QStringLiteral("UNIQUE constraint failed: ");  // SQLite's words

// A value as its column holds it, so that a row read here and the same row from the wire compare
// alike: reals as reals, integers as integers.
RowMap tieValue(const RowMap& value, const ColumnDef& column)
{
    if (value.is_null())
        return value;
    if (column.kind == ColumnKind::Real && value.is_number())
        return value.get<double>();
    if (column.kind != ColumnKind::Text && value.is_number())
        return value.get<qint64>();
    return value;
}

}  // namespace

PulledRowsWriter::PulledRowsWriter(SqlConnection& connection)
    : connection_(connection),
      clients_(std::make_unique<PulledClientLinks>(connection)),
      history_(std::make_unique<AccountHistoryRule>(connection)),
      userRules_(std::make_unique<PulledUserRules>(connection)),
      accounts_(SyncTables::find(u"collection_accounts")),
      payments_(SyncTables::find(u"collection_payments")),
      activities_(SyncTables::find(u"collection_activities")),
      users_(SyncTables::find(u"users"))
{
    for (const SyncTable* table : SyncTables::all()) {
        if (RemovedRows::isPortfolioTable(table->name()))
            portfolio_.push_back(table);
    }
}

PulledRowsWriter::~PulledRowsWriter() = default;

ApplyOutcome PulledRowsWriter::write(const PulledPage& page)
{
    ApplyOutcome outcome;
    PulledPagePause pause(connection_, page);
    attemptsWait_ = pause.attemptsWait();
    for (const PulledTable& pulled : page.tables) {
        // Looked up before any statement names it: a name the hub made up never reaches SQL.
        const SyncTable* table = SyncTables::find(pulled.table);
        if (!table)
            continue;
        for (const RowMap& row : pulled.rows) {
            switch (writeRow(*table, row)) {
            case Fate::Written:
                ++outcome.written;
                break;
            case Fate::Unchanged:
                ++outcome.unchanged;
                break;
            case Fate::Failed:
                ++outcome.failed;
                if (int(outcome.skippedRecords.size()) < kNamedSkipLimit)
                    outcome.skippedRecords.push_back(skippedRecord(*table));
                break;
            case Fate::Ignored:
                break;
            }
        }
    }
    // The work below writes history records through the day figures' triggers, which come back here.
    pause.settlePage();
    history_->applyToNoted();
    outcome.userNotices = userRules_->takeNotices();
    std::unordered_set<std::string_view> followed;
    for (const std::string& account : balancesToFollow_) {
        if (!followed.insert(account).second)
            continue;
        balances().recordAsMeant(account);
        balances().follow(account);
    }
    balancesToFollow_.clear();
    if (!attemptsToFollow_.empty()) {
        std::unordered_set<std::string_view> counted;
        std::vector<std::string_view> accounts;
        for (const std::string& account : attemptsToFollow_) {
            if (counted.insert(account).second)
                accounts.push_back(account);
        }
        AccountAttempts(connection_).followAll(accounts);
        attemptsToFollow_.clear();
    }
    return outcome;
}

bool PulledRowsWriter::balanceAsImported(const SyncTable& table) const
{
    const int before = table.indexOf("balance_before_payments_cents");
    const int outstanding = table.indexOf("outstanding_cents");
    if (before < 0 || outstanding < 0)
        return false;
    const RowMember* beforeValue = values_[size_t(before)];
    const RowMember* outstandingValue = values_[size_t(outstanding)];
    return beforeValue && outstandingValue && beforeValue->kind == RowMember::Kind::Integer &&
           outstandingValue->kind == RowMember::Kind::Integer && beforeValue->integer == outstandingValue->integer;
}

void PulledRowsWriter::noteBalance(const SyncTable& table, const RowMember& uuid)
{
    if (&table == accounts_) {
        balancesToFollow_.emplace_back(uuid.text);
        return;
    }
    const RowMember* account = member("account_uuid");
    if (account && account->kind == RowMember::Kind::Text)
        balancesToFollow_.emplace_back(account->text);
}

void PulledRowsWriter::noteAttempts(const SyncTable& table, const RowMember& uuid)
{
    if (&table == accounts_) {
        attemptsToFollow_.emplace_back(uuid.text);
        return;
    }
    const RowMember* account = member("account_uuid");
    if (&table == activities_ && account && account->kind == RowMember::Kind::Text)
        attemptsToFollow_.emplace_back(account->text);
}

void PulledRowsWriter::blankRemoved(const SyncTable& table, QByteArray& present)
{
    auto found = blanks_.find(&table);
    if (found == blanks_.end()) {
        std::vector<std::optional<RowMember>> blanks(table.columns().size());
        for (size_t i = 0; i < blanks.size(); ++i) {
            const ColumnDef& column = *table.columns()[i];
            if (RemovedRows::keeps(column))
                continue;
            const RemovedRows::Blank blank = RemovedRows::blankOf(column);
            RowMember member{.key = table.keys()[i]};
            switch (blank.kind) {
            case RemovedRows::BlankKind::Null:
                break;
            case RemovedRows::BlankKind::Integer:
                member.kind = RowMember::Kind::Integer;
                member.integer = blank.integer;
                break;
            case RemovedRows::BlankKind::Real:
                member.kind = RowMember::Kind::Real;
                member.real = blank.real;
                break;
            case RemovedRows::BlankKind::Text:
                member.kind = RowMember::Kind::Text;
                member.text = *blankTexts_.emplace_back(std::make_unique<std::string>(blank.text.toStdString()));
                break;
            }
            blanks[i] = member;
        }
        found = blanks_.emplace(&table, std::move(blanks)).first;
    }
    for (size_t i = 0; i < found->second.size(); ++i) {
        if (!found->second[i])
            continue;
        values_[i] = &*found->second[i];
        present[qsizetype(i)] = 1;
    }
}

void PulledRowsWriter::noteHistory(const SyncTable& table, const RowMember& uuid, bool removal, qint64 stamp)
{
    if (&table == accounts_) {
        if (madeAnew_)
            history_->noteMadeAnew(uuid.text);
        else if (removal)
            history_->note(uuid.text);
        return;
    }
    const RowMember* account = member("account_uuid");
    if (!removal && account && account->kind == RowMember::Kind::Text)
        history_->note(account->text, stamp);
}

AccountBalances& PulledRowsWriter::balances()
{
    if (!balances_)
        balances_ = std::make_unique<AccountBalances>(connection_);
    return *balances_;
}

PulledRowsWriter::Fate PulledRowsWriter::writeRow(const SyncTable& table, const RowMap& row)
{
    using Kind = RowMember::Kind;
    using Reason = SkippedRecord::Reason;
    if (!PackedRow::members(row, members_)) {
        members_.clear();
        return fail(Reason::Damaged);
    }
    const RowMember* uuid = nullptr;
    const RowMember* clientUuid = nullptr;
    const RowMember* clientName = nullptr;
    for (const RowMember& member : members_) {
        if (member.key == "uuid")
            uuid = &member;
        else if (member.key == kClientUuidKey)
            clientUuid = &member;
        else if (member.key == kClientNameKey)
            clientName = &member;
    }
    if (!uuid || uuid->kind == Kind::Null)
        return Fate::Ignored;
    if (uuid->kind != Kind::Text)
        return fail(Reason::Damaged);
    // A row from a PC that names the client only by its own number keeps that number, as before.
    clientLinked_ = table.linksClient() && (clientUuid || clientName);
    for (const RowMember* member : {clientUuid, clientName}) {
        if (clientLinked_ && member && member->kind != Kind::Null && member->kind != Kind::Text)
            return fail(Reason::BadValue, QString::fromLatin1(member->key.data(), qsizetype(member->key.size())));
    }

    // The row's members that are sync columns here; the rest is ignored.
    const std::vector<const ColumnDef*>& columns = table.columns();
    QByteArray present(qsizetype(columns.size()), '\0');
    values_.assign(columns.size(), nullptr);
    qint64 incomingTime = 0;
    bool incomingRemoved = false;
    for (const RowMember& member : members_) {
        const int index = table.indexOf(member.key);
        if (index < 0)
            continue;
        present[index] = 1;
        const ColumnDef& column = *columns[size_t(index)];
        if (column.sqlName == kSyncStatus)
            continue;  // whatever the sender had, a pulled row is synced here
        // A sender that never recorded an account's balance before payments leaves the one here.
        if (member.kind == Kind::Null && &table == accounts_ && column.sqlName == kBalanceBeforePayments) {
            present[index] = 0;
            continue;
        }
        // A value of the wrong kind would be stored as it came and break every reader of the table.
        if (!fitsColumn(member, column))
            return fail(Reason::BadValue, column.sqlName);
        values_[size_t(index)] = &member;
        if (column.sqlName == kUpdatedAt && member.kind == Kind::Integer)
            incomingTime = member.integer;
        else if (column.sqlName == kDeletedAt && member.kind != Kind::Null)
            incomingRemoved = true;
    }
    if (clientLinked_)
        present[table.clientIdIndex()] = 1;  // written from the client's uuid and name, below
    // A row from an older PC stamped all of it at once: whatever stamps the local copy had, they
    // are no longer what its columns carry once it is written whole.
    const int stampsIndex = table.indexOf(ColumnStamps::kColumn);
    if (stampsIndex >= 0 && !values_[size_t(stampsIndex)]) {
        noStamps_ = RowMember{.key = ColumnStamps::kColumn};
        values_[size_t(stampsIndex)] = &noStamps_;
        present[stampsIndex] = 1;
    }
    const bool portfolio = std::find(portfolio_.begin(), portfolio_.end(), &table) != portfolio_.end();
    const int deletedIndex = portfolio ? table.indexOf("deleted_at") : -1;
    const RowMember* deletedAt = deletedIndex >= 0 ? values_[size_t(deletedIndex)] : nullptr;
    const bool removal = deletedAt && deletedAt->kind != Kind::Null;
    if (removal)
        blankRemoved(table, present);

    Statements* sql = &statementsFor(table, present);
    const QByteArrayView uuidBytes(uuid->text.data(), qsizetype(uuid->text.size()));
    keepPending_ = false;
    madeAnew_ = false;
    try {
        sql->localTime->bindText(1, uuidBytes);
        const bool exists = sql->localTime->step();
        const qint64 localTime = exists && !sql->localTime->view().isNull(0) ? sql->localTime->view().integer(0) : 0;
        const bool localRemoved = exists && table.removalIsFinal() && sql->localTime->view().integer(1) == 1;
        sql->localTime->reset();
        // Where a removal is final, it is the one thing that decides, whatever the stamps: a copy
        // from before it (or an edit made elsewhere before it arrived) never brings the record back.
        if (localRemoved && !incomingRemoved)
            return Fate::Ignored;
        const bool removes = exists && table.removalIsFinal() && incomingRemoved && !localRemoved;
        // Two live copies of a row with column stamps merge even when the incoming one is older
        // as a whole: it may still hold the latest edit of some column.
        // Rows without a time (0) are written whole, as they always were.
        bool merges = exists && stampsIndex >= 0 && !incomingRemoved && !localRemoved && incomingTime != 0;
        if (merges) {
            linkClient(table, clientUuid, clientName);
            switch (mergeColumns(table, uuidBytes, incomingTime, present)) {
            case Merge::WholeRow:
                merges = false;
                break;
            case Merge::Unchanged:
                return Fate::Unchanged;
            case Merge::Write:
                sql = &statementsFor(table, present);
                break;
            }
        }
        if (exists && localTime > incomingTime && !removes && !merges)
            return Fate::Ignored;
        if (removal && exists &&
            history_->keepsRecord(table.name(), uuid->text, incomingTime,
                                  deletedAt->kind == Kind::Integer ? deletedAt->integer : incomingTime))
            return Fate::Ignored;
        if (!merges)
            linkClient(table, clientUuid, clientName);
        // A row without a time (0) keeps overwriting an undated one, as it always did.
        if (exists && localTime == incomingTime && incomingTime != 0 && !removes && !merges) {
            switch (decideTie(table, uuidBytes)) {
            case Tie::LocalWins:
                return Fate::Ignored;
            case Tie::Same:
                // The record as this PC has it already: another PC sent everything again (a new
                // passphrase, a wiped hub). Nothing changes here, and the row stays as it is.
                return Fate::Unchanged;
            case Tie::IncomingWins:
                break;
            }
        }
        if (&table == payments_) {
            // What the account owed before this payment counts the payments held here so far.
            if (const RowMember* account = member("account_uuid"); account && account->kind == Kind::Text)
                balances().recordMissing(account->text);
        }
        const bool meantOutstanding = outstandingAsMeant(table);
        if (&table == users_)
            userRules_->beforeWrite(table, uuid->text, values_);
        Statement& write = exists ? *sql->update : *sql->insert;
        const int bound = bindValues(write, table, !exists);
        if (exists)
            write.bindText(bound + 1, uuidBytes);  // WHERE "uuid" = ?
        while (write.step()) {
        }
        write.reset();
        if (keepPending_)
            connection_.execute(QStringLiteral("UPDATE %1 SET sync_status = 'pending' WHERE uuid = ?")
                                    .arg(quoteIdentifier(table.name())),
                                {QString::fromUtf8(uuidBytes.data(), uuidBytes.size())});
        if (meantOutstanding)
            balances().recordFromOutstanding(uuid->text, incomingTime);
        // A new account whose balance is its balance before payments (as imported) has no
        // payment here to follow.
        if (&table == payments_ || (&table == accounts_ && (exists || !balanceAsImported(table))))
            noteBalance(table, *uuid);
        // A new account comes with the count its sender had, and its records after it; those of a
        // pull that paused the activities' indexes, at the end of the pull (see PulledPagePause).
        if ((&table == accounts_ && exists) || (&table == activities_ && (exists || !attemptsWait_)))
            noteAttempts(table, *uuid);
        if (portfolio)
            noteHistory(table, *uuid, removal, incomingTime);
        return Fate::Written;
    } catch (const DatabaseError& error) {
        for (Statement* statement : {sql->localTime.get(), sql->insert.get(), sql->update.get()})
            statement->reset();
        // A refused row (a constraint, NULL where it must not be) undoes only its own statement;
        // anything that ended the transaction, or a damaged file, must stop the whole page.
        if (!connection_.inTransaction() || DamagedDatabaseError::reportsDamage(error.sqliteCode()))
            throw;
        failOnRefusal(table, error);
        return Fate::Failed;
    }
}

void PulledRowsWriter::linkClient(const SyncTable& table, const RowMember* clientUuid, const RowMember* clientName)
{
    if (!clientLinked_)
        return;
    const auto text = [](const RowMember* member) {
        return member && member->kind == RowMember::Kind::Text ? member->text : std::string_view();
    };
    const std::optional<qint64> client = clients_->localClient(text(clientUuid), text(clientName));
    clientId_ = RowMember{.key = "client_id",
                          .kind = client ? RowMember::Kind::Integer : RowMember::Kind::Null,
                          .integer = client.value_or(0)};
    values_[size_t(table.clientIdIndex())] = &clientId_;
    clientUuid_ = clientUuid ? clientUuid->value() : RowMap();
}

PulledRowsWriter::Fate PulledRowsWriter::fail(SkippedRecord::Reason reason, QString detail)
{
    failure_ = reason;
    failureDetail_ = std::move(detail);
    return Fate::Failed;
}

void PulledRowsWriter::failOnRefusal(const SyncTable& table, const DatabaseError& error)
{
    using Reason = SkippedRecord::Reason;
    if ((error.sqliteCode() & 0xff) != SQLITE_CONSTRAINT || !error.message().startsWith(kUniqueFailed)) {
        fail(Reason::Refused, error.message());
        return;
    }
    // "UNIQUE constraint failed: users.username": the columns, without the table's name.
    QStringList columns = error.message().mid(kUniqueFailed.size()).split(QStringLiteral(", "));
    const QString prefix = table.name() + QLatin1Char('.');
    for (QString& column : columns) {
        if (column.startsWith(prefix))
            column.remove(0, prefix.size());
    }
    if (table.name() != QLatin1String("users") || columns != QStringList{QStringLiteral("username")}) {
        fail(Reason::Duplicate, columns.join(QStringLiteral(", ")));
        return;
    }
    const RowMember* username = member("username");
    const bool firstAdministrator =
        username && username->kind == RowMember::Kind::Text &&
        QString::fromUtf8(username->text.data(), qsizetype(username->text.size())) == kFirstAdministratorUsername;
    fail(firstAdministrator ? Reason::FirstAdministrator : Reason::UserNameTaken);
}

const RowMember* PulledRowsWriter::member(std::string_view key) const
{
    for (const RowMember& candidate : members_) {
        if (candidate.key == key)
            return &candidate;
    }
    return nullptr;
}

SkippedRecord PulledRowsWriter::skippedRecord(const SyncTable& table) const
{
    SkippedRecord record{.table = table.name(), .reason = failure_, .detail = failureDetail_};
    // A refused uuid may be anything, a megabyte of text: its start is enough to tell it by.
    if (const RowMember* uuid = member("uuid"); uuid && uuid->kind == RowMember::Kind::Text)
        record.uuid = std::string(uuid->text.substr(0, RecordKey::kLongestFixedKey));
    // The first of these that the record fills in is what the user knows it by.
    static constexpr std::string_view kNameColumns[] = {
        "username", "account_no", "customer_name", "name",  "full_name",     "title",
        "subject",  "number",     "file_name",     "email", "original_name",
    };
    constexpr qsizetype kLongestName = 80;
    for (const std::string_view column : kNameColumns) {
        const RowMember* value = member(column);
        if (!value || value->kind != RowMember::Kind::Text)
            continue;
        const QString text = QString::fromUtf8(value->text.data(), qsizetype(value->text.size())).simplified();
        if (text.isEmpty())
            continue;
        record.name = text.size() > kLongestName ? text.left(kLongestName) + QStringLiteral("…") : text;
        break;
    }
    return record;
}

RowMap PulledRowsWriter::localRow(const SyncTable& table, QByteArrayView uuid)
{
    const std::string name = table.name().toStdString();
    auto found = localRows_.find(name);
    if (found == localRows_.end()) {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"uuid\" = ?")
                                .arg(table.rowJsonSql(), quoteIdentifier(table.name()));
        found = localRows_.emplace(name, std::make_unique<Statement>(connection_.handle(), sql)).first;
    }
    Statement& select = *found->second;
    select.bindText(1, uuid);
    RowMap local;
    if (select.step()) {
        const QByteArrayView text = select.view().utf8(0);
        local = RowMap::parse(std::string_view(text.data(), size_t(text.size())), nullptr, false);
    }
    select.reset();
    return local;
}

PulledRowsWriter::Merge PulledRowsWriter::mergeColumns(const SyncTable& table, QByteArrayView uuid, qint64 incomingTime,
                                                       QByteArray& present)
{
    const RowMap local = localRow(table, uuid);
    if (!local.is_object())
        return Merge::WholeRow;
    const auto integerOf = [&local](const char* key) {
        const auto found = local.find(key);
        return found != local.end() && found->is_number_integer() ? found->get<qint64>() : qint64(0);
    };
    const auto textOf = [](const RowMap& value) -> std::optional<std::string_view> {
        if (!value.is_string())
            return std::nullopt;
        return std::string_view(value.get_ref<const std::string&>());
    };
    const qint64 localTime = integerOf("updated_at");
    // A later live copy brings a removed record back. The removal kept only what it needs to
    // travel: the columns it blanked know nothing here and take the copy's values, and the rest
    // (the status, the client) merges as between live copies. A copy no later than the removal
    // is the removal's to decide, as a whole.
    const auto deleted = local.find("deleted_at");
    const bool bringsBack = deleted != local.end() && !deleted->is_null();
    if (bringsBack && incomingTime <= localTime)
        return Merge::WholeRow;
    const auto storedStamps = local.find(ColumnStamps::kColumn);
    ColumnStamps stamps = ColumnStamps::read(storedStamps == local.end() ? std::nullopt : textOf(*storedStamps),
                                             localTime, &table.definition());
    const RowMember* sent = member(ColumnStamps::kColumn);
    const ColumnStamps incoming = ColumnStamps::read(
        sent && sent->kind == RowMember::Kind::Text ? std::optional<std::string_view>(sent->text) : std::nullopt,
        incomingTime, &table.definition());

    bool changes = false;
    // Whether the merged row differs from the copy pulled: then the hub does not hold it yet, and
    // it goes out again (see keepPending_).
    bool differs = false;
    ColumnStamps merged = bringsBack ? incoming : stamps;
    for (size_t i = 0; i < values_.size(); ++i) {
        const ColumnDef& column = *table.columns()[i];
        if (values_[i] && column.sqlName == kCreatedAt) {
            // A record made anew (a replacing import keeps the uuid of the account it replaces)
            // was made later: the later making holds on every PC, whatever order the copies meet.
            const RowMember& made = *values_[i];
            if (made.kind == RowMember::Kind::Integer && made.integer > integerOf("created_at")) {
                changes = true;
                madeAnew_ = true;
                continue;
            }
            differs = differs || made.kind != RowMember::Kind::Integer || made.integer != integerOf("created_at");
            values_[i] = nullptr;
            present[qsizetype(i)] = 0;
            continue;
        }
        if (!values_[i] || !ColumnStamps::stamps(column))
            continue;
        if (bringsBack && !RemovedRows::keeps(column)) {
            changes = true;
            continue;
        }
        const std::string& key = table.keys()[i];
        RowMap incomingValue;
        RowMap localValue;
        if (clientLinked_ && int(i) == table.clientIdIndex()) {
            // Client numbers differ between PCs; the client's uuid decides alike everywhere.
            incomingValue = clientUuid_;
            const auto stored = local.find(kClientUuidKey);
            localValue = stored == local.end() ? RowMap() : *stored;
        } else {
            incomingValue = tieValue(values_[i]->value(), column);
            const auto stored = local.find(key);
            localValue = stored == local.end() ? RowMap() : tieValue(*stored, column);
        }
        const qint64 theirs = incoming.of(key);
        const qint64 mine = stamps.of(key);
        if (bringsBack)
            merged.set(key, std::max(theirs, mine));
        // As old as each other (values that a PC works out for itself, or an older PC's row): a
        // value wins over none, else the larger, the same rule on every PC.
        const bool incomingWins = theirs != mine ? theirs > mine
                                  : incomingValue.is_null() != localValue.is_null()
                                      ? localValue.is_null()
                                      : incomingValue.dump() > localValue.dump();
        if (incomingWins && incomingValue != localValue) {
            changes = true;
            continue;
        }
        differs = differs || incomingValue != localValue;
        values_[i] = nullptr;
        present[qsizetype(i)] = 0;
    }
    if (!bringsBack)
        merged.mergeWith(incoming);
    const qint64 mergedTime = std::max(localTime, incomingTime);
    if (!changes && merged == stamps && mergedTime == localTime)
        return Merge::Unchanged;
    differs = differs || mergedTime != incomingTime;
    for (size_t i = 0; i < values_.size() && !differs; ++i) {
        const std::string& key = table.keys()[i];
        differs = ColumnStamps::stamps(*table.columns()[i]) && merged.of(key) != incoming.of(key);
    }
    stamps = merged;

    mergedTime_ = RowMember{.key = "updated_at", .kind = RowMember::Kind::Integer, .integer = mergedTime};
    const std::optional<std::string> text = stamps.text(mergedTime);
    mergedStampsText_ = text.value_or(std::string());
    mergedStamps_ = RowMember{.key = ColumnStamps::kColumn,
                              .kind = text ? RowMember::Kind::Text : RowMember::Kind::Null,
                              .text = mergedStampsText_};
    const int timeIndex = table.indexOf("updated_at");
    const int stampsIndex = table.indexOf(ColumnStamps::kColumn);
    values_[size_t(timeIndex)] = &mergedTime_;
    values_[size_t(stampsIndex)] = &mergedStamps_;
    present[timeIndex] = 1;
    present[stampsIndex] = 1;
    // The local copy's own edits still to send go out merged, and so does a merge that the hub holds
    // no copy of: a PC that meets only some of the copies (the others dropped by a removal that
    // arrived meanwhile) still comes to the office's row.
    const auto status = local.find("sync_status");
    keepPending_ =
        differs || (status != local.end() && status->is_string() && status->get_ref<const std::string&>() == "pending");
    return Merge::Write;
}

bool PulledRowsWriter::outstandingAsMeant(const SyncTable& table) const
{
    if (&table != accounts_)
        return false;
    const int outstanding = table.indexOf("outstanding_cents");
    if (outstanding < 0 || !values_[size_t(outstanding)])
        return false;
    // Absent only: a PC of this version that sends NULL has not recorded it yet either, and
    // records it from its own payments as this one does.
    return member("balance_before_payments_cents") == nullptr;
}

PulledRowsWriter::Tie PulledRowsWriter::decideTie(const SyncTable& table, QByteArrayView uuid)
{
    const RowMap local = localRow(table, uuid);
    if (!local.is_object())
        return Tie::IncomingWins;
    // The larger of the two rows' texts, over the members the incoming row carries, wins.
    RowMap incomingTie = RowMap::object();
    RowMap localTie = RowMap::object();
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!values_[i])
            continue;
        const ColumnDef& column = *table.columns()[i];
        const std::string& key = table.keys()[i];
        if (clientLinked_ && int(i) == table.clientIdIndex()) {
            // Client numbers differ between PCs; the client's uuid decides alike everywhere.
            incomingTie[key] = clientUuid_;
            const auto stored = local.find(kClientUuidKey);
            localTie[key] = stored == local.end() ? RowMap() : *stored;
            continue;
        }
        incomingTie[key] = tieValue(values_[i]->value(), column);
        const auto stored = local.find(key);
        localTie[key] = stored == local.end() ? RowMap() : tieValue(*stored, column);
    }
    const std::string incomingText = incomingTie.dump();
    const std::string localText = localTie.dump();
    if (incomingText == localText)
        return Tie::Same;
    return incomingText > localText ? Tie::IncomingWins : Tie::LocalWins;
}

int PulledRowsWriter::bindValues(Statement& statement, const SyncTable& table, bool withUuid)
{
    int parameter = 0;
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!values_[i])
            continue;
        const ColumnDef& column = *table.columns()[i];
        if (!withUuid && column.sqlName == kUuid)
            continue;
        bindColumnValue(statement, ++parameter, *values_[i], column);
    }
    return parameter;
}

PulledRowsWriter::Statements& PulledRowsWriter::statementsFor(const SyncTable& table, const QByteArray& present)
{
    std::string key = table.name().toStdString();
    key += '\0';
    key.append(present.constData(), size_t(present.size()));
    if (const auto found = statements_.find(key); found != statements_.end())
        return found->second;
    QStringList names;
    QStringList marks;
    QStringList assignments;
    for (size_t i = 0; i < table.columns().size(); ++i) {
        const QString& name = table.columns()[i]->sqlName;
        if (!present[qsizetype(i)] || name == kSyncStatus)
            continue;
        names << quoteIdentifier(name);
        marks << QStringLiteral("?");
        if (name != kUuid)
            assignments << quoteIdentifier(name) + QStringLiteral(" = ?");
    }
    names << quoteIdentifier(kSyncStatus);
    marks << QStringLiteral("'synced'");
    assignments << quoteIdentifier(kSyncStatus) + QStringLiteral(" = 'synced'");
    const QString tableName = quoteIdentifier(table.name());
    sqlite3* const db = connection_.handle();
    Statements statements{
        // The second column tells whether the record is removed where a removal is final.
        std::make_unique<Statement>(
            db, QStringLiteral("SELECT \"updated_at\", %1 FROM %2 WHERE \"uuid\" = ?")
                    .arg(table.removalIsFinal() ? QStringLiteral("\"deleted_at\" IS NOT NULL") : QStringLiteral("0"),
                         tableName)),
        std::make_unique<Statement>(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tableName, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))),
        std::make_unique<Statement>(db, QStringLiteral("UPDATE %1 SET %2 WHERE \"uuid\" = ?")
                                            .arg(tableName, assignments.join(QStringLiteral(", ")))),
    };
    return statements_.emplace(std::move(key), std::move(statements)).first->second;
}

}  // namespace virav
