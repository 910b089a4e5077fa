#include "data/repositories/dialer_bridge.h"

#include "core/collections/text_trim.h"
#include "data/xlsx_reader/csv_writer.h"
#include "tables/collection_accounts_table.h"

#include <QStringList>

#include <array>

namespace virav {
namespace {

struct Band {
    qint64 belowCents;
    QStringView name;
};

constexpr qint64 kPeso = 100;

constexpr std::array<Band, 5> kBands{{
    {10'000 * kPeso, u"<10k"},
    {50'000 * kPeso, u"10k-50k"},
    {100'000 * kPeso, u"50k-100k"},
    {250'000 * kPeso, u"100k-250k"},
    {500'000 * kPeso, u"250k-500k"},
}};

// The first character of a word, a surrogate pair kept whole so that it is not cut in half.
QString firstCharacter(QStringView word)
{
    const qsizetype length = word.size() > 1 && word[0].isHighSurrogate() && word[1].isLowSurrogate() ? 2 : 1;
    return word.first(length).toString();
}

}  // namespace

QString DialerBridge::maskName(QStringView name)
{
    // An initial that is a direction control would turn the masked name around in the dialer.
    const QString trimmed = plainText(name.toString());
    QStringList masked;
    qsizetype start = 0;
    while (start < trimmed.size()) {
        qsizetype end = start;
        while (end < trimmed.size() && !trimmed[end].isSpace())
            ++end;
        if (end > start)
            masked << firstCharacter(QStringView(trimmed).sliced(start, end - start)).toUpper() + QStringLiteral("***");
        start = end + 1;
    }
    return masked.join(QLatin1Char(' '));
}

QString DialerBridge::amountBand(qint64 outstandingCents)
{
    for (const Band& band : kBands) {
        if (outstandingCents < band.belowCents)
            return band.name.toString();
    }
    return QStringLiteral("500k+");
}

QString DialerBridge::phones(const CollectionAccount& account)
{
    QStringList numbers;
    for (const auto* number :
         {&account.mobile, &account.phone, &account.homeNumber, &account.officeNumber, &account.otherNumber}) {
        if (!*number)
            continue;
        // Numbers stored before imports were cleaned may still hide a direction override or a
        // control character: the dialer gets the number as it reads.
        QString plain = plainText(**number);
        if (!plain.isEmpty())
            numbers << std::move(plain);
    }
    return numbers.join(QLatin1Char(';'));
}

std::optional<QString> DialerBridge::callingListLine(const CollectionAccount& account, const QString& token,
                                                     qint64 priority)
{
    const QString numbers = phones(account);
    if (numbers.isEmpty())
        return std::nullopt;
    // Every text is guarded against a spreadsheet's formulas. The phone numbers reach the dialer as
    // they are while they read as phone numbers; a masterlist can put anything there, so any other
    // text in them is guarded too.
    static const CsvKinds kinds{CsvKind::Text,   CsvKind::PhoneNumbers, CsvKind::Text,  CsvKind::Text,
                                CsvKind::Number, CsvKind::Text,         CsvKind::Number};
    return CsvWriter(CsvFormat::lineFeed())
        .line({token, numbers, maskName(account.customerName), amountBand(account.outstandingCents),
               QString::number(account.agingDays), account.dpdBucket, QString::number(priority)},
              kinds);
}

}  // namespace virav
