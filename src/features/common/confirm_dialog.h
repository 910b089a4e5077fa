#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace virav {

// Asks the user to confirm an action: a title, one paragraph, "Cancel" and one primary button,
// which is red when the action destroys data. The primary button is the default (Enter); Esc,
// "Cancel" and closing the window reject. Open it with open() and act on accepted().
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Normal, Destructive };

    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, Kind kind,
                  QWidget* parent = nullptr);

    QString text() const;
    QPushButton& confirmButton() const { return *confirm_; }

private:
    QLabel* text_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace virav
