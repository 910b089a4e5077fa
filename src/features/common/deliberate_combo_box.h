#pragma once

#include "features/common/elided_combo_box.h"

namespace virav {

// A drop-down whose choice does something the user must mean (such as replacing what was typed):
// only picking an item in its open list, with Enter or a click, chooses it. On the closed box the
// keys that would step to another item at once (arrows, Page Up and Down, Home, End, a letter)
// open the list instead, a letter going on to find its item there; the wheel scrolls the page
// rather than the items.
class DeliberateComboBox : public ElidedComboBox {
    Q_OBJECT

public:
    explicit DeliberateComboBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace virav
