/*
 * Changes how a combo box responds to the keyboard and the wheel. keyPressEvent sorts each key
 * into moving, searching or other. Other keys go to the base class unchanged. Moving and searching
 * keys open the popup instead of changing the choice, and a searching key's text is passed on as a
 * keyboard search in the popup's view. Wheel events are refused so they reach the parent.
 */
#include "features/common/deliberate_combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace virav {
namespace {

bool movesThroughItems(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// A letter typed on a closed box searches the items by their first letters.
bool searchesItems(const QKeyEvent& event)
{
    // Keys held with Ctrl, Alt or Meta are commands, not searches; Shift is allowed, so capitals
    // search too.
    const bool command = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Space and non-printing text fall through to the base handler.
    return !command && !event.text().isEmpty() && event.text().at(0).isPrint() && !event.text().at(0).isSpace();
}

}  // namespace

DeliberateComboBox::DeliberateComboBox(QWidget* parent) : ElidedComboBox(parent)
{}

void DeliberateComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool moves = movesThroughItems(*event);
    // A navigation key is never also treated as a search.
    const bool searches = !moves && searchesItems(*event);
    if (!moves && !searches) {
        ElidedComboBox::keyPressEvent(event);
        return;
    }
    // On an empty box the key is swallowed: no list opens and nothing changes.
    event->accept();
    if (count() == 0)
        return;
    showPopup();
    // The search moves the highlight in the open list only; the box's choice stays until the user
    // picks.
    if (searches)
        view()->keyboardSearch(event->text());
}

void DeliberateComboBox::wheelEvent(QWheelEvent* event)
{
    // Ignored rather than handled, so the event goes on to the parent and scrolls the page; the
    // base handler, which would change the item, never runs.
    event->ignore();
}

}  // namespace virav
