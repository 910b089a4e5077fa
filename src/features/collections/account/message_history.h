#pragma once

#include <QWidget>

class QLabel;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class TileListView;

// The messages of one kind ("sms" or "email") recorded on an account, newest first, under the
// SMS and Email tabs; "No messages logged yet." while there are none (and while they load).
class MessageHistory : public QWidget {
    Q_OBJECT

public:
    MessageHistory(state::ProviderContainer& container, const QString& accountUuid, const QString& type,
                   QWidget* parent = nullptr);

    const TileListView& list() const { return *list_; }

private:
    void showMessages();

    state::ProviderContainer& container_;
    const QString accountUuid_;
    const QString type_;
    QLabel* empty_;
    TileListView* list_;
};

}  // namespace virav
