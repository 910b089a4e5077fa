#include "features/common/page_scroll_area.h"

#include "core/theme/app_theme.h"
#include "features/common/focus_ring.h"

#include <QPainter>
#include <QScrollBar>

namespace virav {
namespace {

// Drawn above the page's content, which would otherwise paint over a ring on the viewport.
class PageFocusRing : public QWidget {
public:
    explicit PageFocusRing(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pageFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), AppTheme::light().buttonRadius);
    }
};

}  // namespace

PageScrollArea::PageScrollArea(QWidget* parent) : QScrollArea(parent), ring_(new PageFocusRing(this))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    for (const QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, this, &PageScrollArea::followOverflow);
}

void PageScrollArea::followOverflow()
{
    const bool overflows = verticalScrollBar()->maximum() > 0 || horizontalScrollBar()->maximum() > 0;
    // Tab only: a click on the page's background is no reason to draw a ring around it.
    setFocusPolicy(overflows ? Qt::TabFocus : Qt::NoFocus);
}

void PageScrollArea::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    ring_->setGeometry(rect());
    ring_->raise();
    ring_->show();
}

void PageScrollArea::focusOutEvent(QFocusEvent* event)
{
    QScrollArea::focusOutEvent(event);
    ring_->hide();
}

void PageScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    ring_->setGeometry(rect());
}

}  // namespace virav
