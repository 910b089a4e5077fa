#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace virav {

class BusySpinner;

namespace state {
class ProviderContainer;
}

// The sign-in page shown while nobody is signed in. It checks that both fields are filled, then
// hands them to the session; when the session accepts them the root page replaces this page with
// the shell. A refusal shows one error line whatever the reason; an error (the database failing)
// shows "Error: " and its message. Either way the page stays usable. After a session that the
// application ended (the user's account deactivated or removed), the page opens with the reason.
class LoginScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFormMaxWidth = 380;

    explicit LoginScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Validates and, when both fields pass, signs in. The sign-in button and Enter in the
    // password field both run it.
    void submit();

    bool isBusy() const { return busy_; }
    bool isPasswordHidden() const;
    QString errorText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool validate();
    // Shows or hides the message under a field; while it shows it is the field's description.
    static void showFieldMessage(QLineEdit& field, QLabel& message, bool shown);
    void setBusy(bool busy);
    void setError(const QString& text);
    // A refused sign-in: the error, told with the password field, which takes the focus.
    void refuse(const QString& text);
    void setPasswordHidden(bool hidden);

    state::ProviderContainer& container_;
    QLineEdit* username_;
    QLineEdit* password_;
    QLabel* usernameMessage_;
    QLabel* passwordMessage_;
    QAction* eye_;
    QFrame* errorBox_;
    QLabel* errorLabel_;
    QPushButton* signIn_;
    BusySpinner* spinner_;
    bool busy_ = false;
};

}  // namespace virav
