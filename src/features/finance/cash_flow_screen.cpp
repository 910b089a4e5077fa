/*
 * Builds the cash-flow screen: a header with titles and a year box, above a LoadStateView whose
 * content scrolls through summary figures, the monthly chart, the category and client tables,
 * payables, and the fund and liability cards. The constructor listens to three providers. The year
 * list and the selected year both redraw the year box through showYears, and the report redraws
 * everything else through showReport, which keeps a copy of it in report_. deleteFund and
 * deleteLiability index into that copy by line and pass the delete to an ActionRunner that reports
 * into the screen's MessageBar.
 */
#include "features/finance/cash_flow_screen.h"

#include "core/finance/chart_values.h"
#include "core/money/money.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/action_runner.h"
#include "features/common/elided_combo_box.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/page_scroll_area.h"
#include "features/common/screen_titles.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"
#include "features/finance/cash_flow_providers.h"
#include "features/finance/cash_position_cards.h"
#include "features/finance/cash_position_dialogs.h"
#include "features/finance/sales_expenses_chart.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace virav {
namespace {

// A bare frame with the card property set and an object name; each caller gives it its own layout.
QFrame* cashFlowCard(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setProperty(AppTheme::kCardProperty, true);
    return card;
}

// An empty title adds no heading, so the layout starts with the caller's first widget.
QVBoxLayout* cashFlowCardLayout(QFrame& card, const QString& title)
{
    auto* layout = new QVBoxLayout(&card);
    setLayoutMargins(*layout, Space::XLarge, Space::Large);
    setLayoutSpacing(*layout, Space::Small);
    if (!title.isEmpty())
        layout->addWidget(styledLabel(title, TextRole::SectionHeading, &card));
    return layout;
}

// A summary figure: an icon, a label and the amount in the card's colour.
QFrame* cashFlowFigure(const QString& name, const QString& label, LineIcon icon, quint32 iconColor, QLabel*& amount,
                       QWidget* parent)
{
    QFrame* card = cashFlowCard(name, parent);
    auto* picture = new QLabel(card);
    picture->setPixmap(lineIcon(icon, QColor::fromRgba(iconColor), 28).pixmap(28, 28));
    auto* caption = styledLabel(label, TextRole::CardLabel, card);
    // The label goes back through the amount reference, so the screen keeps it and sets its text
    // and tone later; it starts empty.
    amount = styledLabel(QString(), TextRole::Figure, card);
    amount->setObjectName(QStringLiteral("amount"));
    amount->setAccessibleName(label);
    amount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* texts = new QVBoxLayout;
    setLayoutSpacing(*texts, Space::Hairline);
    texts->addWidget(caption);
    texts->addWidget(amount);
    auto* layout = new QHBoxLayout(card);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);
    // AlignTop holds the icon level with the caption instead of centring it on both texts.
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return card;
}

// A square of the series' colour before its name, for the chart's legend.
QWidget* cashFlowLegendEntry(const QString& text, quint32 color, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* swatch = new QLabel(entry);
    QPixmap square(10, 10);
    square.fill(QColor::fromRgba(color));
    swatch->setPixmap(square);
    auto* layout = new QHBoxLayout(entry);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Tight);
    layout->addWidget(swatch);
    layout->addWidget(styledLabel(text, TextRole::Caption, entry));
    return entry;
}

// A hint-toned line that stands in for a table or list with no rows; showReport shows either this
// line or its table.
QLabel* cashFlowEmptyLine(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = styledLabel(text, TextRole::Body, TextTone::Hint, parent);
    label->setObjectName(name);
    return label;
}

// Lays the summary cards side by side where their figures fit whole, else one under another, so
// that a large amount is never cut and never widens the page past its window.
class CashFlowSummaryFolder : public QObject {
public:
    // Parented to the row, so it is deleted with it. It watches the row, whose cards' sizes
    // change, and the viewport, which sets the width available.
    CashFlowSummaryFolder(QWidget& row, QBoxLayout& layout, QWidget& viewport, int sideMargins)
        : QObject(&row),
          layout_(layout),
          viewport_(viewport),
          sideMargins_(sideMargins)
    {
        row.installEventFilter(this);
        viewport.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Refolds on every resize or layout request of either object. fold sets the direction only
        // when it differs, so a request raised by that change ends at the next call.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            fold();
        // Passes every event on and never filters one out.
        return QObject::eventFilter(watched, event);
    }

private:
    void fold()
    {
        // The width needed is the gaps between cards plus each card's minimum width: three cards
        // of 200 with spacing 12 need 2 × 12 + 600 = 624. The max(0, …) keeps an empty layout at
        // zero instead of a negative gap.
        int needed = layout_.spacing() * std::max(0, layout_.count() - 1);
        for (int i = 0; i < layout_.count(); ++i) {
            // Only items that are widgets count; spacers and nested layouts add nothing.
            if (const QWidget* card = layout_.itemAt(i)->widget())
                needed += card->minimumSizeHint().width();
        }
        const QBoxLayout::Direction direction =
            needed > viewport_.width() - sideMargins_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (layout_.direction() != direction)
            layout_.setDirection(direction);
    }

    QBoxLayout& layout_;
    const QWidget& viewport_;
    int sideMargins_;
};

// A payable's line: the order's number, the supplier (or a dash) under it, the balance at the right.
Tile payableTile(const PayableRow& payable)
{
    const AppTheme& theme = AppTheme::light();
    Tile tile;
    tile.title = payable.poNumber;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.body;
    // A payable with no supplier shows an em dash on its second line.
    tile.lines.push_back({payable.supplierName.value_or(QStringLiteral("\u2014")), theme.hintInk, theme.caption, 1});
    tile.trailing = Money::format(payable.balanceCents);
    tile.trailingColor = theme.danger;
    tile.trailingStyle = theme.bodyStrong;
    return tile;
}

}  // namespace

// runner_ is built with the message bar, so it must be initialised after it. The header declares
// messageBar_ before runner_, and that order is what fixes the order of initialisation.
CashFlowScreen::CashFlowScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      messageBar_(new MessageBar(this)),
      runner_(new ActionRunner(*messageBar_, this))
{
    setObjectName(QStringLiteral("CashFlowScreen"));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::None);
    auto* header = makeHeader();
    auto* headerArea = new QVBoxLayout;
    setLayoutMargins(*headerArea, Space::XLarge, Space::Large, Space::XLarge, Space::Medium);
    headerArea->addWidget(header);
    layout->addLayout(headerArea);
    // The LoadStateView is given the scrolling content and a blank widget; showReport drives it
    // through follow.
    states_ = new LoadStateView(makeContent(), new QWidget, this);
    states_->setObjectName(QStringLiteral("cashFlowStates"));
    layout->addWidget(states_, 1);

    // Both year sources lead to showYears, because the box needs the list to fill it and the
    // selection to mark its current item.
    container_.listen(availableYearsProvider, this, [this](const auto&) { showYears(); });
    container_.listen(selectedYearProvider, this, [this](const auto&) { showYears(); });
    container_.listen(cashFlowReportProvider, this, [this](const auto&) { showReport(); });
    // Called once here so the screen shows the present state without waiting for a change.
    showYears();
    showReport();
}

QWidget* CashFlowScreen::makeHeader()
{
    auto* header = new QWidget(this);
    const ScreenTitles titles =
        makeScreenTitles(tr("Cash Flow"), tr("Cash summary \u2014 sales, expenses, payables, funds."), header);
    yearBox_ = new ElidedComboBox(header);
    yearBox_->setObjectName(QStringLiteral("yearBox"));
    yearBox_->setAccessibleName(tr("Year"));
    // Hidden until showYears has a year list to put in it.
    yearBox_->hide();
    auto* layout = new QHBoxLayout(header);
    setLayoutMargins(*layout, Space::None);
    layout->addLayout(titles.layout, 1);
    layout->addWidget(yearBox_, 0, Qt::AlignVCenter);
    // activated fires only on a user's choice, not on the setCurrentIndex in showYears, so
    // refilling the box never writes back to the selected year.
    connect(yearBox_, &QComboBox::activated, this,
            [this](int index) { container_.notifier(selectedYearProvider).set(yearBox_->itemData(index).toInt()); });
    return header;
}

QWidget* CashFlowScreen::makeContent()
{
    auto* scroll = new PageScrollArea;
    scroll->setObjectName(QStringLiteral("cashFlowScroll"));
    scroll->setAccessibleName(tr("Cash Flow"));
    // With horizontal scrolling off, the page must fit the viewport width; the summary folder
    // below keeps the figure cards within it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    setSurface(*page, Surface::Page);
    auto* column = new QVBoxLayout(page);
    setLayoutMargins(*column, Space::XLarge, Space::None, Space::XLarge, Space::XLarge);
    setLayoutSpacing(*column, Space::Medium);
    QWidget* summary = makeSummary();
    column->addWidget(summary);
    // The cast holds because makeSummary gives the row a QHBoxLayout. The margins passed are the
    // column's left and right XLarge margins, which the folder subtracts from the viewport width.
    new CashFlowSummaryFolder(*summary, *static_cast<QBoxLayout*>(summary->layout()), *scroll->viewport(),
                              2 * space(Space::XLarge));
    unreadable_ = styledLabel(QString(), TextRole::Label, TextTone::Warning, page);
    unreadable_->setObjectName(QStringLiteral("unreadableNote"));
    unreadable_->setWordWrap(true);
    // Shown by showReport only when the report lists unreadable records.
    unreadable_->hide();
    column->addWidget(unreadable_);
    column->addWidget(makeChartCard());

    QFrame* categoryCard = cashFlowCard(QStringLiteral("categoryCard"), page);
    QVBoxLayout* categoryLayout = cashFlowCardLayout(*categoryCard, tr("Expenses by Category"));
    noCategories_ = cashFlowEmptyLine(tr("No expenses for this year."), QStringLiteral("noCategories"), categoryCard);
    categories_ = new ReportTable<CategoryRow>(categoryMatrixColumns(), categoryCard);
    categories_->setObjectName(QStringLiteral("categoryTable"));
    categories_->setAccessibleName(tr("Expenses by Category"));
    // The empty line and the table are both added; showReport makes exactly one of them visible.
    // The client and payables cards below do the same.
    categoryLayout->addWidget(noCategories_);
    categoryLayout->addWidget(categories_);
    column->addWidget(categoryCard);

    QFrame* clientCard = cashFlowCard(QStringLiteral("clientCard"), page);
    QVBoxLayout* clientLayout = cashFlowCardLayout(*clientCard, tr("Sales per Client"));
    noClients_ = cashFlowEmptyLine(tr("No invoices for this year."), QStringLiteral("noClients"), clientCard);
    clients_ = new ReportTable<ClientRow>(clientSalesColumns(), clientCard);
    clients_->setObjectName(QStringLiteral("clientTable"));
    clients_->setAccessibleName(tr("Sales per Client"));
    clientLayout->addWidget(noClients_);
    clientLayout->addWidget(clients_);
    column->addWidget(clientCard);

    QFrame* payablesCard = cashFlowCard(QStringLiteral("payablesCard"), page);
    QVBoxLayout* payablesLayout = cashFlowCardLayout(*payablesCard, tr("Purchase Order Payables"));
    noPayables_ = cashFlowEmptyLine(tr("No outstanding payables."), QStringLiteral("noPayables"), payablesCard);
    payablesBlock_ = new QWidget(payablesCard);
    auto* block = new QVBoxLayout(payablesBlock_);
    setLayoutMargins(*block, Space::None);
    setLayoutSpacing(*block, Space::Small);
    // Hundreds of open orders are usual: one list draws them, where a widget per line took longer
    // to lay out than the rest of the page.
    payableList_ = new TileListView(payablesBlock_);
    payableList_->setObjectName(QStringLiteral("payableList"));
    payableList_->setAccessibleName(tr("Purchase Order Payables"));
    payableList_->setFitsContents(true);
    block->addWidget(payableList_);
    block->addWidget(divider(payablesBlock_));
    payablesTotal_ = styledLabel(QString(), TextRole::BodyStrong, TextTone::Danger, payablesBlock_);
    payablesTotal_->setObjectName(QStringLiteral("payablesTotal"));
    payablesTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The total sits under the list, after a divider, in the same danger tone as each balance.
    block->addWidget(payablesTotal_);
    payablesLayout->addWidget(noPayables_);
    payablesLayout->addWidget(payablesBlock_);
    column->addWidget(payablesCard);

    funds_ = new FundsCard(page);
    liabilities_ = new LiabilitiesCard(page);
    column->addWidget(funds_);
    column->addWidget(liabilities_);
    column->addStretch(1);
    // Each click makes a new dialog that deletes itself when closed, so dialogs do not collect
    // under the screen.
    connect(funds_, &CashPositionCard::addRequested, this, [this] {
        auto* dialog = new FundDialog(container_, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    connect(liabilities_, &CashPositionCard::addRequested, this, [this] {
        auto* dialog = new LiabilityDialog(container_, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    // Delete requests carry a line index, which deleteFund and deleteLiability check against
    // report_.
    connect(funds_, &CashPositionCard::deleteRequested, this, &CashFlowScreen::deleteFund);
    connect(liabilities_, &CashPositionCard::deleteRequested, this, &CashFlowScreen::deleteLiability);
    scroll->setWidget(page);
    return scroll;
}

QWidget* CashFlowScreen::makeSummary()
{
    const AppTheme& theme = AppTheme::light();
    // The row has no parent here; adding it to the page column in makeContent reparents it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addWidget(cashFlowFigure(QStringLiteral("salesFigure"), tr("Sales (Collected)"), LineIcon::TrendUp,
                                     theme.success, sales_, row),
                      1);
    layout->addWidget(cashFlowFigure(QStringLiteral("expensesFigure"), tr("Expenses"), LineIcon::TrendDown,
                                     theme.danger, expenses_, row),
                      1);
    layout->addWidget(
        cashFlowFigure(QStringLiteral("balanceFigure"), tr("Balance"), LineIcon::Wallet, theme.primary, balance_, row),
        1);
    // Sales and expenses keep these fixed tones. The balance's tone depends on its sign and is set
    // for each report in showReport.
    setTextTone(*sales_, TextTone::Success);
    setTextTone(*expenses_, TextTone::Danger);
    return row;
}

QWidget* CashFlowScreen::makeChartCard()
{
    const AppTheme& theme = AppTheme::light();
    // No parent yet; makeContent adds the card to the page column.
    QFrame* card = cashFlowCard(QStringLiteral("chartCard"), nullptr);
    auto* layout = new QVBoxLayout(card);
    setLayoutMargins(*layout, Space::XLarge, Space::Large);
    setLayoutSpacing(*layout, Space::Small);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(styledLabel(tr("Monthly Sales vs Expenses"), TextRole::SectionHeading, card), 1);
    titleRow->addWidget(cashFlowLegendEntry(tr("Sales"), theme.success, card));
    addLayoutGap(*titleRow, Space::Medium);
    titleRow->addWidget(cashFlowLegendEntry(tr("Expenses"), theme.danger, card));
    layout->addLayout(titleRow);
    chart_ = new SalesExpensesChart(card);
    layout->addWidget(chart_);
    return card;
}

void CashFlowScreen::showYears()
{
    const auto& years = container_.read(availableYearsProvider);
    // A year list with an error, or with no value yet, hides the box rather than offering stale or
    // no years.
    const bool listed = years.hasValue() && !years.hasError();
    yearBox_->setVisible(listed);
    if (!listed)
        return;
    // The box is cleared and refilled in full on each call, so years that leave the list also
    // leave the box.
    yearBox_->clear();
    for (const int year : years.value())
        yearBox_->addItem(tr("Year: ") + QString::number(year), year);
    const int selected = yearBox_->findData(container_.read(selectedYearProvider));
    // findData returns -1 when the selected year is not in the list; the box then shows its first
    // item, but the selected year itself is left unchanged.
    yearBox_->setCurrentIndex(selected >= 0 ? selected : 0);
}

void CashFlowScreen::showReport()
{
    const auto& report = container_.read(cashFlowReportProvider);
    states_->follow(report, [](const CashFlowReport&) { return false; });
    // Keeps the previous figures when there is no value yet, or when an error has come in with no
    // reload running. A value that carries an error while a reload is running is still drawn.
    if (!report.hasValue() || (report.hasError() && !report.isLoading()))
        return;
    // deleteFund and deleteLiability index into this copy, so their line numbers refer to the
    // report on screen.
    report_ = report.value();
    const CashFlowReport& shown = *report_;
    showFigure(*sales_, Money::format(shown.salesCents));
    showFigure(*expenses_, Money::format(shown.expensesCents));
    showFigure(*balance_, Money::format(shown.balanceCents()));
    // A negative balance turns to the danger tone; zero or more is primary.
    setTextTone(*balance_, shown.balanceCents() < 0 ? TextTone::Danger : TextTone::Primary);
    unreadable_->setVisible(!shown.unreadable.empty());
    // The %n form with the count lets each translation pick its plural, e.g. one record against
    // three records. The text is set even while hidden.
    unreadable_->setText(tr("%n record(s) have an amount or a date that cannot be read. They are left out of "
                            "these figures, which are therefore incomplete.",
                            nullptr, int(shown.unreadable.size())));
    chart_->setValues(ChartValues::salesVsExpenses(shown));
    noCategories_->setVisible(shown.categoryRows.empty());
    categories_->setVisible(!shown.categoryRows.empty());
    // Rows are set even when empty, so a table shown again later never carries the rows of an
    // earlier report.
    categories_->setRows(shown.categoryRows);
    noClients_->setVisible(shown.clientRows.empty());
    clients_->setVisible(!shown.clientRows.empty());
    clients_->setRows(shown.clientRows);
    showPayables(shown);
    funds_->showReport(shown);
    liabilities_->showReport(shown);
}

void CashFlowScreen::showPayables(const CashFlowReport& report)
{
    // The list and its total are hidden together when there are no payables.
    noPayables_->setVisible(report.payables.empty());
    payablesBlock_->setVisible(!report.payables.empty());
    std::vector<Tile> tiles;
    tiles.reserve(report.payables.size());
    for (const PayableRow& payable : report.payables)
        tiles.push_back(payableTile(payable));
    payableList_->setTiles(std::move(tiles));
    // The total comes from the report's payablesCents, not from a sum of the tiles.
    payablesTotal_->setText(tr("Total Payables:  ") + Money::format(report.payablesCents));
}

void CashFlowScreen::deleteFund(int line)
{
    // Returns without deleting when no report has arrived yet, when the line lies outside the
    // report's funds, or when runner_->begin() refuses to start.
    if (!report_ || line < 0 || line >= int(report_->funds.size()) || !runner_->begin())
        return;
    // Nothing is redrawn here: the screen changes only when a new report arrives through its
    // listener. finish runs once the delete completes.
    runner_->after(
        container_.read(cashFlowRepositoryProvider)->deleteFund(report_->funds[size_t(line)], sessionActor(container_)),
        [this] { runner_->finish(); });
}

void CashFlowScreen::deleteLiability(int line)
{
    // The same guard as deleteFund, checked against the report's liabilities instead.
    if (!report_ || line < 0 || line >= int(report_->liabilities.size()) || !runner_->begin())
        return;
    runner_->after(container_.read(cashFlowRepositoryProvider)
                       ->deleteLiability(report_->liabilities[size_t(line)], sessionActor(container_)),
                   [this] { runner_->finish(); });
}

}  // namespace virav
