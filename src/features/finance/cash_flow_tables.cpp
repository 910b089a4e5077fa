/*
 * Builds the column sets for the two cash-flow report tables and works out how tall a report table
 * must be to show all its rows. Each column pairs a heading with a lambda that turns a row into
 * cell text, plus an optional numeric flag, weight, colour and width sample. The table model reads
 * these per cell. ReportTable calls reportTableHeight after each setRows, so the table grows to
 * fit its rows instead of scrolling.
 */
#include "features/finance/cash_flow_tables.h"

#include "core/finance/chart_values.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>

namespace virav {
namespace {

// Widest peso amount a money column is sized for, shared by the Total, Invoiced, Paid and Due
// columns.
const QString kCashFlowMoneySample = QStringLiteral("\u20B199,999,999.99");

// Takes any row and answers bold for every one, so each Total cell is bold.
std::optional<QFont::Weight> cashFlowBold(const auto&)
{
    return QFont::Bold;
}

}  // namespace

// Adds both frame edges, the heading, one default section height per row and the sideways bar's
// height. For example, frame 1, heading 30, three rows of 28 and a 12-pixel bar give 2 + 30 + 84 +
// 12 = 128. The bar is counted even when it is not shown, so its appearing leaves every row in
// view.
int reportTableHeight(const DataTableView& view, int rows)
{
    return 2 * view.frameWidth() + view.horizontalHeader()->sizeHint().height() +
           rows * view.verticalHeader()->defaultSectionSize() + view.horizontalScrollBar()->sizeHint().height();
}

TableColumns<CategoryRow> categoryMatrixColumns()
{
    // Rows are keyed by their title.
    TableColumns<CategoryRow> columns{.key = [](const CategoryRow& row) { return row.title; }};
    columns.columns.push_back({.heading = QCoreApplication::translate("virav::CashFlowScreen", "Category"),
                               .text = [](const CategoryRow& row) { return row.title; },
                               .width = {.sample = QStringLiteral("Professional Fees (Legal, Audit)"), .cap = 240}});
    // The loop index, 0 to 11, is the slot in row.months. The heading asks for month + 1, so slot
    // 0 gets month 1's abbreviation.
    for (int month = 0; month < 12; ++month) {
        columns.columns.push_back({.heading = ChartValues::monthAbbreviation(month + 1),
                                   .text =
                                       [month](const CategoryRow& row) {
                                           // month is captured by value, so each of the twelve
                                           // cells reads its own slot.
                                           const qint64 cents = row.months[size_t(month)];
                                           // A zero month shows a dash instead of 0.00. Other
                                           // months use Money::plain, and their width sample
                                           // carries no peso sign.
                                           return cents == 0 ? QStringLiteral("\u2014") : Money::plain(cents);
                                       },
                                   .numeric = true,
                                   .width = {.sample = QStringLiteral("999,999.99")}});
    }
    // The total comes from row.total() and, unlike the months, goes through Money::format.
    columns.columns.push_back({.heading = QCoreApplication::translate("virav::CashFlowScreen", "Total"),
                               .text = [](const CategoryRow& row) { return Money::format(row.total()); },
                               .numeric = true,
                               .weight = [](const CategoryRow& row) { return cashFlowBold(row); },
                               .width = {.sample = kCashFlowMoneySample}});
    return columns;
}

TableColumns<ClientRow> clientSalesColumns()
{
    // Colours are read once from the light theme and copied into the lambdas.
    const AppTheme& theme = AppTheme::light();
    // Rows named "Unknown" can repeat: the row's place in the report tells them apart.
    TableColumns<ClientRow> columns;
    columns.columns.push_back({.heading = QCoreApplication::translate("virav::CashFlowScreen", "Client"),
                               .text = [](const ClientRow& row) { return row.name; },
                               .width = {.sample = QStringLiteral("Northern Luzon Trading Corporation"), .cap = 260}});
    columns.columns.push_back({.heading = QCoreApplication::translate("virav::CashFlowScreen", "Invoices"),
                               .text = [](const ClientRow& row) { return QString::number(row.invoiceCount); },
                               .numeric = true,
                               .width = {.sample = QStringLiteral("Invoices")}});
    columns.columns.push_back({.heading = QCoreApplication::translate("virav::CashFlowScreen", "Invoiced"),
                               .text = [](const ClientRow& row) { return Money::format(row.invoicedCents); },
                               .numeric = true,
                               .width = {.sample = kCashFlowMoneySample}});
    columns.columns.push_back(
        {.heading = QCoreApplication::translate("virav::CashFlowScreen", "Paid"),
         .text = [](const ClientRow& row) { return Money::format(row.paidCents); },
         .numeric = true,
         .color = [green = theme.success](const ClientRow&) -> std::optional<quint32> { return green; },
         .width = {.sample = kCashFlowMoneySample}});
    // Due is invoiced minus paid, worked out per cell rather than stored.
    columns.columns.push_back(
        {.heading = QCoreApplication::translate("virav::CashFlowScreen", "Due"),
         .text = [](const ClientRow& row) { return Money::format(row.invoicedCents - row.paidCents); },
         .numeric = true,
         .color = [grey = theme.hintInk, red = theme.danger](const ClientRow& row) -> std::optional<quint32> {
             // Anything under one cent, whether settled or overpaid, is grey. For example,
             // invoiced 10,000 and paid 10,000 gives 0, which is grey; paid 8,000 leaves 2,000,
             // which is red.
             return row.invoicedCents - row.paidCents < 1 ? grey : red;
         },
         .width = {.sample = kCashFlowMoneySample}});
    return columns;
}

}  // namespace virav
