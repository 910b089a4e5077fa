#pragma once

#include "features/common/line_icons.h"

#include <QWidget>

namespace virav {

// A rounded pill holding an icon and a text, both in one colour, on that colour at 10 %: the
// header strip of the account dialog and read-only chips. Its text is its accessible name.
class IconPill : public QWidget {
    Q_OBJECT

public:
    IconPill(LineIcon icon, const QString& text, quint32 color, QWidget* parent = nullptr);

    void setPill(LineIcon icon, const QString& text, quint32 color);
    LineIcon icon() const { return icon_; }
    QString text() const { return text_; }
    quint32 color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LineIcon icon_;
    QString text_;
    quint32 color_;
};

}  // namespace virav
