#pragma once

#include <QString>
#include <QStringList>

namespace virav {

// Direction of an activity.
class Direction {
public:
    Direction() = delete;

    static inline const QString kOut = QStringLiteral("out");
    static inline const QString kIn = QStringLiteral("in");

    // The codes in display order.
    static const QStringList& codes();
    // The label of a listed code, else the code as stored.
    static QString label(QStringView code);
};

}  // namespace virav
