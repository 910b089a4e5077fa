/*
 * Builds one blast screen for a channel (SMS or e-mail) and keeps it in step with providers: the
 * banner follows the messaging config, the client list follows the clients, and the audience,
 * campaigns and templates follow the chosen filters. options_ holds those filters, and each change
 * goes through setOptions, which subscribes again to what depends on it. Send runs startBlast,
 * which settles the config and scope, reads the recipients, asks for confirmation and hands a
 * BlastPlan to the shared run controller. From then on the screen only mirrors the run's progress,
 * which another screen may also have started.
 */
#include "features/messaging/blasts/blast_screen.h"

#include "core/collections/dpd.h"
#include "core/collections/template_merge.h"
#include "core/collections/text_trim.h"
#include "core/messaging/blast_texts.h"
#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "data/repositories/blast_audience.h"
#include "features/common/action_runner.h"
#include "features/common/announcement.h"
#include "features/common/app_database_provider.h"
#include "features/common/confirm_dialog.h"
#include "features/common/deliberate_combo_box.h"
#include "features/common/elided_combo_box.h"
#include "features/common/elided_label.h"
#include "features/common/flow_layout.h"
#include "features/common/focus_parking.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/messaging_providers.h"
#include "features/common/pill.h"
#include "features/common/screen_titles.h"
#include "features/common/session_actor.h"
#include "features/common/settled_value.h"
#include "features/common/styled_label.h"
#include "features/common/text_replacement.h"
#include "features/common/theme_roles.h"
#include "features/messaging/gateway_settings_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace virav {
namespace {

// How often a running blast tells its progress to assistive technology: a reader speaking each row
// of a fast run would never stop, and one told nothing hears no progress at all.
constexpr int kBlastProgressToldEveryMs = 10000;
constexpr int kBlastHeaderIconSize = 28;
constexpr int kBlastBannerIconSize = 18;
constexpr int kBlastButtonIconSize = 18;
constexpr int kBlastDropdownWidth = 220;
constexpr int kBlastLimitWidth = 120;
constexpr int kBlastProgressHeight = 8;
// The constructor caps each top-level block of the column to this width.
constexpr int kBlastContentMaxWidth = 980;

// A fixed width keeps each filter the same size in the flow layout, whatever its items hold.
QComboBox* blastDropdown(const QString& name, QWidget* parent)
{
    auto* box = new ElidedComboBox(parent);
    box->setObjectName(name);
    box->setProperty(AppTheme::kDenseProperty, true);
    box->setFixedWidth(kBlastDropdownWidth);
    return box;
}

// Selects the item whose data equals value, else the first ("All…") item.
void selectBlastData(QComboBox* box, const QVariant& value)
{
    // A value no item carries selects index 0, and an empty box selects -1, so no item. An empty
    // value, meaning no filter, also lands on the first item.
    const int found = box->findData(value);
    box->setCurrentIndex(found >= 0 ? found : (box->count() > 0 ? 0 : -1));
}

template <class T>
std::optional<T> blastComboData(const QComboBox* box)
{
    // The "All…" items carry no data, so they read back as nullopt, which means no filter.
    const QVariant data = box->currentData();
    return data.isValid() ? std::optional<T>(data.value<T>()) : std::nullopt;
}

QPushButton* blastButton(const QString& text, const QString& name, const char* style, LineIcon icon, quint32 iconColor,
                         QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // A null style leaves the button's default look, as Send has.
    if (style)
        button->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(style));
    button->setIcon(lineIcon(icon, QColor::fromRgba(iconColor), kBlastButtonIconSize));
    button->setIconSize(QSize(kBlastButtonIconSize, kBlastButtonIconSize));
    return button;
}

// Green only when what was meant to go went: amber when some sends failed or every recipient was
// skipped, red when every send failed.
MessageBar::Tone doneTone(BlastOutcome outcome)
{
    switch (outcome) {
    case BlastOutcome::Delivered:
        return MessageBar::Tone::Success;
    case BlastOutcome::SomeFailed:
    case BlastOutcome::NoneWent:
        return MessageBar::Tone::Warning;
    case BlastOutcome::AllFailed:
        return MessageBar::Tone::Error;
    }
    // Reached only by a value outside the listed cases; it reads as a warning.
    return MessageBar::Tone::Warning;
}

}  // namespace

BlastScreen::BlastScreen(state::ProviderContainer& container, const QString& channel, QWidget* parent)
    : QWidget(parent),
      container_(container),
      channel_(channel)
{
    // The object name tells the two channels' screens apart.
    setObjectName(isSms() ? QStringLiteral("SmsBlastScreen") : QStringLiteral("EmailBlastScreen"));
    // The channel is part of the options, so each channel's audience is counted on its own.
    options_.channel = channel_;

    auto* content = new QWidget;
    setSurface(*content, Surface::Page);
    auto* column = new QVBoxLayout(content);
    setLayoutMargins(*column, Space::Section);
    setLayoutSpacing(*column, Space::Large);
    column->addWidget(makeHeader());
    column->addWidget(makeBanner());
    column->addWidget(makeFilters());
    count_ = styledLabel(QString(), TextRole::BodyStrong, TextTone::Primary, content);
    count_->setObjectName(QStringLiteral("countLine"));
    count_->setWordWrap(true);
    column->addWidget(count_);
    column->addWidget(makeMessage());
    column->addWidget(makeActions());
    column->addStretch(1);
    // The trailing stretch has no widget and is skipped.
    for (int index = 0; index < column->count(); ++index) {
        if (QWidget* each = column->itemAt(index)->widget())
            each->setMaximumWidth(kBlastContentMaxWidth);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollingColumn(content, this));
    messageBar_ = new MessageBar(this);
    messageBar_->setObjectName(QStringLiteral("messageBar"));
    // The runner reports on the message bar, and each change of its busy state refreshes the Send
    // and Recount buttons.
    runner_ = new ActionRunner(*messageBar_, this);
    connect(runner_, &ActionRunner::busyChanged, this, [this] { showActions(); });

    // Each subscription is tied to this screen, so it goes with it.
    container_.listen(messagingConfigProvider, this, [this](const auto&) { showBanner(); });
    container_.listen(blastClientsProvider, this, [this](const auto&) { fillClients(); });
    container_.listen(
        blastRunProvider, this, [this](const std::optional<BlastProgress>& previous, const BlastProgress& next) {
            // The outcome is told where the run was watched, once, when it ends.
            const bool ended = previous && previous->sending() && !next.sending() && next.channel == channel_;
            // Shown before showRun hides the progress panel, so showEnd can still see whether the
            // focus sits in it.
            if (ended)
                showEnd(next);
            showRun(next);
            // The closing line showed before Send came back: it keeps clear of it.
            if (ended)
                messageBar_->keepClearOfControls();
        });
    // The first fill uses whatever the providers hold now; later values come through the listeners
    // above.
    showBanner();
    fillClients();
    followAudience();
    followClient();
    // A run started from another screen, or before this one opened, shows at once.
    showRun(container_.read(blastRunProvider));
}

bool BlastScreen::isSms() const
{
    return channel_ == BlastTexts::kSms;
}

QWidget* BlastScreen::makeHeader()
{
    const AppTheme& theme = AppTheme::light();
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*row, Space::Medium);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("headerIcon"));
    icon->setPixmap(
        lineIcon(isSms() ? LineIcon::Sms : LineIcon::Email, QColor::fromRgba(theme.primary), kBlastHeaderIconSize)
            .pixmap(kBlastHeaderIconSize, kBlastHeaderIconSize));
    row->addWidget(icon, 0, Qt::AlignTop);
    const ScreenTitles titles = makeScreenTitles(isSms() ? tr("SMS Blasting") : tr("Email Blasting"),
                                                 isSms() ? tr("Mass SMS via GSM gateway. Excludes Do-Not-Contact.")
                                                         : tr("Mass email. Excludes Do-Not-Contact."),
                                                 header);
    row->addLayout(titles.layout, 1);
    auto* settings = blastButton(tr("Gateway settings"), QStringLiteral("gatewaySettingsButton"),
                                 AppTheme::kOutlinedButton, LineIcon::Settings, theme.primary, header);
    row->addWidget(settings, 0, Qt::AlignTop);
    connect(settings, &QPushButton::clicked, this, [this] { openGatewaySettings(); });
    return header;
}

QWidget* BlastScreen::makeBanner()
{
    banner_ = new QFrame;
    banner_->setObjectName(QStringLiteral("gatewayBanner"));
    auto* row = new QHBoxLayout(banner_);
    setLayoutMargins(*row, Space::Medium, Space::Regular);
    setLayoutSpacing(*row, Space::Small);
    bannerIcon_ = new QLabel(banner_);
    bannerIcon_->setFixedSize(kBlastBannerIconSize, kBlastBannerIconSize);
    row->addWidget(bannerIcon_, 0, Qt::AlignTop);
    bannerText_ = styledLabel(QString(), TextRole::Label, banner_);
    bannerText_->setObjectName(QStringLiteral("bannerText"));
    bannerText_->setWordWrap(true);
    bannerText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(bannerText_, 1);
    return banner_;
}

QWidget* BlastScreen::makeFilters()
{
    const AppTheme& theme = AppTheme::light();
    auto* filters = new QWidget;
    auto* flow = new FlowLayout(filters, space(Space::Medium), space(Space::Medium));
    setLayoutMargins(*flow, Space::None);

    client_ = blastDropdown(QStringLiteral("clientFilter"), filters);
    flow->addWidget(labelled(tr("Client"), client_, filters));
    // activated fires only on a user's pick, so refilling the box never changes the filters.
    connect(client_, &QComboBox::activated, this, [this] {
        BlastOptions next = options_;
        next.clientId = blastComboData<qint64>(client_);
        setOptions(next);
    });

    campaign_ = blastDropdown(QStringLiteral("campaignFilter"), filters);
    campaignBox_ = labelled(tr("Campaign"), campaign_, filters);
    // Hidden until fillCampaigns finds campaigns to list.
    campaignBox_->hide();
    flow->addWidget(campaignBox_);
    connect(campaign_, &QComboBox::activated, this, [this] {
        BlastOptions next = options_;
        next.campaign = blastComboData<QString>(campaign_);
        setOptions(next);
    });

    dpd_ = blastDropdown(QStringLiteral("dpdFilter"), filters);
    // The first item carries no data, which is the "no DPD filter" choice.
    dpd_->addItem(tr("All DPD"));
    for (const QString& code : Dpd::codes())
        dpd_->addItem(Dpd::label(code), code);
    flow->addWidget(labelled(tr("DPD bucket"), dpd_, filters));
    connect(dpd_, &QComboBox::activated, this, [this] {
        BlastOptions next = options_;
        next.dpd = blastComboData<QString>(dpd_);
        setOptions(next);
    });

    // Only SMS has the consent chip; an e-mail screen leaves consentedOnly as the options start.
    if (isSms()) {
        consented_ = new Chip(tr("Consented only"), theme.success, filters);
        consented_->setObjectName(QStringLiteral("consentedOnly"));
        consented_->setChecked(options_.consentedOnly);
        flow->addWidget(consented_);
        connect(consented_, &Chip::toggled, this, [this](bool on) {
            BlastOptions next = options_;
            next.consentedOnly = on;
            setOptions(next);
        });
    }

    limit_ = new QLineEdit(options_.limit, filters);
    limit_->setObjectName(QStringLiteral("limitField"));
    limit_->setProperty(AppTheme::kDenseProperty, true);
    limit_->setFixedWidth(kBlastLimitWidth);
    limit_->setInputMethodHints(Qt::ImhDigitsOnly);
    flow->addWidget(labelled(tr("Limit"), limit_, filters));
    // The limit bypasses setOptions: it is cleared from the audience key, so typing changes only
    // the count line and Send, with no new query.
    connect(limit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        options_.limit = text;
        showCount();
        showActions();
    });
    return filters;
}

QWidget* BlastScreen::makeMessage()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*column, Space::Medium);

    // subject_ stays null on an SMS screen; run's subject reader then returns an empty text.
    if (!isSms()) {
        subject_ = new QLineEdit(box);
        subject_->setObjectName(QStringLiteral("subjectField"));
        column->addWidget(labelled(tr("Subject"), subject_, box));
    }

    // Choosing replaces the message, so only a deliberate pick chooses: an arrow key on the closed
    // box opens its list rather than putting the next template in.
    template_ = new DeliberateComboBox(box);
    template_->setObjectName(QStringLiteral("templateBox"));
    template_->setProperty(AppTheme::kDenseProperty, true);
    templateBox_ = labelled(tr("Insert template"), template_, box);
    templateBox_->hide();
    column->addWidget(templateBox_);
    // The activated index is the position in templates_, since fillTemplates adds the names in the
    // same order.
    connect(template_, &QComboBox::activated, this, &BlastScreen::insertTemplate);

    message_ = textArea(isSms() ? 4 : 8, box);
    // Every template insertion goes through this, which may leave the current message in place.
    replacement_ = new TextReplacement(*message_);
    message_->setObjectName(QStringLiteral("messageField"));
    message_->setPlaceholderText(isSms() ? tr("Max ~2000 chars. Placeholders: <Customer Name>, <Outstanding>…")
                                         : tr("Body. Placeholders: <Customer Name>, <Outstanding>…"));
    column->addWidget(labelled(tr("Message"), message_, box));
    // Both the preview and whether Send is enabled depend on the message.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        showCount();
        showActions();
    });

    preview_ = new ElidedLabel(box);
    preview_->setObjectName(QStringLiteral("previewLine"));
    setTextRole(*preview_, TextRole::Caption);
    setTextTone(*preview_, TextTone::Hint);
    // showCount shows it once there is a first recipient and a message.
    preview_->hide();
    column->addWidget(preview_);
    return box;
}

QWidget* BlastScreen::makeActions()
{
    const AppTheme& theme = AppTheme::light();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*column, Space::Small);

    // showRun shows the panel only while a run of this channel is sending.
    progressPanel_ = new QWidget(box);
    auto* progress = new QVBoxLayout(progressPanel_);
    progress->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*progress, Space::Small);
    progressBar_ = new QProgressBar(progressPanel_);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setAccessibleName(tr("Blast progress"));
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(kBlastProgressHeight);
    progress->addWidget(progressBar_);
    progressLine_ = styledLabel(QString(), TextRole::Body, progressPanel_);
    progressLine_->setObjectName(QStringLiteral("progressLine"));
    progressLine_->setWordWrap(true);
    readAsAlert(*progressLine_);
    progress->addWidget(progressLine_);
    stop_ = blastButton(tr("Stop"), QStringLiteral("stopButton"), AppTheme::kDangerOutlinedButton, LineIcon::Close,
                        theme.danger, progressPanel_);
    progress->addWidget(stop_, 0, Qt::AlignLeft);
    // Stop talks to the shared controller, so it stops the run whichever screen started it.
    connect(stop_, &QPushButton::clicked, this, [this] { container_.notifier(blastRunProvider).stop(); });
    column->addWidget(progressPanel_);

    sendPanel_ = new QWidget(box);
    auto* buttons = new QHBoxLayout(sendPanel_);
    buttons->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*buttons, Space::Regular);
    // Renamed with the recipient count by showActions.
    send_ = blastButton(BlastTexts::sendButton(channel_, 0), QStringLiteral("sendButton"), nullptr,
                        isSms() ? LineIcon::Send : LineIcon::ForwardToInbox, theme.surface, sendPanel_);
    connect(send_, &QPushButton::clicked, this, [this] { startBlast(); });
    recount_ = blastButton(tr("Recount"), QStringLiteral("recountButton"), AppTheme::kOutlinedButton, LineIcon::Sync,
                           theme.primary, sendPanel_);
    // Invalidating the current audience member makes it count again; the subscription from
    // followAudience then receives the new value.
    connect(recount_, &QPushButton::clicked, this,
            [this] { container_.invalidate(blastAudienceProvider(audienceFilters(options_))); });
    buttons->addWidget(send_);
    buttons->addWidget(recount_);
    buttons->addStretch(1);
    column->addWidget(sendPanel_);

    // Shown while the other channel's run is sending, which keeps Send out of reach here.
    runningNote_ = styledLabel(BlastTexts::alreadyRunning(), TextRole::Caption, TextTone::Warning, box);
    runningNote_->setObjectName(QStringLiteral("runningNote"));
    runningNote_->setWordWrap(true);
    runningNote_->hide();
    column->addWidget(runningNote_);
    return box;
}

int BlastScreen::willSendTo() const
{
    // Zero while the audience has not loaded, which keeps Send disabled.
    if (!audience_.hasValue())
        return 0;
    // eligible is a 64-bit count, clamped to the largest int before the options work out the send
    // count from it.
    return options_.willSendTo(int(std::min<qint64>(audience_.value().eligible, std::numeric_limits<int>::max())));
}

QString BlastScreen::trimmedMessage() const
{
    return trimText(message_->toPlainText());
}

void BlastScreen::setOptions(const BlastOptions& options)
{
    // Compared before options_ is overwritten.
    const bool clientChanged = options.clientId != options_.clientId;
    options_ = options;
    followAudience();
    // Campaigns and templates are keyed by the client alone, so other filters leave those
    // subscriptions as they are.
    if (clientChanged)
        followClient();
}

void BlastScreen::followAudience()
{
    // One subscription at a time: the audience of filters left behind is let go.
    audienceWatch_ = container_.listen(
        blastAudienceProvider(audienceFilters(options_)),
        [this](const state::AsyncValue<BlastAudienceSummary>& value) {
            // The value is stored first because showCount and showActions both read audience_.
            audience_ = value;
            showCount();
            showActions();
        },
        true);
}

void BlastScreen::followClient()
{
    // Replacing the handle lets go of the previous client's campaigns.
    campaignsWatch_ = container_.listen(
        blastCampaignsProvider(options_.clientId), [this](const auto&) { fillCampaigns(); }, true);
    templatesWatch_ = container_.listen(
        blastTemplatesProvider(BlastTemplateKey{channel_, options_.clientId}),
        [this](const state::AsyncValue<std::vector<MessageTemplate>>& value) {
            // While a reload is loading, the last templates stay offered; an error clears them;
            // before any value, the list stays as it was.
            if (value.hasValue() && !value.isLoading())
                templates_ = value.value();
            else if (value.hasError())
                templates_.clear();
            fillTemplates();
        },
        true);
}

void BlastScreen::fillClients()
{
    const auto& clients = container_.read(blastClientsProvider);
    // Quiet while rebuilding, so clearing and refilling emit no index changes.
    const QSignalBlocker quiet(client_);
    client_->clear();
    client_->addItem(tr("All"));
    if (clients.hasValue()) {
        for (const Client& each : clients.value())
            client_->addItem(each.name, each.id);
    }
    // The chosen client stays selected when it is still listed; otherwise "All" shows.
    selectBlastData(client_, options_.clientId ? QVariant::fromValue(*options_.clientId) : QVariant());
}

void BlastScreen::fillCampaigns()
{
    const auto& campaigns = container_.read(blastCampaignsProvider(options_.clientId));
    // While loading or on error the list is empty, which hides the campaign filter.
    const QStringList names = campaigns.hasValue() ? campaigns.value() : QStringList();
    const QSignalBlocker quiet(campaign_);
    campaign_->clear();
    campaign_->addItem(tr("All campaigns"));
    for (const QString& name : names)
        campaign_->addItem(name, name);
    // A chosen campaign no longer listed shows as "All campaigns"; the filter keeps it until changed.
    selectBlastData(campaign_, options_.campaign ? QVariant(*options_.campaign) : QVariant());
    campaignBox_->setVisible(!names.isEmpty());
}

void BlastScreen::fillTemplates()
{
    const QSignalBlocker quiet(template_);
    template_->clear();
    for (const MessageTemplate& each : templates_)
        template_->addItem(each.name);
    // No template shows as picked after a refill, so any pick, even of the first, fires activated.
    template_->setCurrentIndex(-1);
    shownTemplate_ = -1;
    templateBox_->setVisible(!templates_.empty());
}

void BlastScreen::insertTemplate(int index)
{
    // Guards against -1, which the box reports with no selection.
    if (index < 0 || std::size_t(index) >= templates_.size())
        return;
    const MessageTemplate& chosen = templates_[std::size_t(index)];
    // The body as stored: placeholders are filled for each recipient when the blast runs.
    replacement_->offer(chosen.body, chosen.name, [this](bool replaced) {
        // shownTemplate_ records which template the message now holds, for a later declined offer
        // to go back to.
        if (replaced) {
            shownTemplate_ = template_->currentIndex();
            return;
        }
        // Declined: the picker shows again the template the message holds, if any.
        const QSignalBlocker quiet(template_);
        // shownTemplate_ can point past a shorter list, which then shows no pick.
        template_->setCurrentIndex(shownTemplate_ < template_->count() ? shownTemplate_ : -1);
    });
}

void BlastScreen::showBanner()
{
    const AppTheme& theme = AppTheme::light();
    const auto& stored = container_.read(messagingConfigProvider);
    // Before the config loads, or on error, the banner reads an empty config.
    const MessagingConfig config = stored.hasValue() ? stored.value() : MessagingConfig{};
    const BlastBanner banner = BlastTexts::banner(channel_, config);
    // banner.set picks the success or warning look for the frame, text and icon together.
    setSurface(*banner_, banner.set ? Surface::SuccessBanner : Surface::WarningBanner);
    setTextTone(*bannerText_, banner.set ? TextTone::Success : TextTone::Warning);
    bannerText_->setText(banner.text);
    bannerIcon_->setPixmap(lineIcon(banner.set ? LineIcon::CheckCircle : LineIcon::Block,
                                    QColor::fromRgba(banner.set ? theme.success : theme.warning), kBlastBannerIconSize)
                               .pixmap(kBlastBannerIconSize, kBlastBannerIconSize));
    bannerIcon_->setAccessibleName(banner.text);
}

void BlastScreen::showCount()
{
    // An error shows only once no reload is running; during a recount the count line shows
    // instead.
    if (audience_.hasError() && !audience_.isLoading()) {
        count_->setText(QStringLiteral("Error: ") + audience_.errorMessage());
        setTextTone(*count_, TextTone::Danger);
    } else {
        // nullopt until the audience first loads, so the count line can say it is still counting.
        const std::optional<int> eligible =
            audience_.hasValue()
                ? std::optional<int>(int(std::min<qint64>(audience_.value().eligible, std::numeric_limits<int>::max())))
                : std::nullopt;
        count_->setText(BlastTexts::countLine(channel_, eligible, willSendTo()));
        setTextTone(*count_, TextTone::Primary);
    }

    const QString message = trimmedMessage();
    // The preview merges the message for the audience's first account, the one the screen has.
    const bool previewed = audience_.hasValue() && audience_.value().first && !message.isEmpty();
    preview_->setVisible(previewed);
    if (previewed) {
        const CollectionAccount& first = *audience_.value().first;
        preview_->setFullText(BlastTexts::previewLine(
            first.customerName, TemplateMerge::merge(message, first, container_.read(clockProvider))));
    }
}

void BlastScreen::showRun(const BlastProgress& progress)
{
    const bool mine = progress.sending() && progress.channel == channel_;
    // Read before the panel is shown, so it is true only on the update that makes the panel
    // appear.
    const bool appearing = mine && progressPanel_->isHidden();
    if (mine) {
        // Indeterminate while there is nothing to count.
        progressBar_->setRange(0, std::max(progress.total, 0));
        // Capped at total so a processed count beyond it never leaves the bar's range.
        progressBar_->setValue(std::min(progress.counts.processed, std::max(progress.total, 0)));
        progressLine_->setText(BlastTexts::progressLine(progress.counts, progress.total));
    }
    // With its new text: the line is read out as the panel appears.
    progressPanel_->setVisible(mine);
    if (mine) {
        // Stopping keeps the focus on Stop, read as working, until the run ends.
        setBusyKeepingFocus(*stop_, progress.stopRequested);
        // The panel's appearance reads its line out, so the first update only starts the clock;
        // later updates go through tellProgress.
        if (appearing)
            progressTold_.start();
        else
            tellProgress();
    } else {
        setBusyKeepingFocus(*stop_, false);
        // Invalidated so the next run's panel starts the clock afresh.
        progressTold_.invalidate();
    }
    showActions();
}

void BlastScreen::tellProgress()
{
    // At most one announcement per interval: with the clock started at 0 s, updates at 3 s and 9 s
    // stay silent, and one at 12 s is read out and restarts the clock.
    if (progressTold_.isValid() && progressTold_.elapsed() < kBlastProgressToldEveryMs)
        return;
    progressTold_.start();
    announce(*progressLine_);
}

void BlastScreen::showEnd(const BlastProgress& ended)
{
    // Done takes its tone from the counts; Failed is always an error; any other phase reports
    // nothing.
    if (ended.phase == BlastProgress::Phase::Done)
        messageBar_->showMessage(ended.message, doneTone(BlastTexts::outcome(ended.counts)));
    else if (ended.phase == BlastProgress::Phase::Failed)
        messageBar_->showMessage(ended.message, MessageBar::Tone::Error);
    else
        return;
    // Where the focus waited on Stop, it goes to the closing line before Stop goes, then to Send.
    const QWidget* focused = QApplication::focusWidget();
    // Only when the focus was inside the panel, so focus the user placed elsewhere is left alone.
    if (focused && (focused == progressPanel_ || progressPanel_->isAncestorOf(focused)))
        messageBar_->takeFocus(*send_);
}

// Sets which of Send, the progress panel and the running note show, Send's label and enabled
// state, and Recount's busy state while counting.
void BlastScreen::showActions()
{
    const BlastProgress& progress = container_.read(blastRunProvider);
    const bool mine = progress.sending() && progress.channel == channel_;
    sendPanel_->setVisible(!mine);
    // The note explains a hidden path: a run of the other channel is sending.
    runningNote_->setVisible(progress.sending() && !mine);
    const int n = willSendTo();
    send_->setText(BlastTexts::sendButton(channel_, n));
    // While a start is being prepared and confirmed, Send keeps the focus, read as working.
    const bool starting = runner_->isBusy() && !progress.sending();
    setBusyKeepingFocus(*send_, starting);
    // Enabled only with no run sending, at least one recipient and a non-blank message; for
    // example, a count of 0 or a message of only spaces leaves Send disabled.
    if (!starting)
        setEnabledKeepingFocus(*send_, !progress.sending() && n > 0 && !trimmedMessage().isEmpty());
    // Pressed from the keyboard, Recount keeps the focus while it counts, read as working.
    setBusyKeepingFocus(*recount_, audience_.isLoading());
}

void BlastScreen::openGatewaySettings()
{
    auto* dialog = new GatewaySettingsDialog(container_, this);
    // The dialog deletes itself when closed, so nothing here holds it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] {
        // Saved or not, the banner shows what is stored now.
        container_.invalidate(messagingConfigProvider);
    });
    dialog->open();
}

void BlastScreen::startBlast()
{
    const QString message = trimmedMessage();
    // A blank message or a runner that refuses to begin does nothing.
    if (message.isEmpty() || !runner_->begin())
        return;
    // The filters and count are copied at the press, so later changes on the screen do not alter
    // this blast.
    const BlastOptions options = options_;
    const int n = willSendTo();
    // Each step continues from the previous one's value: the config, then the scope, then the
    // recipients.
    runner_->after(settledValue(container_, messagingConfigProvider), [this, message, options,
                                                                       n](const MessagingConfig& config) {
        runner_->after(settledValue(container_, blastScopeProvider), [this, message, options, n,
                                                                      config](const AccountScope& scope) {
            // The blast's own recipients, read now: later changes of the filters do not touch it.
            const BlastAudience audience(*container_.read(appDatabaseProvider), container_.read(clockProvider));
            // n caps the recipients read at the count shown when Send was pressed.
            runner_->after(audience.recipients(options, scope, n),
                           [this, message, config](const std::vector<CollectionAccount>& recipients) {
                               // No recipients: the runner is released with no confirmation and
                               // nothing is started.
                               if (recipients.empty()) {
                                   runner_->finish();
                                   return;
                               }
                               // Live only on SMS with a configured gateway; e-mail blasts always
                               // write history only.
                               const bool live = isSms() && config.smsConfigured();
                               confirmAndRun({channel_, message, recipients, live, config.throttleMs}, config.smsUrl);
                           });
        });
    });
}

void BlastScreen::confirmAndRun(const BlastPlan& plan, const QString& smsUrl)
{
    const int count = int(plan.recipients.size());
    auto* dialog =
        new ConfirmDialog(BlastTexts::confirmTitle(channel_), BlastTexts::confirmText(count, plan.live, smsUrl),
                          BlastTexts::confirmButton(count), ConfirmDialog::Kind::Normal, this);
    dialog->setObjectName(QStringLiteral("blastConfirm"));
    runner_->ask(dialog, [this, plan](ConfirmDialog&) {
        // An offline plan needs no gateway, so none is waited for.
        if (!plan.live) {
            run(plan, nullptr);
            return;
        }
        // A live plan waits for the messaging service to settle and runs with it.
        runner_->after(settledValue(container_, messagingServiceProvider),
                       [this, plan](const std::shared_ptr<MessagingService>& gateway) { run(plan, gateway); });
    });
}

void BlastScreen::run(const BlastPlan& plan, std::shared_ptr<MessagingService> gateway)
{
    // The run may outlive the screen: it keeps the last subject it read.
    auto subject = [field = QPointer<QLineEdit>(subject_), last = std::make_shared<QString>()] {
        // QPointer turns null once the field is destroyed; until then each call refreshes last,
        // which the lambda's copies share.
        if (field)
            *last = field->text();
        return *last;
    };
    // start can still refuse if a run began while this one was being confirmed.
    const bool started =
        container_.notifier(blastRunProvider).start(plan, {std::move(gateway), sessionActor(container_), subject});
    if (started) {
        runner_->finish();
        // The one control of the run: where the user is while it lasts.
        if (stop_->isVisible())
            stop_->setFocus(Qt::OtherFocusReason);
    } else
        runner_->finish(BlastTexts::alreadyRunning(), MessageBar::Tone::Warning);
}

}  // namespace virav
