#pragma once

#include "features/common/form_dialog.h"
#include "features/common/line_under_field.h"
#include "features/common/message_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace virav::test {

// How far under its field a refusal's line may start: the gap between two rows of a form.
inline constexpr int kMostRefusalLineGap = 12;

inline QRect inWindowOf(const QWidget& widget)
{
    return {widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()};
}

// The line that shows a refusal under `field` (the field's own problem line, or one the form made):
// empty when it shows `text` whole, right under the field, over no other widget; else what differs.
inline QString refusalLineMisplaced(const QWidget& field, const QString& text, const QString& lineName)
{
    QWidget* window = field.window();
    const auto* line = window->findChild<QLabel*>(lineName);
    if (!line || !line->isVisible())
        return QStringLiteral("no line %1 shows under %2").arg(lineName, field.objectName());
    if (line->text() != text)
        return QStringLiteral("the line under the field says \"%1\"").arg(line->text());
    const QRect fieldBox = inWindowOf(field);
    const QRect lineBox = inWindowOf(*line);
    const int gap = lineBox.top() - fieldBox.bottom() - 1;
    if (gap < 0 || gap > kMostRefusalLineGap)
        return QStringLiteral("the line starts %1 px under the field").arg(gap);
    if (lineBox.left() > fieldBox.right() || lineBox.right() < fieldBox.left())
        return QStringLiteral("the line is not under the field, but beside it");
    if (line->height() < line->heightForWidth(line->width()) || line->visibleRegion().boundingRect() != line->rect())
        return QStringLiteral("the line is cut");
    for (const QWidget* other : window->findChildren<QWidget*>()) {
        if (other != line && other->isVisible() && !other->isAncestorOf(line) && !line->isAncestorOf(other) &&
            inWindowOf(*other).intersects(lineBox))
            return QStringLiteral("the line lies over %1 %2")
                .arg(other->metaObject()->className(), other->objectName());
    }
    return {};
}

// What a screen reader user meets after a form refused its input: the focus in the field at fault,
// which tells the refusal with itself (as its accessible description), the message bar saying it,
// and, when lineName is given, the line under the field showing it to the eye. Empty when so; else
// what differs, for the test to show.
inline QString refusalMisread(QWidget& field, const QString& text,
                              const QString& lineName = QLatin1String(LineUnderField::kLineName))
{
    QWidget* focused = QApplication::focusWidget();
    if (focused != &field)
        return QStringLiteral("the focus is on %1, not %2")
            .arg(focused ? focused->objectName() + QLatin1Char(' ') + focused->metaObject()->className()
                         : QStringLiteral("nothing"),
                 field.objectName());
    const QString told = QAccessible::queryAccessibleInterface(&field)->text(QAccessible::Description);
    if (told != text)
        return QStringLiteral("the field tells \"%1\"").arg(told);
    const auto* dialog = qobject_cast<const FormDialog*>(field.window());
    if (dialog && dialog->messageBar().text() != text)
        return QStringLiteral("the message bar says \"%1\"").arg(dialog->messageBar().text());
    return lineName.isEmpty() ? QString() : refusalLineMisplaced(field, text, lineName);
}

// After the next change to the form: no line shows the refusal any more, the field is described
// as before it (`description`), and the message bar no longer says it. Empty when so.
inline QString refusalLeftOver(const QWidget& field, const QString& text, const QString& description,
                               const QString& lineName = QLatin1String(LineUnderField::kLineName))
{
    const auto* line = field.window()->findChild<QLabel*>(lineName);
    if (line && line->isVisible() && line->text() == text)
        return QStringLiteral("the line under the field still shows it");
    const QString told =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&field))->text(QAccessible::Description);
    if (told != description)
        return QStringLiteral("the field tells \"%1\"").arg(told);
    const auto* dialog = qobject_cast<const FormDialog*>(field.window());
    if (dialog && dialog->messageBar().text() == text)
        return QStringLiteral("the message bar still says it");
    return {};
}

}  // namespace virav::test
