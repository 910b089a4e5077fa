#include "features/common/focus_parking.h"

#include "features/common/busy_button.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace virav {
namespace {

constexpr char kParkedFocus[] = "viravParkedFocus";
constexpr char kFocusRowKey[] = "viravFocusRowKey";

// Swallows what would press the button it watches: clicks and the keys that press a button.
class PressGuard : public QObject {
public:
    explicit PressGuard(QAbstractButton& button) : QObject(&button)
    {
        setObjectName(QStringLiteral("viravPressGuard"));
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return pressesButton(*static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }
};

QString rowKeyOf(const QWidget& widget)
{
    return widget.property(kFocusRowKey).toString();
}

// The widgets under `list` that stand for the row of `key`.
QList<QWidget*> rowsOf(const QWidget& list, const QString& key)
{
    QList<QWidget*> rows;
    for (QWidget* widget : list.findChildren<QWidget*>()) {
        if (rowKeyOf(*widget) == key)
            rows << widget;
    }
    return rows;
}

}  // namespace

void setEnabledKeepingFocus(QWidget& control, bool enabled)
{
    QWidget* parent = control.parentWidget();
    if (!enabled && parent && control.hasFocus()) {
        control.setProperty(kParkedFocus, true);
        parent->setFocus(Qt::OtherFocusReason);
    }
    control.setEnabled(enabled);
    if (enabled && control.property(kParkedFocus).toBool()) {
        control.setProperty(kParkedFocus, false);
        if (parent && parent->hasFocus())
            control.setFocus(Qt::OtherFocusReason);
    }
}

void setBusyKeepingFocus(QAbstractButton& button, bool busy)
{
    auto* guard = button.findChild<PressGuard*>(QStringLiteral("viravPressGuard"), Qt::FindDirectChildrenOnly);
    if (!busy) {
        if (guard) {
            button.setAccessibleDescription(guard->property("viravDescription").toString());
            delete guard;
        }
        button.setEnabled(true);
        return;
    }
    if (guard)
        return;
    if (!button.hasFocus()) {
        button.setEnabled(false);
        return;
    }
    guard = new PressGuard(button);
    guard->setProperty("viravDescription", button.accessibleDescription());
    button.setDown(false);
    button.setAccessibleDescription(QCoreApplication::translate("virav::FocusParking", "Working"));
}

void setFocusRowKey(QWidget& row, const QString& key)
{
    row.setProperty(kFocusRowKey, key);
}

FocusMark FocusMark::of(const QWidget& list)
{
    FocusMark mark;
    QWidget* const focused = list.window()->focusWidget();
    if (!focused || focused == &list || !list.isAncestorOf(focused))
        return mark;
    for (const QWidget* widget = focused; widget && widget != &list; widget = widget->parentWidget()) {
        const QString key = rowKeyOf(*widget);
        if (key.isEmpty())
            continue;
        mark.rowKey_ = key;
        mark.isRow_ = widget == focused;
        mark.controlName_ = focused->objectName();
        for (QWidget* row : rowsOf(list, key))
            mark.before_ << row;
        break;
    }
    return mark;
}

QWidget* FocusMark::findIn(const QWidget& list) const
{
    if (isEmpty())
        return nullptr;
    for (QWidget* row : rowsOf(list, rowKey_)) {
        // A row hidden on purpose is an old one waiting for its deletion; a new one may not be
        // shown yet.
        const bool retired = row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (before_.contains(row) || retired || !row->isEnabled())
            continue;
        if (isRow_)
            return row;
        for (QWidget* control : row->findChildren<QWidget*>(controlName_)) {
            if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
                return control;
        }
    }
    return nullptr;
}

FocusReturn::FocusReturn(QWidget& list) : list_(&list), mark_(FocusMark::of(list))
{
    if (!mark_.isEmpty())
        list.setFocus(Qt::OtherFocusReason);
}

FocusReturn::~FocusReturn()
{
    // Nothing to bring back, or the user or the rebuild has put the focus somewhere meanwhile.
    if (!list_ || mark_.isEmpty() || list_->window()->focusWidget() != list_)
        return;
    QWidget* control = mark_.findIn(*list_);
    if (!control)
        return;
    // A row added to a shown list shows only once its layout next runs. A window that is given
    // back the keyboard (a dialog over it closed) sends the focus on to its first control, "Hide
    // menu", when its focus widget is not shown: the new row shows now.
    QWidget* pending = nullptr;
    for (QWidget* each = control; each && each != list_; each = each->parentWidget()) {
        if (each->isHidden() && !each->testAttribute(Qt::WA_WState_ExplicitShowHide))
            pending = each;
    }
    if (pending && list_->isVisible())
        pending->show();
    control->setFocus(Qt::OtherFocusReason);
}

}  // namespace virav
