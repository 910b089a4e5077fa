#include "features/reports/agent_report_table.h"

#include "core/collections/report_texts.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/common/pager_bar.h"
#include "features/common/styled_label.h"
#include "features/reports/report_providers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

// Figures as wide as the largest of the range, never cut, under headings that break between words:
// eleven columns share the smallest window beside the sidebar.
ColumnWidth agentReportFigureWidth()
{
    return {.fitsRows = true, .wrapsHeading = true};
}

TableColumn<AgentReportRow> agentReportCount(const QString& heading, qint64 AgentReportRow::*field)
{
    return {.heading = heading,
            .text = [field](const AgentReportRow& row) { return QString::number(row.*field); },
            .numeric = true,
            .width = agentReportFigureWidth()};
}

QWidget* agentReportEmptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("agentReportEmpty"));
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    layout->addWidget(
        TableCard::emptyStateText(QCoreApplication::translate("AgentReportTable", "No activity in this period."),
                                  TextRole::Body, TextTone::Hint, empty),
        0, Qt::AlignHCenter);
    layout->addStretch();
    return empty;
}

}  // namespace

TableColumns<AgentReportRow> AgentReportTable::columns()
{
    const AppTheme& theme = AppTheme::light();
    const auto strong = [](const AgentReportRow&) { return std::optional(QFont::DemiBold); };
    return {.key = [](const AgentReportRow& row) { return row.agentName; },
            .columns = {
                {.heading = tr("Agent"),
                 .text = [](const AgentReportRow& row) { return row.agentName; },
                 .weight = strong,
                 // The names take what the figures leave: a first name and surname where there is room. In a
                 // narrower window the names give way first, down to a few letters that end in "…" (the whole
                 // name in the tooltip and to assistive technology), before the table scrolls sideways.
                 .width = {.sample = QStringLiteral("MARIA SANTOS"),
                           .fills = true,
                           .yieldsTo = QStringLiteral("MARIA\u2026")}},
                agentReportCount(tr("Contacts"), &AgentReportRow::attempts),
                agentReportCount(tr("Conn"), &AgentReportRow::connected),
                {.heading = tr("Connect%"),
                 .text = [](const AgentReportRow& row) { return ReportTexts::agentConnectRate(row); },
                 .numeric = true,
                 .width = agentReportFigureWidth()},
                agentReportCount(tr("RPC"), &AgentReportRow::rpc),
                agentReportCount(tr("TPC"), &AgentReportRow::tpc),
                agentReportCount(tr("PTP"), &AgentReportRow::ptp),
                agentReportCount(tr("PTP kept"), &AgentReportRow::ptpKept),
                agentReportCount(tr("Payments"), &AgentReportRow::payments),
                {.heading = tr("Collected"),
                 .text = [](const AgentReportRow& row) { return Money::format(row.collectedCents); },
                 .numeric = true,
                 .color = [primary = theme.primary](const AgentReportRow&) { return std::optional(primary); },
                 .weight = [](const AgentReportRow&) { return std::optional(QFont::Bold); },
                 .width = agentReportFigureWidth()},
            }};
}

AgentReportTable::AgentReportTable(state::ProviderContainer& container, QWidget* parent)
    : TableCard(agentReportEmptyState(), parent),
      model_(new RowTableModel<AgentReportRow>(this))
{
    setObjectName(QStringLiteral("AgentReportTable"));
    view().setObjectName(QStringLiteral("agentReportTable"));
    view().setAccessibleName(tr("Per-agent performance"));
    // Every agent of the range is one page: there is nothing to page through.
    pager().hide();
    setMinimumRows(4);
    model_->setColumns(columns());
    follow(container, agentReportProvider, *model_, {.page = [] { return qint64(0); }, .setPage = [](qint64) {}});
}

}  // namespace virav
