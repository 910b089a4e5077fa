/*
 * Draws plain text cells of a view itself from kept QTextLayouts and hands every other cell to the
 * PillDelegate base. look() probes the view's style once for where a cell's text goes and whether
 * the shortcut may be taken. eventFilter drops that answer and both caches when the view's style,
 * font, palette, parent or direction changes. laidText() keys kept layouts by text, width,
 * alignment and elide flags, and a font slot from fontSlot(), so emptying the font slots must
 * empty the layouts too. helpEvent shows the whole display text as a tooltip only when isCutShort
 * finds it wider than the style's text box.
 */
#include "features/common/table_cell_delegate.h"

#include "features/common/styled_label.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHashFunctions>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace virav {
namespace {

// Enough for a few pages of a wide list; past it the kept layouts are dropped and made again.
constexpr size_t kCellTextsKept = 4096;
// Distinct fonts given slots; the next new font past this drops every slot and every kept layout
// together.
constexpr size_t kCellFontsKept = 16;

// The style draws these itself, each in its own way: the selection, the focus ring and the hover
// come from the theme, and an editor is the cell's.
constexpr QStyle::State kCellStatesForTheStyle =
    QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Editing;

bool cellSheetStylesItems(const QString& sheet)
{
    for (const char* part : {"::item", "::text", "::icon"}) {
        if (sheet.contains(QLatin1StringView(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The view, each ancestor, then the application's sheet; with no QApplication instance the cast is
// null and counts as no sheet.
bool cellStyleSheetsStyleItems(const QWidget* view)
{
    for (const QWidget* widget = view; widget; widget = widget->parentWidget()) {
        if (cellSheetStylesItems(widget->styleSheet()))
            return true;
    }
    const auto* application = qobject_cast<const QApplication*>(QCoreApplication::instance());
    return application && cellSheetStylesItems(application->styleSheet());
}

// Line breaks, tabs and the like are laid out by the style in ways of their own.
bool cellTextIsPlain(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 controls such as newline and tab, DEL, U+009C and the Unicode line and paragraph
        // separators make the text not plain.
        if (u < 0x20 || u == 0x7f || u == 0x9c || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

bool cellHasValue(const QVariant& value)
{
    return value.isValid() && !value.isNull();
}

Qt::Alignment cellAlignment(const QVariant& value)
{
    // TextAlignmentRole may hold a Qt::Alignment or a plain int; e.g. the int 130 becomes
    // AlignRight | AlignVCenter.
    if (value.userType() == qMetaTypeId<Qt::Alignment>())
        return value.value<Qt::Alignment>();
    return Qt::Alignment::fromInt(value.toInt());
}

// One line at the text's width, as the style lays out a cell's text.
void layOutCellLine(QTextLayout& layout, int width)
{
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wrapping never happens: the one line is set to the full width, and eliding is done by laying
    // out a shorter string.
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

// The cell's own background, where it has one, as the style fills it under a cell that is not
// selected.
void fillCellBackground(QPainter& painter, const QRect& cell, const QModelIndex& index)
{
    const QBrush background = qvariant_cast<QBrush>(index.data(Qt::BackgroundRole));
    if (background.style() == Qt::NoBrush)
        return;
    const QPointF origin = painter.brushOrigin();
    painter.setBrushOrigin(cell.topLeft());
    painter.fillRect(cell, background);
    painter.setBrushOrigin(origin);
}

}  // namespace

TableCellDelegate::TableCellDelegate(QAbstractItemView* view) : PillDelegate(view), view_(view)
{
    view_->installEventFilter(this);
}

TableCellDelegate::~TableCellDelegate() = default;

size_t TableCellDelegate::TextKeyHash::operator()(const TextKey& key) const noexcept
{
    return qHashMulti(0, key.text, key.width, key.flags, key.font);
}

bool TableCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The base class filters the events of editors; the view is none, and its keys are its own.
    if (watched != view_)
        return PillDelegate::eventFilter(watched, event);
    // Each of these may move the style's text box or change the font, so the look and every layout
    // are made again at the next paint; returning false lets the view handle the event as usual.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
    case QEvent::LayoutDirectionChange:
        forgetLook();
        break;
    default:
        break;
    }
    return false;
}

void TableCellDelegate::forgetLook()
{
    look_ = {};
    texts_.clear();
    fonts_.clear();
}

const TableCellDelegate::ViewLook& TableCellDelegate::look(const QStyleOptionViewItem& option) const
{
    // Once resolved, the answer is returned whatever option is passed, so paint() compares
    // showDecorationSelected with the stored one itself.
    if (look_.resolved)
        return look_;
    look_.resolved = true;
    look_.plain = false;
    look_.decorationSelected = option.showDecorationSelected;
    if (cellStyleSheetsStyleItems(view_))
        return look_;
    // Where the style puts a plain cell's text, in cells of two sizes and places: the same insets
    // both times, or the style fits the text's box to the text (it does unless the view shows
    // the selection over the whole cell) and draws every cell itself.
    const QStyle* style = view_->style();
    const auto insetsAt = [&](const QRect& cell) {
        QStyleOptionViewItem probe = option;
        probe.rect = cell;
        probe.state &= ~kCellStatesForTheStyle;
        probe.features = QStyleOptionViewItem::HasDisplay;
        probe.text = QStringLiteral("Ag");
        probe.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        probe.icon = {};
        probe.backgroundBrush = {};
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &probe, view_);
        // E.g. a text rect from (4,0) to (195,29) in the 200×30 cell gives insets 4, 0, 4, 0.
        return QMargins(text.left() - cell.left(), text.top() - cell.top(), cell.right() - text.right(),
                        cell.bottom() - text.bottom());
    };
    const QMargins insets = insetsAt(QRect(0, 0, 200, 30));
    // A style that fits the box to the text, or varies it with the cell's place, gives other
    // insets here and is left to draw every cell.
    if (insets != insetsAt(QRect(17, 41, 123, 47)))
        return look_;
    // The same side margin isCutShort takes off; e.g. a metric of 2 adds 3 to the left and right
    // insets.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    look_.textInsets = insets + QMargins(margin, 0, margin, 0);
    look_.plain = true;
    return look_;
}

int TableCellDelegate::fontSlot(const QFont& font) const
{
    for (size_t slot = 0; slot < fonts_.size(); ++slot) {
        if (fonts_[slot] == font)
            return int(slot);
    }
    if (fonts_.size() >= kCellFontsKept) {
        // The kept layouts name their fonts by slot.
        fonts_.clear();
        texts_.clear();
    }
    fonts_.push_back(font);
    return int(fonts_.size() - 1);
}

const TableCellDelegate::LaidText& TableCellDelegate::laidText(const QString& text, const QFont& font, int width,
                                                               Qt::Alignment alignment, Qt::TextElideMode elide) const
{
    // Alignment fills the low 16 bits and the elide mode the bits above: AlignLeft | AlignVCenter
    // (0x81) with ElideRight (1) gives 0x10081. fontSlot runs first and may already have emptied
    // texts_.
    TextKey key{.text = text, .width = width, .flags = int(alignment) | (int(elide) << 16), .font = fontSlot(font)};
    if (const auto found = texts_.find(key); found != texts_.end())
        return found->second;
    // Dropped whole, not trimmed; a reference returned earlier is good only until a later call
    // clears the map.
    if (texts_.size() >= kCellTextsKept)
        texts_.clear();

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    // Left-to-right only, since paint() sends other directions to the style; visualAlignment turns
    // leading and trailing into left and right.
    textOption.setTextDirection(Qt::LeftToRight);
    textOption.setAlignment(QStyle::visualAlignment(Qt::LeftToRight, alignment));
    // A kept layout keeps its shaped glyphs too: without them each paint shapes the text again.
    const auto layoutOf = [&](const QString& shown) {
        auto layout = std::make_unique<QTextLayout>(shown, font);
        layout->setTextOption(textOption);
        layout->setCacheEnabled(true);
        layOutCellLine(*layout, width);
        return layout;
    };
    LaidText laid;
    laid.layout = layoutOf(text);
    laid.height = laid.layout->boundingRect().size().toSize().height();
    // E.g. 240 px of text in a 200 px box is laid out again from the elided string, keeping the
    // height measured above.
    if (laid.layout->lineCount() > 0 && laid.layout->lineAt(0).naturalTextWidth() > width)
        laid.layout = layoutOf(QFontMetrics(font).elidedText(text, elide, width));
    return texts_.emplace(std::move(key), std::move(laid)).first->second;
}

void TableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ViewLook& viewLook = look(option);
    // Selected, focused, hovered or edited cells, wrapping, right-to-left text, no eliding, or a
    // selection span unlike the probed one all need the style.
    if (!viewLook.plain || option.showDecorationSelected != viewLook.decorationSelected ||
        (option.state & kCellStatesForTheStyle) || option.features.testFlag(QStyleOptionViewItem::WrapText) ||
        option.direction != Qt::LeftToRight || option.textElideMode == Qt::ElideNone) {
        PillDelegate::paint(painter, option, index);
        return;
    }
    if (cellHasValue(index.data(Qt::DecorationRole)) || cellHasValue(index.data(Qt::CheckStateRole))) {
        PillDelegate::paint(painter, option, index);
        return;
    }
    // Only the background is drawn here, under its clip; paintPillOf draws the pill on top.
    if (const QVariant pill = index.data(PillColorRole); pill.isValid()) {
        ++plainCells_;
        painter->save();
        painter->setClipRect(option.rect);
        fillCellBackground(*painter, option.rect, index);
        painter->restore();
        paintPillOf(painter, option, index, pill.value<quint32>());
        return;
    }
    const QVariant display = index.data(Qt::DisplayRole);
    // A value that is not a string, or a string with control characters, goes to the base class.
    if (cellHasValue(display) && (display.userType() != QMetaType::QString || !cellTextIsPlain(display.toString()))) {
        PillDelegate::paint(painter, option, index);
        return;
    }
    const QString text = cellHasValue(display) ? display.toString() : QString();
    const QRect textBox = option.rect.marginsRemoved(viewLook.textInsets);
    QFont font = option.font;
    // The model's font is resolved against the option's, so attributes it leaves unset come from
    // the view.
    if (const QVariant value = index.data(Qt::FontRole); cellHasValue(value))
        font = qvariant_cast<QFont>(value).resolve(option.font);
    Qt::Alignment alignment = option.displayAlignment;
    if (const QVariant value = index.data(Qt::TextAlignmentRole); cellHasValue(value))
        alignment = cellAlignment(value);

    const LaidText* laid = nullptr;
    if (!text.isEmpty()) {
        if (textBox.width() <= 0) {
            PillDelegate::paint(painter, option, index);
            return;
        }
        laid = &laidText(text, font, textBox.width(), alignment, option.textElideMode);
        // A row lower than its text: the style decides what of it shows.
        if (laid->height > textBox.height()) {
            PillDelegate::paint(painter, option, index);
            return;
        }
    }
    ++plainCells_;

    painter->save();
    painter->setClipRect(option.rect);
    fillCellBackground(*painter, option.rect, index);
    if (laid) {
        QPalette::ColorGroup group =
            option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !option.state.testFlag(QStyle::State_Active))
            group = QPalette::Inactive;
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // A ForegroundRole that converts to a brush gives the pen colour; otherwise the palette's
        // Text.
        painter->setPen(foreground.canConvert<QBrush>() ? qvariant_cast<QBrush>(foreground).color()
                                                        : option.palette.color(group, QPalette::Text));
        // Only the vertical place comes from here, since the layout already aligns horizontally
        // within the width; e.g. a 30 px box at y 10 with 16 px text gives a top of 17.
        const QRect line =
            QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, QSize(textBox.width(), laid->height), textBox);
        laid->layout->draw(painter, QPointF(textBox.x(), line.top()));
    }
    painter->restore();
}

bool TableCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return PillDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A text that fits hides any tooltip still showing and takes the event, so the base class
    // shows none.
    if (!isCutShort(text, view, option, index)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(text), view->viewport(), option.rect);
    return true;
}

bool TableCellDelegate::isCutShort(const QString& text, const QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (text.isEmpty())
        return false;
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QStyle* style = view->style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // E.g. a 200 px text rect with a margin of 3 allows 194 px before the text counts as cut.
    return cell.fontMetrics.horizontalAdvance(text) > box.width() - 2 * margin;
}

}  // namespace virav
