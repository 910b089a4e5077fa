#pragma once

#include <QComboBox>

namespace virav {

// A combo box whose shown choice ends in an ellipsis where the box is too narrow for it, instead
// of being cut mid-letter; the list and the accessible value keep the whole text. Since a long
// choice is cut anyway, the box asks for no more room than kWidestChoiceLength letters take, so a
// name typed by a user can never widen a form or a dialog past the screen.
class ElidedComboBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr int kWidestChoiceLength = 40;

    explicit ElidedComboBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSize capped(QSize hint) const;
    bool listMade() const;
    void giveListFont();

    bool shown_ = false;
    // The font of the pop-up list, held back until the box is first on screen (see changeEvent).
    bool listFontOwed_ = false;
};

}  // namespace virav
