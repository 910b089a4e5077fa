/*
 * Builds the texts of an SMS or e-mail blast and the numbers behind them: the recipient count, the
 * gateway banner, the confirmation, progress and closing lines, and the outcome that sets the
 * closing tone. Screen texts go through Qt translation in the "BlastTexts" context, while the
 * activity notes are built untranslated. Every function is static and reads only its arguments, so
 * the calls need no order.
 */
#include "core/messaging/blast_texts.h"

#include "core/collections/text_trim.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace virav {
namespace {

QString blastText(const char* text)
{
    // Looks the text up in the "BlastTexts" context, so catalogue entries must be keyed with that
    // context.
    return QCoreApplication::translate("BlastTexts", text);
}

bool isSmsChannel(const QString& channel)
{
    // The comparison is exact: any other text, including "SMS" in capitals, counts as e-mail.
    return channel == BlastTexts::kSms;
}

}  // namespace

int BlastTexts::willSendTo(const QString& limitText, int eligible)
{
    bool ok = false;
    const qint64 limit = trimText(limitText).toLongLong(&ok);
    // A limit of 0, below 0 or not a whole number means no limit. Example: a limit of "50" with
    // 120 eligible gives 50, and "abc" gives 120.
    const qint64 wanted = ok && limit > 0 ? limit : eligible;
    // Clamping in 64 bits before the cast keeps a huge limit from wrapping. A limit of "500" with
    // 120 eligible gives 120, and a negative eligible count gives 0.
    return static_cast<int>(std::clamp<qint64>(wanted, 0, std::max(eligible, 0)));
}

BlastBanner BlastTexts::banner(const QString& channel, const MessagingConfig& config)
{
    if (isSmsChannel(channel)) {
        // A blank gateway address means a blast only logs, so the banner is marked not set.
        if (trimText(config.smsUrl).isEmpty())
            return {blastText("No SMS gateway set \u2014 OFFLINE (logs only). Set it in Gateway settings."), false};
        // A T200 gateway is named by its port, any other type by its trunk.
        const QString where =
            config.isT200() ? blastText("port %1").arg(config.smsPort) : blastText("trunk %1").arg(config.smsTrunk);
        return {blastText("SMS: %1 %2 \u00B7 %3 \u2014 LIVE").arg(config.gatewayType.toUpper(), config.smsUrl, where),
                true};
    }
    if (trimText(config.smtpHost).isEmpty())
        return {blastText("No SMTP set \u2014 OFFLINE (logs only)."), false};
    return {blastText("SMTP: %1 \u2014 (send coming soon; logs for now)").arg(config.smtpHost), true};
}

QString BlastTexts::countLine(const QString& channel, std::optional<int> eligible, int willSend)
{
    // With no count yet, a waiting line is shown instead of numbers.
    if (!eligible)
        return blastText("Counting recipients\u2026");
    return isSmsChannel(channel)
               ? blastText("Eligible: %1  \u00B7  will send to: %2  (has mobile, not DNC)").arg(*eligible).arg(willSend)
               : blastText("Eligible: %1  \u00B7  will send to: %2  (has email, not DNC)").arg(*eligible).arg(willSend);
}

QString BlastTexts::previewLine(const QString& customerName, const QString& mergedMessage)
{
    return blastText("Preview (%1): %2").arg(customerName, mergedMessage);
}

QString BlastTexts::sendButton(const QString& channel, int willSend)
{
    return isSmsChannel(channel) ? blastText("Send SMS Blast (%1)").arg(willSend)
                                 : blastText("Send Email Blast (%1)").arg(willSend);
}

QString BlastTexts::confirmTitle(const QString& channel)
{
    return isSmsChannel(channel) ? blastText("SMS Blast \u2014 confirm") : blastText("Email Blast \u2014 confirm");
}

QString BlastTexts::confirmText(int recipients, bool live, const QString& smsUrl)
{
    const QString mode = live ? blastText("Mode: LIVE send via gateway (%1)").arg(smsUrl)
                              : blastText("Mode: OFFLINE \u2014 logs to history only (no gateway).");
    return blastText("Recipients: %1").arg(recipients) + QLatin1Char('\n') + mode +
           blastText("\n\nDo-Not-Contact accounts are automatically excluded.");
}

QString BlastTexts::confirmButton(int recipients)
{
    return blastText("Start (%1)").arg(recipients);
}

QString BlastTexts::progressLine(const BlastCounts& counts, int total)
{
    return blastText("Progress: %1 / %2  \u00B7  sent %3 \u00B7 logged %4 \u00B7 failed %5 \u00B7 skipped %6")
        .arg(counts.processed)
        .arg(total)
        .arg(counts.sent)
        .arg(counts.logged)
        .arg(counts.failed)
        .arg(counts.skipped);
}

namespace {

// The closing line with the causes of the skips after it, when there were any.
QString withSkipCauses(const QString& line, const BlastSkips& skips)
{
    // The causes in the order the contact rule tests them, the missing address last.
    const std::pair<int, const char*> causes[] = {
        {skips.halted, QT_TRANSLATE_NOOP("BlastTexts", "collections halted")},
        {skips.doNotContact, QT_TRANSLATE_NOOP("BlastTexts", "do not contact")},
        {skips.dailyCap, QT_TRANSLATE_NOOP("BlastTexts", "daily cap reached")},
        {skips.outsideWindow, QT_TRANSLATE_NOOP("BlastTexts", "outside call window")},
        {skips.noAddress, QT_TRANSLATE_NOOP("BlastTexts", "no address")}};
    // Counts of zero are left out. Example: doNotContact 2 and noAddress 1 give "… (do not contact
    // 2 · no address 1)".
    QStringList parts;
    // The causes were only marked for extraction above; blastText translates them here at run
    // time.
    for (const auto& [count, cause] : causes) {
        if (count > 0)
            parts << QStringLiteral("%1 %2").arg(blastText(cause)).arg(count);
    }
    // With no skips, the line comes back unchanged, without empty brackets.
    return parts.isEmpty() ? line : line + QStringLiteral(" (%1)").arg(parts.join(QStringLiteral(" \u00B7 ")));
}

}  // namespace

QString BlastTexts::doneLine(const BlastCounts& counts, const BlastSkips& skips)
{
    // Unlike stoppedLine, the processed count and the total are not shown.
    return withSkipCauses(blastText("Blast done \u2014 sent %1 \u00B7 logged %2 \u00B7 failed %3 \u00B7 skipped %4")
                              .arg(counts.sent)
                              .arg(counts.logged)
                              .arg(counts.failed)
                              .arg(counts.skipped),
                          skips);
}

QString BlastTexts::stoppedLine(const BlastCounts& counts, int total, const BlastSkips& skips)
{
    return withSkipCauses(
        blastText("Blast stopped after %1 of %2 \u2014 sent %3 \u00B7 logged %4 \u00B7 failed %5 \u00B7 skipped %6")
            .arg(counts.processed)
            .arg(total)
            .arg(counts.sent)
            .arg(counts.logged)
            .arg(counts.failed)
            .arg(counts.skipped),
        skips);
}

BlastOutcome BlastTexts::outcome(const BlastCounts& counts)
{
    // Logged messages count as having gone, the same as sent ones.
    const bool anyWent = counts.sent + counts.logged > 0;
    // Any failure decides the outcome before skips are looked at. Example: sent 3 and failed 1
    // gives SomeFailed; failed 2 with nothing sent or logged gives AllFailed.
    if (counts.failed > 0)
        return anyWent ? BlastOutcome::SomeFailed : BlastOutcome::AllFailed;
    // All counters at zero give Delivered; skipped 4 with nothing sent, logged or failed gives
    // NoneWent.
    return !anyWent && counts.skipped > 0 ? BlastOutcome::NoneWent : BlastOutcome::Delivered;
}

QString BlastTexts::alreadyRunning()
{
    return blastText("A blast is already running. Wait for it to finish or stop it first.");
}

QString BlastTexts::sentNote(const std::optional<QString>& smsid, const QString& text)
{
    // The notes skip translation, so the activity history reads the same in any interface
    // language. The gateway's message id follows a # when it is known.
    return smsid ? QStringLiteral("SENT #%1 %2").arg(*smsid, text) : QStringLiteral("SENT %1").arg(text);
}

QString BlastTexts::offlineNote(const QString& text)
{
    return QStringLiteral("(offline) %1").arg(text);
}

QString BlastTexts::failedNote(const QString& detail, const QString& text)
{
    return QStringLiteral("FAILED (%1) %2").arg(detail, text);
}

QString BlastTexts::emailNote(const QString& subject, const QString& text)
{
    return QStringLiteral("(logged) %1 \u2014 %2").arg(subject, text);
}

}  // namespace virav
