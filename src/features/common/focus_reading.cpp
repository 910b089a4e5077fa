#include "features/common/focus_reading.h"

#include "features/common/tab_bar_reading.h"
#include "features/common/tile_list.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMetaObject>
#include <QTabBar>

namespace virav {
namespace {

// A container read as Qt reads one, but focused only when it is the focus widget itself.
class ContainerAccessible : public QAccessibleWidget {
public:
    explicit ContainerAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client)
        : QAccessibleWidget(widget, role)
    {}

    QAccessible::State state() const override { return withOwnFocusOnly(QAccessibleWidget::state(), *widget()); }
};

// Only a live object gets here by its own class: one being destroyed is asked for as a bare QWidget
// (its class's part is gone), and so is a viewport whose scroll area is being destroyed. Qt's own
// reading keeps those out of the cache.
QAccessibleInterface* containerAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(FocusBox::staticMetaObject.className()))
        return new ContainerAccessible(static_cast<QWidget*>(object));
    // A dialog's button box hands the focus to its default button, and follows the focused
    // button as the default: without this, "Cancel" focused is read inside a focused panel.
    if (className == QLatin1String(QDialogButtonBox::staticMetaObject.className()))
        return new ContainerAccessible(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (className == QLatin1String(QTabBar::staticMetaObject.className()))
        return tabBarReading(static_cast<QTabBar*>(object));
    if (className != QLatin1String("QWidget") || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
    // The tile list reads its viewport as the group of its controls.
    if (!area || area->viewport() != widget || qobject_cast<TileListView*>(area))
        return nullptr;
    return new ContainerAccessible(widget);
}

constexpr char kTellsCurrentPart[] = "viravTellsCurrentPart";

class CurrentPartFocus : public QObject {
public:
    explicit CurrentPartFocus(QWidget& widget) : QObject(&widget), widget_(widget) { widget.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After Qt has told of the widget, which it does once the focus-in has been delivered.
        if (watched == &widget_ && event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, &CurrentPartFocus::tell, Qt::QueuedConnection);
        return false;
    }

private:
    void tell()
    {
        if (!widget_.hasFocus())
            return;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&widget_);
        QAccessibleInterface* part = reading ? reading->focusChild() : nullptr;
        const int index = part && part != reading ? reading->indexOfChild(part) : -1;
        if (index < 0)
            return;
        QAccessibleEvent focus(&widget_, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }

    QWidget& widget_;
};

}  // namespace

void tellFocusOnCurrentPart(QWidget& widget)
{
    if (widget.property(kTellsCurrentPart).toBool())
        return;
    widget.setProperty(kTellsCurrentPart, true);
    new CurrentPartFocus(widget);  // owned by the widget
}

QAccessible::State withOwnFocusOnly(QAccessible::State state, const QWidget& widget)
{
    if (QApplication::focusWidget() != &widget)
        state.focused = false;
    return state;
}

void readFocusOnTheControlOnly()
{
    static const bool installed = (QAccessible::installFactory(&containerAccessible), true);
    Q_UNUSED(installed);
}

FocusBox::FocusBox(QWidget* control, QWidget* parent) : QWidget(parent)
{
    readFocusOnTheControlOnly();
    setFocusProxy(control);
}

}  // namespace virav
