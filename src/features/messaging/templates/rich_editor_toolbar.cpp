/*
 * Drives the formatting of a QTextEdit from a wrapping row of buttons, a size box, a header box
 * and a hidden search row. Each button or shortcut applies its change to the editor's cursor:
 * character styles go through mergeFormat, and line styles go through RichTextDocument or direct
 * block edits. Each then calls showFormat, which reads the format at the caret or selection back
 * into the buttons' checked states and the boxes' indexes. showFormat also runs on every caret
 * move and every change of the current format, so the toolbar follows the text instead of keeping
 * state of its own. The search row finds matches in the editor's document, wraps around its ends
 * and counts the matches.
 */
#include "features/messaging/templates/rich_editor_toolbar.h"

#include "core/theme/app_theme.h"
#include "features/common/elided_combo_box.h"
#include "features/common/flow_layout.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/messaging/rich_text_document.h"
#include "features/messaging/templates/link_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace virav {
namespace {

// Width and height in pixels of each line icon, used both to draw the icon and to set the button's
// icon size.
constexpr int kToolbarIconSize = 18;

// Pairs a button's name with the line icon that addButton draws for it.
struct ToolbarIcon {
    const char* name;
    LineIcon icon;
};

// The size names of the stored form, in the order the box offers them; empty: the line's own.
const QStringList& toolbarSizeNames()
{
    // Built once and shared; item i of the size box maps to name i here, so the two lists must
    // stay in the same order and length.
    static const QStringList kNames{QStringLiteral("small"), QString(), QStringLiteral("large"),
                                    QStringLiteral("huge")};
    return kNames;
}

// The system's fixed-pitch family. The code button sets it on text and showFormat looks for it, so
// both must get the same name.
QString toolbarFixedFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

RichEditorToolbar::RichEditorToolbar(QTextEdit& editor, QWidget* parent) : QFrame(parent), editor_(editor)
{
    setObjectName(QStringLiteral("editorToolbar"));
    setProperty(AppTheme::kCardProperty, true);
    auto* column = new QVBoxLayout(this);
    setLayoutMargins(*column, Space::Tight);
    setLayoutSpacing(*column, Space::Tight);
    auto* buttonRow = new QWidget(this);
    auto* flow = new FlowLayout(buttonRow, 0, space(Space::Tight));
    column->addWidget(buttonRow);

    // Every button made through this lambda also goes into the wrapping row; addButton alone, as
    // the search row uses it, does not place the button.
    const auto add = [&](const QString& name, const QString& label, const QString& glyph, bool checkable) {
        QToolButton* button = addButton(name, label, glyph, checkable);
        flow->addWidget(button);
        return button;
    };
    auto* undo = add(QStringLiteral("undo"), tr("Undo"), {}, false);
    auto* redo = add(QStringLiteral("redo"), tr("Redo"), {}, false);

    size_ = new ElidedComboBox(this);
    size_->setObjectName(QStringLiteral("format_size"));
    size_->setAccessibleName(tr("Font size"));
    size_->setToolTip(tr("Font size"));
    size_->setFocusPolicy(Qt::TabFocus);
    size_->setProperty(AppTheme::kDenseProperty, true);
    size_->addItems({tr("Small"), tr("Normal"), tr("Large"), tr("Huge")});
    // Index 1 is Normal, which maps to the empty size name: the line's own size.
    size_->setCurrentIndex(1);
    flow->addWidget(size_);

    auto* bold = add(QStringLiteral("bold"), tr("Bold"), QStringLiteral("B"), true);
    QFont boldFont = bold->font();
    boldFont.setBold(true);
    bold->setFont(boldFont);
    auto* italic = add(QStringLiteral("italic"), tr("Italic"), QStringLiteral("I"), true);
    QFont italicFont = italic->font();
    italicFont.setItalic(true);
    italic->setFont(italicFont);
    auto* underline = add(QStringLiteral("underline"), tr("Underline"), QStringLiteral("U"), true);
    QFont underlineFont = underline->font();
    underlineFont.setUnderline(true);
    underline->setFont(underlineFont);
    auto* strike = add(QStringLiteral("strike"), tr("Strike-through"), QStringLiteral("S"), true);
    QFont strikeFont = strike->font();
    strikeFont.setStrikeOut(true);
    strike->setFont(strikeFont);
    auto* code = add(QStringLiteral("code"), tr("Inline code"), QStringLiteral("</>"), true);
    auto* sub = add(QStringLiteral("subscript"), tr("Subscript"), QStringLiteral("x\u2082"), true);
    auto* super = add(QStringLiteral("superscript"), tr("Superscript"), QStringLiteral("x\u00B2"), true);
    auto* clear = add(QStringLiteral("clear"), tr("Clear formatting"), {}, false);

    auto* left = add(QStringLiteral("alignLeft"), tr("Align left"), {}, true);
    auto* centre = add(QStringLiteral("alignCenter"), tr("Align centre"), {}, true);
    auto* right = add(QStringLiteral("alignRight"), tr("Align right"), {}, true);
    auto* justify = add(QStringLiteral("alignJustify"), tr("Justify"), {}, true);

    // The item index equals the heading level that setHeading receives; 0 is an ordinary line.
    header_ = new ElidedComboBox(this);
    header_->setObjectName(QStringLiteral("format_header"));
    header_->setAccessibleName(tr("Header style"));
    header_->setToolTip(tr("Header style"));
    header_->setFocusPolicy(Qt::TabFocus);
    header_->setProperty(AppTheme::kDenseProperty, true);
    header_->addItems({tr("Normal"), tr("Heading 1"), tr("Heading 2"), tr("Heading 3")});
    flow->addWidget(header_);

    auto* numbered = add(QStringLiteral("listOrdered"), tr("Numbered list"), {}, true);
    auto* bullets = add(QStringLiteral("listBullet"), tr("Bullet list"), {}, true);
    auto* checks = add(QStringLiteral("checkList"), tr("Check list (Ctrl+Enter ticks an item)"), {}, true);
    auto* codeBlock = add(QStringLiteral("codeBlock"), tr("Code block"), QStringLiteral("{ }"), true);
    auto* quote = add(QStringLiteral("quote"), tr("Quote"), QStringLiteral("\u201C\u201D"), true);
    auto* more = add(QStringLiteral("indentMore"), tr("Indent more"), {}, false);
    auto* less = add(QStringLiteral("indentLess"), tr("Indent less"), {}, false);
    auto* link = add(QStringLiteral("link"), tr("Link"), {}, true);
    auto* search = add(QStringLiteral("search"), tr("Search"), {}, true);
    // The search row sits under the buttons and starts hidden.
    column->addWidget(makeSearchRow());

    // Both start disabled; from then on the editor's undoAvailable and redoAvailable signals
    // switch them on and off.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(&editor_, &QTextEdit::undoAvailable, undo, &QToolButton::setEnabled);
    connect(&editor_, &QTextEdit::redoAvailable, redo, &QToolButton::setEnabled);
    connect(undo, &QToolButton::clicked, &editor_, &QTextEdit::undo);
    connect(redo, &QToolButton::clicked, &editor_, &QTextEdit::redo);

    // A checkable button has already toggled when clicked fires, so on is the state to apply: on
    // sets Bold weight and off sets Normal.
    connect(bold, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    connect(italic, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeFormat(format);
    });
    connect(underline, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeFormat(format);
    });
    connect(strike, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontStrikeOut(on);
        mergeFormat(format);
    });
    // Turning code off sets the document default's families explicitly, because merging a format
    // that lacks a family would leave the fixed family in place.
    connect(code, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontFamilies(on ? QStringList{toolbarFixedFamily()} : editor_.document()->defaultFont().families());
        mergeFormat(format);
    });
    // Subscript and superscript share the vertical alignment, so turning one on replaces the
    // other, and turning either off sets AlignNormal.
    connect(sub, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
        mergeFormat(format);
    });
    connect(super, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat format;
        format.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
        mergeFormat(format);
    });
    connect(clear, &QToolButton::clicked, this, &RichEditorToolbar::clearFormatting);
    // activated fires only on the user's choice and not on setCurrentIndex in showFormat, so
    // reflecting the caret never resizes text. The index picks a name, and namedSize turns it into
    // points for the caret's line; index 1, the empty name, gives the line's own size.
    connect(size_, &QComboBox::activated, this, [this](int index) {
        QTextCharFormat format;
        format.setFontPointSize(
            RichTextDocument::namedSize(toolbarSizeNames().value(index), editor_.textCursor().block()));
        mergeFormat(format);
    });

    // Each alignment button sets its alignment outright even when clicked while checked;
    // showFormat then checks it and unchecks the other three.
    const std::pair<QToolButton*, Qt::Alignment> alignments[] = {
        {left, Qt::AlignLeft}, {centre, Qt::AlignHCenter}, {right, Qt::AlignRight}, {justify, Qt::AlignJustify}};
    for (const auto& entry : alignments) {
        const Qt::Alignment alignment = entry.second;
        connect(entry.first, &QToolButton::clicked, this, [this, alignment] {
            editor_.setAlignment(alignment);
            showFormat();
        });
    }
    // The activated index is the heading level itself.
    connect(header_, &QComboBox::activated, this, [this](int level) {
        QTextCursor cursor = editor_.textCursor();
        RichTextDocument::setHeading(cursor, level);
        showFormat();
    });
    // Choosing the kind of list a line already has takes the line out of it; any other kind
    // converts it (see toggleList).
    connect(numbered, &QToolButton::clicked, this, [this] { toggleList(true); });
    connect(bullets, &QToolButton::clicked, this, [this] { toggleList(false); });
    connect(checks, &QToolButton::clicked, this, &RichEditorToolbar::toggleCheckList);
    // on is the button's new checked state: true makes the selected lines a code block, false
    // makes them ordinary lines. The focus goes back to the editor so typing continues there.
    connect(codeBlock, &QToolButton::clicked, this, [this](bool on) {
        QTextCursor cursor = editor_.textCursor();
        RichTextDocument::setCodeBlock(cursor, on);
        editor_.setFocus();
        showFormat();
    });
    connect(quote, &QToolButton::clicked, this, [this](bool on) {
        QTextCursor cursor = editor_.textCursor();
        RichTextDocument::setQuote(cursor, on);
        editor_.setFocus();
        showFormat();
    });
    connect(link, &QToolButton::clicked, this, &RichEditorToolbar::editLink);
    // openSearch and closeSearch set this button's checked state themselves, so it stays in step
    // when the row opens from the Find key or closes with Esc.
    connect(search, &QToolButton::clicked, this, [this](bool on) {
        if (on)
            openSearch();
        else
            closeSearch();
    });
    // Live only while the editor has the focus, because the action belongs to the editor and uses
    // WidgetShortcut.
    auto* find = new QAction(tr("Search"), this);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetShortcut);
    editor_.addAction(find);
    connect(find, &QAction::triggered, this, &RichEditorToolbar::openSearch);
    // A check list item is ticked with the keyboard too, not only by a click on its box.
    auto* tick = new QAction(tr("Tick or untick the item"), this);
    // Both the main Return key and the keypad Enter, each held with Ctrl.
    tick->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    tick->setShortcutContext(Qt::WidgetShortcut);
    editor_.addAction(tick);
    connect(tick, &QAction::triggered, this, &RichEditorToolbar::toggleTick);
    // The usual keys of the three commonest styles, pressed in the letter as on their buttons.
    for (const auto& [key, button] : {std::pair{QKeySequence::Bold, bold}, std::pair{QKeySequence::Italic, italic},
                                      std::pair{QKeySequence::Underline, underline}}) {
        // Triggering the action clicks the button, so the toggle, the format change and showFormat
        // run exactly as for a mouse click. The tooltip gains the native key text, giving for
        // example "Bold (Ctrl+B)".
        auto* style = new QAction(button->accessibleName(), this);
        style->setShortcut(key);
        style->setShortcutContext(Qt::WidgetShortcut);
        editor_.addAction(style);
        connect(style, &QAction::triggered, button, &QToolButton::click);
        button->setToolTip(
            QStringLiteral("%1 (%2)").arg(button->toolTip(), QKeySequence(key).toString(QKeySequence::NativeText)));
    }
    // One level per press; indent never goes below 0.
    connect(more, &QToolButton::clicked, this, [this] { indent(1); });
    connect(less, &QToolButton::clicked, this, [this] { indent(-1); });

    // showFormat runs when the caret moves and when the typing format changes; the call after
    // these connections sets the buttons for the starting text.
    connect(&editor_, &QTextEdit::cursorPositionChanged, this, &RichEditorToolbar::showFormat);
    connect(&editor_, &QTextEdit::currentCharFormatChanged, this, &RichEditorToolbar::showFormat);
    showFormat();
}

QToolButton* RichEditorToolbar::addButton(const QString& name, const QString& label, const QString& glyph,
                                          bool checkable)
{
    // Icons by button name. A button that passes a glyph uses its text instead, and a name not
    // listed here gets no icon.
    static const ToolbarIcon kIcons[] = {
        {"undo", LineIcon::Undo},
        {"redo", LineIcon::Redo},
        {"clear", LineIcon::FormatClear},
        {"alignLeft", LineIcon::AlignLeft},
        {"alignCenter", LineIcon::AlignCenter},
        {"alignRight", LineIcon::AlignRight},
        {"alignJustify", LineIcon::AlignJustify},
        {"listOrdered", LineIcon::ListNumbered},
        {"listBullet", LineIcon::ListBulleted},
        {"indentMore", LineIcon::IndentMore},
        {"indentLess", LineIcon::IndentLess},
        {"checkList", LineIcon::TaskList},
        {"link", LineIcon::Attach},
        {"search", LineIcon::Search},
        {"findPrevious", LineIcon::ExpandLess},
        {"findNext", LineIcon::ExpandMore},
        {"closeSearch", LineIcon::Close},
    };
    const AppTheme& theme = AppTheme::light();
    auto* button = new QToolButton(this);
    // Object names are "format_" followed by the button name, for example format_bold.
    button->setObjectName(QStringLiteral("format_") + name);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus (and the selection) in the editor; Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty(AppTheme::kFlatButtonProperty, QLatin1String(AppTheme::kFlatIconButton));
    // A button shows either its text glyph or its named line icon, drawn in the theme's primary
    // colour, never both.
    if (glyph.isEmpty()) {
        for (const ToolbarIcon& icon : kIcons) {
            if (name == QLatin1String(icon.name))
                button->setIcon(lineIcon(icon.icon, QColor::fromRgba(theme.primary), kToolbarIconSize));
        }
        button->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    } else {
        button->setText(glyph);
    }
    // Registers the button under its name, the name that showFormat and the search code use to
    // find it again.
    buttons_.insert(name, button);
    return button;
}

QWidget* RichEditorToolbar::makeSearchRow()
{
    searchRow_ = new QWidget(this);
    searchRow_->setObjectName(QStringLiteral("searchRow"));
    searchField_ = new QLineEdit(searchRow_);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setPlaceholderText(tr("Find in letter"));
    searchField_->setAccessibleName(tr("Find in letter"));
    searchField_->setClearButtonEnabled(true);
    // The toolbar filters this field's keys, so Enter searches and Esc closes the row (see
    // eventFilter).
    searchField_->installEventFilter(this);
    searchStatus_ = styledLabel(QString(), TextRole::Caption, TextTone::Caption, searchRow_);
    searchStatus_->setObjectName(QStringLiteral("searchStatus"));
    // addButton registers these three by name but does not place them in the top row; they go into
    // this row's layout below.
    QToolButton* previous = addButton(QStringLiteral("findPrevious"), tr("Previous match"), {}, false);
    QToolButton* next = addButton(QStringLiteral("findNext"), tr("Next match"), {}, false);
    QToolButton* close = addButton(QStringLiteral("closeSearch"), tr("Close search"), {}, false);
    auto* row = new QHBoxLayout(searchRow_);
    row->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*row, Space::Tight);
    row->addWidget(searchField_, 1);
    row->addWidget(searchStatus_);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(close);
    connect(searchField_, &QLineEdit::textChanged, this, [this] {
        // Searching as the user types: the match may begin where the last one did.
        QTextCursor from = editor_.textCursor();
        // Example: in "cab cab", typing "c" selects 0..1. Typing "a" next collapses the caret to
        // 0, so "ca" is found at 0..2. Searching from the old selection end, 1, would have jumped
        // to the match at 4.
        from.setPosition(from.selectionStart());
        editor_.setTextCursor(from);
        findNext();
    });
    connect(previous, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(); });
    connect(close, &QToolButton::clicked, this, &RichEditorToolbar::closeSearch);
    // Starts hidden; openSearch shows it.
    searchRow_->hide();
    return searchRow_;
}

void RichEditorToolbar::openSearch()
{
    // Read before the field takes the focus. A one-line selection becomes the search text, and
    // setting that text runs the live search from the selection's start, so the selection itself
    // is the first match. A selection spanning lines holds the paragraph separator and is not
    // used.
    const QString selected = editor_.textCursor().selectedText();
    searchRow_->show();
    button(QStringLiteral("search"))->setChecked(true);
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        searchField_->setText(selected);
    searchField_->setFocus();
    searchField_->selectAll();
}

void RichEditorToolbar::closeSearch()
{
    searchRow_->hide();
    button(QStringLiteral("search"))->setChecked(false);
    editor_.setFocus();
}

bool RichEditorToolbar::findNext(bool backwards)
{
    const QString text = searchField_->text();
    QTextDocument& document = *editor_.document();
    QTextCursor found;
    // An empty search finds nothing and leaves the caret where it is.
    if (!text.isEmpty()) {
        const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
        // QTextDocument::find starts from the editor's cursor, past its current selection in the
        // chosen direction, so pressing again moves on to the next match. Without
        // FindCaseSensitively the match ignores case.
        found = document.find(text, editor_.textCursor(), flags);
        // Nothing found in that direction: one more search wraps around from the document's start,
        // or from its end when searching backwards. A second miss means the text occurs nowhere.
        if (found.isNull()) {
            QTextCursor from(&document);
            if (backwards)
                from.movePosition(QTextCursor::End);
            found = document.find(text, from, flags);
        }
    }
    if (!found.isNull())
        editor_.setTextCursor(found);
    // The count is refreshed whether or not a match was found; the return value tells the caller
    // whether the caret moved to a match.
    showSearchCount();
    return !found.isNull();
}

void RichEditorToolbar::showSearchCount()
{
    const QString text = searchField_->text();
    if (text.isEmpty()) {
        searchStatus_->clear();
        return;
    }
    const QTextDocument& document = *editor_.document();
    // current ends as the rank of the last match starting at or before the caret's selection
    // start. With matches at 3, 10 and 20 and the caret on 10, the status is "2 of 3". A caret
    // before the first match gives "0 of 3".
    const int at = editor_.textCursor().selectionStart();
    int total = 0;
    int current = 0;
    // Each find continues after the previous match's selection, so overlapping occurrences are
    // counted once: "aa" in "aaa" counts 1.
    QTextCursor match(editor_.document());
    for (;;) {
        match = document.find(text, match);
        if (match.isNull())
            break;
        ++total;
        if (match.selectionStart() <= at)
            current = total;
    }
    searchStatus_->setText(total == 0 ? tr("No matches") : tr("%1 of %2").arg(current).arg(total));
}

QString RichEditorToolbar::searchStatus() const
{
    return searchStatus_->text();
}

bool RichEditorToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Kept from the dialog, whose Enter would save and whose Esc would close it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift held with Enter searches backwards. Both keys are consumed, so no other widget
            // sees them.
            findNext(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeSearch();
            return true;
        }
    }
    // Every other key, and every event from other watched objects, goes on to the base class.
    return QFrame::eventFilter(watched, event);
}

void RichEditorToolbar::toggleCheckList()
{
    QTextCursor cursor = editor_.textCursor();
    // A line counts as a check item when it is in a list and its block carries a box marker,
    // checked or unchecked. In that case the click takes the lines out of the list; otherwise it
    // makes them check items.
    const bool checks = cursor.currentList() && cursor.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker;
    RichTextDocument::setCheckList(cursor, !checks);
    editor_.setFocus();
    showFormat();
}

void RichEditorToolbar::toggleTick()
{
    QTextCursor cursor = editor_.textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    // Only a check item flips, Checked to Unchecked and the other way round, and only on the
    // caret's line. A line outside a list, or one without a marker, is left alone.
    if (!cursor.currentList() || format.marker() == QTextBlockFormat::MarkerType::NoMarker)
        return;
    format.setMarker(format.marker() == QTextBlockFormat::MarkerType::Checked ? QTextBlockFormat::MarkerType::Unchecked
                                                                              : QTextBlockFormat::MarkerType::Checked);
    cursor.setBlockFormat(format);
}

void RichEditorToolbar::editLink()
{
    QTextCursor cursor = editor_.textCursor();
    if (!cursor.hasSelection()) {
        const QTextBlock block = cursor.block();
        // Looks at the character before the caret, as the caret's own format does, unless the
        // caret begins the line; then it looks at the one after. With the line starting at 10 and
        // the caret at 15, position 14 decides.
        const int at = cursor.position() > block.position() ? cursor.position() - 1 : cursor.position();
        bool onLink = false;
        // When that character sits in a link fragment, the whole fragment is selected, so editing
        // a link without a selection covers all of its words. Otherwise the word under the caret
        // is taken, which may select nothing.
        for (auto it = block.begin(); !it.atEnd() && !onLink; ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.contains(at) && fragment.charFormat().isAnchor()) {
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                onLink = true;
            }
        }
        if (!onLink)
            cursor.select(QTextCursor::WordUnderCursor);
    }
    // charFormat is the format of the character before the cursor's position, here the selection's
    // last character; when it is a link, its address fills the dialog.
    const QTextCharFormat format = cursor.charFormat();
    auto* dialog = new LinkDialog(format.isAnchor() ? format.anchorHref() : QString(), window());
    // Deleted once closed. open() returns at once, so the change is made in the accepted handler,
    // not after this call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, cursor]() mutable {
        const QString address = dialog->address();
        if (!cursor.hasSelection()) {
            // With nothing selected and no address, there is nothing to link and nothing to
            // remove.
            if (address.isEmpty())
                return;
            // No words to link: the address itself goes in as the linked words.
            const int start = cursor.position();
            cursor.insertText(address);
            // Selects the inserted address back to its start, so setLink links exactly those
            // characters.
            cursor.setPosition(start, QTextCursor::KeepAnchor);
        }
        RichTextDocument::setLink(cursor, address);
        editor_.setTextCursor(cursor);
        editor_.setFocus();
        showFormat();
    });
    // Cancelling refreshes the buttons too: the click had toggled the link button's check, and
    // this sets it from the text again.
    connect(dialog, &QDialog::finished, this, [this] { showFormat(); });
    dialog->open();
}

void RichEditorToolbar::mergeFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = editor_.textCursor();
    // The selection's text takes the format. The current format is merged as well, so text typed
    // next at the caret carries it, with or without a selection.
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    editor_.mergeCurrentCharFormat(format);
    editor_.setFocus();
    showFormat();
}

void RichEditorToolbar::clearFormatting()
{
    QTextCursor cursor = editor_.textCursor();
    // Set, not merged: the selection and the typing format are replaced by the line's plain
    // format, so every property that format lacks is dropped.
    const QTextCharFormat plain = RichTextDocument::plainFormat(cursor.block());
    if (cursor.hasSelection())
        cursor.setCharFormat(plain);
    editor_.setCurrentCharFormat(plain);
    editor_.setFocus();
    showFormat();
}

void RichEditorToolbar::toggleList(bool ordered)
{
    const QTextListFormat::Style style = ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    QTextCursor cursor = editor_.textCursor();
    // The caret's line decides whether the selection counts as a check list. The block's marker
    // tells a check list apart, not the list style.
    const bool checks = cursor.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker;
    // One edit block, so a single undo reverts both the marker change and the list change.
    cursor.beginEditBlock();
    if (checks) {
        // From a check list to this kind: the lines lose their boxes.
        QTextBlockFormat plainItem;
        plainItem.setMarker(QTextBlockFormat::MarkerType::NoMarker);
        cursor.mergeBlockFormat(plainItem);
    }
    // Three cases follow. The same kind again, outside a check list, takes the lines out. Another
    // kind, or a check list, restyles the caret's list in place. A line in no list starts a new
    // list from the selection.
    if (QTextList* list = cursor.currentList(); list && list->format().style() == style && !checks) {
        // Off again: the lines leave the list and keep their text.
        QTextBlock block = editor_.document()->findBlock(cursor.selectionStart());
        const QTextBlock last = editor_.document()->findBlock(cursor.selectionEnd());
        while (block.isValid()) {
            if (QTextList* owner = block.textList())
                owner->remove(block);
            QTextCursor blockCursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            blockCursor.setBlockFormat(format);
            if (block == last)
                break;
            block = block.next();
        }
    } else if (list) {
        // setFormat restyles the whole list, including items outside the selection.
        QTextListFormat format = list->format();
        format.setStyle(style);
        list->setFormat(format);
    } else {
        cursor.createList(style);
    }
    cursor.endEditBlock();
    editor_.setFocus();
    showFormat();
}

void RichEditorToolbar::indent(int step)
{
    QTextCursor cursor = editor_.textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    // Clamped at 0: at level 2 a step of -1 gives 1, and at level 0 Indent less leaves 0. The
    // caret line's format, carrying the new indent, is written to every line the selection
    // touches.
    format.setIndent(std::max(0, format.indent() + step));
    cursor.setBlockFormat(format);
    editor_.setFocus();
}

void RichEditorToolbar::showFormat()
{
    const QTextCursor cursor = editor_.textCursor();
    // A selection shows the style of its first character: the caret's own format is the one of the
    // character before it, outside a selection made backwards, and pressing the button again would
    // then add the style instead of taking it away.
    QTextCharFormat format = editor_.currentCharFormat();
    if (cursor.hasSelection()) {
        QTextCursor first(editor_.document());
        // A cursor at selectionStart()+1 reads the character before it, which is the selection's
        // first character whichever way the selection was made. A selection over 5..9 reads
        // character 5.
        first.setPosition(cursor.selectionStart() + 1);
        format = first.charFormat();
    }
    // Checked from Bold weight upward, so heavier weights count as bold too.
    button(QStringLiteral("bold"))->setChecked(format.fontWeight() >= QFont::Bold);
    button(QStringLiteral("italic"))->setChecked(format.fontItalic());
    button(QStringLiteral("underline"))->setChecked(format.fontUnderline());
    button(QStringLiteral("strike"))->setChecked(format.fontStrikeOut());
    // A format without the FontFamilies property leaves code unchecked; with it, the fixed family
    // may stand anywhere in the list.
    button(QStringLiteral("code"))
        ->setChecked(format.hasProperty(QTextFormat::FontFamilies) &&
                     format.fontFamilies().toStringList().contains(toolbarFixedFamily()));
    button(QStringLiteral("subscript"))->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSubScript);
    button(QStringLiteral("superscript"))->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);

    // Only the horizontal bits count. Left is checked whenever none of centre, right or justify is
    // set, which covers a line with no alignment set.
    const Qt::Alignment alignment = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    button(QStringLiteral("alignCenter"))->setChecked(alignment.testFlag(Qt::AlignHCenter));
    button(QStringLiteral("alignRight"))->setChecked(alignment.testFlag(Qt::AlignRight));
    button(QStringLiteral("alignJustify"))->setChecked(alignment.testFlag(Qt::AlignJustify));
    button(QStringLiteral("alignLeft"))
        ->setChecked(!alignment.testAnyFlags(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify));

    const QTextList* list = cursor.currentList();
    // A list line with a marker is a check item and checks neither list button; any list style
    // other than decimal counts as bullets.
    const bool checks = list && cursor.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker;
    button(QStringLiteral("listBullet"))
        ->setChecked(list && !checks && list->format().style() != QTextListFormat::ListDecimal);
    button(QStringLiteral("listOrdered"))
        ->setChecked(list && !checks && list->format().style() == QTextListFormat::ListDecimal);
    button(QStringLiteral("checkList"))->setChecked(checks);
    button(QStringLiteral("codeBlock"))->setChecked(RichTextDocument::isCodeBlock(cursor.blockFormat()));
    button(QStringLiteral("quote"))->setChecked(RichTextDocument::isQuote(cursor.blockFormat()));
    button(QStringLiteral("link"))->setChecked(format.isAnchor());
    // Levels above 3 show as Heading 3 and level 0 shows as Normal. setCurrentIndex does not emit
    // activated, so showing a level never applies a heading.
    header_->setCurrentIndex(std::clamp(cursor.blockFormat().headingLevel(), 0, 3));

    // The box shows the last name whose points equal the run's size. A run without a size of its
    // own (0), or with a size no name gives, shows Normal. When several names give the same
    // points, the highest index wins.
    int sizeIndex = 1;
    for (int i = 0; i < toolbarSizeNames().size(); ++i) {
        if (format.fontPointSize() > 0 &&
            qFuzzyCompare(format.fontPointSize(), RichTextDocument::namedSize(toolbarSizeNames()[i], cursor.block())))
            sizeIndex = i;
    }
    size_->setCurrentIndex(sizeIndex);
}

}  // namespace virav
