/*
 * Builds the reports screen inside a scroll area: titles, a button row, a wrapping band of stat
 * tiles and the per-agent table. The period lives in reportRangeProvider: the range button shows
 * it, pickRange writes it, and the export reads it at click time. buildReportSummary watches that
 * range, so a new period recomputes the summary, and the summary listener calls showSummary.
 * showSummary rebuilds the tiles only when the summary to show differs from shownSummary_.
 */
#include "features/reports/reports_screen.h"

#include "core/collections/report_texts.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/flow_layout.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/page_scroll_area.h"
#include "features/common/screen_titles.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/reports/agent_report_table.h"
#include "features/reports/call_log_export.h"
#include "features/reports/report_providers.h"
#include "features/reports/report_range_pick.h"
#include "features/reports/report_stat_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kReportsIconSize = 18;
// What stands in for the tiles while the summary first loads or when it failed.
constexpr int kReportsTilesPlaceholderHeight = 80;

}  // namespace

ReportsScreen::ReportsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      agentTable_(new AgentReportTable(container)),
      messageBar_(new MessageBar(this))
{
    setObjectName(QStringLiteral("ReportsScreen"));
    // Made after messageBar_, which the member initialisers have already created, because the
    // export is given references to it and to this screen.
    export_ = new CallLogExport(container_, *this, *messageBar_);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("reportsPage"));
    auto* layout = new QVBoxLayout(page);
    setLayoutMargins(*layout, Space::Section);
    setLayoutSpacing(*layout, Space::Medium);

    layout->addLayout(
        makeScreenTitles(tr("Reports"), tr("Result tracking \u2014 calls, dispositions, PTP, collections."), page)
            .layout);
    layout->addWidget(makeButtons());

    tiles_ = new QWidget(page);
    tiles_->setObjectName(QStringLiteral("reportTiles"));
    tileFlow_ = new FlowLayout(tiles_, space(Space::Medium), space(Space::Medium));
    tileFlow_->setContentsMargins(0, 0, 0, 0);
    // Keeps room for the band before any tiles exist; showSummary drops this minimum once tiles
    // are shown.
    tiles_->setMinimumHeight(kReportsTilesPlaceholderHeight);
    layout->addWidget(tiles_);

    auto* heading = styledLabel(tr("Per-agent performance"), TextRole::SectionHeading, page);
    heading->setObjectName(QStringLiteral("agentsHeading"));
    layout->addWidget(heading);
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("agentsCard"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* cardLayout = new QVBoxLayout(card);
    setLayoutMargins(*cardLayout, Space::Medium);
    cardLayout->addWidget(agentTable_);
    layout->addWidget(card, 1);

    // A short window scrolls the page; the table keeps room for a few rows.
    auto* scroll = new PageScrollArea(this);
    scroll->setObjectName(QStringLiteral("reportsScroll"));
    scroll->setAccessibleName(tr("Reports"));
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    outer->addWidget(scroll);

    // rangeButton_ already exists because makeButtons ran above; each new period updates its
    // caption.
    container_.listen(
        reportRangeProvider, this, [this](const ReportRange& range) { rangeButton_->showRange(range); }, true);
    container_.listen(reportSummaryProvider, this, [this](const auto&) { showSummary(); });
    // Shows the current summary state at once rather than waiting for the provider to change.
    showSummary();
}

QWidget* ReportsScreen::makeButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Regular);
    rangeButton_ = new ReportRangeButton(row);
    rangeButton_->setObjectName(QStringLiteral("rangeButton"));
    exportButton_ = new QPushButton(tr("Export Call Logs"), row);
    exportButton_->setObjectName(QStringLiteral("exportCallLogsButton"));
    exportButton_->setIcon(lineIcon(LineIcon::Download, QColor::fromRgba(AppTheme::light().surface), kReportsIconSize));
    exportButton_->setIconSize(QSize(kReportsIconSize, kReportsIconSize));
    exportButton_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(rangeButton_);
    layout->addWidget(exportButton_);
    layout->addStretch(1);
    connect(rangeButton_, &QPushButton::clicked, this, &ReportsScreen::pickRange);
    // Reads the period when clicked, so the export always uses the latest pick.
    connect(exportButton_, &QPushButton::clicked, this, [this] { export_->run(container_.read(reportRangeProvider)); });
    return row;
}

void ReportsScreen::pickRange()
{
    // Runs the continuation with this screen as its context, so it does not run once the screen is
    // gone; a cancelled pick leaves the period as it was.
    handOver(ReportRangePick::pick(container_, this, container_.read(reportRangeProvider)))
        .then(this, [this](const std::optional<ReportRange>& range) {
            if (range)
                container_.notifier(reportRangeProvider).set(range->from, range->to);
        });
}

void ReportsScreen::showSummary()
{
    const auto& summary = container_.read(reportSummaryProvider);
    // A reload keeps the figures on screen until the new ones arrive; a first load or a failure
    // leaves the band empty.
    const bool shown = summary.hasValue() && !(summary.hasError() && !summary.isLoading());
    const std::optional<ReportSummary> next = shown ? std::optional(summary.value()) : std::nullopt;
    // Needs ReportSummary equality. It avoids clearing and recreating identical tiles, for example
    // when only the loading flag changed.
    if (next == shownSummary_)
        return;
    shownSummary_ = next;
    tileFlow_->clear();
    // With tiles present the band takes its height from them; without them it falls back to the
    // placeholder height.
    tiles_->setMinimumHeight(next ? 0 : kReportsTilesPlaceholderHeight);
    if (!next)
        return;
    // Tiles are added in the order summaryTiles returns them, each parented to tiles_.
    for (const ReportTile& tile : ReportTexts::summaryTiles(*next)) {
        auto* widget = new ReportStatTile(tile, tiles_);
        tileFlow_->addWidget(widget);
    }
}

}  // namespace virav
