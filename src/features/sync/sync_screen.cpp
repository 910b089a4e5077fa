/*
 * Builds the LAN sync page as a centred, scrollable card and ties it to two shared sources: the
 * sync page controller's state and this PC's sync-state row. The constructor asks the controller
 * to open, which fills the token and passphrase fields from the stored secrets. It then listens to
 * both providers. Each button click reads the three fields and hands them to the controller. The
 * controller's state drives the busy buttons, the lock line and the outcome message; the row
 * drives the device id, hub address, last sync, pull cursor and last error. An event filter on the
 * card and on the "Sync now" button corrects the card's height and the spinner's position after
 * resizes.
 */
#include "features/sync/sync_screen.h"

#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/announcement.h"
#include "features/common/busy_spinner.h"
#include "features/common/focus_parking.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/page_scroll_area.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/sync/sync_providers.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kInfoLabelWidth = 170;
constexpr int kLockIconSize = 18;
constexpr int kButtonIconSize = 18;
constexpr int kIconTextGap = 4;  // between a push button's icon and its text
constexpr int kContentMaxWidth = 760;

// Texts here carry what a hub answered: styledLabel shows markup in them as written.
QLabel* syncText(const QString& value, TextRole role, QWidget* parent)
{
    // Word wrap is turned on so long texts, such as a hub's answer, break within the card's width
    // instead of widening it; this overload takes no tone and keeps styledLabel's default.
    QLabel* label = styledLabel(value, role, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* syncText(const QString& value, TextRole role, TextTone tone, QWidget* parent)
{
    QLabel* label = styledLabel(value, role, tone, parent);
    label->setWordWrap(true);
    return label;
}

// An information row: the label in a fixed-width grey column, the value as selectable text.
QWidget* infoRow(const QString& labelText, QLabel* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* label = syncText(labelText, TextRole::Body, TextTone::Hint, row);
    // The caption column is fixed at kInfoLabelWidth and does not wrap, so every row's value
    // starts at the same x; only the value column wraps.
    label->setWordWrap(false);
    label->setFixedWidth(kInfoLabelWidth);
    layout->addWidget(label, 0, Qt::AlignTop);
    // Each value label is created without a parent and adopted here, so the row owns it while the
    // screen keeps a pointer to update its text.
    value->setParent(row);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The value takes its row's caption as its accessible name, so a screen reader says which
    // field a selected value belongs to.
    value->setAccessibleName(labelText);
    layout->addWidget(value, 1);
    return row;
}

QLineEdit* lineField(const QString& name, const QString& hint, bool hidden)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // The token and passphrase fields are created hidden, so their text echoes as password
    // characters.
    if (hidden)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

QIcon blankIcon(int size)
{
    // A transparent pixmap of the icon's size: showPage puts it on "Sync now" while busy, so the
    // button keeps the icon's width and its text does not shift.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

QPushButton* actionButton(const QString& label, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TextTone syncMessageTone(SyncMessage::Tone tone)
{
    // Maps the controller's three message tones onto text tones, with Error drawn as Danger; Ink
    // is returned only for a value outside the three.
    switch (tone) {
    case SyncMessage::Tone::Success:
        return TextTone::Success;
    case SyncMessage::Tone::Warning:
        return TextTone::Warning;
    case SyncMessage::Tone::Error:
        return TextTone::Danger;
    }
    return TextTone::Ink;
}

}  // namespace

SyncScreen::SyncScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("SyncScreen"));
    auto* scroll = new PageScrollArea(this);
    scroll->setObjectName(QStringLiteral("syncScroll"));
    scroll->setAccessibleName(tr("LAN Sync"));
    // The scroll area and the widget it scrolls are made transparent, so the window's background
    // shows around the card.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 20, 24, 20);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    card_ = makeContent();
    // The filter lets eventFilter raise the card's minimum height on each resize.
    card_->installEventFilter(this);
    contentLayout->addWidget(card_);
    contentLayout->addStretch(1);
    // The card's holder is the loaded view; showSyncState's predicate always returns false, so a
    // loaded row never counts as empty.
    loadState_ = new LoadStateView(content, new QWidget, page);
    loadState_->setObjectName(QStringLiteral("syncLoadState"));
    loadState_->setMaximumWidth(kContentMaxWidth);
    // With stretches of 1, 100 and 1 the view takes nearly all the width, and once it reaches
    // kContentMaxWidth the side stretches take the rest, which keeps it centred.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(loadState_, 100);
    centred->addStretch(1);
    pageLayout->addLayout(centred, 1);
    scroll->setWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    SyncPageController& controller = container_.notifier(syncPageProvider);
    // Passing this as the context drops the continuation if the screen is destroyed before the
    // secrets arrive; the address is not among them and comes from the sync-state row.
    handOver(controller.open()).then(this, [this](const StoredSyncSecrets& stored) {
        token_->setText(stored.token);
        passphrase_->setText(stored.passphrase);
    });
    // Both listeners use this screen as their context and pass true, so one callback handles each
    // value the provider gives.
    container_.listen(
        syncPageProvider, this, [this](const SyncPageState& state) { showPage(state); }, true);
    container_.listen(
        syncStateProvider, this, [this](const state::AsyncValue<SyncStateData>& value) { showSyncState(value); }, true);
}

QWidget* SyncScreen::makeContent()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("syncCard"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto* title = syncText(tr("LAN Sync"), TextRole::Title, card);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    layout->addWidget(syncText(tr("Connect this PC to the central sync hub so all agent PCs share the same data. Works "
                                  "offline; syncs when connected."),
                               TextRole::Body, TextTone::Caption, card));

    // Created without a parent; infoRow adopts it.
    deviceId_ = syncText(QString(), TextRole::Body, nullptr);
    deviceId_->setObjectName(QStringLiteral("deviceId"));
    layout->addWidget(infoRow(tr("This PC (device id)"), deviceId_, card));

    address_ = lineField(QStringLiteral("hubAddressField"), QStringLiteral("http://192.168.1.10:8765"), false);
    layout->addWidget(labelled(tr("Sync hub address"), address_, card, CaptionStyle::Page));
    token_ = lineField(QStringLiteral("accessTokenField"), tr("Paste the token from the hub"), true);
    layout->addWidget(labelled(
        tr("Access token"), token_, card, CaptionStyle::Page,
        tr("Shared secret with the hub. Without it, anyone on the office network can download the whole database.")));
    passphrase_ = lineField(QStringLiteral("passphraseField"), tr("Same passphrase on every PC"), true);
    layout->addWidget(labelled(tr("Encryption passphrase"), passphrase_, card, CaptionStyle::Page,
                               tr("Encrypts every record before it leaves this PC, so the server never sees borrower "
                                  "data. Must be EXACTLY the same on all PCs. Leave blank to send unencrypted.")));

    auto* encryptionLine = new QWidget(card);
    auto* encryptionLayout = new QHBoxLayout(encryptionLine);
    encryptionLayout->setContentsMargins(0, 0, 0, 0);
    encryptionLayout->setSpacing(8);
    lockIcon_ = new QLabel(encryptionLine);
    lockIcon_->setObjectName(QStringLiteral("lockIcon"));
    lockIcon_->setFixedSize(kLockIconSize, kLockIconSize);
    encryptionLayout->addWidget(lockIcon_, 0, Qt::AlignTop);
    encryption_ = syncText(QString(), TextRole::Label, encryptionLine);
    encryption_->setObjectName(QStringLiteral("encryptionLine"));
    encryptionLayout->addWidget(encryption_, 1);
    layout->addWidget(encryptionLine);

    layout->addWidget(makeButtons());

    message_ = syncText(QString(), TextRole::Label, card);
    message_->setObjectName(QStringLiteral("messageLine"));
    // The outcome line is marked as an alert and stays hidden until the controller's state carries
    // a message.
    readAsAlert(*message_);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->hide();
    layout->addWidget(message_);

    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    setSurface(*divider, Surface::Rule);
    layout->addWidget(divider);

    lastSync_ = syncText(QString(), TextRole::Body, nullptr);
    lastSync_->setObjectName(QStringLiteral("lastSync"));
    layout->addWidget(infoRow(tr("Last sync"), lastSync_, card));
    cursor_ = syncText(QString(), TextRole::Body, nullptr);
    cursor_->setObjectName(QStringLiteral("pullCursor"));
    layout->addWidget(infoRow(tr("Pull cursor"), cursor_, card));
    lastError_ = syncText(QString(), TextRole::Body, TextTone::Danger, nullptr);
    lastError_->setObjectName(QStringLiteral("lastError"));
    // The whole row, caption included, is hidden until the row reports a last error.
    lastErrorRow_ = infoRow(tr("Last error"), lastError_, card);
    lastErrorRow_->hide();
    layout->addWidget(lastErrorRow_);

    auto* tip =
        syncText(tr("Tip: enter the hub address once per PC. Every PC on the office LAN points to the same hub. "
                    "Data encoded on any PC appears on all others after a sync."),
                 TextRole::Caption, card);
    tip->setObjectName(QStringLiteral("tip"));
    layout->addWidget(tip);
    return card;
}

QWidget* SyncScreen::makeButtons()
{
    // The light theme's surface colour draws the icon and the spinner, so they contrast with the
    // accent button's fill.
    const AppTheme theme = AppTheme::light();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(10);

    save_ = actionButton(tr("Save"), QStringLiteral("saveButton"), row);
    test_ = actionButton(tr("Test connection"), QStringLiteral("testConnectionButton"), row);
    test_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    syncNow_ = actionButton(tr("Sync now"), QStringLiteral("syncNowButton"), row);
    syncNow_->setIcon(lineIcon(LineIcon::Sync, QColor::fromRgba(theme.surface), kButtonIconSize));
    syncNow_->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    syncNow_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kAccentButton));
    // While it runs, a small spinner turns where the icon was.
    syncSpinner_ = new BusySpinner(QColor::fromRgba(theme.surface), kButtonIconSize, syncNow_);
    syncSpinner_->setObjectName(QStringLiteral("syncNowSpinner"));
    syncSpinner_->hide();
    // Each resize of the button moves the spinner back onto the icon's spot.
    syncNow_->installEventFilter(this);

    layout->addWidget(save_);
    layout->addWidget(test_);
    layout->addWidget(syncNow_);
    layout->addStretch(1);

    // Each click reads the fields as they are typed now; the controller does nothing if another
    // action is already running.
    connect(save_, &QPushButton::clicked, this, [this] { container_.notifier(syncPageProvider).save(fields()); });
    connect(test_, &QPushButton::clicked, this,
            [this] { container_.notifier(syncPageProvider).testConnection(fields()); });
    connect(syncNow_, &QPushButton::clicked, this, [this] { container_.notifier(syncPageProvider).syncNow(fields()); });
    return row;
}

bool SyncScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == syncNow_ && event->type() == QEvent::Resize)
        placeSyncSpinner();
    // Wrapped texts need more height as the card narrows; the page layers between it and the
    // scroll area do not pass that on, so the card asks for it itself.
    if (watched == card_ && event->type() == QEvent::Resize)
        card_->setMinimumHeight(card_->layout()->heightForWidth(card_->width()));
    return QWidget::eventFilter(watched, event);
}

// Where the button draws its icon: icon and text are centred together.
void SyncScreen::placeSyncSpinner()
{
    // Icon, gap and text are centred as one block. Example: a 120-pixel-wide, 32-pixel-high button
    // whose text measures 60 gives a contentWidth of 18 + 4 + 60 = 82, so the spinner goes to x =
    // (120 - 82) / 2 = 19 and y = (32 - 18) / 2 = 7.
    const int contentWidth =
        kButtonIconSize + kIconTextGap + syncNow_->fontMetrics().horizontalAdvance(syncNow_->text());
    syncSpinner_->move((syncNow_->width() - contentWidth) / 2, (syncNow_->height() - kButtonIconSize) / 2);
}

SyncFields SyncScreen::fields() const
{
    // The order matches SyncFields: address, token, passphrase.
    return {address_->text(), token_->text(), passphrase_->text()};
}

void SyncScreen::showSyncState(const state::AsyncValue<SyncStateData>& value)
{
    // The predicate always answers false, because a sync-state row, once loaded, always has
    // something to show.
    loadState_->follow(value, [](const SyncStateData&) { return false; });
    // While the row is loading or has failed, the labels and fields keep whatever they last
    // showed.
    if (!value.hasValue())
        return;
    const SyncStateData& row = value.value();
    // Filled once: a later refresh must not undo what the user is typing.
    if (!addressFilled_) {
        address_->setText(row.serverUrl);
        addressFilled_ = true;
    }
    deviceId_->setText(row.deviceId);
    lastSync_->setText(SyncPageController::lastSyncText(row.lastSyncAt));
    // The pull cursor is shown as a plain decimal number.
    cursor_->setText(QString::number(row.lastPulledSeq));
    lastError_->setText(row.lastError.value_or(QString()));
    // The row is hidden again when a later read finds no error, so an old error does not stay on
    // the page.
    lastErrorRow_->setVisible(row.lastError.has_value());
}

void SyncScreen::showPage(const SyncPageState& page)
{
    const AppTheme theme = AppTheme::light();
    // All three buttons follow the single busy flag; the helper is given each button in turn so
    // focus held on one is kept.
    for (QPushButton* button : {save_, test_, syncNow_})
        setBusyKeepingFocus(*button, page.busy);
    // The blank icon keeps the icon's room, so the text stays where it was.
    syncNow_->setIcon(page.busy ? blankIcon(kButtonIconSize)
                                : lineIcon(LineIcon::Sync, QColor::fromRgba(theme.surface), kButtonIconSize));
    syncSpinner_->setVisible(page.busy);
    // The spinner is placed again after any change to its visibility or to the icon, so it matches
    // the button's current size and text.
    placeSyncSpinner();
    syncNow_->setAccessibleDescription(page.busy ? tr("Working") : QString());

    // A stored passphrase shows a green closed lock; no passphrase shows a red open lock.
    const quint32 lockColor = page.encrypted ? theme.success : theme.danger;
    lockIcon_->setPixmap(
        lineIcon(page.encrypted ? LineIcon::Lock : LineIcon::LockOpen, QColor::fromRgba(lockColor), kLockIconSize)
            .pixmap(kLockIconSize, kLockIconSize));
    encryption_->setText(page.encrypted ? tr("Records are encrypted before upload (AES-256).")
                                        : tr("NOT encrypted — records are stored on the server as readable text."));
    setTextTone(*encryption_, page.encrypted ? TextTone::Success : TextTone::Danger);
    // The lock icon's accessible name repeats the encryption sentence, so it is read with the same
    // words.
    lockIcon_->setAccessibleName(encryption_->text());

    // The text is captured before the visibility changes: a hidden label gives an empty said, so a
    // message that first appears is not announced a second time.
    const QString said = message_->isVisible() ? message_->text() : QString();
    message_->setVisible(page.message.has_value());
    if (page.message) {
        message_->setText(page.message->text);
        setTextTone(*message_, syncMessageTone(page.message->tone));
        // A new outcome is spoken: one that appears is spoken as it shows, one that takes the
        // place of another is announced; the same one shown again after a refresh is not.
        if (!said.isEmpty() && page.message->text != said)
            announce(*message_);
    }
}

}  // namespace virav
