#pragma once

#include "core/collections/accounts_query.h"

#include <QString>

#include <optional>

namespace virav {

// The filters of a blast screen and the limit of how many recipients one blast goes to.
struct BlastOptions {
    QString channel;  // "sms" or "email"
    std::optional<qint64> clientId;
    std::optional<QString> campaign;
    std::optional<QString> dpd;
    // Ticked at the start: an SMS blast goes to those who agreed to texts unless the user
    // widens it on purpose.
    bool consentedOnly = true;
    QString limit = QStringLiteral("200");

    // The accounts list filter of the recipients: these filters, highest balance first.
    AccountsQuery query() const;
    // Consent is only asked of SMS.
    bool consentFilter() const;
    // The first this many eligible recipients get the blast.
    int willSendTo(int eligible) const;

    bool operator==(const BlastOptions&) const = default;
};

}  // namespace virav
