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
    static QString doneLine(const BlastCounts& counts);
    static QString alreadyRunning();

    // The activity notes.
    static QString sentNote(const std::optional<QString>& smsid, const QString& text);
    static QString offlineNote(const QString& text);
    static QString failedNote(const QString& detail, const QString& text);
    static QString emailNote(const QString& subject, const QString& text);
};

}  // namespace virav
