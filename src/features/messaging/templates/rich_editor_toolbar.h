#pragma once

#include <QFrame>
#include <QHash>
#include <QTextCharFormat>

class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

namespace virav {

// The formatting controls of the letter editor: undo and redo, the type size, bold, italic,
// underline, strike-through, inline code, subscript and superscript, clearing the formatting, the
// four alignments, the header style, numbered, bullet and check lists, code blocks, quotes, the
// indent, links and a search of the letter. The buttons show the formatting at the caret. Each
// control is found by its object name ("format_bold"…) and named for assistive technology.
//
// The search row opens under the buttons (also with the platform's Find keys in the editor):
// Enter finds the next match, Shift+Enter the one before, both round the end of the letter; Esc
// closes the row and gives the editor the focus back. Ctrl+Enter in the editor ticks or unticks
// the check list item at the caret.
class RichEditorToolbar : public QFrame {
    Q_OBJECT

public:
    explicit RichEditorToolbar(QTextEdit& editor, QWidget* parent = nullptr);

    QToolButton* button(const QString& name) const { return buttons_.value(name); }
    QComboBox& sizeBox() const { return *size_; }
    QComboBox& headerBox() const { return *header_; }
    QWidget& searchRow() const { return *searchRow_; }
    QLineEdit& searchField() const { return *searchField_; }
    // "2 of 5", "No matches", or empty while nothing is searched for.
    QString searchStatus() const;

    // Opens the search row with the focus in its field; closes it, the focus back in the editor.
    void openSearch();
    void closeSearch();
    // Selects the next (or previous) match of the search text in the editor, round the end.
    bool findNext(bool backwards = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& label, const QString& glyph, bool checkable);
    QWidget* makeSearchRow();
    void mergeFormat(const QTextCharFormat& format);
    void toggleList(bool ordered);
    void toggleCheckList();
    void toggleTick();
    void editLink();
    void showSearchCount();
    void indent(int step);
    void clearFormatting();
    void showFormat();

    QTextEdit& editor_;
    QHash<QString, QToolButton*> buttons_;
    QComboBox* size_ = nullptr;
    QComboBox* header_ = nullptr;
    QWidget* searchRow_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QLabel* searchStatus_ = nullptr;
};

}  // namespace virav
