#include "features/common/pager_bar.h"

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace virav {
namespace {

QToolButton* pageButton(LineIcon icon, const QString& name, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(lineIcon(icon, QColor::fromRgba(AppTheme::light().primary), 20));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

PagerBar::PagerBar(QWidget* parent)
    : QWidget(parent),
      showing_(new QLabel(this)),
      pageLabel_(new QLabel(this)),
      previous_(pageButton(LineIcon::ChevronLeft, tr("Previous page"), QStringLiteral("previousPage"), this)),
      next_(pageButton(LineIcon::ChevronRight, tr("Next page"), QStringLiteral("nextPage"), this))
{
    showing_->setObjectName(QStringLiteral("showing"));
    setTextRole(*showing_, TextRole::Caption);
    setTextTone(*showing_, TextTone::Hint);
    pageLabel_->setObjectName(QStringLiteral("pageText"));
    setTextRole(*pageLabel_, TextRole::CaptionStrong);
    setTextTone(*pageLabel_, TextTone::Ink);
    auto* layout = new QHBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(showing_, 1);
    layout->addWidget(previous_);
    layout->addWidget(pageLabel_);
    layout->addWidget(next_);
    connect(previous_, &QToolButton::clicked, this, [this] { emit pageRequested(window_.page - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { emit pageRequested(window_.page + 1); });
    setWindow(PageWindow{});
}

void PagerBar::setSuffix(const QString& suffix)
{
    suffix_ = suffix;
    setWindow(window_);
}

void PagerBar::setWindow(const PageWindow& window)
{
    window_ = window;
    showing_->setText(window.showingText() + suffix_);
    pageLabel_->setText(window.pageText());
    previous_->setEnabled(window.hasPrevious());
    next_->setEnabled(window.hasNext());
}

}  // namespace virav
