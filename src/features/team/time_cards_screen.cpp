#include "features/team/time_cards_screen.h"

#include "core/providers/clock_provider.h"
#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/team/duration_text.h"
#include "core/team/team_access.h"
#include "core/theme/app_theme.h"
#include "features/common/action_runner.h"
#include "features/common/flow_layout.h"
#include "features/common/focus_parking.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/screen_titles.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"
#include "features/team/manual_time_card_dialog.h"
#include "features/team/team_providers.h"
#include "features/team/team_texts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>
#include <vector>

namespace virav {
namespace {

constexpr int kClockIconSize = 18;
// A worked-hours chip's name, cut beyond this width so a chip fits the smallest window.
constexpr int kWorkedNameMaxWidth = 260;

std::optional<QString> cardsKeyFor(const User& user)
{
    if (team_access::isManager(user.role))
        return std::nullopt;
    return user.uuid;
}

Tile timeCardTile(const TimeCard& card, bool withName, const team_texts::StaffNames& names,
                  team_texts::CardTimes& cardTimes, team_texts::Durations& durations)
{
    const AppTheme theme = AppTheme::light();
    Tile tile;
    const bool open = !card.clockOut.has_value();
    tile.icon = open ? LineIcon::Timer : LineIcon::CheckCircle;
    tile.iconColor = open ? theme.warning : theme.success;
    const QString times = cardTimes.of(card.clockIn) + QStringLiteral("  \u2192  ") +
                          (open ? QObject::tr("open") : cardTimes.of(*card.clockOut));
    if (withName) {
        tile.title = names.of(card.userUuid);
        tile.titleStyle = theme.bodyStrong;
        tile.lines.push_back({times, theme.ink, theme.body});
    } else {
        tile.title = times;
        tile.titleStyle = theme.body;
    }
    tile.titleColor = theme.ink;
    if (card.note && !card.note->isEmpty())
        tile.lines.push_back({*card.note, theme.hintInk, theme.caption});
    if (card.source == QStringLiteral("manual")) {
        tile.tag = QObject::tr("manual");
        tile.tagColor = theme.hintInk;
    }
    tile.trailing = open ? QStringLiteral("\u2014") : durations.of(card.clockIn.secsTo(*card.clockOut));
    tile.trailingColor = theme.ink;
    return tile;
}

// Every card's tile, with its owner's name for a manager. Touches no widget: a year of cards is
// built on the thread pool.
std::vector<Tile> timeCardTiles(const std::vector<TimeCard>& cards, bool withNames, const team_texts::StaffNames& names)
{
    team_texts::CardTimes cardTimes;
    team_texts::Durations durations;
    std::vector<Tile> tiles;
    tiles.reserve(cards.size());
    for (const TimeCard& card : cards)
        tiles.push_back(timeCardTile(card, withNames, names, cardTimes, durations));
    return tiles;
}

bool noCards(const std::vector<TimeCard>& cards)
{
    return cards.empty();
}

QWidget* timeCardsEmpty()
{
    auto* empty = new QWidget;
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    layout->addWidget(styledLabel(QObject::tr("No time cards yet."), TextRole::Lead, empty), 0, Qt::AlignHCenter);
    layout->addStretch();
    return empty;
}

}  // namespace

TimeCardsScreen::TimeCardsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container)
{
    setObjectName(QStringLiteral("TimeCardsScreen"));
    page_ = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page_);
    setLayoutMargins(*pageLayout, Space::Section, Space::XLarge);
    setLayoutSpacing(*pageLayout, Space::Medium);
    pageLayout->addWidget(makeHeader());

    banner_ = styledLabel(QString(), TextRole::Label, TextTone::Success, page_);
    banner_->setObjectName(QStringLiteral("clockedInBanner"));
    banner_->setWordWrap(true);
    // A band with room around its words, as the other banners: a bare tint reads as selected text.
    banner_->setContentsMargins(space(Space::Medium), space(Space::Regular), space(Space::Medium),
                                space(Space::Regular));
    setSurface(*banner_, Surface::SuccessBanner);
    banner_->hide();
    pageLayout->addWidget(banner_);

    list_ = new TileListView;
    list_->setObjectName(QStringLiteral("timeCardList"));
    list_->setAccessibleName(tr("Time cards"));
    states_ = new LoadStateView(list_, timeCardsEmpty(), page_);
    states_->setObjectName(QStringLiteral("timeCardsState"));
    pageLayout->addWidget(states_, 1);
    pageLayout->addWidget(makeWorkedHours());

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(page_);
    messageBar_ = new MessageBar(this);
    messageBar_->setObjectName(QStringLiteral("messageBar"));
    runner_ = new ActionRunner(*messageBar_, this);
    connect(runner_, &ActionRunner::busyChanged, this, [this](bool busy) { setBusyKeepingFocus(*clock_, busy); });

    container_.listen(
        sessionProvider, this, [this](const std::optional<User>&) { followSession(); }, true);
}

QWidget* TimeCardsScreen::makeHeader()
{
    auto* header = new QWidget(page_);
    auto* row = new QHBoxLayout(header);
    setLayoutMargins(*row, Space::None);
    setLayoutSpacing(*row, Space::Medium);
    const ScreenTitles titles = makeScreenTitles(tr("Time Cards"), QString(), header);
    subtitle_ = titles.subtitle;
    row->addLayout(titles.layout, 1);

    manual_ = new QPushButton(tr("Manual entry"), header);
    manual_->setObjectName(QStringLiteral("manualEntryButton"));
    manual_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    manual_->setIcon(lineIcon(LineIcon::Edit, QColor::fromRgba(AppTheme::light().primary), kClockIconSize));
    row->addWidget(manual_, 0, Qt::AlignVCenter);
    clock_ = new QPushButton(header);
    clock_->setObjectName(QStringLiteral("clockButton"));
    clock_->setIconSize(QSize(kClockIconSize, kClockIconSize));
    row->addWidget(clock_, 0, Qt::AlignVCenter);
    connect(manual_, &QPushButton::clicked, this, &TimeCardsScreen::openManualEntry);
    connect(clock_, &QPushButton::clicked, this, &TimeCardsScreen::toggleClock);
    clock_->installEventFilter(this);
    return header;
}

QWidget* TimeCardsScreen::makeWorkedHours()
{
    worked_ = new QWidget(page_);
    worked_->setObjectName(QStringLiteral("workedHours"));
    auto* layout = new QVBoxLayout(worked_);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    layout->addWidget(divider(worked_));
    layout->addWidget(sectionHeading(tr("Worked hours (completed cards)"), worked_));
    auto* chips = new QWidget(worked_);
    workedChips_ = new FlowLayout(chips, space(Space::Small), space(Space::Small));
    layout->addWidget(chips);
    worked_->hide();
    return worked_;
}

bool TimeCardsScreen::isManager() const
{
    return user_ && team_access::isManager(user_->role);
}

// The lists to show depend on who is signed in: a manager's are everyone's.
void TimeCardsScreen::followSession()
{
    user_ = container_.read(sessionProvider);
    cards_ = {};
    openCardWatch_ = {};
    staffWatch_ = {};
    workedWatch_ = {};
    openCard_.reset();
    page_->setVisible(user_.has_value());
    if (!user_)
        return;
    const bool manager = isManager();
    subtitle_->setText(manager ? tr("All staff time cards. Clock in/out below.")
                               : tr("Your time cards. Clock in/out below."));
    manual_->setVisible(manager);
    // The short staff list is asked for first, so that it has arrived when the cards do and the
    // long list of tiles is built once, with its names.
    staffWatch_ = container_.listen(
        staffProvider, [this](const auto&) { showCards(); }, true);
    cards_ = container_.listen(
        timeCardsProvider(cardsKeyFor(*user_)), [this](const auto&) { showCards(); }, true);
    openCardWatch_ = container_.listen(
        openCardProvider, [this](const auto&) { showOpenCard(); }, true);
    workedWatch_ = container_.listen(
        workedHoursProvider, [this](const auto&) { showWorkedHours(); }, true);
}

void TimeCardsScreen::showCards()
{
    // Whatever an earlier build of the tiles brings is out of date from here on.
    const quint64 build = ++tilesBuild_;
    if (!user_)
        return;
    const auto& cards = container_.read(timeCardsProvider(cardsKeyFor(*user_)));
    // Until the new tiles are in, the page keeps what it shows: the spinner on a first load, the
    // cards read before on a reload.
    if (!cards.hasValue() || (cards.hasError() && !cards.isLoading()))
        states_->follow(cards, noCards);
    if (!cards.hasValue())
        return;
    const auto& staff = container_.read(staffProvider);
    // A year of cards is tens of thousands of tiles, each with its times written out: made on the
    // thread pool, so the window keeps answering meanwhile.
    handOver(QtConcurrent::run([cards = cards.value(),
                                names = team_texts::StaffNames(staff.hasValue() ? staff.value() : std::vector<User>()),
                                manager = isManager()] {
        return std::make_shared<std::vector<Tile>>(timeCardTiles(cards, manager, names));
    })).then(this, [this, build](const std::shared_ptr<std::vector<Tile>>& tiles) {
        if (build != tilesBuild_ || !user_)
            return;
        // Made for this list alone: moved in rather than copied.
        list_->setTiles(std::move(*tiles));
        states_->follow(container_.read(timeCardsProvider(cardsKeyFor(*user_))), noCards);
    });
    showWorkedHours();
}

void TimeCardsScreen::showOpenCard()
{
    const auto& open = container_.read(openCardProvider);
    // Until it is known, the user counts as not clocked in; the store refuses a second card.
    openCard_ = open.hasValue() ? open.value() : std::nullopt;
    const AppTheme theme = AppTheme::light();
    if (openCard_) {
        clock_->setText(tr("Clock Out"));
        clock_->setIcon(lineIcon(LineIcon::Logout, QColor::fromRgba(theme.surface), kClockIconSize));
        setButtonStyle(*clock_, AppTheme::kDangerButton);
        const QDateTime now = container_.read(clockProvider)();
        banner_->setText(
            tr("Clocked in since %1 \u2014 %2 so far")
                .arg(team_texts::cardTime(openCard_->clockIn), durationText(openCard_->clockIn.secsTo(now))));
    } else {
        clock_->setText(tr("Clock In"));
        clock_->setIcon(lineIcon(LineIcon::Timer, QColor::fromRgba(theme.success), kClockIconSize));
        setButtonStyle(*clock_, AppTheme::kSuccessOutlinedButton);
    }
    clock_->setAccessibleName(clock_->text());
    // A changed property restyles only when the style is applied again.
    clock_->style()->unpolish(clock_);
    clock_->style()->polish(clock_);
    banner_->setVisible(openCard_.has_value());
    if (clockSettling_ && !open.isLoading())
        endClockAction();
}

void TimeCardsScreen::showWorkedHours()
{
    while (QLayoutItem* item = workedChips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& worked = container_.read(workedHoursProvider);
    const bool show = isManager() && worked.hasValue() && !worked.value().empty();
    worked_->setVisible(show);
    if (!show)
        return;
    const auto& staff = container_.read(staffProvider);
    const team_texts::StaffNames names(staff.hasValue() ? staff.value() : std::vector<User>());
    const AppTheme theme = AppTheme::light();
    const QFontMetrics chipMetrics(themeFont(theme.captionBold));
    for (const WorkedTime& entry : worked.value()) {
        // A long name is cut so that the time always shows; the whole name is in the tooltip.
        const QString name = names.of(entry.userUuid);
        auto* chip = new Pill(chipMetrics.elidedText(name, Qt::ElideRight, kWorkedNameMaxWidth) + QStringLiteral(": ") +
                                  durationText(entry.seconds),
                              theme.primary, theme.captionBold);
        chip->setObjectName(QStringLiteral("workedChip"));
        chip->setToolTip(plainToolTip(name + QStringLiteral(": ") + durationText(entry.seconds)));
        workedChips_->addWidget(chip);
    }
}

void TimeCardsScreen::toggleClock()
{
    const std::optional<User> user = container_.read(sessionProvider);
    if (!user || !runner_->begin())
        return;
    // The press means what the button offered when it was pressed; the store refuses it when that
    // no longer applies, so a press on a label that was out of date cannot undo the one before.
    const ClockAction intent = openCard_ ? ClockAction::Out : ClockAction::In;
    const Actor actor{user->uuid, user->name};
    handOver(container_.read(teamRepositoryProvider)->clock(user->uuid, intent, actor))
        .then(this, [this](QFuture<void> done) {
            clockOutcome_.reset();
            try {
                done.waitForFinished();
            } catch (const ClockStateError& refusal) {
                clockOutcome_ = {refusal.refused() == ClockAction::In ? tr("You are already clocked in.")
                                                                      : tr("You are not clocked in."),
                                 MessageBar::Tone::Warning};
            } catch (...) {
                clockOutcome_ = {QStringLiteral("Error: ") + state::exceptionMessage(std::current_exception()),
                                 MessageBar::Tone::Error};
            }
            // The button stays disabled until it shows the state the action left: enabled with an
            // old label, the next press would act on what is no longer so.
            clockSettling_ = true;
            container_.invalidate(openCardProvider);
            if (clockSettling_ && !container_.read(openCardProvider).isLoading())
                endClockAction();
        });
}

void TimeCardsScreen::endClockAction()
{
    clockSettling_ = false;
    if (const std::optional<ClockOutcome> outcome = std::exchange(clockOutcome_, std::nullopt))
        runner_->finish(outcome->text, outcome->tone);
    else
        runner_->finish();
}

bool TimeCardsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The second press of a double-click belongs to the first: one gesture, one clock action.
    if (watched == clock_ && event->type() == QEvent::MouseButtonDblClick)
        return true;
    return QWidget::eventFilter(watched, event);
}

void TimeCardsScreen::openManualEntry()
{
    if (!isManager())
        return;
    const auto& staff = container_.read(staffProvider);
    auto* dialog = new ManualTimeCardDialog(container_, staff.hasValue() ? staff.value() : std::vector<User>(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace virav
