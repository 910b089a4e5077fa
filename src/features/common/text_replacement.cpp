/*
 * Replaces a plain-text box's content on request. It asks through a ConfirmDialog only when the
 * box holds non-blank text that replace() did not put there. offer() either replaces at once or
 * opens one window-modal dialog parented to the box. asking_ tracks that dialog, so a second offer
 * only raises it.
 */
#include "features/common/text_replacement.h"

#include "core/collections/text_trim.h"
#include "features/common/confirm_dialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace virav {

TextReplacement::TextReplacement(QPlainTextEdit& box) : QObject(&box), box_(box)
{}

void TextReplacement::offer(const QString& text, const QString& name, std::function<void(bool replaced)> done)
{
    const QString held = box_.toPlainText();
    // lastPut_ is the box's text after the last replace, so e.g. picking a second template
    // straight after the first replaces without asking.
    if (isBlankText(held) || held == lastPut_) {
        replace(text);
        done(true);
        return;
    }
    if (asking_) {
        asking_->activateWindow();
        asking_->raise();
        return;
    }
    auto* confirm = new ConfirmDialog(
        tr("Replace the message?"),
        tr("The message holds text you typed. \"%1\" takes its place; Ctrl+Z in the message brings your text back.")
            .arg(name),
        tr("Replace"), ConfirmDialog::Kind::Normal, &box_);
    confirm->setObjectName(QStringLiteral("replaceMessageConfirm"));
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    asking_ = confirm;
    // Taken before the dialog opens and takes the focus; the QPointer turns null if that widget is
    // deleted meanwhile.
    const QPointer<QWidget> before = QApplication::focusWidget();
    connect(confirm, &QDialog::finished, this, [this, text, done, before](int result) {
        asking_.clear();
        const bool replaced = result == QDialog::Accepted;
        if (replaced)
            replace(text);
        // Back where the user asked from: the window under the confirmation holds the focus again.
        if (before && before->isEnabled() && before->isVisible())
            before->setFocus(Qt::OtherFocusReason);
        done(replaced);
    });
    confirm->open();
    confirm->activateWindow();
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
    // Read back from the box after the insert, so offer compares against what the box really
    // holds.
    lastPut_ = box_.toPlainText();
}

}  // namespace virav
