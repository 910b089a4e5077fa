#include "support/ui/gallery.h"

#include "features/common/load_state_view.h"

#include <QAbstractAnimation>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace virav::test {

namespace {

bool galleryShowsLoading(const QWidget& widget)
{
    const QList<LoadStateView*> views = widget.findChildren<LoadStateView*>();
    return std::any_of(views.begin(), views.end(), [](const LoadStateView* view) {
        return view->isVisible() && view->showing() == LoadStateView::Showing::Loading;
    });
}

// A fade ends; a busy bar's sweep never does, and is drawn as it stands.
bool galleryIsFading(const QWidget& widget)
{
    const QList<QAbstractAnimation*> animations = widget.findChildren<QAbstractAnimation*>();
    return std::any_of(animations.begin(), animations.end(), [](const QAbstractAnimation* animation) {
        return animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0;
    });
}

// A chart's bars grow from nothing as its figures arrive; the shot shows them grown. Without the
// animation, a chart laid out again puts every bar where it ends.
void showChartsGrown(QWidget& widget)
{
    for (QChartView* view : widget.findChildren<QChartView*>()) {
        if (!view->chart() || view->chart()->animationOptions() == QChart::NoAnimation)
            continue;
        view->chart()->setAnimationOptions(QChart::NoAnimation);
        const QSize size = view->size();
        view->resize(size + QSize(1, 0));
        QCoreApplication::processEvents();
        view->resize(size);
    }
}

}  // namespace

void settleLayouts()
{
    constexpr int kRounds = 3;  // a layout done can ask its parent for another
    for (int round = 0; round < kRounds; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

bool saveGalleryShot(QWidget& widget, const QString& name, QSize size)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    if (size.isValid())
        widget.resize(size);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        QTest::qFail(qPrintable(name + QStringLiteral(": the window was never shown")), __FILE__, __LINE__);
        return false;
    }
    if (!QTest::qWaitFor([&widget] { return !galleryShowsLoading(widget) && !galleryIsFading(widget); })) {
        QTest::qFail(qPrintable(name + QStringLiteral(": the screen never finished loading")), __FILE__, __LINE__);
        return false;
    }
    showChartsGrown(widget);
    settleLayouts();
    const QImage image = widget.grab().toImage();
    if (image.isNull() || !image.save(QDir(folder).filePath(name + QStringLiteral(".png")))) {
        QTest::qFail(qPrintable(name + QStringLiteral(": the picture could not be saved")), __FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace virav::test
