#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace virav {

// Goes round the T200's GSM ports, so that successive messages of one service spread over them.
class PortCycle {
public:
    // `portList` is the stored comma-separated list; pieces are trimmed and empty ones dropped.
    explicit PortCycle(QStringView portList);

    // The port for the next message. A list with no port at all always gives "1".
    QString next();

private:
    QStringList ports_;
    qsizetype cursor_ = 0;
};

}  // namespace virav
