#pragma once

#include <QList>
#include <QMetaObject>

#include <functional>

class QObject;
class QWidget;

namespace virav {

// Calls `changed` whenever the content of `field` (a text box, a drop-down, a check or radio
// button) changes, by whatever means: typing, pasting, assistive technology, undo. Nothing for a
// widget of another kind. The connections live as long as `context`, or until disconnected.
QList<QMetaObject::Connection> followChanges(QWidget& field, QObject& context, const std::function<void()>& changed);

}  // namespace virav
