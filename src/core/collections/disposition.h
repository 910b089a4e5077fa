#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Outcomes of a contact attempt. Each has a group ("rpc", "tpc", "callback", "ptp", "other",
// "unconnected") and a connected flag, both stored with the activity.
class Disposition {
public:
    Disposition() = delete;

    static inline const QString kGroupRpc = QStringLiteral("rpc");
    static inline const QString kGroupTpc = QStringLiteral("tpc");
    static inline const QString kGroupCallback = QStringLiteral("callback");
    static inline const QString kGroupPtp = QStringLiteral("ptp");
    static inline const QString kGroupOther = QStringLiteral("other");
    static inline const QString kGroupUnconnected = QStringLiteral("unconnected");

    // The nineteen codes in display order.
    static const QStringList& codes();
    // The six groups.
    static const QStringList& groups();
    static QString label(QStringView code);
    // "other" for an unlisted code.
    static QString group(QStringView code);
    // False for an unlisted code.
    static bool isConnected(QStringView code);
};

}  // namespace virav
