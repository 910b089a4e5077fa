/*
 * Builds the calendar page: a header, a chip per event kind, a card with the month grid and a card
 * listing the selected day's events. Following a month listens to calendarEventsProvider for its
 * first day. Each value it sends goes to takeEvents, which groups the events per day on the thread
 * pool and keeps the result in groups_. showEvents hands those groups, minus hidden kinds, to the
 * grid, and showDay rebuilds the day's tiles from them. Opening a tile asks the accounts query for
 * the account before the screen link opens it.
 */
#include "features/calendar/calendar_screen.h"

#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/calendar/calendar_providers.h"
#include "features/calendar/event_calendar.h"
#include "features/calendar/event_kind_look.h"
#include "features/common/flow_layout.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/screen_links.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"

#include <QEvent>
#include <QFrame>
#include <QFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace virav {
namespace {

// The two shares are stretch factors for the row that holds both cards.
constexpr int kGridShare = 3;  // the grid card takes three fifths of the row, the day card two
constexpr int kDayShare = 2;
constexpr int kEventTileIconSize = 20;

// Maps any day to the first of its month, for example the 17th to the 1st, so every day of a month
// reaches the same member of the events family.
QDate firstOfShownMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

// The card is created without a parent and becomes a child of the widget whose layout it is added
// to.
QFrame* calendarCard(const QString& name)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setProperty(AppTheme::kCardProperty, true);
    return card;
}

Tile eventTile(const CalendarEvent& event, bool opens)
{
    const AppTheme& theme = AppTheme::light();
    const EventKindLook look = EventKindLook::of(event.type, theme);
    Tile tile;
    tile.icon = look.icon;
    tile.iconColor = look.color;
    tile.iconSize = kEventTileIconSize;
    tile.title = event.title;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.bodyStrong;
    tile.lines.push_back({event.subtitle, theme.hintInk, theme.caption});
    // The amount shows only when present and at least one cent; a zero or negative amount leaves
    // the tile without trailing text.
    if (event.amountCents && *event.amountCents >= 1) {
        tile.trailing = Money::format(*event.amountCents);
        tile.trailingColor = look.color;
        tile.trailingStyle = theme.bodyStrong;
    }
    tile.accent = look.color;
    // The chevron appears only when an open-account link exists and the event names an account,
    // matching what openEvent will act on.
    tile.chevron = opens && event.accountUuid.has_value();
    return tile;
}

}  // namespace

CalendarScreen::CalendarScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container)
{
    setObjectName(QStringLiteral("CalendarScreen"));
    // The clock provider is read as a callable, and today is taken from it once, when the page is
    // built.
    const QDate today = container_.read(clockProvider)().date();
    selected_ = today;
    // The month is asked for before the widgets are built, so that its read runs meanwhile.
    container_.read(calendarEventsProvider(firstOfShownMonth(today)));

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout, Space::Large);
    layout->addWidget(makeHeader());
    layout->addWidget(makeChips());
    auto* row = new QHBoxLayout;
    setLayoutSpacing(*row, Space::Large);
    row->addWidget(makeGridCard(), kGridShare);
    row->addWidget(makeDayCard(), kDayShare);
    layout->addLayout(row, 1);
    messageBar_ = new MessageBar(this);
    messageBar_->setObjectName(QStringLiteral("calendarMessageBar"));

    calendar_->setToday(today);
    calendar_->setSelectedDate(today);
    // Turning the grid's page follows the month shown; a selection also follows its own month,
    // because a day can be picked from an adjacent month.
    connect(calendar_, &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { followMonth(QDate(year, month, 1)); });
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
        selected_ = calendar_->selectedDate();
        followMonth(selected_);
        showDay();
    });
    // Called after the signals are connected, this starts listening for today's month.
    followMonth(today);
}

QWidget* CalendarScreen::makeHeader()
{
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Tight);
    QLabel* title = styledLabel(tr("Calendar"), TextRole::Title, header);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    QLabel* subtitle =
        styledLabel(tr("Follow-ups, PTP, field visits, arrangements & leave by date."), TextRole::Subtitle, header);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    return header;
}

QWidget* CalendarScreen::makeChips()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("kindChips"));
    // The flow layout wraps the chips onto new rows when the page narrows.
    auto* flow = new FlowLayout(row, space(Space::Small), space(Space::Small));
    flow->setContentsMargins(0, 0, 0, 0);
    // One chip per event kind, each checked at the start so no kind is hidden; chips_ keeps them
    // by kind code.
    for (const QString& kind : CalendarEventType::codes()) {
        auto* chip = new Chip(CalendarEventType::label(kind), EventKindLook::of(kind, AppTheme::light()).color, row);
        chip->setObjectName(kind + QStringLiteral("Chip"));
        chip->setColorDot(true);
        chip->setChecked(true);
        chip->setAccessibleName(CalendarEventType::label(kind));
        connect(chip, &Chip::toggled, this, [this, kind](bool shown) { toggleKind(kind, shown); });
        flow->addWidget(chip);
        chips_[kind] = chip;
    }
    return row;
}

QWidget* CalendarScreen::makeGridCard()
{
    QFrame* card = calendarCard(QStringLiteral("gridCard"));
    auto* layout = new QVBoxLayout(card);
    setLayoutMargins(*layout, Space::Medium);
    calendar_ = new EventCalendar(card);
    calendar_->setObjectName(QStringLiteral("eventCalendar"));
    layout->addWidget(calendar_);
    return card;
}

QWidget* CalendarScreen::makeDayCard()
{
    QFrame* card = calendarCard(QStringLiteral("dayCard"));
    auto* layout = new QVBoxLayout(card);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);
    dayHeader_ = styledLabel(QString(), TextRole::SectionHeading, card);
    dayHeader_->setObjectName(QStringLiteral("dayHeader"));
    dayHeader_->setWordWrap(true);
    layout->addWidget(dayHeader_);
    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    setSurface(*divider, Surface::Rule);
    layout->addWidget(divider);

    tiles_ = new TileListView;
    tiles_->setObjectName(QStringLiteral("dayTiles"));
    tiles_->setAccessibleName(tr("Events of the day"));
    // The filter lets the keyboard open the current tile, as in eventFilter.
    tiles_->installEventFilter(this);
    connect(tiles_, &QListView::clicked, this, [this](const QModelIndex& index) { openEvent(index.row()); });
    QLabel* nothing = styledLabel(tr("Nothing scheduled."), TextRole::Body, TextTone::Caption);
    nothing->setObjectName(QStringLiteral("nothingScheduled"));
    nothing->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    dayState_ = new LoadStateView(tiles_, nothing, card);
    dayState_->setObjectName(QStringLiteral("dayState"));
    layout->addWidget(dayState_, 1);
    return card;
}

void CalendarScreen::followMonth(QDate day)
{
    const QDate month = firstOfShownMonth(day);
    // A new day within the month already followed returns here, so it neither subscribes again nor
    // regroups.
    if (month == month_)
        return;
    month_ = month;
    // A month already visited answers at once from what was kept.
    monthEvents_ = container_.listen(
        calendarEventsProvider(month_),
        [this](const state::AsyncValue<std::vector<CalendarEvent>>& value) { takeEvents(value); }, true);
}

void CalendarScreen::takeEvents(const state::AsyncValue<std::vector<CalendarEvent>>& value)
{
    using Groups = std::shared_ptr<const CalendarDayGroups>;
    // grouping_ rises with every value, loading and error included. A job started at 5 finds 6
    // after a later value and is dropped.
    const quint64 grouping = ++grouping_;
    // An error counts only once loading has ended. Groups already held are kept and marked failed;
    // with none, groups_ becomes a plain failure.
    if (value.hasError() && !value.isLoading()) {
        groups_ = value.hasValue() ? groups_.failed(value.error()) : state::AsyncValue<Groups>::failure(value.error());
        showEvents();
        return;
    }
    if (value.isLoading()) {
        // A new month shows its spinner; a month read again keeps its markers until the new list.
        groups_ = value.hasValue() ? groups_.reloading() : state::AsyncValue<Groups>::loading();
        showEvents();
        return;
    }
    // Three months hold tens of thousands of events: grouped on the thread pool, so the window
    // keeps answering, and shown when done unless a newer list came meanwhile. The job and the
    // groups share the list, which nobody changes, rather than taking copies of its events.
    groups_ = groups_.reloading();
    // While the job runs, the previous groups stay shown, marked as reloading.
    showEvents();
    // makeReadyFuture with Launch::Async runs the grouping on the thread pool. The lambda captures
    // the shared list, not a copy of its events.
    handOver(QtFuture::makeReadyFuture().then(QtFuture::Launch::Async, [events = value.sharedValue()] {
        return std::make_shared<const CalendarDayGroups>(events);
    })).then(this, [this, grouping](const Groups& groups) {
        if (grouping != grouping_)
            return;
        groups_ = state::AsyncValue<Groups>::data(groups);
        showEvents();
    });
}

void CalendarScreen::showEvents()
{
    // A failed load leaves no markers and says so in the day card, never as an empty day.
    const bool usable = groups_.hasValue() && !(groups_.hasError() && !groups_.isLoading());
    // The days are built with hidden_, so toggled-off kinds drop from both the grid and the day
    // list that showDay reads.
    calendar_->setDays(usable ? CalendarDays(groups_.value(), hidden_) : CalendarDays());
    showDay();
}

void CalendarScreen::showDay()
{
    // The fixed English locale keeps the weekday and month names the same whatever the system
    // locale, in the pattern weekday, short month, day, year.
    dayHeader_->setText(QLocale(QLocale::English).toString(selected_, QStringLiteral("dddd, MMM d, yyyy")));
    // dayEvents_ holds the rows behind the tiles, and openEvent indexes into it, so it must be
    // replaced together with the tiles.
    dayEvents_ = calendar_->days().dayList(selected_);
    const bool opens = ScreenLinks::has(container_.read(screenLinksProvider).openAccount);
    std::vector<Tile> tiles;
    for (const CalendarEvent& event : dayEvents_)
        tiles.push_back(eventTile(event, opens));
    tiles_->setTiles(std::move(tiles));
    // The emptiness test looks at the selected day's list, not the whole month.
    dayState_->follow(groups_, [this](const std::shared_ptr<const CalendarDayGroups>&) { return dayEvents_.empty(); });
}

// Toggling only changes the hidden set and redraws from the groups already held; nothing is read
// again.
void CalendarScreen::toggleKind(const QString& kind, bool shown)
{
    if (shown)
        hidden_.remove(kind);
    else
        hidden_.insert(kind);
    showEvents();
}

void CalendarScreen::openEvent(int row)
{
    // currentIndex gives row -1 when no tile is current; that case, rows past the list and events
    // without an account all do nothing.
    if (row < 0 || std::size_t(row) >= dayEvents_.size() || !dayEvents_[std::size_t(row)].accountUuid)
        return;
    // The link is copied here so the continuation still holds it when the account arrives.
    const auto open = container_.read(screenLinksProvider).openAccount;
    if (!ScreenLinks::has(open))
        return;
    // The engine decides whether the account may be opened, by the user as stored now: an event the
    // list still showed after a change of scope is refused with the reason in the message bar.
    handOver(container_.read(calendarAccountsProvider)
                 ->accountFor(*dayEvents_[std::size_t(row)].accountUuid, sessionActor(container_)))
        .then(this,
              [this, open](const std::optional<CollectionAccount>& account) {
                  // An empty answer opens nothing; a refusal arrives through onFailed instead.
                  if (account)
                      open(container_, this, account->id);
              })
        .onFailed(this, [this](const std::exception& error) { messageBar_->error(QString::fromUtf8(error.what())); });
}

bool CalendarScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Return, Enter and Space open the current tile, and the event is consumed so the list does
    // not also handle it.
    if (watched == tiles_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            openEvent(tiles_->currentIndex().row());
            return true;
        }
    }
    // Every other event is passed on to the default filter.
    return QWidget::eventFilter(watched, event);
}

}  // namespace virav
