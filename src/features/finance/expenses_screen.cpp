/*
 * Shows the expenses screen: a header of actions, a card with the filtered total and the entry
 * count, a filter row with period, category and search, and the expense table. The filter controls
 * write only into expensesQueryProvider. The screen listens to the query, the list, the total and
 * the categories, and redraws the summary, the range label and the category box from their current
 * state. Deleting and exporting go through the ActionRunner: when begin declines, the action does
 * nothing, and each path it does start ends with finish, which may report through the message bar.
 */
#include "features/finance/expenses_screen.h"

#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/action_runner.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pickers.h"
#include "features/common/deliberate_combo_box.h"
#include "features/common/elided_combo_box.h"
#include "features/common/file_dialogs.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/screen_titles.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/finance/category_dialog.h"
#include "features/finance/expense_form_dialog.h"
#include "features/finance/expenses_providers.h"
#include "features/finance/expenses_table.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

// The presets in the order the Period box lists them, with Custom last. Each item stores its
// preset as an int, which choosePreset and findData read back.
constexpr DatePreset kExpensePresets[] = {DatePreset::ThisMonth, DatePreset::LastMonth, DatePreset::ThisYear,
                                          DatePreset::LastYear,  DatePreset::All,       DatePreset::Custom};
// These bound the days that the custom range picker offers.
const QDate kEarliestExpenseDay(2000, 1, 1);
const QDate kLatestExpenseDay(2100, 1, 1);

// A primary button keeps the default style; any other button gets the outlined style property.
QPushButton* expensesHeaderButton(const QString& text, const QString& name, bool primary, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (!primary)
        button->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    return button;
}

QFrame* expensesCard(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setProperty(AppTheme::kCardProperty, true);
    return card;
}

}  // namespace

ExpensesScreen::ExpensesScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      messageBar_(new MessageBar(this)),
      runner_(new ActionRunner(*messageBar_, this))
{
    setObjectName(QStringLiteral("ExpensesScreen"));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::XLarge, Space::Large, Space::XLarge, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addWidget(makeHeader());
    layout->addWidget(makeSummary());
    layout->addWidget(makeFilters());
    // Made after the controls above it: Tab meets the page's controls in the order they stand.
    auto* tableCard = expensesCard(QStringLiteral("expensesCard"), this);
    table_ = new ExpensesTable(container, tableCard);
    auto* cardLayout = new QVBoxLayout(tableCard);
    setLayoutMargins(*cardLayout, Space::Medium);
    cardLayout->addWidget(table_);
    layout->addWidget(tableCard, 1);

    // An edit request opens the form on a copy of that row's expense; a delete request goes
    // through the confirmation in askDelete.
    connect(table_, &ExpensesTable::editRequested, this,
            [this](const OperationalExpense& expense) { openForm(expense); });
    connect(table_, &ExpensesTable::deleteRequested, this, &ExpensesScreen::askDelete);
    // The summary listens to both the total and the list because showSummary reads both: a failed
    // list also blanks the total.
    container_.listen(expensesTotalProvider, this, [this](const auto&) { showSummary(); });
    container_.listen(expensesProvider, this, [this](const auto&) { showSummary(); });
    container_.listen(expenseCategoriesProvider, this, [this](const auto&) { showCategories(); });
    // A query change can come from this page or from elsewhere, so the range text and the selected
    // category are redrawn from the query itself.
    container_.listen(expensesQueryProvider, this, [this](const auto&) {
        showRangeLabel();
        showCategories();
    });
    // Fills the labels and the category box from the state as it stands now.
    showSummary();
    showRangeLabel();
    showCategories();
}

QWidget* ExpensesScreen::makeHeader()
{
    auto* header = new QWidget(this);
    const ScreenTitles titles = makeScreenTitles(tr("Expenses"), tr("Track expenses by category."), header);
    auto* categories = expensesHeaderButton(tr("Categories"), QStringLiteral("categoriesButton"), false, header);
    auto* exportButton = expensesHeaderButton(tr("Export CSV"), QStringLiteral("exportButton"), false, header);
    auto* add = expensesHeaderButton(tr("New Expense"), QStringLiteral("newExpenseButton"), true, header);
    add->setIcon(lineIcon(LineIcon::Add, QColor::fromRgba(AppTheme::light().onDark), 16));
    auto* layout = new QHBoxLayout(header);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    // Only the titles stretch, which keeps the three buttons packed at the right end.
    layout->addLayout(titles.layout, 1);
    layout->addWidget(categories, 0, Qt::AlignVCenter);
    layout->addWidget(exportButton, 0, Qt::AlignVCenter);
    layout->addWidget(add, 0, Qt::AlignVCenter);
    connect(categories, &QPushButton::clicked, this, &ExpensesScreen::openCategories);
    connect(exportButton, &QPushButton::clicked, this, &ExpensesScreen::exportCsv);
    // No expense means the form creates a new one.
    connect(add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    return header;
}

QWidget* ExpensesScreen::makeSummary()
{
    auto* card = expensesCard(QStringLiteral("summaryCard"), this);
    auto* texts = new QVBoxLayout;
    setLayoutSpacing(*texts, Space::Hairline);
    texts->addWidget(styledLabel(tr("Total expenses (filtered)"), TextRole::CardLabel, card));
    // The total is selectable by mouse so the figure can be copied. It stays empty until
    // showSummary runs.
    total_ = styledLabel(QString(), TextRole::Figure, TextTone::Danger, card);
    total_->setObjectName(QStringLiteral("totalLabel"));
    total_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(total_);
    // The entry count stays empty until the list has loaded.
    entries_ = styledLabel(QString(), TextRole::Body, TextTone::Caption, card);
    entries_->setObjectName(QStringLiteral("entriesLabel"));
    auto* layout = new QHBoxLayout(card);
    setLayoutMargins(*layout, Space::XLarge, Space::Large);
    layout->addLayout(texts, 1);
    layout->addWidget(entries_, 0, Qt::AlignVCenter);
    return card;
}

QWidget* ExpensesScreen::makeFilters()
{
    auto* card = expensesCard(QStringLiteral("filterCard"), this);
    // "Custom..." opens a dialog: an arrow key on the closed box opens the list rather than
    // stepping onto it, and Enter chooses.
    presetBox_ = new DeliberateComboBox(card);
    presetBox_->setObjectName(QStringLiteral("presetBox"));
    unseenCaption(tr("Period"), presetBox_);
    presetBox_->setProperty(AppTheme::kDenseProperty, true);
    for (const DatePreset preset : kExpensePresets)
        presetBox_->addItem(DatePresets::label(preset), int(preset));
    rangeLabel_ = styledLabel(QString(), TextRole::Caption, TextTone::Hint, card);
    rangeLabel_->setObjectName(QStringLiteral("rangeLabel"));
    categoryBox_ = new ElidedComboBox(card);
    categoryBox_->setObjectName(QStringLiteral("categoryBox"));
    categoryBox_->setAccessibleName(tr("Category"));
    categoryBox_->setProperty(AppTheme::kDenseProperty, true);
    categoryBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Narrow enough that the whole filter row fits the smallest window beside the sidebar; a long
    // category title is elided in the box and read whole in its list.
    categoryBox_->setMinimumContentsLength(9);
    auto* categoryCaption = styledLabel(tr("Category"), TextRole::Caption, card);
    categoryCaption->setBuddy(categoryBox_);
    search_ = new QLineEdit(card);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(tr("Search..."));
    search_->setAccessibleName(tr("Search expenses"));
    search_->setProperty(AppTheme::kDenseProperty, true);
    search_->setClearButtonEnabled(true);
    search_->addAction(lineIcon(LineIcon::Search, QColor::fromRgba(AppTheme::light().hintInk), 16),
                       QLineEdit::LeadingPosition);
    search_->setMinimumWidth(130);
    // The box shows the search in force, so a list narrowed by an earlier visit says why.
    search_->setText(container_.read(expensesQueryProvider).search);

    auto* layout = new QHBoxLayout(card);
    setLayoutMargins(*layout, Space::Large, Space::Regular);
    setLayoutSpacing(*layout, Space::Small);
    layout->addWidget(presetBox_);
    layout->addWidget(rangeLabel_);
    // The stretch pushes the category and search controls to the right. The search then takes
    // twice the spare width that the category box gets.
    layout->addStretch(1);
    layout->addWidget(categoryCaption);
    layout->addWidget(categoryBox_, 1);
    layout->addWidget(search_, 2);

    // Both boxes use activated, which Qt emits only on a user's choice. So setCurrentIndex in
    // choosePreset, pickCustomRange and showCategories never feeds back into the query.
    connect(presetBox_, &QComboBox::activated, this, &ExpensesScreen::choosePreset);
    connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
        // The "All" item has no data, so its invalid QVariant clears the category instead of
        // setting one.
        const QVariant picked = categoryBox_->itemData(index);
        container_.notifier(expensesQueryProvider)
            .setCategory(picked.isValid() ? std::optional(picked.toString()) : std::nullopt);
    });
    // Every keystroke, including the clear button, replaces the query, and that reloads the list
    // and the total.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { container_.notifier(expensesQueryProvider).setSearch(text); });
    return card;
}

// For example, choosing Last Month stores it in preset_ and sets the query to the window that
// DatePresets gives for last month, counted from the clock in local time.
void ExpensesScreen::choosePreset(int index)
{
    const auto preset = DatePreset(presetBox_->itemData(index).toInt());
    if (preset == DatePreset::Custom) {
        // Until a range is confirmed the selector keeps showing the preset in force.
        presetBox_->setCurrentIndex(presetBox_->findData(int(preset_)));
        pickCustomRange();
        return;
    }
    preset_ = preset;
    const std::optional<DateWindow> range = DatePresets::range(preset, container_.read(clockProvider)().toLocalTime());
    ExpensesQueryController& query = container_.notifier(expensesQueryProvider);
    // A preset with no window clears both dates, so the query has no date limit.
    if (range)
        query.setRange(range->start, range->end);
    else
        query.setRange(std::nullopt, std::nullopt);
}

void ExpensesScreen::pickCustomRange()
{
    // The picker opens on the first day of the current month through today. For example, on the
    // 17th it starts at the 1st of the same month and ends on the 17th.
    const QDate today = container_.read(clockProvider)().toLocalTime().date();
    const DateRange initial{QDate(today.year(), today.month(), 1), today};
    handOver(container_.read(datePickersProvider)->pickRange(this, initial, kEarliestExpenseDay, kLatestExpenseDay))
        .then(this, [this](const std::optional<DateRange>& picked) {
            if (!picked)
                return;
            // The box moves to Custom only once a range is confirmed.
            preset_ = DatePreset::Custom;
            presetBox_->setCurrentIndex(presetBox_->findData(int(preset_)));
            const DateWindow window = DatePresets::customRange(picked->start, picked->end);
            container_.notifier(expensesQueryProvider).setRange(window.start, window.end);
        });
}

void ExpensesScreen::showRangeLabel()
{
    // An empty label is hidden, so the filter row keeps no space for it.
    const QString label = DatePresets::rangeLabel(container_.read(expensesQueryProvider));
    rangeLabel_->setText(label);
    rangeLabel_->setVisible(!label.isEmpty());
}

void ExpensesScreen::showCategories()
{
    const auto& categories = container_.read(expenseCategoriesProvider);
    const std::optional<QString>& chosen = container_.read(expensesQueryProvider).categoryUuid;
    // The box is rebuilt from scratch on every call, and "All" is always first at index 0.
    categoryBox_->clear();
    categoryBox_->addItem(tr("All"));
    // While the categories are loading or have failed, only "All" is listed.
    if (categories.hasValue() && !categories.hasError()) {
        for (const ExpenseCategory& category : categories.value())
            categoryBox_->addItem(category.title, category.uuid);
    }
    // A chosen category that is gone (or not loaded yet) shows as no entry rather than as "All".
    categoryBox_->setCurrentIndex(chosen ? categoryBox_->findData(*chosen) : 0);
}

void ExpensesScreen::showSummary()
{
    const auto& total = container_.read(expensesTotalProvider);
    const auto& list = container_.read(expensesProvider);
    // A list error counts only once the list has stopped loading.
    const bool listFailed = list.hasError() && !list.isLoading();
    // For example, a loaded total beside a failed list shows the dash, so the total is never shown
    // next to a list that failed.
    const bool totalKnown = total.hasValue() && !total.hasError() && !listFailed;
    total_->setText(totalKnown ? Money::format(total.value()) : QStringLiteral("\u2014"));
    const bool listed = list.hasValue() && !list.hasError();
    entries_->setText(listed ? QString::number(list.value().size()) + tr(" entries") : QString());
}

void ExpensesScreen::openForm(const std::optional<OperationalExpense>& expense)
{
    auto* dialog = new ExpenseFormDialog(container_, expense, this);
    // The dialog frees itself when it closes. open() shows it window-modal and returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ExpensesScreen::openCategories()
{
    auto* dialog = new CategoryDialog(container_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ExpensesScreen::askDelete(const OperationalExpense& expense)
{
    if (!runner_->begin())
        return;
    // The prompt reads as the quoted title, a dash, then the formatted amount.
    const QString text = u'"' + expense.title + QStringLiteral("\" \u2014 ") + Money::format(expense.amountCents);
    auto* confirm = new ConfirmDialog(tr("Delete expense?"), text, tr("Yes, delete"), tr("No"),
                                      ConfirmDialog::Kind::Destructive, this);
    confirm->setObjectName(QStringLiteral("deleteExpenseDialog"));
    // The expense is captured by value, so the deletion does not depend on the table row after the
    // dialog closes.
    runner_->ask(confirm, [this, expense](ConfirmDialog&) {
        // The deletion carries the session's actor. The runner finishes only after the
        // repository's result arrives.
        runner_->after(container_.read(expensesRepositoryProvider)->deleteExpense(expense, sessionActor(container_)),
                       [this] { runner_->finish(); });
    });
}

void ExpensesScreen::exportCsv()
{
    if (!runner_->begin())
        return;
    // The file name is built from today's local date.
    const QString name = ExpensesRepository::csvFileName(container_.read(clockProvider)().toLocalTime().date());
    runner_->after(container_.read(fileDialogsProvider)->saveFile(this, QString(), name, {}),
                   [this](const std::optional<QString>& path) {
                       // A cancelled save dialog ends the action with no message.
                       if (!path) {
                           runner_->finish();
                           return;
                       }
                       // The query in force when the file is written, whatever the page shows.
                       const ExpensesQuery query = container_.read(expensesQueryProvider);
                       // The export runs with the query captured just above and ends with a
                       // success message.
                       runner_->after(container_.read(expensesRepositoryProvider)->exportCsv(query, *path), [this] {
                           runner_->finish(tr("Expenses exported (CSV)."), ActionRunner::Tone::Success);
                       });
                   });
}

}  // namespace virav
