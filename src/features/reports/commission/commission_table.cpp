/*
 * Defines the commission table card. CommissionTableRow::of turns a report into one line per agent
 * plus a final TOTAL line, each carrying its payout. buildCommissionTableRows produces those lines
 * from the watched commission report. columns() describes how each line renders, with the TOTAL
 * line bold and tinted. The constructor binds a RowTableModel to commissionTableRowsProvider with
 * paging pinned to page 0.
 */
#include "features/reports/commission/commission_table.h"

#include "core/collections/commission_figures.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/common/async_inputs.h"
#include "features/common/line_icons.h"
#include "features/common/pager_bar.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/reports/report_providers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kCommissionEmptyIconSize = 48;
// Figures are as wide as the largest one of the period, never cut; the headings break between
// words so that they do not widen the columns of short figures.
ColumnWidth commissionFigureWidth()
{
    return {.fitsRows = true, .wrapsHeading = true};
}

std::optional<QFont::Weight> commissionRowWeight(const CommissionTableRow& line)
{
    // Only the TOTAL line is bold; agent lines return no weight and keep the default.
    return line.total ? std::optional(QFont::Bold) : std::nullopt;
}

// Builds a numeric money column from a member pointer into the line's CommissionRow, so one helper
// serves every cents field.
TableColumn<CommissionTableRow> commissionMoney(const QString& heading, qint64 CommissionRow::*field)
{
    return {.heading = heading,
            .text = [field](const CommissionTableRow& line) { return Money::format(line.row.*field); },
            .numeric = true,
            .weight = &commissionRowWeight,
            .width = commissionFigureWidth()};
}

QWidget* commissionEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("commissionEmpty"));
    auto* icon = new QLabel(empty);
    icon->setPixmap(lineIcon(LineIcon::Payments, QColor::fromRgba(AppTheme::light().hintInk), kCommissionEmptyIconSize)
                        .pixmap(kCommissionEmptyIconSize, kCommissionEmptyIconSize));
    // The icon gets an accessible name so that assistive technology has text to read for it.
    icon->setAccessibleName(QCoreApplication::translate("CommissionTable", "No payments"));
    auto* title =
        TableCard::emptyStateText(QCoreApplication::translate("CommissionTable", "No payments in this period."),
                                  TextRole::Body, TextTone::Caption, empty);
    auto* hint = styledLabel(
        QCoreApplication::translate("CommissionTable", "Record payments in an account to see commissions here."),
        TextRole::Caption, TextTone::Hint, empty);
    // The hint is added without a layout alignment and spans the width, so word wrap lets it break
    // and the label's own alignment centres each line.
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(empty);
    setLayoutSpacing(*layout, Space::Small);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(hint);
    layout->addStretch();
    return empty;
}

}  // namespace

std::vector<CommissionTableRow> CommissionTableRow::of(const CommissionReport& report)
{
    std::vector<CommissionTableRow> lines;
    // An empty report gives no lines at all, so a TOTAL line never appears on its own.
    if (report.rows.empty())
        return lines;
    // One extra slot is reserved for the TOTAL line.
    lines.reserve(report.rows.size() + 1);
    for (const CommissionRow& row : report.rows)
        lines.push_back({row, CommissionFigures::payoutCents(row), false});
    // The TOTAL line is always last. Its payout comes from totalPayoutCents over the whole report,
    // not from summing the agent payouts here.
    lines.push_back({report.total, CommissionFigures::totalPayoutCents(report), true});
    return lines;
}

namespace detail {

QFuture<std::vector<CommissionTableRow>> buildCommissionTableRows(state::Ref& ref)
{
    // The report is watched, so the rows are rebuilt when it changes. The conversion itself is
    // synchronous and returns an already finished future.
    return withSettled(ref, ref.watch(commissionReportProvider), [](const CommissionReport& report) {
        return state::readyFuture(CommissionTableRow::of(report));
    });
}

}  // namespace detail

TableColumns<CommissionTableRow> CommissionTable::columns()
{
    const AppTheme& theme = AppTheme::light();
    // The TOTAL line's background is the secondary colour tinted at 12; agent lines get no
    // background of their own.
    const quint32 totalTint = AppTheme::tint(theme.secondary, 12);
    const auto background = [totalTint](const CommissionTableRow& line) {
        return line.total ? std::optional(totalTint) : std::nullopt;
    };
    // On the TOTAL line, row is report.total, and the Agent column shows TOTAL instead of its
    // name. Payout reads payoutCents rather than a CommissionRow field, so it is not built with
    // commissionMoney, and it is bold in the primary colour on every line.
    std::vector<TableColumn<CommissionTableRow>> columns{
        {.heading = tr("Agent"),
         .text = [](const CommissionTableRow& line) { return line.total ? tr("TOTAL") : line.row.agentName; },
         .weight =
             [](const CommissionTableRow& line) { return std::optional(line.total ? QFont::Bold : QFont::DemiBold); },
         // The names take what the figures leave: a first name and surname where there is room. In a
         // narrower window the names give way first, down to a few letters that end in "…" (the whole
         // name in the tooltip and to assistive technology), before the table scrolls sideways.
         .width = {.sample = QStringLiteral("MARIA SANTOS"), .fills = true, .yieldsTo = QStringLiteral("MARIA\u2026")}},
        {.heading = tr("Payments"),
         .text = [](const CommissionTableRow& line) { return QString::number(line.row.payments); },
         .numeric = true,
         .weight = &commissionRowWeight,
         .width = commissionFigureWidth()},
        commissionMoney(tr("Collected (AC)"), &CommissionRow::collectedCents),
        commissionMoney(tr("Actual CF"), &CommissionRow::cfCents),
        {.heading = tr("Eff Rate"),
         .text =
             [](const CommissionTableRow& line) {
                 // The TOTAL line leaves Eff Rate blank instead of showing a rate computed from
                 // the summed figures.
                 return line.total ? QString() : CommissionFigures::effectiveRateText(line.row);
             },
         .numeric = true,
         .width = commissionFigureWidth()},
        commissionMoney(tr("Commission"), &CommissionRow::commissionCents),
        commissionMoney(tr("Base Allow"), &CommissionRow::baseAllowanceCents),
        {.heading = tr("Payout"),
         .text = [](const CommissionTableRow& line) { return Money::format(line.payoutCents); },
         .numeric = true,
         .color = [primary = theme.primary](const CommissionTableRow&) { return std::optional(primary); },
         .weight = [](const CommissionTableRow&) { return std::optional(QFont::Bold); },
         .width = commissionFigureWidth()},
    };
    // The tint is set on every column after the list is built, so each cell of the TOTAL line is
    // tinted.
    for (TableColumn<CommissionTableRow>& column : columns)
        column.background = background;
    // Rows are told apart by their place: two agents may share a name.
    return {.key = {}, .columns = std::move(columns)};
}

CommissionTable::CommissionTable(state::ProviderContainer& container, QWidget* parent)
    : TableCard(commissionEmptyState(), parent),
      model_(new RowTableModel<CommissionTableRow>(this))
{
    setObjectName(QStringLiteral("CommissionTable"));
    view().setObjectName(QStringLiteral("commissionTable"));
    view().setAccessibleName(tr("Commission per agent"));
    // Every agent of the period is one page: there is nothing to page through.
    pager().hide();
    setMinimumRows(4);
    model_->setColumns(columns());
    // The page callbacks pin the page at 0 and ignore any change, which matches the hidden pager.
    follow(container, commissionTableRowsProvider, *model_,
           {.page = [] { return qint64(0); }, .setPage = [](qint64) {}});
}

}  // namespace virav
