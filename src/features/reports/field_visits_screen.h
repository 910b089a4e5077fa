#pragma once

#include <QWidget>

#include <optional>

class QButtonGroup;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class LoadStateView;
class TileListView;

// The field visits of every account, newest schedule last, filtered by status with a row of chips.
// The filter lives in fieldStatusProvider, so it stays as chosen while the user works elsewhere.
// Visits are scheduled and recorded from an account's field dialog; the list only shows them.
class FieldVisitsScreen : public QWidget {
    Q_OBJECT

public:
    explicit FieldVisitsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    const LoadStateView& states() const { return *states_; }
    const TileListView& list() const { return *list_; }

private:
    QWidget* makeChips();
    void showFilter(const std::optional<QString>& status);
    void showVisits();

    state::ProviderContainer& container_;
    QButtonGroup* chips_ = nullptr;
    TileListView* list_;
    LoadStateView* states_;
};

}  // namespace virav
