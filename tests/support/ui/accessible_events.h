#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace virav::test {

// What assistive technology is told while one of these lives. Qt sends its accessibility events
// only while a desktop bridge listens (a screen reader runs); this one listens in its place and
// keeps each event with what it names, read the moment it was sent, as the bridge reads it.
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;  // the widget the event came from
        QString name;              // the name of the object or the child the event names
        QString description;
    };

    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    const QList<Event>& all() const { return events_; }
    void clear() { events_.clear(); }
    // The events of a type from `object` (from any object when null).
    QList<Event> of(QAccessible::Event type, const QObject* object = nullptr) const;
    // The names the focus was told to be on, in order.
    QStringList focusNames() const;

private:
    static void record(QAccessibleEvent* event);

    QList<Event> events_;
    QAccessible::UpdateHandler before_;
};

}  // namespace virav::test
