/*
 * Shows the current media place as crumbs in a FlowLayout: Home, then Favorites when only
 * favourites are shown, then each folder of the chain, with a chevron between each pair. setPlace
 * rebuilds every crumb. Each crumb keeps its full text in a property, and fitCrumbs elides the
 * shown text to the widget's width, at most 240 pixels, whenever a crumb is added or the width
 * changes. Clicking a crumb that has a place emits openRequested: no value for Home, the uuid for
 * a folder. Favorites opens nothing.
 */
#include "features/media/media_breadcrumb.h"

#include "core/theme/app_theme.h"
#include "features/common/flow_layout.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/media/media_icons.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

namespace virav {
namespace {

constexpr int kCrumbIconSize = 16;
constexpr int kCrumbMaxWidth = 240;
constexpr char kCrumbTextProperty[] = "crumbText";

}  // namespace

MediaBreadcrumb::MediaBreadcrumb(QWidget* parent) : QWidget(parent), flow_(new FlowLayout(this, 2, 2))
{
    setObjectName(QStringLiteral("mediaBreadcrumb"));
    flow_->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MediaBreadcrumb::setPlace(const std::optional<QString>& folderUuid, bool favoritesOnly,
                               const std::optional<std::vector<MediaFolder>>& chain)
{
    const AppTheme& theme = AppTheme::light();
    clearCrumbs();
    // Home is the current place only with no folder and not favourites; it is then drawn as
    // current, in the primary colour.
    const bool atHome = !folderUuid && !favoritesOnly;
    const QColor homeColor = QColor::fromRgba(atHome ? theme.primary : theme.mutedInk);
    addCrumb(QStringLiteral("homeCrumb"), tr("Home"), atHome, mediaIcon(MediaIcon::Home, homeColor, kCrumbIconSize),
             std::optional<QString>());
    if (favoritesOnly) {
        addChevron();
        addCrumb(QStringLiteral("favoritesCrumb"), tr("Favorites"), true,
                 mediaIcon(MediaIcon::StarFilled, folderColor(), kCrumbIconSize), std::nullopt);
    }
    if (!chain)
        return;
    for (const MediaFolder& folder : *chain) {
        addChevron();
        // A folder crumb is current when its uuid equals the place's folder uuid.
        addCrumb(QStringLiteral("folderCrumb"), folder.name, folderUuid == folder.uuid, std::nullopt,
                 std::optional<QString>(folder.uuid));
    }
    updateGeometry();
}

void MediaBreadcrumb::addCrumb(const QString& name, const QString& text, bool current, std::optional<QIcon> icon,
                               std::optional<std::optional<QString>> opens)
{
    auto* crumb = new QToolButton(this);
    crumb->setObjectName(name);
    // The text is cut to the crumb's width (fitCrumbs), whole in the tooltip and for assistive
    // technology.
    crumb->setProperty(kCrumbTextProperty, text);
    crumb->setToolTip(plainToolTip(text));
    crumb->setAccessibleName(text);
    crumb->setAutoRaise(true);
    crumb->setFocusPolicy(Qt::StrongFocus);
    crumb->setProperty(AppTheme::kFlatButtonProperty, QLatin1String(AppTheme::kFlatIconButton));
    setTextRole(*crumb, current ? TextRole::CaptionStrong : TextRole::Caption);
    setTextTone(*crumb, current ? TextTone::Primary : TextTone::Muted);
    if (current)
        crumb->setAccessibleDescription(tr("Current place"));
    if (icon) {
        crumb->setIcon(*icon);
        crumb->setIconSize(QSize(kCrumbIconSize, kCrumbIconSize));
        crumb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        crumb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    if (opens) {
        crumb->setCursor(Qt::PointingHandCursor);
        // The place is copied into the lambda, so the click still carries it after setPlace has
        // changed the crumbs.
        connect(crumb, &QToolButton::clicked, this, [this, place = *opens] { emit openRequested(place); });
    }
    flow_->addWidget(crumb);
    // Refits every crumb in the layout, not just the new one.
    fitCrumbs();
}

void MediaBreadcrumb::fitCrumbs()
{
    for (QToolButton* crumb : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // Crumbs taken out by clearCrumbs stay children until deleteLater runs, so they are
        // skipped.
        if (flow_->indexOf(crumb) < 0)
            continue;  // an old crumb, going
        const QString text = crumb->property(kCrumbTextProperty).toString();
        // The font of the crumb's text role, which the style sheet gives once it is polished.
        crumb->ensurePolished();
        // The padding is what the crumb needs beyond its text: icon, spacing and margins. For
        // example, a hint of 90 with a text advance of 60 gives 30; at a width of 200, the room is
        // then min(240, 170) = 170.
        const int padding = crumb->sizeHint().width() - crumb->fontMetrics().horizontalAdvance(crumb->text());
        // A width below 1 before the first layout counts as 1, and a negative room is clamped to 0
        // below.
        const int room = std::min(kCrumbMaxWidth, std::max(width(), 1) - padding);
        crumb->setText(crumb->fontMetrics().elidedText(text, Qt::ElideRight, std::max(room, 0)));
    }
}

void MediaBreadcrumb::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a change of width can change how much text fits.
    if (event->oldSize().width() != event->size().width())
        fitCrumbs();
}

// A crumb can be the sender of the click that changes the place: the old ones go once the
// click is over.
void MediaBreadcrumb::clearCrumbs()
{
    while (QLayoutItem* item = flow_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once so it leaves the view, while its deletion waits for the event loop.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void MediaBreadcrumb::addChevron()
{
    auto* chevron = new QLabel(this);
    chevron->setPixmap(lineIcon(LineIcon::ChevronRight, QColor::fromRgba(AppTheme::light().hintInk), kCrumbIconSize)
                           .pixmap(kCrumbIconSize));
    // The chevron gets a fixed height of 24 pixels.
    chevron->setFixedHeight(24);
    chevron->setAlignment(Qt::AlignCenter);
    flow_->addWidget(chevron);
}

}  // namespace virav
