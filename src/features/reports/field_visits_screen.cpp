/*
 * Builds the field visits screen: titles, a row of status chips, and a card in which a
 * LoadStateView shows the tile list, a loading or error state, or the empty block. The chips and
 * fieldStatusProvider stay in step both ways: checking a chip writes the provider, and the
 * provider's listener checks the matching chip, so a filter chosen earlier shows again when the
 * screen is rebuilt. buildAllVisits watches that filter, so a new choice re-queries the visits,
 * and the allVisitsProvider listener then calls showVisits to turn them into tiles. makeChips runs
 * before the listeners are registered because showFilter dereferences chips_.
 */
#include "features/reports/field_visits_screen.h"

#include "core/collections/visit_status.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/pill.h"
#include "features/common/screen_titles.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"
#include "features/reports/report_providers.h"
#include "features/reports/visit_tile.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kVisitsEmptyIconSize = 48;

// The chips in order, each with the filter it sets (none: every status).
struct VisitFilterChip {
    // Untranslated source text: QT_TRANSLATE_NOOP only marks it under the "FieldVisitsScreen"
    // context, which is the context tr() uses in makeChips, where the chip caption is translated.
    const char* label;
    std::optional<QString> status;
};

// Built once on first call and shared. The chip ids in makeChips are indices into this vector, so
// the toggle handler and showFilter depend on its order; for example "Completed" is id 2.
const std::vector<VisitFilterChip>& visitFilterChips()
{
    static const std::vector<VisitFilterChip> chips{
        {QT_TRANSLATE_NOOP("FieldVisitsScreen", "All"), std::nullopt},
        {QT_TRANSLATE_NOOP("FieldVisitsScreen", "Scheduled"), VisitStatus::kScheduled},
        {QT_TRANSLATE_NOOP("FieldVisitsScreen", "Completed"), VisitStatus::kCompleted},
        {QT_TRANSLATE_NOOP("FieldVisitsScreen", "Cancelled"), VisitStatus::kCancelled},
    };
    return chips;
}

// Built without a parent and passed to LoadStateView as the empty-state widget; its icon, title
// and hint sit between two stretches, so they stay vertically centred.
QWidget* visitsEmptyState()
{
    const AppTheme& theme = AppTheme::light();
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("visitsEmpty"));
    auto* icon = new QLabel(empty);
    icon->setPixmap(lineIcon(LineIcon::LocationOff, QColor::fromRgba(theme.hintInk), kVisitsEmptyIconSize)
                        .pixmap(kVisitsEmptyIconSize, kVisitsEmptyIconSize));
    icon->setAccessibleName(QCoreApplication::translate("FieldVisitsScreen", "No field visits"));
    auto* title = styledLabel(QCoreApplication::translate("FieldVisitsScreen", "No field visits."), TextRole::Body,
                              TextTone::Caption, empty);
    auto* hint =
        styledLabel(QCoreApplication::translate("FieldVisitsScreen", "Schedule visits from an account's Field button."),
                    TextRole::Caption, TextTone::Hint, empty);
    // Unlike the icon and title, the hint is added without an alignment and fills the width, so it
    // wraps and centres its own text.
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

FieldVisitsScreen::FieldVisitsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      list_(new TileListView)
{
    setObjectName(QStringLiteral("FieldVisitsScreen"));
    list_->setObjectName(QStringLiteral("visitsList"));
    list_->setAccessibleName(tr("Field visits"));
    // The list is the content and the empty block is the empty state; showVisits decides which one
    // appears through follow().
    states_ = new LoadStateView(list_, visitsEmptyState());
    states_->setObjectName(QStringLiteral("visitsStates"));

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addLayout(
        makeScreenTitles(tr("Field Visitation"), tr("Scheduled and completed field visits."), this).layout);
    layout->addWidget(makeChips());

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("visitsCard"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* cardLayout = new QVBoxLayout(card);
    setLayoutMargins(*cardLayout, Space::Tight);
    cardLayout->addWidget(states_);
    layout->addWidget(card, 1);

    // Each change of the filter checks the matching chip, including a filter set from outside this
    // screen; this needs chips_, which makeChips created above.
    container_.listen(
        fieldStatusProvider, this, [this](const std::optional<QString>& status) { showFilter(status); }, true);
    container_.listen(allVisitsProvider, this, [this](const auto&) { showVisits(); });
    // Shows the current state of the visits at once rather than waiting for the provider to
    // change.
    showVisits();
}

QWidget* FieldVisitsScreen::makeChips()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("visitFilterChips"));
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    chips_ = new QButtonGroup(row);
    const quint32 onColour = AppTheme::light().primary;
    // Counts from 0 in chip order, so id i stands for visitFilterChips()[i].
    int id = 0;
    for (const VisitFilterChip& entry : visitFilterChips()) {
        auto* chip = new Chip(tr(entry.label), onColour, row);
        // The "All" chip has no status and falls back to "all", giving visitChip_all.
        chip->setObjectName(QStringLiteral("visitChip_%1").arg(entry.status.value_or(QStringLiteral("all"))));
        chip->joinChoice(*chips_, id++);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    // Whatever checks a chip (a click, Space, assistive technology) sets the filter.
    connect(chips_, &QButtonGroup::idToggled, this, [this](int chosen, bool checked) {
        // idToggled also fires for the chip that is turned off; only the chip turned on sets the
        // filter.
        if (!checked)
            return;
        const std::optional<QString>& status = visitFilterChips().at(size_t(chosen)).status;
        // Skips the write when the provider already holds this status, which happens when
        // showFilter checks a chip in answer to the provider itself.
        if (container_.read(fieldStatusProvider) != status)
            container_.notifier(fieldStatusProvider).set(status);
    });
    return row;
}

void FieldVisitsScreen::showFilter(const std::optional<QString>& status)
{
    const std::vector<VisitFilterChip>& entries = visitFilterChips();
    for (size_t i = 0; i < entries.size(); ++i) {
        // nullopt matches only "All". A status that no chip carries checks nothing and leaves the
        // chips as they are.
        if (entries[i].status == status)
            chips_->button(int(i))->setChecked(true);
    }
}

void FieldVisitsScreen::showVisits()
{
    const auto& visits = container_.read(allVisitsProvider);
    // follow chooses the visible state from the load state and counts an empty list as the empty
    // state.
    states_->follow(visits, [](const std::vector<VisitEntry>& entries) { return entries.empty(); });
    // Tiles are rebuilt only when there are entries to show; while loading, on error or for an
    // empty list the old tiles are left in place.
    if (!visits.hasValue() || states_->showing() != LoadStateView::Showing::Content)
        return;
    std::vector<Tile> tiles;
    tiles.reserve(visits.value().size());
    for (const VisitEntry& entry : visits.value())
        tiles.push_back(VisitTile::of(entry));
    list_->setTiles(std::move(tiles));
}

}  // namespace virav
