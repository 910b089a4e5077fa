#pragma once

#include "features/common/pill.h"

#include <QFont>
#include <QMargins>

#include <memory>
#include <unordered_map>
#include <vector>

class QAbstractItemView;
class QTextLayout;

namespace virav {

// How DataTableView draws its cells. A page of a wide list is thousands of cells, and the style
// answers each one through its whole machinery (its rules looked up again, the text laid out twice),
// so a plain text cell is drawn here instead, exactly as the style would draw it: its background,
// then its text in the cell's colour and font, elided the same way. The room the style keeps around
// a cell's text is asked once per view (again when its style, font or palette changes), and a
// text's layout is kept for the next paint of the same text at the same width. A pill cell's
// background is drawn here too, under its pill.
//
// Every other cell goes to the style as before: check boxes, icons, wrapped or multi-line texts,
// and the cells of a selected, current or hovered row, so the selection, the focus and the hover
// look exactly as the theme has them. Under a style sheet that styles items (::item, ::text or
// ::icon) every cell does.
//
// A text cut short by its column shows whole in its tooltip (a cell that shows its whole text needs
// none).
class TableCellDelegate : public PillDelegate {
    Q_OBJECT

public:
    explicit TableCellDelegate(QAbstractItemView* view);
    ~TableCellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // How many cells were drawn here rather than by the style: tells a test or a measurement that
    // the cheap way was taken.
    qint64 plainCellsDrawn() const { return plainCells_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the view's style says about every plain cell, asked once.
    struct ViewLook {
        bool resolved = false;
        bool plain = false;
        // The option it was asked with: the text's box spans the cell only where it is set.
        bool decorationSelected = false;
        // From the cell's edges to where its text may go (the style's text rectangle, less its
        // margin on either side).
        QMargins textInsets;
    };
    struct TextKey {
        QString text;
        int width = 0;
        int flags = 0;
        int font = 0;
        bool operator==(const TextKey&) const = default;
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& key) const noexcept;
    };
    // A text laid out as the style lays it out, elided where it does not fit.
    struct LaidText {
        std::unique_ptr<QTextLayout> layout;
        // The height the style centres in the cell: that of the whole text, before eliding.
        int height = 0;
    };

    const ViewLook& look(const QStyleOptionViewItem& option) const;
    void forgetLook();
    int fontSlot(const QFont& font) const;
    const LaidText& laidText(const QString& text, const QFont& font, int width, Qt::Alignment alignment,
                             Qt::TextElideMode elide) const;
    bool isCutShort(const QString& text, const QAbstractItemView* view, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;

    QAbstractItemView* view_;
    mutable ViewLook look_;
    mutable std::vector<QFont> fonts_;
    mutable std::unordered_map<TextKey, LaidText, TextKeyHash> texts_;
    mutable qint64 plainCells_ = 0;
};

}  // namespace virav
