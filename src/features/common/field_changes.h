#pragma once

#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <functional>

class QObject;

namespace virav {

// A field of a form that is none of Qt's inputs (a date shown on a button, a moment with its
// "Change" button): it tells when what it holds changes, so that a form follows it as it follows a
// text box.
class ValueField : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void valueChanged();
};

// Calls `changed` whenever the content of `field` (a text box, a drop-down, a check or radio
// button, a ValueField) changes, by whatever means: typing, pasting, assistive technology, undo.
// Nothing for a widget of another kind. The connections live as long as `context`, or until disconnected.
QList<QMetaObject::Connection> followChanges(QWidget& field, QObject& context, const std::function<void()>& changed);

}  // namespace virav
