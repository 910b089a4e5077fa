#pragma once

#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QWidget>

namespace virav::test {

// What a screen reader user meets after a form refused its input: the focus in the field at fault,
// which tells the refusal with itself (as its accessible description). Empty when so; else what
// differs, for the test to show.
inline QString refusalMisread(QWidget& field, const QString& text)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused != &field)
        return QStringLiteral("the focus is on %1, not %2")
            .arg(focused ? focused->objectName() + QLatin1Char(' ') + focused->metaObject()->className()
                         : QStringLiteral("nothing"),
                 field.objectName());
    const QString told = QAccessible::queryAccessibleInterface(&field)->text(QAccessible::Description);
    return told == text ? QString() : QStringLiteral("the field tells \"%1\"").arg(told);
}

}  // namespace virav::test
