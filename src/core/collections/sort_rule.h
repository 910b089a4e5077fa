#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Sort rules of the accounts list; the ordering each one stands for lives with the accounts query.
class SortRule {
public:
    SortRule() = delete;

    static inline const QString kBalanceDesc = QStringLiteral("balance_desc");
    static inline const QString kBalanceAsc = QStringLiteral("balance_asc");
    static inline const QString kDpdDesc = QStringLiteral("dpd_desc");
    static inline const QString kDueAsc = QStringLiteral("due_asc");
    static inline const QString kAllocAsc = QStringLiteral("alloc_asc");
    static inline const QString kAllocDesc = QStringLiteral("alloc_desc");
    static inline const QString kFollowupAsc = QStringLiteral("followup_asc");
    static inline const QString kAttemptsAsc = QStringLiteral("attempts_asc");
    static inline const QString kLastAttemptAsc = QStringLiteral("lastattempt_asc");
    // What an unlisted code sorts by.
    static inline const QString kDefault = kBalanceDesc;

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
};

}  // namespace virav
