#include "features/common/button_keys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRadioButton>

namespace virav {
namespace {

bool isEnter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

}  // namespace

void ButtonKeys::install(QCoreApplication& application)
{
    if (application.findChild<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new ButtonKeys(&application));
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Only the key the button itself receives: one it passed on to its window is not for it.
    if (!button || button->window()->focusWidget() != button || qobject_cast<QCheckBox*>(button) ||
        qobject_cast<QRadioButton*>(button))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!isEnter(*key) || !button->isEnabled())
        return false;
    // A held key presses once.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

}  // namespace virav
