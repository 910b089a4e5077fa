#include "features/common/focus_parking.h"

#include <QVariant>
#include <QWidget>

namespace virav {
namespace {

constexpr char kParkedFocus[] = "viravParkedFocus";
constexpr char kFocusRowKey[] = "viravFocusRowKey";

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
    if (QWidget* control = mark_.findIn(*list_))
        control->setFocus(Qt::OtherFocusReason);
}

}  // namespace virav
