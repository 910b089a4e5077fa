#pragma once

#include <QWidget>

namespace virav {

// A small filled circle in one colour: the key of a legend row, a stage or a kind.
class ColorDot : public QWidget {
    Q_OBJECT

public:
    explicit ColorDot(quint32 color, int diameter = 10, QWidget* parent = nullptr);

    quint32 color() const { return color_; }
    QSize sizeHint() const override { return {diameter_, diameter_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint32 color_;
    int diameter_;
};

}  // namespace virav
