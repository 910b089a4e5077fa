#pragma once

#include <QString>
#include <QUuid>

namespace virav::platform {

// A new random (version 4) UUID in its text form without braces, the identity of a record across PCs.
inline QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace virav::platform
