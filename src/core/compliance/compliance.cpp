/*
 * Implements the contact rule and its refusal results. The three fixed outcomes are shared static
 * objects returned by reference. The daily-cap and call-window refusals are built on each call
 * because their text carries configured numbers.
 */
#include "core/compliance/compliance.h"

namespace virav {

const ComplianceResult& ComplianceResult::contactAllowed()
{
    static const ComplianceResult result{true, std::nullopt};
    return result;
}

const ComplianceResult& ComplianceResult::killSwitchOn()
{
    static const ComplianceResult result{false, QStringLiteral("Collections are HALTED (kill switch is ON)."),
                                         ComplianceResult::Refusal::KillSwitch};
    return result;
}

const ComplianceResult& ComplianceResult::doNotContact()
{
    static const ComplianceResult result{false, QStringLiteral("Account is flagged Do-Not-Contact."),
                                         ComplianceResult::Refusal::DoNotContact};
    return result;
}

ComplianceResult Compliance::check(qint64 daysPastDue, const QDateTime& now, qint64 attemptsToday,
                                   const ComplianceConfig& config, bool consent, bool doNotContact)
{
    // The kill switch and do-not-contact are tested before the cap, so their reason is the one
    // given even when the cap is also reached.
    if (config.killSwitch)
        return ComplianceResult::killSwitchOn();
    if (doNotContact)
        return ComplianceResult::doNotContact();
    // A cap of 0 refuses every contact, since any attempt count is at least 0.
    if (attemptsToday >= config.dailyFreqCap)
        return {false, QStringLiteral("Daily contact cap reached (%1 per day).").arg(config.dailyFreqCap),
                ComplianceResult::Refusal::DailyCap};
    // The hour is read in the PC's local time, whatever time zone now carries.
    const int hour = now.toLocalTime().time().hour();
    if (hour >= config.callWindowStartHour && hour < config.callWindowEndHour)
        return ComplianceResult::contactAllowed();
    // Outside the window, only strictly more days past due than the override, or consent, still
    // allows the contact. With the default 15, an account 16 days past due passes and one 15 days
    // past due does not.
    if (daysPastDue > config.pastDueOverrideDays || consent)
        return ComplianceResult::contactAllowed();
    return {false,
            QStringLiteral("Outside call window (%1\u2013%2). Not >%3d past due and no consent.")
                .arg(hourLabel(config.callWindowStartHour), hourLabel(config.callWindowEndHour),
                     QString::number(config.pastDueOverrideDays)),
            ComplianceResult::Refusal::OutsideWindow};
}

QString Compliance::hourLabel(int hour)
{
    // A stored hour is never range-checked; the modulo stays non-negative for any int.
    const int onClock = ((hour % 12) + 12) % 12;
    const QString suffix = hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
    return QStringLiteral("%1 %2").arg(onClock == 0 ? 12 : onClock).arg(suffix);
}

}  // namespace virav
