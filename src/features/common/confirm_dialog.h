#pragma once

#include "features/common/form_dialog.h"

class QLabel;
class QPushButton;

namespace virav {

// Asks the user to confirm an action: a title, one paragraph, "Cancel" and one primary button,
// which is red when the action destroys data. Esc, "Cancel" and closing the window reject. The
// primary button is the default (Enter), except that a destructive confirmation opens with the
// focus on "Cancel", where Enter cancels: one key press never destroys data. Open it with open()
// and act on accepted().
class ConfirmDialog : public FormDialog {
    Q_OBJECT

public:
    enum class Kind { Normal, Destructive };

    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, Kind kind,
                  QWidget* parent = nullptr);
    // With another word than "Cancel" on the button that declines ("No").
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, const QString& cancelLabel,
                  Kind kind, QWidget* parent = nullptr);

    QString text() const;
    QPushButton& confirmButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* text_ = nullptr;
    bool destructive_ = false;
};

}  // namespace virav
