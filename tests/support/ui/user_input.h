#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace virav::test {

// Picks an item of a dropdown as a user does: the current item changes and activated() fires,
// which a programmatic setCurrentIndex never does.
inline void chooseItem(QComboBox& box, int index)
{
    box.setCurrentIndex(index);
    emit box.activated(index);
}

inline void chooseData(QComboBox& box, const QVariant& data)
{
    chooseItem(box, box.findData(data));
}

// Replaces a field's text by typing.
inline void retype(QLineEdit& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, text);
}

}  // namespace virav::test
