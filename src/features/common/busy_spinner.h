#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace virav {

// A small indeterminate progress ring: an arc that turns while the widget is visible.
class BusySpinner : public QWidget {
    Q_OBJECT

public:
    explicit BusySpinner(const QColor& color, int diameter = 20, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int diameter_;
    int angle_ = 0;
    QTimer timer_;
};

}  // namespace virav
