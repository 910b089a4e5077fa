/*
 * Lays a hidden, centred caption over its chart and keeps it sized to the chart minus a bottom
 * strip: the chart's Resize and Show events, caught by the filter the constructor installs, and
 * each setBottomAxisSpace call re-run place().
 */
#include "features/common/chart_empty_note.h"

#include "features/common/theme_roles.h"

#include <QEvent>

namespace virav {

ChartEmptyNote::ChartEmptyNote(const QString& text, QWidget& chart) : QLabel(text, &chart)
{
    setObjectName(QStringLiteral("emptyChartNote"));
    setTextFormat(Qt::PlainText);
    setTextRole(*this, TextRole::Body);
    setTextTone(*this, TextTone::Caption);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    chart.installEventFilter(this);
    place();
}

void ChartEmptyNote::setBottomAxisSpace(int pixels)
{
    bottomAxisSpace_ = pixels;
    place();
}

bool ChartEmptyNote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QLabel::eventFilter(watched, event);
}

void ChartEmptyNote::place()
{
    const QWidget* chart = parentWidget();
    if (!chart)
        return;
    // A 400×300 chart with 40 pixels kept gives 400×260; a space taller than the chart clamps to
    // zero height.
    setGeometry(0, 0, chart->width(), std::max(0, chart->height() - bottomAxisSpace_));
    raise();
}

}  // namespace virav
