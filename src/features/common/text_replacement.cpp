#include "features/common/text_replacement.h"

#include "core/collections/text_trim.h"
#include "features/common/confirm_dialog.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace virav {

TextReplacement::TextReplacement(QPlainTextEdit& box) : QObject(&box), box_(box)
{}

void TextReplacement::offer(const QString& text, const QString& name, std::function<void(bool replaced)> done)
{
    const QString held = box_.toPlainText();
    if (isBlankText(held) || held == lastPut_) {
        replace(text);
        done(true);
        return;
    }
    auto* confirm = new ConfirmDialog(
        tr("Replace the message?"),
        tr("The message holds text you typed. \"%1\" takes its place; Ctrl+Z in the message brings your text back.")
            .arg(name),
        tr("Replace"), ConfirmDialog::Kind::Normal, &box_);
    confirm->setObjectName(QStringLiteral("replaceMessageConfirm"));
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirm, &QDialog::finished, this, [this, text, done](int result) {
        const bool replaced = result == QDialog::Accepted;
        if (replaced)
            replace(text);
        done(replaced);
    });
    confirm->open();
}

void TextReplacement::replace(const QString& text)
{
    // Through a cursor, not setPlainText, which would empty the box's undo history.
    QTextCursor cursor(box_.document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    box_.setTextCursor(cursor);
    lastPut_ = box_.toPlainText();
}

}  // namespace virav
