#pragma once

#include <QComboBox>

namespace virav {

// A combo box whose shown choice ends in an ellipsis where the box is too narrow for it, instead
// of being cut mid-letter; the list and the accessible value keep the whole text.
class ElidedComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace virav
