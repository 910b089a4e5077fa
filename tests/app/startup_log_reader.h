#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace virav::test {

// The messages of a start-up log in order, time stamps removed. The later lines of a message
// (a stack trace) stay with it; an empty list when there is no file.
inline QStringList startupLogMessages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression kStamp(
        QStringLiteral("^\\[\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}(\\d{3})?\\] "));
    QStringList messages;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const auto match = kStamp.match(line);
        if (match.hasMatch())
            messages << line.mid(match.capturedLength());
        else if (!messages.isEmpty())
            messages.last() += QLatin1Char('\n') + line;
    }
    // The file ends with a newline, which left an empty line on the last message.
    if (!messages.isEmpty() && messages.last().endsWith(QLatin1Char('\n')))
        messages.last().chop(1);
    return messages;
}

// The first line of each message: enough to compare sequences without the stack traces.
inline QStringList firstLines(const QStringList& messages)
{
    QStringList lines;
    for (const QString& message : messages)
        lines << message.section(QLatin1Char('\n'), 0, 0);
    return lines;
}

}  // namespace virav::test
