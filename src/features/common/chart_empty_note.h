#pragma once

#include <QLabel>

namespace virav {

// A grey line over a chart that has nothing to draw: a chart of zeros shows only its axis labels,
// which reads as a screen that failed to load. It stays centred over the plot (the part above the
// bottom axis labels) as the chart resizes, lets the pointer through, and shows only while told.
class ChartEmptyNote : public QLabel {
    Q_OBJECT

public:
    ChartEmptyNote(const QString& text, QWidget& chart);

    // Space kept free under the note for the chart's bottom axis labels.
    void setBottomAxisSpace(int pixels);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    int bottomAxisSpace_ = 0;
};

}  // namespace virav
