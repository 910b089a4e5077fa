/*
 * Picks the change signal by the widget's type, trying QLineEdit, QPlainTextEdit, QTextEdit,
 * QComboBox, checkable buttons and ValueField in turn. It returns the connections it made, each
 * bound to context so that they end with it.
 */
#include "features/common/field_changes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace virav {

QList<QMetaObject::Connection> followChanges(QWidget& field, QObject& context, const std::function<void()>& changed)
{
    if (auto* line = qobject_cast<QLineEdit*>(&field))
        return {QObject::connect(line, &QLineEdit::textChanged, &context, changed)};
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&field))
        return {QObject::connect(plain, &QPlainTextEdit::textChanged, &context, changed)};
    if (auto* rich = qobject_cast<QTextEdit*>(&field))
        return {QObject::connect(rich, &QTextEdit::textChanged, &context, changed)};
    if (auto* combo = qobject_cast<QComboBox*>(&field)) {
        // Both signals are followed: the index covers picking from the list, the edit text covers
        // typing into an editable box. One change can fire both, so changed may run twice.
        return {QObject::connect(combo, &QComboBox::currentIndexChanged, &context, changed),
                QObject::connect(combo, &QComboBox::editTextChanged, &context, changed)};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&field); button && button->isCheckable())
        return {QObject::connect(button, &QAbstractButton::toggled, &context, changed)};
    if (auto* value = qobject_cast<ValueField*>(&field))
        return {QObject::connect(value, &ValueField::valueChanged, &context, changed)};
    return {};
}

}  // namespace virav
