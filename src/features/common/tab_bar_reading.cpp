/*
 * Gives a tab bar its own reading for assistive technology. TabBarAccessible lists the tabs first,
 * then the tab bar's visible child widgets. Each tab's TabAccessible is registered with Qt's
 * accessibility cache the first time it is asked for, is kept by index in tabs_, and is deleted
 * with the bar's reading. A tab reads as focused only while it is current and the bar itself has
 * focus; pressing it through the action interface makes it current.
 */
#include "features/common/tab_bar_reading.h"

#include "features/common/focus_reading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

#include <algorithm>
#include <map>
#include <vector>

namespace virav {
namespace {

// The text of a tab as read: a single "&" marks a shortcut and is not said; "&&" is one "&".
QString withoutShortcutMark(const QString& text)
{
    // A lone "&" is skipped and the character after it is kept: "&Details" reads "Details" and
    // "A&&B" reads "A&B". An "&" that ends the text has nothing after it and is kept: "Save&"
    // stays "Save&".
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}

class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* tabBar, int index) : tabBar_(tabBar), index_(index) {}

    // tabBar_ turns null when the tab bar is destroyed, and a tab removed after its reading was
    // made leaves index_ at or past count(); either way the reading is invalid.
    bool isValid() const override { return tabBar_ && index_ < tabBar_->count(); }
    // A tab has no QObject of its own; the bar's reading answers for the widget.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return tabBar_ ? tabBar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(tabBar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    int index() const { return index_; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return withoutShortcutMark(tabBar_->tabText(index_));
        if (kind == QAccessible::Description)
            return tabBar_->tabToolTip(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect box = tabBar_->tabRect(index_);
        // Assistive technology works in screen coordinates, so the tab's box is moved from the
        // bar's coordinates to global ones.
        return {tabBar_->mapToGlobal(box.topLeft()), box.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Only the current tab is selected, and it reads as focused only while the bar itself
        // holds focus, so the focus is not reported on a tab after the user has moved away.
        const bool current = index_ == tabBar_->currentIndex();
        state.invisible = !tabBar_->isVisible() || !tabBar_->isTabVisible(index_);
        state.disabled = !tabBar_->isEnabled() || !tabBar_->isTabEnabled(index_);
        state.selectable = true;
        state.selected = current;
        state.focusable = tabBar_->focusPolicy() != Qt::NoFocus;
        state.focused = current && tabBar_->hasFocus();
        return state;
    }

    // Without this cast a screen reader would see no press action for the tab.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        // Presses on a stale index or on a disabled tab are ignored.
        if (name == pressAction() && isValid() && tabBar_->isTabEnabled(index_))
            tabBar_->setCurrentIndex(index_);
    }

private:
    QPointer<QTabBar> tabBar_;
    int index_;
};

// The tabs in order, then the tab bar's own buttons (the scroll arrows, close buttons) that show.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* tabBar) : QAccessibleWidget(tabBar, QAccessible::PageTabList)
    {
        tellFocusOnCurrentPart(*tabBar);
    }
    // The tab readings registered in tab() are owned by the cache under their ids and are released
    // here, together with the bar's reading.
    ~TabBarAccessible() override
    {
        for (const auto& [index, id] : tabs_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Example: 3 tabs and 2 visible scroll arrows give 5 children; child(3) is the first arrow.
    int childCount() const override { return tabBar().count() + int(buttons().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < tabBar().count())
            return tab(index);
        const std::vector<QWidget*> shown = buttons();
        // Subtracting the tab count gives the button's place: with 3 tabs, index 4 is shown[1].
        const auto button = size_t(index - tabBar().count());
        return button < shown.size() ? QAccessible::queryAccessibleInterface(shown[button]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // A tab's reading is found by its cached id. One whose index is now at or past the tab
        // count reads -1, like a reading that belongs to another bar.
        if (child->role() == QAccessible::PageTab && child->parent() == this) {
            for (const auto& [index, id] : tabs_) {
                if (QAccessible::accessibleInterface(id) == child)
                    return index < tabBar().count() ? index : -1;
            }
            return -1;
        }
        const std::vector<QWidget*> shown = buttons();
        // Any other child counts only if its widget is among the buttons shown now.
        const auto found = std::find(shown.begin(), shown.end(), child->object());
        return found == shown.end() ? -1 : tabBar().count() + int(found - shown.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The buttons are checked before the tabs, so a close button or scroll arrow lying over a
        // tab is found instead of the tab under it.
        const QPoint at = tabBar().mapFromGlobal(QPoint(x, y));
        for (QWidget* button : buttons()) {
            if (button->geometry().contains(at))
                return QAccessible::queryAccessibleInterface(button);
        }
        const int index = tabBar().tabAt(at);
        return index >= 0 ? tab(index) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // While the bar has focus, the current tab is the focus child, which matches
        // TabAccessible::state().
        if (tabBar().hasFocus() && tabBar().currentIndex() >= 0)
            return tab(tabBar().currentIndex());
        return QAccessibleWidget::focusChild();
    }

private:
    QTabBar& tabBar() const { return *static_cast<QTabBar*>(widget()); }

    std::vector<QWidget*> buttons() const
    {
        std::vector<QWidget*> shown;
        // The buttons keep the order of children(); hidden widgets and separate windows are left
        // out, so the count can change as the scroll arrows appear.
        for (QObject* child : tabBar().children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !widget->isWindow() && widget->isVisible())
                shown.push_back(widget);
        }
        return shown;
    }

    // One reading per place, made when first asked for; a place past the last tab reads invalid.
    QAccessibleInterface* tab(int index) const
    {
        // operator[] adds a zero id for a new index, and zero is taken to mean not registered yet.
        QAccessible::Id& id = tabs_[index];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new TabAccessible(&tabBar(), index));
        return QAccessible::accessibleInterface(id);
    }

    // Mutable because readings are made lazily from the const child(), childAt() and focusChild().
    mutable std::map<int, QAccessible::Id> tabs_;
};

}  // namespace

// A new reading is made on each call, holding its own tab cache.
QAccessibleInterface* tabBarReading(QTabBar* tabBar)
{
    return new TabBarAccessible(tabBar);
}

}  // namespace virav
