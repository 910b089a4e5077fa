/*
 * Builds the navy sidebar as a title block, a scrolling column of rows and a footer with the
 * avatar, name, role and sign-out button. setRows compares the new row list with the old one: if
 * only the shown entry differs, it moves the highlight on the existing tiles; otherwise
 * rebuildRows throws the row widgets away and makes new ones, keeping the keyboard focus by object
 * name. Every row gets the sidebar as its event filter, which turns arrow, Home, End and Enter
 * keys into focus moves or clicks and scrolls the focused row into view. Clicks come out only as
 * signals, for the shell to act on.
 */
#include "features/shell/sidebar.h"

#include "core/theme/app_theme.h"
#include "features/common/elided_label.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/shell/group_header.h"
#include "features/shell/nav_tile.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace virav {
namespace {

// A one-pixel line painted with the NavyRule surface. It separates the title block from the rows
// and the rows from the footer.
QFrame* sidebarRule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    setSurface(*line, Surface::NavyRule);
    return line;
}

// Whether two row lists differ only in which entry is shown.
bool sameStructure(const std::vector<SidebarRow>& a, const std::vector<SidebarRow>& b)
{
    // Lists of different lengths always need a rebuild.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The rows are copies, so clearing the shown flag on both leaves the caller's lists
        // untouched and makes equality ignore only that flag. For example, two lists that differ
        // only in whether entry 2 or entry 5 is shown compare as the same structure.
        SidebarRow left = a[i], right = b[i];
        left.shown = right.shown = false;
        if (!(left == right))
            return false;
    }
    return true;
}

}  // namespace

Sidebar::Sidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    setSurface(*this, Surface::Navy);

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::None);

    auto* titleBlock = new QWidget(this);
    auto* titleLayout = new QVBoxLayout(titleBlock);
    titleLayout->setContentsMargins(space(Space::Section), 22, space(Space::XLarge), 18);
    setLayoutSpacing(*titleLayout, Space::Tight);
    auto* title = styledLabel(QStringLiteral("Collection & Recovery System"), TextRole::HeadingStrong, TextTone::OnDark,
                              titleBlock);
    title->setObjectName(QStringLiteral("sidebarTitle"));
    title->setWordWrap(true);
    auto* subtitle = styledLabel(QStringLiteral("Admin Panel"), TextRole::Caption, TextTone::OnDarkMuted, titleBlock);
    titleLayout->addWidget(title);
    titleLayout->addWidget(subtitle);
    layout->addWidget(titleBlock);
    layout->addWidget(sidebarRule(this));

    auto* scroll = new QScrollArea(this);
    // Kept so eventFilter can scroll a newly focused row into view.
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    setSurface(*scroll, Surface::Navy);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // the rows take the focus; the list scrolls to follow it
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowArea_ = new QWidget(scroll);
    rowArea_->setObjectName(QStringLiteral("sidebarRows"));
    setSurface(*rowArea_, Surface::Navy);
    rowLayout_ = new QVBoxLayout(rowArea_);
    setLayoutMargins(*rowLayout_, Space::None, Space::Regular);
    setLayoutSpacing(*rowLayout_, Space::None);
    // The stretch is added before any row and always stays the last item. rebuildRows removes
    // every item but it and inserts rows in front of it, so the rows pack at the top.
    rowLayout_->addStretch();
    scroll->setWidget(rowArea_);
    layout->addWidget(scroll, 1);
    layout->addWidget(sidebarRule(this));

    // The name has the block's whole width; the sign-out button sits beside the shorter role line.
    auto* footer = new QWidget(this);
    auto* footerLayout = new QGridLayout(footer);
    setLayoutMargins(*footerLayout, Space::Large, Space::Medium, Space::Small, Space::Medium);
    footerLayout->setHorizontalSpacing(space(Space::Medium));
    footerLayout->setVerticalSpacing(0);
    avatar_ = new QLabel(footer);
    avatar_->setObjectName(QStringLiteral("sidebarAvatar"));
    avatar_->setTextFormat(Qt::PlainText);
    avatar_->setFixedSize(38, 38);  // the surface's radius is half of it: a disc
    avatar_->setAlignment(Qt::AlignCenter);
    setSurface(*avatar_, Surface::Avatar);
    // An ElidedLabel, so a long name is shortened to fit the fixed column width.
    userName_ = new ElidedLabel(footer);
    userName_->setObjectName(QStringLiteral("sidebarUserName"));
    setTextRole(*userName_, TextRole::BodyStrong);
    setTextTone(*userName_, TextTone::OnDark);
    roleLabel_ = styledLabel(QString(), TextRole::Caption, TextTone::OnDarkMuted, footer);
    roleLabel_->setObjectName(QStringLiteral("sidebarRole"));
    const AppTheme& theme = AppTheme::light();
    signOut_ = new QToolButton(footer);
    signOut_->setObjectName(QStringLiteral("signOutButton"));
    signOut_->setToolTip(tr("Sign out"));
    signOut_->setAccessibleName(tr("Sign out"));  // an icon alone: the tooltip is no name
    signOut_->setIcon(lineIcon(LineIcon::Logout, QColor::fromRgba(theme.onDarkSoft), 20));
    signOut_->setIconSize(QSize(20, 20));
    signOut_->setAutoRaise(true);
    signOut_->setCursor(Qt::PointingHandCursor);
    signOut_->setStyleSheet(theme.iconButtonStyleSheet(theme.onDarkRule, space(Space::Compact)));
    connect(signOut_, &QToolButton::clicked, this, &Sidebar::signOutRequested);
    footerLayout->addWidget(avatar_, 0, 0, 2, 1, Qt::AlignVCenter);
    footerLayout->addWidget(userName_, 0, 1, 1, 2, Qt::AlignBottom);
    footerLayout->addWidget(roleLabel_, 1, 1, Qt::AlignVCenter);
    footerLayout->addWidget(signOut_, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    // The role column takes the spare width, which pushes the sign-out button to the right edge.
    footerLayout->setColumnStretch(1, 1);
    layout->addWidget(footer);
}

void Sidebar::setUser(const QString& name, AppRole role)
{
    // The avatar shows the first character of the name in upper case, so "dana" gives "D". An
    // empty name shows "?".
    avatar_->setText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    userName_->setFullText(name);
    roleLabel_->setText(app_role::label(role));
}

void Sidebar::setRows(const std::vector<SidebarRow>& rows)
{
    // This is worked out before rows_ is overwritten, because the comparison needs the old list.
    const bool rebuild = !sameStructure(rows_, rows);
    rows_ = rows;
    if (rebuild) {
        rebuildRows();
        return;
    }
    // In the in-place path only entry rows have a highlight to move. Each tile is found by its
    // item id among the current row widgets.
    for (const SidebarRow& row : rows_) {
        if (row.kind == SidebarRow::Kind::Entry)
            tile(row.item->id)->setShown(row.shown);
    }
}

std::vector<QAbstractButton*> Sidebar::rowButtons() const
{
    std::vector<QAbstractButton*> buttons;
    // Walks the layout in its visual order, top to bottom. The stretch item has no widget, so the
    // cast yields null and it is skipped.
    for (int i = 0; i < rowLayout_->count(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(rowLayout_->itemAt(i)->widget()))
            buttons.push_back(button);
    }
    return buttons;
}

bool Sidebar::moveFocus(QAbstractButton* from, int key)
{
    const std::vector<QAbstractButton*> buttons = rowButtons();
    const auto at = std::find(buttons.begin(), buttons.end(), from);
    // A key on a button that is not a row is not handled here, so it goes on as usual.
    if (at == buttons.end())
        return false;
    auto to = at;
    // Up on the first row or Down on the last leaves the target unchanged, so that row is focused
    // again. The key is still consumed, so it never scrolls or leaves the list.
    if (key == Qt::Key_Up && at != buttons.begin())
        --to;
    else if (key == Qt::Key_Down && std::next(at) != buttons.end())
        ++to;
    else if (key == Qt::Key_Home)
        to = buttons.begin();
    else if (key == Qt::Key_End)
        to = std::prev(buttons.end());
    (*to)->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<QAbstractButton*>(watched);
    // Only direct children of the row area are rows. Everything else gets the default handling.
    if (!row || row->parentWidget() != rowArea_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // The filter returns false so the row still receives its own FocusIn. The zero margins
        // scroll only as far as needed to show the row.
        scroll_->ensureWidgetVisible(row, 0, 0);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Whether the key is consumed follows moveFocus's answer.
        return moveFocus(row, static_cast<QKeyEvent*>(event)->key());
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter activates the focused row the same way a mouse click does, so it emits the same
        // signal.
        row->click();
        return true;
    default:
        return false;
    }
}

void Sidebar::rebuildRows()
{
    // A header opened or closed from the keyboard keeps the focus through the rebuild.
    QString focused;
    // The focus is remembered by object name because the widget holding it is about to be
    // replaced.
    for (QAbstractButton* button : rowButtons()) {
        if (button->hasFocus())
            focused = button->objectName();
    }
    // Later, not now: the clicked header may be the very widget whose signal got us here.
    while (rowLayout_->count() > 1) {
        QLayoutItem* item = rowLayout_->takeAt(0);
        if (QWidget* old = item->widget()) {
            // The old widget is hidden so it neither paints nor keeps the focus while it waits to
            // be deleted.
            old->hide();
            // Its name is cleared so that, until it is deleted, tile(), header() and the focus
            // match below find only the new rows.
            old->setObjectName(QString());
            old->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting the item does not delete its
        // widget, which deleteLater handles.
        delete item;
    }
    int position = 0;
    QWidget* lastRow = nullptr;
    for (const SidebarRow& row : rows_) {
        QWidget* widget = nullptr;
        if (row.kind == SidebarRow::Kind::Header) {
            auto* header = new GroupHeader(row.group, row.collapsed, rowArea_);
            // The group is captured by value, so the signal carries the group this header was
            // built for even after rows_ changes.
            connect(header, &GroupHeader::clicked, this, [this, group = row.group] { emit groupToggled(group); });
            widget = header;
        } else {
            auto* navTile = new NavTile(*row.item, row.indented, rowArea_);
            // The second argument is false here, while the in-place path in setRows uses the
            // default. Per the header's note, only a change of the shown row alone is meant to
            // fade.
            navTile->setShown(row.shown, false);
            connect(navTile, &NavTile::clicked, this, [this, id = row.item->id] { emit sectionSelected(id); });
            widget = navTile;
        }
        // With the filter installed, eventFilter sees this row's key presses and focus changes.
        widget->installEventFilter(this);
        // The position counts up from 0, so the rows keep the order of rows_ and all land before
        // the trailing stretch.
        rowLayout_->insertWidget(position++, widget);
        widget->show();  // now, not when the layout gets to it: only a shown row can take the focus
        // Focus is restored only when the new row's object name equals the one remembered before
        // the rebuild.
        if (!focused.isEmpty() && widget->objectName() == focused)
            widget->setFocus(Qt::OtherFocusReason);
        lastRow = widget;
    }
    // New rows join the end of the window's keyboard order. "Sign out" follows them there, so Tab
    // from the last control of the page goes on to the rows and never straight onto "Sign out".
    if (lastRow)
        setTabOrder(lastRow, signOut_);
}

// Searches only direct children of the row area, by the name "navTile_" followed by the id. It
// returns null when no current tile has that name.
NavTile* Sidebar::tile(const QString& id) const
{
    return rowArea_->findChild<NavTile*>(QStringLiteral("navTile_") + id, Qt::FindDirectChildrenOnly);
}

GroupHeader* Sidebar::header(const QString& group) const
{
    return rowArea_->findChild<GroupHeader*>(QStringLiteral("groupHeader_") + group, Qt::FindDirectChildrenOnly);
}

}  // namespace virav
