#pragma once

#include "tables/collection_accounts_table.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace virav {

// The calling list handed to the external dialer. The dialer never sees a customer's name or
// balance: it gets the name's initials and a balance band, and the account only by its token.
class DialerBridge {
public:
    DialerBridge() = delete;

    static inline const QString kHeader =
        QStringLiteral("token,phones,masked_name,amount_band,past_due_days,dpd,priority");

    // "alpha  beta" -> "A*** B***": each word's first character upper-cased and followed by
    // "***", words split at runs of white space, after plainText; a blank name gives "".
    static QString maskName(QStringView name);
    // The band of an outstanding balance in centavos, from "<10k" to "500k+" pesos.
    static QString amountBand(qint64 outstandingCents);
    // mobile, phone, home, office and other number as plainText leaves them, blank ones left out,
    // joined with ";".
    static QString phones(const CollectionAccount& account);
    // The account's line of the calling list under its token, or none when it has no phone number
    // (such an account is not dialled and takes no priority).
    static std::optional<QString> callingListLine(const CollectionAccount& account, const QString& token,
                                                  qint64 priority);
};

}  // namespace virav
