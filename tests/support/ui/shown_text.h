#pragma once

#include <QString>
#include <QTextDocument>

namespace virav::test {

// The words a person reads in a label or tooltip holding `text`. Qt takes a text that looks like
// markup for markup unless it is told the text is plain, and then shows what the markup draws:
// "<b>Boss</b>" reads "Boss", an image reads as nothing.
inline QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

}  // namespace virav::test
