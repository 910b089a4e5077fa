#pragma once

#include "core/messaging/messaging_config.h"
#include "core/messaging/send_result.h"
#include "core/network/http_timeouts.h"
#include "core/platform/clock.h"

#include <QFuture>
#include <QString>
#include <QStringView>

#include <memory>

namespace virav {

struct MessagingSession;

// Sends SMS through the configured gateway, T200 or Yeastar. A service remembers the Yeastar login
// token and goes round the T200 ports, so a blast sends all its messages through one service. The
// callers send one message at a time; a service is not shared between simultaneous sends. Its
// futures stay valid when the service is destroyed first. Use it on a thread with an event loop.
class MessagingService {
public:
    static inline const QString kTestMessage = QStringLiteral("ViRAV test SMS — gateway OK.");

    explicit MessagingService(MessagingConfig config, platform::Clock clock = platform::systemClock(),
                              HttpTimeouts timeouts = {});
    ~MessagingService();
    MessagingService(const MessagingService&) = delete;
    MessagingService& operator=(const MessagingService&) = delete;
    MessagingService(MessagingService&&) noexcept;
    MessagingService& operator=(MessagingService&&) noexcept;

    const MessagingConfig& config() const;

    // Never fails: no gateway gives Offline, anything that goes wrong gives Failed with a short detail.
    QFuture<SendResult> sendSms(const QString& to, const QString& text);

    // Tries the settings: a test message through a T200, a fresh login on a Yeastar. Never fails.
    QFuture<GatewayTestResult> testSms(const QString& testNumber);

    // Digits and "+" only; a leading 0 becomes the country code 63 and a leading "+" is dropped.
    static QString normalizePhone(QStringView number);

    // An error text cut to its first 80 characters and "…" when longer.
    static QString shorten(const QString& errorText);

private:
    std::shared_ptr<MessagingSession> session_;  // shared with pending continuations
};

}  // namespace virav
