#pragma once

#include "tables/fund_accounts_table.h"
#include "tables/liabilities_table.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace virav {

// Twelve sums of centavos, January first.
using MonthSums = std::array<qint64, 12>;

struct CategoryRow {
    QString title;
    MonthSums months{};

    qint64 total() const;
    bool operator==(const CategoryRow&) const = default;
};

struct ClientRow {
    QString name;
    qint64 invoiceCount = 0;
    qint64 invoicedCents = 0;
    qint64 paidCents = 0;

    bool operator==(const ClientRow&) const = default;
};

struct PayableRow {
    QString poNumber;
    std::optional<QString> supplierName;
    qint64 balanceCents = 0;

    bool operator==(const PayableRow&) const = default;
};

// A record whose amount or date is not a number (it can only have arrived from another PC with a
// damaged value). It is left out of every sum and listed here, so that the report says that its
// figures are incomplete instead of counting the record as 0.
struct UnreadableAmount {
    QString table;
    QString uuid;

    bool operator==(const UnreadableAmount&) const = default;
};

// The cash summary of one calendar year; amounts in centavos.
struct CashFlowReport {
    qint64 salesCents = 0;
    qint64 expensesCents = 0;
    MonthSums salesByMonth{};
    MonthSums expensesByMonth{};
    std::vector<CategoryRow> categoryRows;  // largest total first
    std::vector<ClientRow> clientRows;      // largest invoiced total first
    std::vector<PayableRow> payables;
    qint64 payablesCents = 0;
    std::vector<FundAccount> funds;
    qint64 fundsCents = 0;
    std::vector<Liability> liabilities;
    qint64 liabilitiesCents = 0;
    std::vector<UnreadableAmount> unreadable;

    qint64 balanceCents() const { return salesCents - expensesCents; }
};

}  // namespace virav
