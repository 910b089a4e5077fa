#pragma once

#include "tables/clients_table.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace virav {

class ElidedLabel;
class Pill;

// One client on the clients screen: avatar, name with its code and "Inactive" chips, the line of
// accounts, target and notes, the super administrator's three tools, the activation toggle and
// "Edit". A click anywhere else on the card, or Enter while it has the focus, opens the client's
// accounts. The card only tells what was asked; the screen acts.
class ClientCard : public QFrame {
    Q_OBJECT

public:
    explicit ClientCard(QWidget* parent = nullptr);

    // Fills the card; tools shows the three client tools.
    void showClient(const Client& client, qint64 accounts, bool tools);
    const Client& client() const { return client_; }

signals:
    void opened(const Client& client);
    void editRequested(const Client& client);
    void toggleRequested(const Client& client);
    void alignRequested(const Client& client);
    void columnsRequested(const Client& client);
    void managersRequested(const Client& client);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Client client_;
    QLabel* avatar_;
    ElidedLabel* name_;
    Pill* code_;
    Pill* inactive_;
    ElidedLabel* detail_;
    QWidget* tools_;
    QToolButton* toggle_;
};

}  // namespace virav
