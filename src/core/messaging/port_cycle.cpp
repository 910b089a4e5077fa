/*
 * Splits the port list once at construction; next then walks it in order and wraps round to the
 * start.
 */
#include "core/messaging/port_cycle.h"

#include "core/collections/text_trim.h"

namespace virav {

PortCycle::PortCycle(QStringView portList)
{
    for (const QStringView piece : portList.split(QLatin1Char(','))) {
        const QString port = trimText(piece);
        if (!port.isEmpty())
            ports_.append(port);
    }
}

QString PortCycle::next()
{
    if (ports_.isEmpty())
        return QStringLiteral("1");
    // With ports "1,3", successive calls give 1, 3, 1, 3.
    const QString port = ports_.at(cursor_ % ports_.size());
    ++cursor_;
    return port;
}

}  // namespace virav
