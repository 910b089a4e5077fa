#include "data/repositories/blast_audience.h"

#include "core/messaging/blast_texts.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/sql_condition.h"

namespace virav {
namespace {

// For a count the blast index answers from its own pages. A load in balance order must not start
// from it: it would sort every match to return the first few, where walking the worklist index in
// balance order stops after them (1.8 s against 0.2 s for 5,000 of 200,000). The unary plus keeps
// the planner off the blast index without changing the condition.
SqlCondition blastAudienceWhere(const BlastOptions& options, const AccountScope& scope, const QDateTime& now,
                                bool inBalanceOrder)
{
    std::vector<SqlCondition> parts{
        AccountFilter::accountsFilter(options.query(), now), AccountFilter::scopeExpr(scope),
        SqlCondition(inBalanceOrder ? QStringLiteral("+do_not_contact = 0") : QStringLiteral("do_not_contact = 0"))};
    if (options.channel == BlastTexts::kSms) {
        parts.push_back(SqlCondition(QStringLiteral("mobile IS NOT NULL AND mobile <> ''")));
        if (options.consentFilter())
            parts.push_back(SqlCondition(QStringLiteral("consent_sms = 1")));
    } else {
        parts.push_back(SqlCondition(QStringLiteral("email IS NOT NULL AND email <> ''")));
    }
    return SqlCondition::allOf(parts);
}

// A statement with its values, made on the caller's thread and run in a job.
struct AudienceQuery {
    QString sql;
    SqlParams params;
};

AudienceQuery countStatement(const BlastOptions& options, const AccountScope& scope, const QDateTime& now)
{
    const SqlCondition where = blastAudienceWhere(options, scope, now, false);
    return {QStringLiteral("SELECT COUNT(*) AS n FROM collection_accounts WHERE %1").arg(where.sql()), where.params()};
}

AudienceQuery recipientsStatement(const BlastOptions& options, const AccountScope& scope, const QDateTime& now,
                                  int limit)
{
    const SqlCondition where = blastAudienceWhere(options, scope, now, true);
    SqlParams params = where.params();
    params.push_back(qint64(std::max(limit, 0)));
    return {QStringLiteral("SELECT * FROM collection_accounts WHERE %1 ORDER BY %2 LIMIT ?")
                .arg(where.sql(), AccountFilter::orderBy(options.query().sortRule)),
            std::move(params)};
}

qint64 counted(SqlConnection& c, const AudienceQuery& count)
{
    return c.selectFirst(count.sql, count.params)->integer(u"n").value_or(0);
}

std::vector<CollectionAccount> selected(SqlConnection& c, const AudienceQuery& recipients)
{
    return c.selectRows<CollectionAccount>(recipients.sql, recipients.params);
}

}  // namespace

BlastAudience::BlastAudience(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<qint64> BlastAudience::count(const BlastOptions& options, const AccountScope& scope) const
{
    return database_.run(
        [count = countStatement(options, scope, clock_())](SqlConnection& c) { return counted(c, count); });
}

QFuture<std::vector<CollectionAccount>> BlastAudience::recipients(const BlastOptions& options,
                                                                  const AccountScope& scope, int limit) const
{
    return database_.run([recipients = recipientsStatement(options, scope, clock_(), limit)](SqlConnection& c) {
        return selected(c, recipients);
    });
}

QFuture<BlastAudienceSummary> BlastAudience::summary(const BlastOptions& options, const AccountScope& scope) const
{
    const QDateTime now = clock_();
    return database_.run([count = countStatement(options, scope, now),
                          first = recipientsStatement(options, scope, now, 1)](SqlConnection& c) {
        BlastAudienceSummary summary{counted(c, count), std::nullopt};
        if (summary.eligible == 0)
            return summary;
        std::vector<CollectionAccount> found = selected(c, first);
        if (!found.empty())
            summary.first = std::move(found.front());
        return summary;
    });
}

}  // namespace virav
