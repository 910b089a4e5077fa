/*
 * Builds a two-tab dialog for one account: a Visit tab that records a visit result or schedules a
 * visit, and a Skiptrace tab that adds a found contact or address. Each tab lists the account's
 * history under its form. Both tabs write through the collections repository's actions and pass
 * the write to afterSave, which starts the shared runner, waits for the write and then clears that
 * tab's fields. While the runner is busy, showBusy disables both save buttons. Each history
 * redraws through showHistory when its provider for this account changes, and the Enter key
 * follows the tab in view through makeTabDefault.
 */
#include "features/collections/actions/field_dialog.h"

#include "core/collections/field_disposition.h"
#include "core/collections/text_trim.h"
#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/history_tiles.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/date_line.h"
#include "features/common/elided_combo_box.h"
#include "features/common/elided_label.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/pick_day.h"
#include "features/common/pill.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace virav {
namespace {

// Starting size handed to resize in the constructor.
constexpr QSize kDialogSize(560, 600);

// Indexes of the two tabs in the order the constructor adds them. makeTabDefault compares the
// current index against these, so the addTab order must stay the same.
enum Tab { VisitTab, SkiptraceTab };

// A stretch before the button pushes it to the row's right edge.
QHBoxLayout* rightAligned(QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

// The history of a tab: nothing while loading or after a failure, the empty text when there are
// no entries, else the entries.
template <class Row, class MakeTile>
void showHistory(const state::AsyncValue<std::vector<Row>>& rows, QLabel* empty, TileListView* list, MakeTile tile)
{
    // Both flags are checked: a value that also carries an error counts as not loaded, so the list
    // and the empty text both hide.
    const bool loaded = rows.hasValue() && !rows.hasError();
    const bool none = loaded && rows.value().empty();
    // For example, two entries give loaded true and none false, so the empty label hides and the
    // list shows two tiles. An empty list gives none true and shows only the label.
    empty->setVisible(none);
    list->setVisible(loaded && !none);
    if (!loaded)
        return;
    // The tiles are rebuilt on each call, one per row, in the provider's order.
    std::vector<Tile> tiles;
    tiles.reserve(rows.value().size());
    for (const Row& row : rows.value())
        tiles.push_back(tile(row));
    list->setTiles(std::move(tiles));
}

}  // namespace

FieldDialog::FieldDialog(state::ProviderContainer& container, const CollectionAccount& account, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      account_(account),
      tabs_(new QTabWidget)
{
    setObjectName(QStringLiteral("FieldDialog"));
    const AppTheme theme = AppTheme::light();
    const QString title = tr("Field \u2014 %1").arg(account.customerName);
    setWindowTitle(title);
    resize(kDialogSize);

    // One line, cut with "…" when the name is long: the dialog keeps its width.
    auto* heading = new ElidedLabel;
    setTextRole(*heading, TextRole::HeadingStrong);
    heading->setFullText(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    auto* close = iconButton(LineIcon::Close, tr("Close"), theme.captionInk, 20);
    close->setObjectName(QStringLiteral("closeButton"));
    auto* header = new QHBoxLayout;
    header->addWidget(heading, 1);
    header->addWidget(close);

    tabs_->setObjectName(QStringLiteral("fieldTabs"));
    tabs_->setDocumentMode(true);
    tabs_->addTab(visitTab(), tr("Visit"));
    tabs_->addTab(skiptraceTab(), tr("Skiptrace"));
    // Each tab's text takes the theme's primary colour.
    for (int tab = 0; tab < tabs_->count(); ++tab)
        tabs_->tabBar()->setTabTextColor(tab, QColor::fromRgba(theme.primary));

    // Each tab saves with its own button and the dialog stays open: no button row.
    body().setSpacing(-1);  // the style's spacing, as a plain column has
    body().addLayout(header);
    body().addWidget(tabs_, 1);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // This is connected after the tabs exist, so the change to the first tab is never received;
    // the direct call below makes Visit's button the default.
    connect(tabs_, &QTabWidget::currentChanged, this, &FieldDialog::makeTabDefault);
    makeTabDefault(VisitTab);
    // Any change to the account's visits runs showVisits. The lambda ignores the value passed and
    // rereads the provider for it.
    container_.listen(
        accountVisitsProvider(account_.uuid), this, [this](const auto&) { showVisits(); }, true);
    container_.listen(
        accountSkiptracesProvider(account_.uuid), this, [this](const auto&) { showSkiptraces(); }, true);
}

QWidget* FieldDialog::visitTab()
{
    const AppTheme theme = AppTheme::light();
    auto* page = new QWidget;
    // Record result starts checked, matching recordMode_'s initial true and the record form being
    // the one shown.
    recordChip_ = new Chip(tr("Record result"), theme.primary, page);
    recordChip_->setObjectName(QStringLiteral("recordMode"));
    recordChip_->setChecked(true);
    scheduleChip_ = new Chip(tr("Schedule"), theme.primary, page);
    scheduleChip_->setObjectName(QStringLiteral("scheduleMode"));
    // Both chips join one button group, whose buttonToggled signal below drives the mode.
    auto* modes = new QButtonGroup(page);
    recordChip_->joinChoice(*modes);
    scheduleChip_->joinChoice(*modes);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(8);
    modeRow->addWidget(recordChip_);
    modeRow->addWidget(scheduleChip_);
    modeRow->addStretch();

    // Area is prefilled from the account's stored area, or left empty when there is none.
    area_ = new QLineEdit(account_.area.value_or(QString()), page);
    area_->setObjectName(QStringLiteral("area"));

    auto* record = new QWidget;
    fieldDisposition_ = new ElidedComboBox(record);
    fieldDisposition_->setObjectName(QStringLiteral("fieldDisposition"));
    for (const QString& code : FieldDisposition::codes())
        fieldDisposition_->addItem(FieldDisposition::label(code), code);
    notes_ = textArea(2, record);
    notes_->setObjectName(QStringLiteral("notes"));
    signedPtp_ = new QCheckBox(tr("Secured signed PTP / arrangement"), record);
    signedPtp_->setObjectName(QStringLiteral("signedPtp"));
    auto* recordLayout = new QVBoxLayout(record);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    recordLayout->setSpacing(12);
    recordLayout->addWidget(labelled(tr("Field disposition"), fieldDisposition_));
    recordLayout->addWidget(labelled(tr("Result / notes"), notes_));
    recordLayout->addWidget(signedPtp_);

    auto* schedule = new QWidget;
    // Hidden at start because record mode is the default; setRecordMode swaps which of the two
    // forms is visible.
    schedule->hide();
    scheduleDate_ =
        new DateLine({.empty = tr("Schedule date"), .prefix = tr("Scheduled"), .field = tr("schedule date")}, schedule);
    scheduleDate_->setObjectName(QStringLiteral("scheduleDate"));
    auto* scheduleLayout = new QVBoxLayout(schedule);
    scheduleLayout->setContentsMargins(0, 0, 0, 0);
    scheduleLayout->addWidget(scheduleDate_);
    // Only the form of the chosen mode takes room: the page is as tall as what it shows.
    recordForm_ = record;
    scheduleForm_ = schedule;
    saveVisit_ = new QPushButton(tr("Save Result"), page);
    saveVisit_->setObjectName(QStringLiteral("saveVisit"));
    noVisits_ = styledLabel(tr("No visits yet."), TextRole::Label, TextTone::Hint, page);
    noVisits_->setObjectName(QStringLiteral("noVisits"));
    visits_ = new TileListView(page);
    visits_->setObjectName(QStringLiteral("visitHistory"));
    visits_->setFitsContents(true);

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addLayout(modeRow);
    layout->addWidget(labelled(tr("Area"), area_));
    layout->addWidget(recordForm_);
    layout->addWidget(scheduleForm_);
    layout->addLayout(rightAligned(saveVisit_));
    layout->addWidget(divider());
    layout->addWidget(sectionHeading(tr("History")));
    layout->addWidget(noVisits_);
    layout->addWidget(visits_);
    layout->addStretch();

    // Whatever checks a chip (a click, Space, assistive technology) switches the mode.
    connect(modes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* chip, bool checked) {
        // buttonToggled also fires for the chip losing its check, so only the newly checked chip
        // sets the mode.
        if (checked)
            setRecordMode(chip == recordChip_);
    });
    connect(scheduleDate_, &DateLine::pickRequested, this, [this] {
        // Schedule dates use DayLimits::visitSchedule from the clock's current time, rather than
        // the around-today limits used elsewhere.
        pickDay(container_, this, DayLimits::visitSchedule(container_.read(clockProvider)()),
                [this](const QDateTime& day) { scheduleDate_->setDate(day); });
    });
    connect(saveVisit_, &QPushButton::clicked, this, &FieldDialog::saveVisit);
    // The tab receives the page wrapped by scrollingColumn, so a long history scrolls inside the
    // tab.
    return scrollingColumn(page);
}

QWidget* FieldDialog::skiptraceTab()
{
    auto* page = new QWidget;
    foundContact_ = new QLineEdit(page);
    foundContact_->setObjectName(QStringLiteral("foundContact"));
    foundAddress_ = new QLineEdit(page);
    foundAddress_->setObjectName(QStringLiteral("foundAddress"));
    source_ = new QLineEdit(page);
    source_->setObjectName(QStringLiteral("source"));
    addSkiptrace_ = new QPushButton(tr("Add Skiptrace"), page);
    addSkiptrace_->setObjectName(QStringLiteral("addSkiptrace"));
    noSkiptraces_ = styledLabel(tr("No skiptrace info yet."), TextRole::Label, TextTone::Hint, page);
    noSkiptraces_->setObjectName(QStringLiteral("noSkiptraces"));
    skiptraces_ = new TileListView(page);
    skiptraces_->setObjectName(QStringLiteral("skiptraceHistory"));
    skiptraces_->setFitsContents(true);

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addWidget(labelled(tr("Found contact number"), foundContact_));
    layout->addWidget(labelled(tr("Found address"), foundAddress_));
    layout->addWidget(labelled(tr("Source (e.g. neighbor, barangay)"), source_));
    layout->addLayout(rightAligned(addSkiptrace_));
    layout->addWidget(divider());
    layout->addWidget(sectionHeading(tr("History")));
    layout->addWidget(noSkiptraces_);
    layout->addWidget(skiptraces_);
    layout->addStretch();
    // The Skiptrace tab has no mode: its single button always adds a skiptrace entry.
    connect(addSkiptrace_, &QPushButton::clicked, this, &FieldDialog::saveSkiptrace);
    return scrollingColumn(page);
}

void FieldDialog::makeTabDefault(int tab)
{
    // Enter saves the form in view.
    saveVisit_->setDefault(tab == VisitTab);
    // Only the button of the tab index passed in is default, so Enter in the Visit tab never adds
    // a skiptrace.
    addSkiptrace_->setDefault(tab == SkiptraceTab);
}

void FieldDialog::setRecordMode(bool record)
{
    // saveVisit reads recordMode_, not the chips, to decide what to send.
    recordMode_ = record;
    recordForm_->setVisible(record);
    scheduleForm_->setVisible(!record);
    saveVisit_->setText(record ? tr("Save Result") : tr("Schedule Visit"));
}

void FieldDialog::showBusy(bool busy)
{
    saveVisit_->setEnabled(!busy);
    addSkiptrace_->setEnabled(!busy);
}

void FieldDialog::afterSave(QFuture<void> write, std::function<void()> saved)
{
    // begin refuses while the runner is already busy; the write is then not awaited here and the
    // clearing callback never runs.
    if (!runner().begin())
        return;
    // finish comes before saved, so the buttons are enabled again by the time the fields are
    // cleared.
    runner().after(std::move(write), [this, saved = std::move(saved)] {
        runner().finish();
        saved();
    });
}

void FieldDialog::saveVisit()
{
    // isBusy drops a second click or Enter press while a write is in flight.
    if (isBusy())
        return;
    // Only schedule mode needs a date; record mode sends none.
    if (!recordMode_ && !scheduleDate_->date()) {
        messageBar().warning(tr("Pick a schedule date."));
        return;
    }
    VisitInput visit;
    // Area is sent in both modes, as the optional givenText yields.
    visit.area = givenText(area_->text());
    if (recordMode_) {
        visit.fieldDisposition = fieldDisposition_->currentData().toString();
        visit.result = givenText(notes_->toPlainText());
        visit.signedPromise = signedPtp_->isChecked();
    } else {
        // The result box is hidden in this mode: what it holds is not sent.
        visit.scheduledDate = scheduleDate_->date();
    }
    // Both modes go through scheduleVisit, with VisitInput carrying either the result fields or
    // the scheduled date. After the write only the notes clear: area, disposition, the checkbox
    // and the date stay for the next entry.
    afterSave(container_.read(collectionsRepositoryProvider)
                  ->actions()
                  .scheduleVisit(account_, sessionActor(container_), visit),
              [this] { notes_->clear(); });
}

void FieldDialog::saveSkiptrace()
{
    if (isBusy())
        return;
    // Either a contact or an address is enough; a source alone is refused.
    const auto contact = givenText(foundContact_->text());
    const auto address = givenText(foundAddress_->text());
    if (!contact && !address) {
        messageBar().warning(tr("Enter a found contact or address."));
        return;
    }
    // addSkiptrace takes the address before the contact, the reverse of the order they are read
    // above.
    afterSave(container_.read(collectionsRepositoryProvider)
                  ->actions()
                  .addSkiptrace(account_, sessionActor(container_), address, contact, givenText(source_->text())),
              [this] {
                  // All three fields clear after the write, so the next entry starts empty.
                  foundContact_->clear();
                  foundAddress_->clear();
                  source_->clear();
              });
}

void FieldDialog::showVisits()
{
    // Each visit row becomes a tile through compactVisitTile; skiptraces use skiptraceTile in the
    // same way.
    showHistory(container_.read(accountVisitsProvider(account_.uuid)), noVisits_, visits_, &compactVisitTile);
}

void FieldDialog::showSkiptraces()
{
    showHistory(container_.read(accountSkiptracesProvider(account_.uuid)), noSkiptraces_, skiptraces_, &skiptraceTile);
}

}  // namespace virav
