#include "core/collections/demand_letter.h"

#include "core/collections/template_merge.h"
#include "core/collections/text_trim.h"
#include "core/money/money.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace virav {
namespace {

QString letterText(const char* text)
{
    return QCoreApplication::translate("DemandLetter", text);
}

QString shownAccountNo(const CollectionAccount& account, const QString& accountNo)
{
    return TemplateMerge::accountNoShown(accountNo, account.cardNo.value_or(QString()));
}

// What file systems take in one name: 255 bytes on Linux and macOS; Windows counts 255 UTF-16
// units, never more than the UTF-8 bytes of the same name.
constexpr qsizetype kMaxFileNameBytes = 255;

// The longest start of text, cut between two characters as a reader sees them (an accented letter
// or an emoji sequence is kept whole or left out whole), whose UTF-8 takes at most maxBytes.
QString leadingWithin(const QString& text, qsizetype maxBytes)
{
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += QStringView(text).sliced(end, next - end).toUtf8().size();
        if (bytes > maxBytes)
            break;
        end = next;
    }
    return text.first(end);
}

void makePlain(std::optional<QString>& text)
{
    if (text)
        text = plainText(*text);
}

// The account's texts as the letter prints them. Accounts imported before every imported text was
// cleaned may still hold control characters or direction overrides, which would print an address
// or a name reordered.
CollectionAccount printable(CollectionAccount account)
{
    account.customerName = plainText(account.customerName);
    for (std::optional<QString>* text :
         {&account.accountNo, &account.cardNo, &account.address, &account.client, &account.branch})
        makePlain(*text);
    return account;
}

}  // namespace

DemandLetter DemandLetter::build(const CollectionAccount& stored, const QString& body, const QDate& today)
{
    const CollectionAccount account = printable(stored);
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
    letter.rows.push_back({letterText("Account No"),
                           account.accountNo ? shownAccountNo(account, *account.accountNo) : QStringLiteral("\u2014")});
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

QString DemandLetter::plainText() const
{
    QStringList lines{brand, brandLine, dateText};
    if (addresseeName)
        lines << *addresseeName;
    if (address)
        lines << *address;
    lines << title;
    for (const DemandLetterRow& row : rows)
        lines << QStringLiteral("%1: %2").arg(row.label, row.value);
    lines << salutation;
    for (const RichParagraph& paragraph : body) {
        const QString text = paragraph.text();
        if (!text.trimmed().isEmpty())
            lines << text;
    }
    lines << closing << signature << note << tagline;
    return lines.join(QLatin1Char('\n'));
}

QString DemandLetter::fileName(const CollectionAccount& account)
{
    const QString subject = account.accountNo ? shownAccountNo(account, *account.accountNo) : account.customerName;
    return safeFileName(QStringLiteral("DemandLetter-") + subject, QStringLiteral(".pdf"));
}

QString DemandLetter::safeFileName(const QString& stem, const QString& extension)
{
    static constexpr QStringView kRefused = u"/\\:*?\"<>|";
    QString safe = stem;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe[i];
        const bool pairedSurrogate = c.isHighSurrogate()  ? i + 1 < safe.size() && safe[i + 1].isLowSurrogate()
                                     : c.isLowSurrogate() ? i > 0 && safe[i - 1].isHighSurrogate()
                                                          : true;
        if (kRefused.contains(c) || c.category() == QChar::Other_Control || isDirectionControl(c) || !pairedSurrogate)
            safe[i] = QLatin1Char('_');
    }
    return leadingWithin(safe, kMaxFileNameBytes - extension.toUtf8().size()) + extension;
}

}  // namespace virav
