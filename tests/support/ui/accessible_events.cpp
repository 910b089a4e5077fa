/*
 * Records Qt accessibility events by installing a static handler in place of Qt's for the object's
 * lifetime and pointing a file-level variable at the one live recorder. The constructor also marks
 * platform accessibility active, so Qt emits events at all. The destructor undoes both and puts
 * the previous handler back.
 */
#include "support/ui/accessible_events.h"

#include <QGuiApplication>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace virav::test {
namespace {

// Qt takes a plain function as its update handler: it reaches the listening recorder through here.
AccessibleEvents* listening = nullptr;

QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

}  // namespace

AccessibleEvents::AccessibleEvents() : before_(QAccessible::installUpdateHandler(&AccessibleEvents::record))
{
    // Only one recorder may live at a time, since the handler reaches just one.
    Q_ASSERT(!listening);
    listening = this;
    if (QPlatformAccessibility* platform = platformAccessibility())
        platform->setActive(true);
}

AccessibleEvents::~AccessibleEvents()
{
    if (QPlatformAccessibility* platform = platformAccessibility())
        platform->setActive(false);
    QAccessible::installUpdateHandler(before_);
    listening = nullptr;
}

void AccessibleEvents::record(QAccessibleEvent* event)
{
    // Events that arrive while no recorder lives are dropped.
    if (!listening)
        return;
    Event kept{event->type(), event->object(), {}, {}};
    // Read as the bridge reads it: the child the event names, else its object.
    if (QAccessibleInterface* named = event->accessibleInterface()) {
        kept.name = named->text(QAccessible::Name);
        kept.description = named->text(QAccessible::Description);
    }
    listening->events_.append(kept);
}

QList<AccessibleEvents::Event> AccessibleEvents::of(QAccessible::Event type, const QObject* object) const
{
    QList<Event> found;
    for (const Event& event : events_) {
        // A null object matches any source. A stored event whose widget was destroyed holds a null
        // pointer, so only a search for any object still finds it.
        if (event.type == type && (!object || event.object == object))
            found.append(event);
    }
    return found;
}

QStringList AccessibleEvents::focusNames() const
{
    QStringList names;
    for (const Event& event : of(QAccessible::Focus))
        names << event.name;
    return names;
}

}  // namespace virav::test
