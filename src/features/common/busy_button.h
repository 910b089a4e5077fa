#pragma once

#include <QPushButton>

namespace virav {

class BusySpinner;

// A push button that shows a spinner in place of its text and ignores clicks while its action
// runs, so a double press writes once.
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool busy_ = false;
    QString text_;
    BusySpinner* spinner_;
};

}  // namespace virav
