#pragma once

#include "tables/clients_table.h"

#include <QWidget>

class QToolButton;

namespace virav {

struct Tile;

// The controls of the client under the pointer or the keyboard: the super administrator's three
// tools, the activation toggle and "Edit". One strip serves the whole list; every other client's
// tile shows pictures of the same controls in the same places (clientTile), so each shows its own
// switch. The strip only tells what was asked; the screen acts on the client it stands on.
class ClientRowActions : public QWidget {
    Q_OBJECT

public:
    explicit ClientRowActions(QWidget* parent = nullptr);

    // Shows the controls for this client; tools shows the three client tools.
    void showFor(const Client& client, bool tools);

    // The client's tile, its room for the strip and the strip's pictures matching showFor.
    static Tile clientTile(const Client& client, qint64 accounts, bool tools);

signals:
    void alignRequested();
    void columnsRequested();
    void managersRequested();
    void toggleRequested();
    void editRequested();

private:
    QToolButton* align_;
    QToolButton* columns_;
    QToolButton* managers_;
    QToolButton* toggle_;
    QToolButton* edit_;
};

}  // namespace virav
