#include "core/collections/template_merge.h"

#include "core/money/money.h"
#include "tables/collection_accounts_table.h"

#include <QList>
#include <QLocale>

#include <array>
#include <utility>

namespace virav {
namespace {

using Placeholder = std::pair<QString, QString>;

constexpr qsizetype kShortestCardNumber = 13;
constexpr qsizetype kLongestCardNumber = 19;

// The letters and digits of a number, its separators dropped.
QString lettersAndDigits(QStringView number)
{
    QString kept;
    for (const QChar c : number) {
        if (c.isLetterOrNumber())
            kept += c;
    }
    return kept;
}

// The check every card number passes: from the right, every second digit doubled (less 9 when
// above 9), and the sum of all a multiple of ten.
bool passesLuhnCheck(const QList<int>& digits)
{
    int sum = 0;
    bool doubled = false;
    for (auto digit = digits.crbegin(); digit != digits.crend(); ++digit) {
        const int value = doubled ? *digit * 2 : *digit;
        sum += value > 9 ? value - 9 : value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// 13 to 19 digits, with nothing else but blanks and dashes between them, that pass the card
// number check: read as a card number. A loan or reference number of the same length fails the
// check nine times in ten and stays whole, so the debtor can pay with it.
bool looksLikeCardNumber(QStringView number)
{
    QList<int> digits;
    for (const QChar c : number) {
        if (c.isDigit())
            digits.append(c.digitValue());
        else if (!c.isSpace() && c.category() != QChar::Punctuation_Dash)
            return false;
    }
    return digits.size() >= kShortestCardNumber && digits.size() <= kLongestCardNumber && passesLuhnCheck(digits);
}

std::array<Placeholder, 12> placeholderValues(const CollectionAccount& account, const QDate& today)
{
    return {{
        {QStringLiteral("<CH Name>"), account.customerName},
        {QStringLiteral("<Customer Name>"), account.customerName},
        {QStringLiteral("<Account No>"),
         TemplateMerge::accountNoShown(account.accountNo.value_or(QString()), account.cardNo.value_or(QString()))},
        {QStringLiteral("<Card No>"), TemplateMerge::cardLastFour(account.cardNo.value_or(QString()))},
        {QStringLiteral("<Outstanding>"), Money::format(account.outstandingCents)},
        {QStringLiteral("<Min Due>"), Money::format(account.minDueCents)},
        {QStringLiteral("<Grand Total>"), Money::format(account.grandTotalCents)},
        {QStringLiteral("<Client>"), account.client.value_or(QStringLiteral("our client"))},
        {QStringLiteral("<Branch>"), account.branch.value_or(QString())},
        {QStringLiteral("<Date>"), TemplateMerge::formatDate(today)},
        {QStringLiteral("<Collector Name>"), QStringLiteral("(collector)")},
        {QStringLiteral("<Number>"), QStringLiteral("(contact number)")},
    }};
}

}  // namespace

QString TemplateMerge::merge(const QString& text, const CollectionAccount& account, const QDate& today)
{
    QString result = text;
    for (const auto& [placeholder, value] : placeholderValues(account, today))
        result.replace(placeholder, value, Qt::CaseSensitive);
    return result;
}

QString TemplateMerge::merge(const QString& text, const CollectionAccount& account, const platform::Clock& clock)
{
    return merge(text, account, clock().date());
}

QString TemplateMerge::cardLastFour(QStringView cardNo)
{
    return lettersAndDigits(cardNo).right(4);
}

QString TemplateMerge::accountNoShown(QStringView accountNo, QStringView cardNo)
{
    const QString accountKept = lettersAndDigits(accountNo);
    const bool isTheCard = !accountKept.isEmpty() && accountKept == lettersAndDigits(cardNo);
    if (isTheCard || looksLikeCardNumber(accountNo))
        return cardLastFour(accountNo);
    return accountNo.toString();
}

QString TemplateMerge::formatDate(const QDate& date)
{
    // The C locale keeps English month names on a PC set to another language: the texts are English.
    return QLocale::c().toString(date, QStringLiteral("MMMM d, yyyy"));
}

}  // namespace virav
