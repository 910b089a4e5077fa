#include "core/collections/demand_letter.h"

#include "core/collections/template_merge.h"
#include "core/money/money.h"

#include <QCoreApplication>
#include <QLocale>

namespace virav {
namespace {

QString letterText(const char* text)
{
    return QCoreApplication::translate("DemandLetter", text);
}

}  // namespace

DemandLetter DemandLetter::build(const CollectionAccount& account, const QString& body, const QDate& today)
{
    DemandLetter letter;
    letter.brand = QStringLiteral("ViRAV");
    letter.brandLine = letterText("Collection & Recovery System");
    // English month names whatever the PC's language: the letter is written in English.
    letter.dateText = QLocale::c().toString(today, QStringLiteral("MMMM d, yyyy"));
    if (account.address && !account.address->isEmpty()) {
        letter.addresseeName = account.customerName;
        letter.address = account.address;
    }
    letter.title = letterText("FINAL DEMAND LETTER WITH NOTICE OF LEGAL ACTION");
    letter.rows.push_back({letterText("Account No"), account.accountNo.value_or(QStringLiteral("\u2014"))});
    letter.rows.push_back({letterText("Account Name"), account.customerName});
    letter.rows.push_back({letterText("Outstanding Balance"), Money::format(account.outstandingCents)});
    if (account.minDueCents > 0)
        letter.rows.push_back({letterText("Minimum Amount Due"), Money::format(account.minDueCents)});
    letter.salutation = letterText("Dear Mr./Ms. %1,").arg(account.customerName);
    letter.body = RichBody::toParagraphs(
        body, [&account, &today](const QString& text) { return TemplateMerge::merge(text, account, today); });
    letter.closing = letterText("Sincerely,");
    letter.signature = letterText("Legal Counsel");
    letter.note = letterText("Note: If payment has been made, kindly disregard this letter and furnish us a copy of "
                             "your payment slip for confirmation.");
    letter.tagline = letterText("SETTLE TODAY \u00B7 AVOID LEGAL ACTION");
    return letter;
}

QString DemandLetter::fileName(const CollectionAccount& account)
{
    return safeFileName(QStringLiteral("DemandLetter-%1.pdf").arg(account.accountNo.value_or(account.customerName)));
}

QString DemandLetter::safeFileName(const QString& name)
{
    static constexpr QStringView kRefused = u"/\\:*?\"<>|";
    QString safe = name;
    for (QChar& c : safe) {
        if (kRefused.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return safe;
}

}  // namespace virav
