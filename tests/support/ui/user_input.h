#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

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
    // QTest types only ASCII; anything else (a peso sign) goes in as a keyboard layout would put it.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(&field, QString(c));
        else
            field.insert(QString(c));
    }
}

// Types text with line breaks as a user does: Return at each break (QTest types only single-line
// text).
inline void typeLines(QWidget& field, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(&field, Qt::Key_Return);
        QTest::keyClicks(&field, lines[i]);
    }
}

// The tooltip a hover over a cell shows, or "" when none shows.
inline QString toolTipOver(QAbstractItemView& view, const QModelIndex& index)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the previous tooltip never closed)");
    const QPoint at = view.visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace virav::test
