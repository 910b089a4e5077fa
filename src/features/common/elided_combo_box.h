#pragma once

#include <QComboBox>

namespace virav {

// A combo box whose shown choice ends in an ellipsis where the box is too narrow for it, instead
// of being cut mid-letter; the list and the accessible value keep the whole text. Since a long
// choice is cut anyway, the box asks for no more room than kWidestChoiceLength letters take, so a
// name typed by a user can never widen a form or a dialog past the screen.
//
// Its list takes one Enter once: a key press sent to the list again after the list has closed
// chooses nothing. A screen reader's bridge holds each key while the reader looks at it and then
// sends it on to the control it was meant for, so the Enter that chose an item reached the closed
// list a second time and chose it again (a second "activated").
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize capped(QSize hint) const;
    bool listMade() const;
    void giveListFont();

    bool shown_ = false;
    bool listWatched_ = false;
    // The font of the pop-up list, held back until the box is first on screen (see changeEvent).
    bool listFontOwed_ = false;
};

}  // namespace virav
