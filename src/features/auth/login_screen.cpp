#include "features/auth/login_screen.h"

#include "core/state/hand_over.h"
#include "core/state/state.h"
#include "core/theme/app_theme.h"
#include "features/auth/brand_pane.h"
#include "features/common/announcement.h"
#include "features/common/busy_spinner.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/session_provider.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace virav {
namespace {

// The message under a field. Its line is kept while it is hidden, so the form does not jump
// when it appears.
QLabel* fieldMessage(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = styledLabel(text, TextRole::Caption, TextTone::Danger, parent);
    label->setObjectName(objectName);
    label->setContentsMargins(space(Space::Tight), 0, 0, 0);
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

QLineEdit* field(const QString& objectName, const QString& hint, LineIcon icon, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->addAction(lineIcon(icon, QColor::fromRgba(AppTheme::light().mutedInk), 20), QLineEdit::LeadingPosition);
    return edit;
}

}  // namespace

LoginScreen::LoginScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto* split = new QHBoxLayout(this);
    setLayoutMargins(*split, Space::None);
    setLayoutSpacing(*split, Space::None);
    split->addWidget(new BrandPane(this), 5);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginFormPane"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // the form scrolls with the focus; the pane is no Tab stop
    setSurface(*scroll, Surface::Plain);
    split->addWidget(scroll, 4);

    auto* canvas = new QWidget(scroll);
    canvas->setObjectName(QStringLiteral("loginFormCanvas"));
    setSurface(*canvas, Surface::Plain);
    auto* centring = new QGridLayout(canvas);
    setLayoutMargins(*centring, Space::Page);
    auto* form = new QWidget(canvas);
    form->setMaximumWidth(kFormMaxWidth);
    centring->addWidget(form, 0, 0, Qt::AlignCenter);
    scroll->setWidget(canvas);

    auto* column = new QVBoxLayout(form);
    setLayoutMargins(*column, Space::None);
    setLayoutSpacing(*column, Space::None);

    column->addWidget(styledLabel(QStringLiteral("Welcome back"), TextRole::Display, form));
    addLayoutGap(*column, Space::Compact);
    auto* subtitle =
        styledLabel(QStringLiteral("Sign in to access the Collection & Recovery System."), TextRole::Subtitle, form);
    subtitle->setWordWrap(true);  // so a narrow window narrows the form instead of scrolling it sideways
    column->addWidget(subtitle);
    addLayoutGap(*column, Space::Page);

    // Each field's label names it for a screen reader and is linked to it: the hint inside the
    // field goes once typing starts.
    username_ = field(QStringLiteral("usernameField"), QStringLiteral("Enter your username"), LineIcon::Person, form);
    column->addWidget(fieldCaption(QStringLiteral("Username"), username_, CaptionStyle::Page, form));
    addLayoutGap(*column, Space::Small);
    column->addWidget(username_);
    usernameMessage_ = fieldMessage(QStringLiteral("usernameMessage"), QStringLiteral("Username is required"), form);
    addLayoutGap(*column, Space::Tight);
    column->addWidget(usernameMessage_);
    addLayoutGap(*column, Space::Large);

    password_ = field(QStringLiteral("passwordField"), QStringLiteral("Enter your password"), LineIcon::Lock, form);
    column->addWidget(fieldCaption(QStringLiteral("Password"), password_, CaptionStyle::Page, form));
    addLayoutGap(*column, Space::Small);
    eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(QStringLiteral("passwordVisibility"));
    connect(eye_, &QAction::triggered, this, [this] { setPasswordHidden(!isPasswordHidden()); });
    setPasswordHidden(true);
    column->addWidget(password_);
    passwordMessage_ = fieldMessage(QStringLiteral("passwordMessage"), QStringLiteral("Password is required"), form);
    addLayoutGap(*column, Space::Tight);
    column->addWidget(passwordMessage_);
    addLayoutGap(*column, Space::XLarge);

    errorBox_ = new QFrame(form);
    errorBox_->setObjectName(QStringLiteral("loginErrorBox"));
    setSurface(*errorBox_, Surface::DangerNotice);
    auto* errorLayout = new QHBoxLayout(errorBox_);
    setLayoutMargins(*errorLayout, Space::Medium, Space::Regular);
    setLayoutSpacing(*errorLayout, Space::Regular);
    auto* errorIcon = new QLabel(errorBox_);
    errorIcon->setPixmap(lineIcon(LineIcon::Error, QColor::fromRgba(AppTheme::light().danger), 20).pixmap(20, 20));
    errorLabel_ = styledLabel(QString(), TextRole::Label, TextTone::Danger, errorBox_);
    errorLabel_->setObjectName(QStringLiteral("loginErrorText"));
    errorLabel_->setWordWrap(true);
    readAsAlert(*errorLabel_);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    errorLayout->addWidget(errorLabel_, 1);
    errorBox_->hide();
    column->addWidget(errorBox_);
    addLayoutGap(*column, Space::Large);

    signIn_ = new QPushButton(QStringLiteral("SIGN IN"), form);
    signIn_->setObjectName(QStringLiteral("signInButton"));
    signIn_->setFixedHeight(50);
    signIn_->setCursor(Qt::PointingHandCursor);
    signIn_->setAutoDefault(true);  // Enter presses it when it has the focus, as Space does
    signIn_->setProperty(AppTheme::kLargeButtonProperty, true);
    spinner_ = new BusySpinner(Qt::white, 20, signIn_);
    spinner_->setObjectName(QStringLiteral("signInSpinner"));
    spinner_->hide();
    column->addWidget(signIn_);

    connect(signIn_, &QPushButton::clicked, this, &LoginScreen::submit);
    connect(username_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    // A message goes as soon as its field is filled; new ones appear only on submitting.
    connect(username_, &QLineEdit::textChanged, this, [this] {
        if (!username_->text().trimmed().isEmpty())
            showFieldMessage(*username_, *usernameMessage_, false);
    });
    connect(password_, &QLineEdit::textChanged, this, [this] {
        if (!password_->text().isEmpty())
            showFieldMessage(*password_, *passwordMessage_, false);
        // A refusal stands for what was typed: it goes with the next change.
        if (password_->accessibleDescription() == errorLabel_->text())
            password_->setAccessibleDescription(QString());
    });
    setTabOrder(username_, password_);
    setTabOrder(password_, signIn_);
    // A session the application ended says why here, until the next sign-in starts.
    if (const auto& notice = container_.notifier(sessionProvider).signOutNotice())
        setError(*notice);
}

void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Typing starts in the user name on every showing, after a sign-out as at launch.
    username_->setFocus(Qt::OtherFocusReason);
}

bool LoginScreen::isPasswordHidden() const
{
    return password_->echoMode() == QLineEdit::Password;
}

QString LoginScreen::errorText() const
{
    return errorBox_->isHidden() ? QString() : errorLabel_->text();
}

void LoginScreen::setPasswordHidden(bool hidden)
{
    password_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The eye shows what a press will do: open while hidden, crossed out while shown.
    eye_->setIcon(
        lineIcon(hidden ? LineIcon::Eye : LineIcon::EyeOff, QColor::fromRgba(AppTheme::light().mutedInk), 20));
    eye_->setToolTip(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

void LoginScreen::showFieldMessage(QLineEdit& field, QLabel& message, bool shown)
{
    message.setVisible(shown);
    // Told with the field, so a screen reader says it where the user is.
    field.setAccessibleDescription(shown ? message.text() : QString());
}

bool LoginScreen::validate()
{
    const bool nameOk = !username_->text().trimmed().isEmpty();
    const bool passwordOk = !password_->text().isEmpty();
    showFieldMessage(*username_, *usernameMessage_, !nameOk);
    showFieldMessage(*password_, *passwordMessage_, !passwordOk);
    if (!nameOk)
        username_->setFocus(Qt::OtherFocusReason);
    else if (!passwordOk)
        password_->setFocus(Qt::OtherFocusReason);
    return nameOk && passwordOk;
}

void LoginScreen::setBusy(bool busy)
{
    busy_ = busy;
    signIn_->setEnabled(!busy);
    signIn_->setText(busy ? QString() : QStringLiteral("SIGN IN"));
    spinner_->move((signIn_->width() - spinner_->width()) / 2, (signIn_->height() - spinner_->height()) / 2);
    spinner_->setVisible(busy);
}

void LoginScreen::setError(const QString& text)
{
    const bool showing = errorBox_->isVisible();
    if (password_->accessibleDescription() == errorLabel_->text())
        password_->setAccessibleDescription(QString());
    errorLabel_->setText(text);
    errorBox_->setVisible(!text.isEmpty());
    // One that appears is spoken as it shows; one that takes another's place is announced.
    if (showing && !text.isEmpty())
        announce(*errorLabel_);
}

void LoginScreen::refuse(const QString& text)
{
    setError(text);
    // The password is typed again: the focus waits there, and the refusal is told with it.
    password_->setAccessibleDescription(text);
    password_->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::submit()
{
    if (busy_ || !validate())
        return;
    setBusy(true);
    setError(QString());
    // The controller trims the user name itself; the password goes exactly as typed. When the
    // sign-in is accepted the root page replaces this page and the continuation is dropped with it.
    handOver(container_.notifier(sessionProvider).login(username_->text(), password_->text()))
        .then(this,
              [this](bool signedIn) {
                  setBusy(false);
                  if (!signedIn)
                      refuse(container_.notifier(sessionProvider).error().value_or(SessionController::kRefusedText));
              })
        .onFailed(this, [this] {
            setBusy(false);
            refuse(QStringLiteral("Error: ") + state::exceptionMessage(std::current_exception()));
        });
}

}  // namespace virav
