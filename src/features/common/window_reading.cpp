#include "features/common/window_reading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace virav {
namespace {

constexpr char kReadAsWindow[] = "viravReadAsWindow";

// Asked once per class of the widget, most derived first: answering at that first class keeps
// the reading of any other widget untouched.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType() || !object->property(kReadAsWindow).toBool() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void readAsWindow(QWidget& window)
{
    static const bool installed = (QAccessible::installFactory(&windowAccessible), true);
    Q_UNUSED(installed);
    window.setProperty(kReadAsWindow, true);
    // Qt makes a widget's reading the first time anything asks for it, and keeps it: one made
    // before the mark (a new title asks) is dropped, for the next to be the window's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&window);
        made && made->role() != QAccessible::Window)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace virav
