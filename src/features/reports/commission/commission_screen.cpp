/*
 * Builds the commission page inside a scroll area: titles, a parameters card, the CF rates note,
 * and a card holding the commission table. The range button and the two fields write into
 * commissionParamsProvider. The screen listens to that provider to relabel the range button. It
 * also listens to commissionReportProvider to show and enable the export button. Export copies the
 * loaded report, asks for a path through the runner, writes the CSV and reports the row count in
 * the message bar.
 */
#include "features/reports/commission/commission_screen.h"

#include "core/money/money.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/action_runner.h"
#include "features/common/file_dialogs.h"
#include "features/common/flow_layout.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/page_scroll_area.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/reports/commission/cf_rates_note.h"
#include "features/reports/commission/commission_table.h"
#include "features/reports/report_providers.h"
#include "features/reports/report_range_pick.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace virav {
namespace {

constexpr int kCommissionRateWidth = 140;
constexpr int kCommissionAllowanceWidth = 170;
constexpr int kCommissionIconSize = 18;

QString commissionRateText(double percent)
{
    // The 'g' format with 15 significant digits drops trailing zeros, so 12.5 shows as "12.5" and
    // 10 shows as "10".
    return QString::number(percent, 'g', 15);
}

QString commissionAllowanceText(qint64 cents)
{
    // Zero shows as a bare "0"; any other amount goes through Money::plain.
    return cents == 0 ? QStringLiteral("0") : Money::plain(cents);
}

}  // namespace

// runner_ is built on *messageBar_, and the header declares messageBar_ before runner_, so the bar
// already exists when the runner is made.
CommissionScreen::CommissionScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      table_(new CommissionTable(container)),
      messageBar_(new MessageBar(this)),
      runner_(new ActionRunner(*messageBar_, this))
{
    setObjectName(QStringLiteral("CommissionScreen"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("commissionPage"));
    auto* layout = new QVBoxLayout(page);
    // Tighter than most pages: eight columns of figures share the width of the smallest window.
    setLayoutMargins(*layout, Space::Medium);
    setLayoutSpacing(*layout, Space::Medium);

    auto* titles = new QVBoxLayout;
    setLayoutSpacing(*titles, Space::Tight);
    auto* title = styledLabel(tr("Agent Commission"), TextRole::Title, page);
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title);
    auto* subtitle = styledLabel(tr("Per-agent collections (Actual AC), CF, and commission from recorded payments."),
                                 TextRole::Subtitle, TextTone::Hint, page);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    layout->addLayout(titles);
    // makeParameters must run before the listeners below, because it creates rangeButton_ and
    // exportButton_, which those callbacks and showReportState use.
    layout->addWidget(makeParameters());
    ratesNote_ = new CfRatesNote(container_, page);
    layout->addWidget(ratesNote_);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("commissionCard"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* cardLayout = new QVBoxLayout(card);
    setLayoutMargins(*cardLayout, Space::Tight);
    cardLayout->addWidget(table_);
    // Stretch 1 gives the table card the height left over by the titles, the parameters and the
    // rates note.
    layout->addWidget(card, 1);

    // A short window scrolls the page; the table keeps room for a few rows.
    auto* scroll = new PageScrollArea(this);
    scroll->setObjectName(QStringLiteral("commissionScroll"));
    scroll->setAccessibleName(tr("Agent Commission"));
    // The whole page column becomes the scroll area's widget, so everything scrolls together, not
    // only the table.
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    outer->addWidget(scroll);

    container_.listen(
        commissionParamsProvider, this,
        [this](const CommissionParams& params) {
            // Any change to the parameters, including one made through this screen's range picker,
            // relabels the range button.
            rangeButton_->showRange({params.from, params.to});
        },
        true);
    // Every change in the report's state recomputes the export button. The direct call after it
    // sets the button for the state already present when the screen is built.
    container_.listen(commissionReportProvider, this, [this](const auto&) { showReportState(); });
    showReportState();
}

QWidget* CommissionScreen::makeParameters()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("commissionParameters"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* flow = new FlowLayout(card, space(Space::Medium), space(Space::Medium));
    setLayoutMargins(*flow, Space::Medium);

    rangeButton_ = new ReportRangeButton(card);
    rangeButton_->setObjectName(QStringLiteral("rangeButton"));
    connect(rangeButton_, &QPushButton::clicked, this, &CommissionScreen::pickRange);

    // The fields show the parameters in force, which outlast the screen, so what is typed and what
    // the table was computed with never disagree. They follow their text however it changes
    // (typing, pasting, assistive technology, undo).
    const CommissionParams params = container_.read(commissionParamsProvider);
    rate_ = new QLineEdit(commissionRateText(params.agentRatePct));
    rate_->setObjectName(QStringLiteral("agentRateField"));
    rate_->setFixedWidth(kCommissionRateWidth);
    rate_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textChanged fires on each edit, so every keystroke writes the rate at once; empty or
    // unreadable text writes 0.
    connect(rate_, &QLineEdit::textChanged, this, [this](const QString& text) {
        container_.notifier(commissionParamsProvider).setAgentRate(readRate(text));
    });
    allowance_ = new QLineEdit(commissionAllowanceText(params.baseAllowanceCents));
    allowance_->setObjectName(QStringLiteral("baseAllowanceField"));
    allowance_->setFixedWidth(kCommissionAllowanceWidth);
    allowance_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(allowance_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text that Money::parse cannot read sets the allowance to 0 rather than keeping the last
        // readable value.
        container_.notifier(commissionParamsProvider).setBaseAllowance(Money::parse(text).value_or(0));
    });

    exportButton_ = new QPushButton(tr("Export CSV"), card);
    exportButton_->setObjectName(QStringLiteral("exportCsvButton"));
    exportButton_->setIcon(
        lineIcon(LineIcon::Download, QColor::fromRgba(AppTheme::light().surface), kCommissionIconSize));
    exportButton_->setIconSize(QSize(kCommissionIconSize, kCommissionIconSize));
    exportButton_->setCursor(Qt::PointingHandCursor);
    // Hidden until a report has loaded; showReportState decides when it appears.
    exportButton_->hide();
    connect(exportButton_, &QPushButton::clicked, this, &CommissionScreen::exportCsv);

    // The button aligns with the fields under their captions.
    auto* buttonColumn = new QWidget(card);
    auto* buttonLayout = new QVBoxLayout(buttonColumn);
    setLayoutMargins(*buttonLayout, Space::None);
    // The stretch above pushes the button to the bottom of its column, so it lines up with the
    // fields under their captions.
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(rangeButton_);
    auto* exportColumn = new QWidget(card);
    auto* exportLayout = new QVBoxLayout(exportColumn);
    setLayoutMargins(*exportLayout, Space::None);
    exportLayout->addStretch(1);
    exportLayout->addWidget(exportButton_);

    flow->addWidget(buttonColumn);
    flow->addWidget(labelled(tr("Agent rate %"), rate_, card));
    flow->addWidget(labelled(tr("Base allowance (\u20B1)"), allowance_, card));
    flow->addWidget(exportColumn);
    return card;
}

double CommissionScreen::readRate(const QString& text)
{
    bool ok = false;
    const double rate = QLocale::c().toDouble(text.trimmed(), &ok);
    // A non-finite result is treated like unreadable text, so the report only ever receives a
    // finite rate.
    return ok && std::isfinite(rate) ? rate : 0.0;
}

void CommissionScreen::pickRange()
{
    const CommissionParams params = container_.read(commissionParamsProvider);
    // A dismissed picker gives an empty optional and leaves the period unchanged. A chosen range
    // goes to the shared parameters, and the listener above then relabels the button.
    handOver(ReportRangePick::pick(container_, this, {params.from, params.to}))
        .then(this, [this](const std::optional<ReportRange>& range) {
            if (range)
                container_.notifier(commissionParamsProvider).setRange(range->from, range->to);
        });
}

// The export button is there once a report has loaded, and only a report with agents can export.
void CommissionScreen::showReportState()
{
    const auto& report = container_.read(commissionReportProvider);
    // A reload keeps the button (disabled until the new report is in), so typing a rate does not
    // make it come and go.
    const bool loaded = report.hasValue() && !(report.hasError() && !report.isLoading());
    exportButton_->setVisible(loaded);
    // Cases: on a first load there is no value yet, so the button is hidden. A value with a
    // settled error also hides it. A reload over an earlier value shows it disabled, and a settled
    // report with no rows shows it disabled.
    exportButton_->setEnabled(loaded && !report.isLoading() && !report.value().rows.empty());
}

void CommissionScreen::exportCsv()
{
    const auto& loaded = container_.read(commissionReportProvider);
    // The enabling conditions are checked again here rather than relying on the button's state. If
    // runner_->begin() returns false, an export is already running and the press is dropped.
    if (!loaded.hasValue() || loaded.isLoading() || loaded.value().rows.empty() || !runner_->begin())
        return;
    // The report is copied before the dialog opens, so the file holds the figures from the moment
    // of the click even if the parameters change while the dialog is open.
    const CommissionReport report = loaded.value();
    runner_->after(container_.read(fileDialogsProvider)
                       ->saveFile(this, tr("Export commission report"), QStringLiteral("commission-report.csv"),
                                  {QStringLiteral("csv")}),
                   [this, report](const std::optional<QString>& path) {
                       // A cancelled dialog ends the run with no message.
                       if (!path) {
                           runner_->finish();
                           return;
                       }
                       // The write runs inside this continuation, and its returned count goes into
                       // the success message as the number of agent rows.
                       const qint64 written = ReportExports::writeCommissionCsv(*path, report);
                       runner_->finish(tr("Exported commission report: %1 agent row(s).").arg(written),
                                       MessageBar::Tone::Success);
                   });
}

}  // namespace virav
