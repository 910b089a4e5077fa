#pragma once

#include "core/finance/calendar_event.h"
#include "core/state/async_value.h"
#include "core/state/subscription.h"

#include <QDate>
#include <QSet>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QLabel;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class Chip;
class EventCalendar;
class LoadStateView;
class MessageBar;
class TileListView;

// The "Calendar" page: chips that show or hide each kind of event, the month grid with its
// markers, and the selected day's events as tiles; a tile of an account opens its detail dialog.
// It starts at today with every kind shown, each time it is opened.
class CalendarScreen : public QWidget {
    Q_OBJECT

public:
    explicit CalendarScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    EventCalendar& calendar() const { return *calendar_; }
    const TileListView& dayTiles() const { return *tiles_; }
    const LoadStateView& dayState() const { return *dayState_; }
    const MessageBar& messageBar() const { return *messageBar_; }
    QDate focusedMonth() const { return month_; }
    QDate selectedDay() const { return selected_; }
    // The events the day list shows, in its order.
    const std::vector<CalendarEvent>& dayEvents() const { return dayEvents_; }

    // Opens the account of the day list's event, as a tap on its tile does.
    void openEvent(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeChips();
    QWidget* makeGridCard();
    QWidget* makeDayCard();
    void followMonth(QDate day);
    void takeEvents(const state::AsyncValue<std::vector<CalendarEvent>>& value);
    void showEvents();
    void showDay();
    void toggleKind(const QString& kind, bool shown);

    state::ProviderContainer& container_;
    EventCalendar* calendar_ = nullptr;
    QLabel* dayHeader_ = nullptr;
    LoadStateView* dayState_ = nullptr;
    TileListView* tiles_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    std::map<QString, Chip*> chips_;
    state::Subscription monthEvents_;
    // The month's events grouped by day, loading until a new list has been grouped.
    state::AsyncValue<std::shared_ptr<const CalendarDayGroups>> groups_ =
        state::AsyncValue<std::shared_ptr<const CalendarDayGroups>>::loading();
    quint64 grouping_ = 0;  // the latest list sent to be grouped; an older one's groups are dropped
    QSet<QString> hidden_;
    QDate month_;
    QDate selected_;
    std::vector<CalendarEvent> dayEvents_;
};

}  // namespace virav
