#pragma once

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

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

// The texts of the labels a control is linked to ("labelled by"), as a screen reader finds them.
inline QStringList labelsOf(QWidget& control)
{
    QStringList labels;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
    if (!face)
        return labels;
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels;
}

// The names of every object under root that assistive technology reads as focused, in tree order:
// a screen reader that looks for the focus finds it on each of them.
inline QStringList focusedReadings(QWidget& root)
{
    QStringList focused;
    std::vector<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(&root)};
    while (!open.empty()) {
        QAccessibleInterface* face = open.back();
        open.pop_back();
        if (!face)
            continue;
        if (face->state().focused)
            focused << face->text(QAccessible::Name);
        for (int i = face->childCount() - 1; i >= 0; --i)
            open.push_back(face->child(i));
    }
    return focused;
}

}  // namespace virav::test

Q_DECLARE_METATYPE(virav::test::AssistiveEdit)
