#pragma once

#include "core/messaging/blast_options.h"
#include "core/state/async_value.h"
#include "core/state/subscription.h"
#include "features/messaging/blast_run_controller.h"
#include "features/messaging/blasts/blast_providers.h"

#include <QElapsedTimer>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class Chip;
class ElidedLabel;
class MessageBar;
class TextReplacement;

// The SMS ("sms") or e-mail ("email") blasting screen: the gateway banner, the audience filters
// and their count, the message with its template picker and preview, and the send button, or,
// while the application's blast of this channel runs, its progress and "Stop". The run belongs to
// the application, not to the screen: leaving the screen does not stop it, and a screen opened
// meanwhile shows it.
class BlastScreen : public QWidget {
    Q_OBJECT

public:
    BlastScreen(state::ProviderContainer& container, const QString& channel, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }

private:
    QWidget* makeHeader();
    QWidget* makeBanner();
    QWidget* makeFilters();
    QWidget* makeMessage();
    QWidget* makeActions();

    bool isSms() const;
    int willSendTo() const;
    QString trimmedMessage() const;
    void setOptions(const BlastOptions& options);
    void followAudience();
    void followClient();
    void fillClients();
    void fillCampaigns();
    void fillTemplates();
    void insertTemplate(int index);
    void showBanner();
    void showCount();
    void showRun(const BlastProgress& progress);
    // Tells the progress to assistive technology, no more often than a listener can follow.
    void tellProgress();
    // The run watched here ended: its closing line shows, and takes the focus where Stop had it.
    void showEnd(const BlastProgress& ended);
    void showActions();
    void openGatewaySettings();
    void startBlast();
    void confirmAndRun(const BlastPlan& plan, const QString& smsUrl);
    void run(const BlastPlan& plan, std::shared_ptr<MessagingService> gateway);

    state::ProviderContainer& container_;
    const QString channel_;
    BlastOptions options_;
    state::Subscription audienceWatch_;
    state::Subscription campaignsWatch_;
    state::Subscription templatesWatch_;
    state::AsyncValue<BlastAudienceSummary> audience_ = state::AsyncValue<BlastAudienceSummary>::loading();
    std::vector<MessageTemplate> templates_;

    QLabel* bannerIcon_ = nullptr;
    QFrame* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QComboBox* client_ = nullptr;
    QWidget* campaignBox_ = nullptr;
    QComboBox* campaign_ = nullptr;
    QComboBox* dpd_ = nullptr;
    Chip* consented_ = nullptr;
    QLineEdit* limit_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QWidget* templateBox_ = nullptr;
    QComboBox* template_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    TextReplacement* replacement_ = nullptr;
    // The picker's item whose body the message last took; -1 for none.
    int shownTemplate_ = -1;
    ElidedLabel* preview_ = nullptr;
    QWidget* progressPanel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressLine_ = nullptr;
    QPushButton* stop_ = nullptr;
    // Since the progress was last told; invalid while no run is shown.
    QElapsedTimer progressTold_;
    QWidget* sendPanel_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* recount_ = nullptr;
    QLabel* runningNote_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    ActionRunner* runner_ = nullptr;
};

}  // namespace virav
