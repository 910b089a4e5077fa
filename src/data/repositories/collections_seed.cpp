/*
 * Seeds the default message templates of a new database and holds their fixed texts. The
 * asynchronous seedTemplates runs the static one as a job on the database worker. That job first
 * settles the seed stamps of the known uuids. It then inserts the defaults only when the table has
 * no rows.
 */
#include "data/repositories/collections_seed.h"

#include "data/database/app_database.h"
#include "data/database/app_database_manager.h"
#include "data/repositories/seed_stamp.h"
#include "tables/message_templates_table.h"

namespace virav {

CollectionsSeed::CollectionsSeed(AppDatabase& database) : database_(database)
{}

QFuture<void> CollectionsSeed::seedTemplates() const
{
    // The future finishes when the job ends, and fails if settling or an insert throws.
    return database_.run([](SqlConnection& c) { seedTemplates(c); });
}

void CollectionsSeed::seedTemplates(SqlConnection& connection)
{
    const auto& defaults = defaultTemplates();
    QStringList uuids;
    for (const DefaultTemplate& seed : defaults)
        uuids << seed.uuid;
    // This runs before the emptiness check, so defaults already written by an earlier start are
    // restamped even when the table is not empty.
    SeedStamp::settle(connection, QStringLiteral("message_templates"), uuids);
    // Any existing row ends the job here, so the defaults only ever go into a table with no rows
    // at all.
    if (connection.managers().messageTemplates().count() > 0)
        return;
    // The index doubles as sortOrder, and each uuid carries the same number: "template-seed-3" is
    // index 3, with sortOrder 3.
    for (std::size_t order = 0; order < defaults.size(); ++order) {
        const DefaultTemplate& seed = defaults[order];
        auto row = MessageTemplatesCompanion::insert(seed.uuid, seed.name, seed.body);
        row.type = seed.type;
        // Every default has a category, so the optional is always filled.
        row.category = std::optional<QString>(seed.category);
        row.sortOrder = qint64(order);
        // Both stamps take the same fixed time, so a seeded row looks unchanged since creation
        // until someone edits it.
        row.createdAt = SeedStamp::time();
        row.updatedAt = SeedStamp::time();
        // Each insert stands alone; a throw here leaves the earlier rows written and skips the
        // rest.
        connection.insert(row);
    }
}

const std::vector<DefaultTemplate>& CollectionsSeed::defaultTemplates()
{
    // A function-local static, built once on first use; C++ makes that first construction
    // thread-safe.
    static const std::vector<DefaultTemplate> kTemplates{
        {QStringLiteral("template-seed-0"), QStringLiteral("Reminder 1"), QStringLiteral("sms"),
         QStringLiteral("90 DPD"),
         QStringLiteral(
             "Dear Ms./Mr. <CH Name>, your account <Account No> ending <Card No> with outstanding balance of "
             "<Outstanding> has been referred for collection. Please contact <Collector Name> at <Number> to "
             "avoid legal consequences.")},
        {QStringLiteral("template-seed-1"), QStringLiteral("Reminder 2 - Payment"), QStringLiteral("sms"),
         QStringLiteral("Payment"),
         QStringLiteral("Dear <CH Name>, kindly remit your payment of <Min Due> by <Date> to avoid additional charges. "
                        "Inform us after paying so we can update our records. Thank you.")},
        {QStringLiteral("template-seed-2"), QStringLiteral("Call Back"), QStringLiteral("sms"),
         QStringLiteral("Callback"),
         QStringLiteral(
             "Dear <CH Name>, we are pleased to assist you. Please provide your contact number and best time "
             "to call, or reach <Collector Name> at <Number>. Thank you.")},
        {QStringLiteral("template-seed-3"), QStringLiteral("Barangay Verification"), QStringLiteral("sms"),
         QStringLiteral("Field"),
         QStringLiteral("Dear Ms./Mr. <CH Name>, due to non-receipt of payment, you are scheduled for Barangay "
                        "Verification at your registered address for delivery of your Demand Letter on <Date>.")},
        {QStringLiteral("template-seed-4"), QStringLiteral("Final Demand Letter"), QStringLiteral("letter"),
         QStringLiteral("180 DPD"),
         QStringLiteral(
             "FINAL DEMAND TO SETTLE OUTSTANDING OBLIGATION is hereby served concerning your delinquent "
             "<Client> Credit Card Account No. <Account No> with outstanding balance amounting to "
             "<Outstanding>. You are strongly urged to settle within twenty-four (24) hours from receipt of "
             "this notice. Should you fail to respond, our client will pursue legal remedies. Please contact "
             "<Collector Name> at <Number>.")},
    };
    return kTemplates;
}

}  // namespace virav
