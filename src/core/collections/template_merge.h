#pragma once

#include "core/platform/clock.h"
#include "tables/collection_accounts_table.h"

#include <QDate>
#include <QString>

namespace virav {

// Fills the angle-bracket placeholders of a message template from one account.
class TemplateMerge {
public:
    TemplateMerge() = delete;

    // Each placeholder in its fixed order replaces every exact, case-sensitive occurrence in the
    // text as changed by those before it. So a value that carries a later placeholder's text is
    // filled again, one that carries an earlier one is not. Unknown bracket texts stay.
    static QString merge(const QString& text, const CollectionAccount& account, const QDate& today);
    // The same with today taken once from the clock.
    static QString merge(const QString& text, const CollectionAccount& account,
                         const platform::Clock& clock = platform::systemClock());

    // What "<Card No>" becomes: the last four letters or digits of the card number, separators
    // dropped. Every merged text leaves the PC (an SMS, an e-mail, a printed letter), and a whole
    // card number must not.
    static QString cardLastFour(QStringView cardNo);

    // What "<Account No>" becomes, and what a letter shows as the account number: the number as
    // stored, unless it is a card number, which shows only what cardLastFour leaves of it. An
    // account number is taken for a card number when it is the account's card number (separators
    // aside) or when it holds 13 to 19 digits, nothing else but blanks and dashes, that pass the
    // Luhn check: clients often list card accounts under the card's number, and a loan number of
    // that length is what the debtor pays with.
    static QString accountNoShown(QStringView accountNo, QStringView cardNo);

    // "<Date>"'s form: "March 1, 2026".
    static QString formatDate(const QDate& date);
};

}  // namespace virav
