/*
 * Draws a sidebar group header as a button and gives it an accessible reading as an expandable
 * group. The first header built installs a factory once per process. From then on, the
 * accessibility layer asks that factory about each widget. The factory answers only for
 * GroupHeader and returns nullptr for every other class, which then keeps its default handling.
 * The accessible object reads the collapsed flag from the widget each time, so it never holds a
 * copy that could drift.
 */
#include "features/shell/group_header.h"

#include "core/theme/app_theme.h"
#include "features/common/focus_ring.h"
#include "features/common/line_icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace virav {
namespace {

// A header is read as a group that opens and closes, by the group's name: the bare button would
// be read as its capitals alone, the very name of the "CRM" section under it, with nothing to
// tell whether its sections show.
class GroupHeaderAccessible : public QAccessibleWidget {
public:
    explicit GroupHeaderAccessible(GroupHeader* header) : QAccessibleWidget(header, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        // Starts from the widget's usual state, such as focus and disabled, and adds the expand
        // flags; expanded and collapsed always come from the one flag, so they are never both set.
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = !header().isCollapsed();
        state.collapsed = header().isCollapsed();
        return state;
    }

    // The press action is listed ahead of the inherited ones.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& actionName) override
    {
        // Press goes through the widget's click(), so an assistive tool toggles the group through
        // the same clicked signal a mouse does.
        if (actionName == pressAction())
            header().click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    GroupHeader& header() const { return *static_cast<GroupHeader*>(widget()); }
};

QAccessibleInterface* groupHeaderAccessible(const QString& className, QObject* object)
{
    // An exact class-name match, so a subclass of GroupHeader would not get this interface.
    if (className != QLatin1String(GroupHeader::staticMetaObject.className()))
        return nullptr;
    return new GroupHeaderAccessible(static_cast<GroupHeader*>(object));
}

}  // namespace

GroupHeader::GroupHeader(const QString& group, bool collapsed, QWidget* parent)
    : QAbstractButton(parent),
      group_(group),
      collapsed_(collapsed)
{
    // The comma expression runs installFactory once, on the first construction; the static bool
    // only holds that one-time initialisation.
    static const bool readable = (QAccessible::installFactory(&groupHeaderAccessible), true);
    Q_UNUSED(readable);
    setObjectName(QStringLiteral("groupHeader_") + group);
    setText(group.toUpper());
    setAccessibleName(tr("%1 group").arg(group));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GroupHeader::sizeHint() const
{
    return {256, 34};
}

void GroupHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::light();
    QColor dim = QColor::fromRgba(theme.onDark);
    // Hover raises the alpha from 120 to 170 of 255, so the dimmed capitals brighten under the
    // mouse.
    dim.setAlpha(underMouse() ? 170 : 120);
    const QRectF row = QRectF(rect()).adjusted(10, 0, -10, 0);

    QFont caps = font();
    caps.setPixelSize(theme.small.size);
    caps.setWeight(QFont::DemiBold);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    painter.setFont(caps);
    painter.setPen(dim);
    // Besides the row's 10 on each side, the text starts 14 further in, sits 4 lower and stops 30
    // short on the right, which leaves room for the chevron.
    painter.drawText(row.adjusted(14, 4, -30, 0), Qt::AlignVCenter | Qt::AlignLeft, text());

    // A 16 by 16 box whose left edge is 26 inside the row's right edge, so it ends 10 short; a top
    // of centre minus 7 puts it one pixel below centre.
    const QRectF chevron(row.right() - 26, row.center().y() - 7, 16, 16);
    paintLineIcon(painter, collapsed_ ? LineIcon::ExpandMore : LineIcon::ExpandLess, chevron, dim);
    if (hasFocus())
        paintFocusRing(painter, row.adjusted(0, 2, 0, -2), theme.buttonRadius);
}

}  // namespace virav
