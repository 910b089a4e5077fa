#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>

namespace virav::test {

// The descendant of root with the object name, of class W; throws with the name when there is none,
// so that a renamed control fails the test that looks for it with a plain message.
QObject* requireDescendant(const QObject& root, const QString& objectName, const char* className);

template <class W>
W* child(const QObject& root, const QString& objectName)
{
    return static_cast<W*>(requireDescendant(root, objectName, W::staticMetaObject.className()));
}

}  // namespace virav::test
