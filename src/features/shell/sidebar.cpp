#include "features/shell/sidebar.h"

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/elided_label.h"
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

constexpr auto kNavy = "#13294B";

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 31);"));
    return line;
}

// Whether two row lists differ only in which entry is shown.
bool sameStructure(const std::vector<SidebarRow>& a, const std::vector<SidebarRow>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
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
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#sidebar, #sidebarRows, #sidebarScroll { background: %1; border: none; }"
                       " QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0; }"
                       " QScrollBar::handle:vertical { background: rgba(255, 255, 255, 56); border-radius: 3px;"
                       " min-height: 32px; }"
                       " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(QLatin1String(kNavy)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleBlock = new QWidget(this);
    auto* titleLayout = new QVBoxLayout(titleBlock);
    titleLayout->setContentsMargins(24, 22, 20, 18);
    titleLayout->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Collection & Recovery System"), titleBlock);
    title->setObjectName(QStringLiteral("sidebarTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: bold;"));
    auto* subtitle = new QLabel(QStringLiteral("Admin Panel"), titleBlock);
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 150); font-size: 12px;"));
    titleLayout->addWidget(title);
    titleLayout->addWidget(subtitle);
    layout->addWidget(titleBlock);
    layout->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // the rows take the focus; the list scrolls to follow it
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowArea_ = new QWidget(scroll);
    rowArea_->setObjectName(QStringLiteral("sidebarRows"));
    rowLayout_ = new QVBoxLayout(rowArea_);
    rowLayout_->setContentsMargins(0, 10, 0, 10);
    rowLayout_->setSpacing(0);
    rowLayout_->addStretch();
    scroll->setWidget(rowArea_);
    layout->addWidget(scroll, 1);
    layout->addWidget(divider(this));

    // The name has the block's whole width; the sign-out button sits beside the shorter role line.
    auto* footer = new QWidget(this);
    auto* footerLayout = new QGridLayout(footer);
    footerLayout->setContentsMargins(16, 12, 8, 12);
    footerLayout->setHorizontalSpacing(12);
    footerLayout->setVerticalSpacing(0);
    avatar_ = new QLabel(footer);
    avatar_->setObjectName(QStringLiteral("sidebarAvatar"));
    avatar_->setFixedSize(38, 38);
    avatar_->setAlignment(Qt::AlignCenter);
    avatar_->setStyleSheet(QStringLiteral("background: #C79A3B; color: #0C1C34; border-radius: 19px;"
                                          " font-size: 16px; font-weight: bold;"));
    userName_ = new ElidedLabel(footer);
    userName_->setObjectName(QStringLiteral("sidebarUserName"));
    userName_->setStyleSheet(QStringLiteral("color: white; font-size: 14px; font-weight: 600;"));
    roleLabel_ = new QLabel(footer);
    roleLabel_->setObjectName(QStringLiteral("sidebarRole"));
    roleLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 150); font-size: 12px;"));
    signOut_ = new QToolButton(footer);
    signOut_->setObjectName(QStringLiteral("signOutButton"));
    signOut_->setToolTip(QStringLiteral("Sign out"));
    signOut_->setIcon(lineIcon(LineIcon::Logout, QColor(255, 255, 255, 200), 20));
    signOut_->setIconSize(QSize(20, 20));
    signOut_->setAutoRaise(true);
    signOut_->setCursor(Qt::PointingHandCursor);
    signOut_->setStyleSheet(AppTheme::light().iconButtonStyleSheet(0x1FFFFFFF, 6));
    connect(signOut_, &QToolButton::clicked, this, &Sidebar::signOutRequested);
    footerLayout->addWidget(avatar_, 0, 0, 2, 1, Qt::AlignVCenter);
    footerLayout->addWidget(userName_, 0, 1, 1, 2, Qt::AlignBottom);
    footerLayout->addWidget(roleLabel_, 1, 1, Qt::AlignVCenter);
    footerLayout->addWidget(signOut_, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    footerLayout->setColumnStretch(1, 1);
    layout->addWidget(footer);
}

void Sidebar::setUser(const QString& name, AppRole role)
{
    avatar_->setText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    userName_->setFullText(name);
    roleLabel_->setText(app_role::label(role));
}

void Sidebar::setRows(const std::vector<SidebarRow>& rows)
{
    const bool rebuild = !sameStructure(rows_, rows);
    rows_ = rows;
    if (rebuild) {
        rebuildRows();
        return;
    }
    for (const SidebarRow& row : rows_) {
        if (row.kind == SidebarRow::Kind::Entry)
            tile(row.item->id)->setShown(row.shown);
    }
}

std::vector<QAbstractButton*> Sidebar::rowButtons() const
{
    std::vector<QAbstractButton*> buttons;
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
    if (at == buttons.end())
        return false;
    auto to = at;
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
    if (!row || row->parentWidget() != rowArea_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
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
        return moveFocus(row, static_cast<QKeyEvent*>(event)->key());
    case Qt::Key_Return:
    case Qt::Key_Enter:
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
    for (QAbstractButton* button : rowButtons()) {
        if (button->hasFocus())
            focused = button->objectName();
    }
    // Later, not now: the clicked header may be the very widget whose signal got us here.
    while (rowLayout_->count() > 1) {
        QLayoutItem* item = rowLayout_->takeAt(0);
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setObjectName(QString());
            old->deleteLater();
        }
        delete item;
    }
    int position = 0;
    for (const SidebarRow& row : rows_) {
        QWidget* widget = nullptr;
        if (row.kind == SidebarRow::Kind::Header) {
            auto* header = new GroupHeader(row.group, row.collapsed, rowArea_);
            connect(header, &GroupHeader::clicked, this, [this, group = row.group] { emit groupToggled(group); });
            widget = header;
        } else {
            auto* navTile = new NavTile(*row.item, row.indented, rowArea_);
            navTile->setShown(row.shown, false);
            connect(navTile, &NavTile::clicked, this, [this, id = row.item->id] { emit sectionSelected(id); });
            widget = navTile;
        }
        widget->installEventFilter(this);
        rowLayout_->insertWidget(position++, widget);
        widget->show();  // now, not when the layout gets to it: only a shown row can take the focus
        if (!focused.isEmpty() && widget->objectName() == focused)
            widget->setFocus(Qt::OtherFocusReason);
    }
}

NavTile* Sidebar::tile(const QString& id) const
{
    return rowArea_->findChild<NavTile*>(QStringLiteral("navTile_") + id, Qt::FindDirectChildrenOnly);
}

GroupHeader* Sidebar::header(const QString& group) const
{
    return rowArea_->findChild<GroupHeader*>(QStringLiteral("groupHeader_") + group, Qt::FindDirectChildrenOnly);
}

}  // namespace virav
