#pragma once

#include <QPushButton>

class QKeyEvent;

namespace virav {

// The keys that press a push button, by itself or as a dialog's default.
bool pressesButton(const QKeyEvent& event);

class BusySpinner;

// A push button that shows a spinner in place of its text while its action runs. It stays where
// the keyboard focus is and keeps its name, read with "Working", but a press does nothing, so a
// double press writes once. (Disabled, it would hand the focus on: to the next control, or to a
// nameless panel where a screen reader finds nothing to say.)
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool busy_ = false;
    QString text_;
    BusySpinner* spinner_;
};

}  // namespace virav
