#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QPlainTextEdit;

namespace virav {

// Puts a chosen text (a template's body) into a message box in place of what it holds, as one step
// that Ctrl+Z in the box takes back. What the user typed is not replaced unasked: when the box
// holds text other than what was last put there this way, a confirmation asks first. One
// confirmation at a time: it holds the keyboard while it is open, and the focus goes back to where
// it was once it is answered.
class TextReplacement : public QObject {
    Q_OBJECT

public:
    // Lives as long as the box.
    explicit TextReplacement(QPlainTextEdit& box);

    // Replaces the box's text with `text` (called `name` when asking), at once or once the user
    // agrees; `done` is told whether it was replaced. An offer made while a confirmation is open is
    // not made (its `done` is not called): the open confirmation takes the keyboard again.
    void offer(const QString& text, const QString& name, std::function<void(bool replaced)> done);

private:
    void replace(const QString& text);

    QPlainTextEdit& box_;
    QString lastPut_;
    QPointer<QDialog> asking_;
};

}  // namespace virav
