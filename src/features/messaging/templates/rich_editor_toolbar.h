#pragma once

#include <QFrame>
#include <QHash>
#include <QTextCharFormat>

class QComboBox;
class QTextEdit;
class QToolButton;

namespace virav {

// The formatting controls of the letter editor: undo and redo, the type size, bold, italic,
// underline, strike-through, inline code, subscript and superscript, clearing the formatting, the
// four alignments, the header style, numbered and bullet lists and the indent. The buttons show
// the formatting at the caret. Each control is found by its object name ("format_bold"…) and
// named for assistive technology.
class RichEditorToolbar : public QFrame {
    Q_OBJECT

public:
    explicit RichEditorToolbar(QTextEdit& editor, QWidget* parent = nullptr);

    QToolButton* button(const QString& name) const { return buttons_.value(name); }
    QComboBox& sizeBox() const { return *size_; }
    QComboBox& headerBox() const { return *header_; }

private:
    QToolButton* addButton(const QString& name, const QString& label, const QString& glyph, bool checkable);
    void mergeFormat(const QTextCharFormat& format);
    void toggleList(bool ordered);
    void indent(int step);
    void clearFormatting();
    void showFormat();

    QTextEdit& editor_;
    QHash<QString, QToolButton*> buttons_;
    QComboBox* size_ = nullptr;
    QComboBox* header_ = nullptr;
};

}  // namespace virav
