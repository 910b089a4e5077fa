#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QPlainTextEdit;

namespace virav {

// Puts a chosen text (a template's body) into a message box in place of what it holds, as one step
// that Ctrl+Z in the box takes back. What the user typed is not replaced unasked: when the box
// holds text other than what was last put there this way, a confirmation asks first.
class TextReplacement : public QObject {
    Q_OBJECT

public:
    // Lives as long as the box.
    explicit TextReplacement(QPlainTextEdit& box);

    // Replaces the box's text with `text` (called `name` when asking), at once or once the user
    // agrees; `done` is told whether it was replaced.
    void offer(const QString& text, const QString& name, std::function<void(bool replaced)> done);

private:
    void replace(const QString& text);

    QPlainTextEdit& box_;
    QString lastPut_;
};

}  // namespace virav
