#pragma once

#include "support/temp_database.h"

#include <QDateTime>
#include <QString>

namespace virav::test {

// A small office month for the report screens (March 2026, local time), with a little of February:
//
// March: 12 contact attempts of which 3 connected and 8 not (one without the flag): Ana Reyes 8
// calls (1 connected, RPC, kept promise on another), Ben Cruz 3 SMS (2 connected: one TPC, one
// PTP kept), 1 field visit attempt without an agent; besides them a note and a payment activity
// of Ana's, which are not contacts. Payments: Ana 1,234.50 and 20,000.00, "Santos, Cara" (no
// activities) 3,000.00, Ben 500.00, and 100.00 with no agent; every fee at 15 %.
// February: one connected call of Ben's and his payment of 700.00.
//
// Twelve accounts, "DELA CRUZ, JUAN" among them (the connected call's, whose remarks hold a quote
// and a line break); the field attempt's account is not on this PC.
//
// Visits: a scheduled one in Quezon City, a completed one with a signed promise, a cancelled one
// without an area, and a deleted one.
struct ReportPortfolio {
    static const QString kAnaUuid;
    static const QString kBenUuid;
    static const QString kCaraUuid;

    static void seed(TempDatabase& temp);
    // The connected call's line in the call-log file.
    static QString connectedCallLogLine();
};

// n contact attempts on 15 March 2026, one a minute from 08:00, for an export past any cap.
void seedManyCalls(TempDatabase& temp, int count);

}  // namespace virav::test
