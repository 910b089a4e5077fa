#pragma once

#include "core/state/subscription.h"
#include "features/common/message_bar.h"
#include "tables/time_cards_table.h"
#include "tables/users_table.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class FlowLayout;
class LoadStateView;
class TileListView;

// "Time Cards": everyone clocks in and out here and sees their own cards; a manager sees every
// card with its owner's name, the worked time per person, and enters cards by hand.
class TimeCardsScreen : public QWidget {
    Q_OBJECT

public:
    explicit TimeCardsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ClockOutcome {
        QString text;
        MessageBar::Tone tone;
    };

    QWidget* makeHeader();
    QWidget* makeWorkedHours();
    void followSession();
    void showCards();
    void showOpenCard();
    void showWorkedHours();
    void toggleClock();
    // Ends the clock action once the open card has been read again after it.
    void endClockAction();
    void openManualEntry();
    bool isManager() const;

    state::ProviderContainer& container_;
    std::optional<User> user_;
    std::optional<TimeCard> openCard_;
    // A clock action has written and waits for the open card read after it.
    bool clockSettling_ = false;
    // What the running clock action tells when it ends: nothing when it did what was meant.
    std::optional<ClockOutcome> clockOutcome_;
    // The latest build of the list's tiles; an older one's tiles are dropped.
    quint64 tilesBuild_ = 0;
    state::Subscription cards_;
    state::Subscription openCardWatch_;
    state::Subscription staffWatch_;
    state::Subscription workedWatch_;
    QWidget* page_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* manual_ = nullptr;
    QPushButton* clock_ = nullptr;
    QLabel* banner_ = nullptr;
    LoadStateView* states_ = nullptr;
    TileListView* list_ = nullptr;
    QWidget* worked_ = nullptr;
    FlowLayout* workedChips_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    ActionRunner* runner_ = nullptr;
};

}  // namespace virav
