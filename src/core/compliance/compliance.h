#pragma once

#include "core/compliance/compliance_config.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace virav {

// Whether a contact may go ahead; a refusal carries the text shown to the agent and which test
// refused it, so that a blast can count its skips by cause.
struct ComplianceResult {
    enum class Refusal { None, KillSwitch, DoNotContact, DailyCap, OutsideWindow };

    bool allowed = false;
    std::optional<QString> reason;
    Refusal refusal = Refusal::None;

    static const ComplianceResult& contactAllowed();
    static const ComplianceResult& killSwitchOn();
    static const ComplianceResult& doNotContact();

    bool operator==(const ComplianceResult&) const = default;
};

// The contact rule. Pure: the moment of the check and today's attempt count come in as arguments.
class Compliance {
public:
    // The first test that applies decides: kill switch, do-not-contact, daily cap, call window,
    // then the past-due override or consent. The window is [start, end) within one day and never
    // wraps past midnight, so a start at or after the end leaves no hour inside it.
    static ComplianceResult check(qint64 daysPastDue, const QDateTime& now, qint64 attemptsToday,
                                  const ComplianceConfig& config, bool consent, bool doNotContact);

    // "12 AM", "6 AM", "12 PM", "10 PM": the label of an hour in the call-window message.
    static QString hourLabel(int hour);
};

}  // namespace virav
