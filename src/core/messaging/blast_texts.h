#pragma once

#include "core/messaging/messaging_config.h"

#include <QString>

#include <optional>

namespace virav {

// The five counters of a blast.
struct BlastCounts {
    int processed = 0;
    int sent = 0;
    int failed = 0;
    int logged = 0;
    int skipped = 0;

    bool operator==(const BlastCounts&) const = default;
};

// Why the skipped recipients of a blast were skipped: no address, or a refusal of the contact rule
// by its cause. Their sum is the skipped counter.
struct BlastSkips {
    int noAddress = 0;
    int halted = 0;  // the kill switch was on
    int doNotContact = 0;
    int dailyCap = 0;
    int outsideWindow = 0;  // outside the call window, without consent or the past-due override

    bool operator==(const BlastSkips&) const = default;
};

// How a finished blast went, which decides the tone of its closing line.
enum class BlastOutcome {
    Delivered,   // nothing failed, and something was sent or logged (or there was nothing to do)
    SomeFailed,  // some sends failed, others went
    AllFailed,   // sends failed and none went
    NoneWent,    // nothing failed, but every recipient was skipped
};

// The gateway banner of a blast screen: its text and whether the channel's endpoint is set.
struct BlastBanner {
    QString text;
    bool set = false;

    bool operator==(const BlastBanner&) const = default;
};

// The texts of an SMS or e-mail blast, and the numbers they show. Channel "sms" is SMS, anything
// else e-mail.
class BlastTexts {
public:
    BlastTexts() = delete;

    static inline const QString kSms = QStringLiteral("sms");
    static inline const QString kEmail = QStringLiteral("email");

    // How many recipients a blast goes to: the limit field read as a whole number above 0, else
    // every eligible one; never more than are eligible.
    static int willSendTo(const QString& limitText, int eligible);

    static BlastBanner banner(const QString& channel, const MessagingConfig& config);
    static QString countLine(const QString& channel, std::optional<int> eligible, int willSend);
    static QString previewLine(const QString& customerName, const QString& mergedMessage);
    static QString sendButton(const QString& channel, int willSend);

    static QString confirmTitle(const QString& channel);
    static QString confirmText(int recipients, bool live, const QString& smsUrl);
    static QString confirmButton(int recipients);

    static QString progressLine(const BlastCounts& counts, int total);
    // The closing line, with the causes of the skips when there were any.
    static QString doneLine(const BlastCounts& counts, const BlastSkips& skips = {});
    // The closing line of a blast the user stopped: how far it went of its total, and the counts.
    static QString stoppedLine(const BlastCounts& counts, int total, const BlastSkips& skips = {});
    static BlastOutcome outcome(const BlastCounts& counts);
    static QString alreadyRunning();

    // The activity notes.
    static QString sentNote(const std::optional<QString>& smsid, const QString& text);
    static QString offlineNote(const QString& text);
    static QString failedNote(const QString& detail, const QString& text);
    static QString emailNote(const QString& subject, const QString& text);
};

}  // namespace virav
