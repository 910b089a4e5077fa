#pragma once

#include "core/theme/app_theme.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <optional>
#include <unordered_map>

class QButtonGroup;

namespace virav {

// A rounded label: text in one colour on a background (usually the same colour at a low opacity).
void paintPill(QPainter& painter, const QRect& box, const QString& text, const QColor& color, const QColor& background,
               const QFont& font);
QSize pillSize(const QString& text, const QFont& font);

// A pill as a widget (StatusChip, badges); its text is its accessible name.
class Pill : public QWidget {
    Q_OBJECT

public:
    Pill(const QString& text, quint32 color, AppTheme::TextStyle style, QWidget* parent = nullptr,
         int tintPercent = 14);

    void setPill(const QString& text, quint32 color);
    // A background of another colour than the text's (a badge), already at its opacity.
    void setBackground(quint32 argb);
    QString text() const { return text_; }
    quint32 color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    quint32 color_;
    QFont font_;
    int tintPercent_;
    std::optional<quint32> background_;
};

// A checkable chip: a rounded outlined button that fills with its colour's tint while checked.
// Its text is what assistive technology reads; checked is its state.
//
// Follow a checkable chip through toggled: it fires however the state changes (a click, Space, an
// assistive technology's press or toggle action, setChecked), where clicked misses the last two and
// would leave the chip showing one state while the screen acts on the other. A screen that shows a
// state it already holds (refilled from its model) sets it with showChecked, which toggled does not
// echo back. A removable chip has no state: pressing it is its action, followed through clicked.
class Chip : public QAbstractButton {
    Q_OBJECT

public:
    Chip(const QString& text, quint32 onColor, QWidget* parent = nullptr);

    // Shows a state the screen already holds without announcing it through toggled.
    void showChecked(bool checked);

    // Makes the chip one option of an either-or choice held by group (an exclusive group: one chip
    // is on, and pressing it again keeps it on). It is then read as a radio button, not as a check
    // box that could be on beside the others. id as for QButtonGroup::addButton.
    void joinChoice(QButtonGroup& group, int id = -1);

    // A filter that is on and goes with a click: not checkable, drawn tinted with a delete mark.
    void setRemovable(bool removable);
    // A dot in its colour before the text, whether checked or not, in place of the check mark: a
    // chip that names a colour-coded kind.
    void setColorDot(bool dot);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint32 onColor_;
    bool removable_ = false;
    bool colorDot_ = false;
};

// Draws a model's cells that carry PillColorRole as pills; other cells as usual.
class PillDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int PillColorRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    ~PillDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The pill of a cell whose background is already drawn.
    void paintPillOf(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                     quint32 color) const;

private:
    struct PillKey {
        QString text;
        quint32 color;
        QFont font;
        QSize box;
        qreal pixelRatio;
        bool operator==(const PillKey&) const = default;
    };
    struct PillKeyHash {
        size_t operator()(const PillKey& key) const noexcept;
    };
    struct DrawnPill {
        QPixmap image;
        QPoint offset;  // from the box's top left
    };

    const DrawnPill& drawnPill(const PillKey& key) const;

    // A column's pills repeat (a status, a bucket): each is laid out and drawn once, then copied.
    mutable std::unordered_map<PillKey, DrawnPill, PillKeyHash> pills_;
};

// The font of a text style, on the application font.
QFont themeFont(AppTheme::TextStyle style);

}  // namespace virav
