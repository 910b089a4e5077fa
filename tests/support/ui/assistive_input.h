#pragma once

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QMetaType>
#include <QString>
#include <QWidget>

namespace virav::test {

// How assistive technology changes a text field: by setting its value, or by editing its text.
enum class AssistiveEdit { Value, EditableText };

// Changes a field's whole text the way a screen reader or a voice-control tool does, through the
// field's accessibility interface: no key is typed and no edit signal of the user fires. False when
// the field offers no such way.
inline bool setTextAssistively(QWidget& field, const QString& text, AssistiveEdit how = AssistiveEdit::Value)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&field);
    if (!face)
        return false;
    if (how == AssistiveEdit::Value) {
        face->setText(QAccessible::Value, text);
        return true;
    }
    QAccessibleEditableTextInterface* editable = face->editableTextInterface();
    QAccessibleTextInterface* readable = face->textInterface();
    if (!editable || !readable)
        return false;
    editable->replaceText(0, readable->characterCount(), text);
    return true;
}

}  // namespace virav::test

Q_DECLARE_METATYPE(virav::test::AssistiveEdit)
