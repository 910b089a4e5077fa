/*
 * Lists leave requests for whoever is signed in and lets managers decide the pending ones. Each
 * session change runs followSession, which clears both subscriptions, then listens to the leave
 * list for the user's key and to the staff list. A change to either rebuilds every tile through
 * showRequests. For managers, titles carry the requester's name and each pending request gets
 * Approve and Reject buttons in its tile footer. A review goes through the ActionRunner, which
 * reports on the message bar, and the "File leave" button opens a LeaveDialog for the current
 * user.
 */
#include "features/team/leave_screen.h"

#include "core/state/provider_container.h"
#include "core/team/leave_type.h"
#include "core/team/team_access.h"
#include "core/theme/app_theme.h"
#include "features/common/action_runner.h"
#include "features/common/date_texts.h"
#include "features/common/focus_parking.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/screen_titles.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"
#include "features/team/leave_dialog.h"
#include "features/team/team_providers.h"
#include "features/team/team_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kLeaveIconSize = 18;

// Managers get an empty key and staff get their own uuid; the manager's subtitle speaks of all
// leave requests.
std::optional<QString> leaveKeyFor(const User& user)
{
    if (team_access::isManager(user.role))
        return std::nullopt;
    return user.uuid;
}

struct LeaveBadge {
    QString text;
    quint32 color;
};

LeaveBadge leaveBadge(const QString& status)
{
    const AppTheme theme = AppTheme::light();
    // Any status other than "approved" or "rejected", an unknown one included, shows as Pending in
    // the warning colour.
    if (status == QStringLiteral("approved"))
        return {QObject::tr("Approved"), theme.success};
    if (status == QStringLiteral("rejected"))
        return {QObject::tr("Rejected"), theme.danger};
    return {QObject::tr("Pending"), theme.warning};
}

QPushButton* leaveReviewButton(const QString& text, const char* style, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(style));
    button->setProperty(AppTheme::kCompactButtonProperty, true);
    return button;
}

int leaveFooterHeight()
{
    // A sample compact button is measured, so each tile can reserve its footer's height before the
    // real buttons are made.
    QPushButton sample(QStringLiteral("Approve"));
    sample.setProperty(AppTheme::kCompactButtonProperty, true);
    return sample.sizeHint().height();
}

Tile leaveTile(const LeaveRequest& request, bool withName, const team_texts::StaffNames& names, int footerHeight)
{
    const AppTheme theme = AppTheme::light();
    Tile tile;
    tile.key = request.uuid;
    tile.icon = LineIcon::Leave;
    tile.iconColor = theme.primary;
    const QString type = leave_type::label(request.type);
    // For managers the title is the requester's name and the leave type, separated by a middle
    // dot; staff see only the type.
    tile.title = withName ? names.of(request.userUuid) + QStringLiteral("  \u00B7  ") + type : type;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.bodyStrong;
    const LeaveBadge badge = leaveBadge(request.status);
    tile.tag = badge.text;
    tile.tagColor = badge.color;
    tile.lines.push_back({shortDate(request.startDate) + QStringLiteral(" \u2192 ") + shortDate(request.endDate),
                          theme.ink, theme.body});
    // The reason adds a second, smaller line only when it is present and not empty.
    if (request.reason && !request.reason->isEmpty())
        tile.lines.push_back({*request.reason, theme.hintInk, theme.caption});
    // A footer height of 0 means the tile has no buttons and keeps Tile's default.
    if (footerHeight > 0)
        tile.footerHeight = footerHeight;
    return tile;
}

QWidget* leaveEmpty()
{
    auto* empty = new QWidget;
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    layout->addWidget(styledLabel(QObject::tr("No leave requests yet."), TextRole::Lead, empty), 0, Qt::AlignHCenter);
    layout->addStretch();
    return empty;
}

}  // namespace

LeaveScreen::LeaveScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("LeaveScreen"));
    page_ = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page_);
    setLayoutMargins(*pageLayout, Space::Section, Space::XLarge);
    setLayoutSpacing(*pageLayout, Space::Medium);
    pageLayout->addWidget(makeHeader());
    list_ = new TileListView;
    list_->setObjectName(QStringLiteral("leaveList"));
    list_->setAccessibleName(tr("Leave requests"));
    // The list is shown when requests exist; leaveEmpty's message is shown when the list is empty.
    states_ = new LoadStateView(list_, leaveEmpty(), page_);
    states_->setObjectName(QStringLiteral("leaveState"));
    pageLayout->addWidget(states_, 1);

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(page_);
    messageBar_ = new MessageBar(this);
    messageBar_->setObjectName(QStringLiteral("messageBar"));
    // The runner reports each review's outcome on the message bar at the bottom of the screen.
    runner_ = new ActionRunner(*messageBar_, this);

    container_.listen(
        sessionProvider, this, [this](const std::optional<User>&) { followSession(); }, true);
}

QWidget* LeaveScreen::makeHeader()
{
    auto* header = new QWidget(page_);
    auto* row = new QHBoxLayout(header);
    setLayoutMargins(*row, Space::None);
    setLayoutSpacing(*row, Space::Medium);
    const ScreenTitles titles = makeScreenTitles(tr("Leave"), QString(), header);
    subtitle_ = titles.subtitle;
    row->addLayout(titles.layout, 1);
    file_ = new QPushButton(tr("File leave"), header);
    file_->setObjectName(QStringLiteral("fileLeaveButton"));
    file_->setIcon(lineIcon(LineIcon::Leave, QColor::fromRgba(AppTheme::light().surface), kLeaveIconSize));
    file_->setIconSize(QSize(kLeaveIconSize, kLeaveIconSize));
    row->addWidget(file_, 0, Qt::AlignVCenter);
    connect(file_, &QPushButton::clicked, this, &LeaveScreen::openFileDialog);
    return header;
}

bool LeaveScreen::isManager() const
{
    return user_ && team_access::isManager(user_->role);
}

void LeaveScreen::followSession()
{
    user_ = container_.read(sessionProvider);
    // Both subscriptions are cleared before the new ones are made, so the previous session's lists
    // stop driving this screen; signing out hides the whole page.
    requests_ = {};
    staffWatch_ = {};
    page_->setVisible(user_.has_value());
    if (!user_)
        return;
    subtitle_->setText(isManager() ? tr("All leave requests. Approve or reject below.") : tr("Your leave requests."));
    requests_ = container_.listen(
        leaveProvider(leaveKeyFor(*user_)), [this](const auto&) { showRequests(); }, true);
    staffWatch_ = container_.listen(
        staffProvider, [this](const auto&) { showRequests(); }, true);
}

void LeaveScreen::showRequests()
{
    // A callback that arrives while no one is signed in builds nothing.
    if (!user_)
        return;
    const auto& requests = container_.read(leaveProvider(leaveKeyFor(*user_)));
    states_->follow(requests, [](const std::vector<LeaveRequest>& rows) { return rows.empty(); });
    if (!requests.hasValue())
        return;
    const auto& staff = container_.read(staffProvider);
    // Until the staff list has loaded, names are looked up in an empty list.
    const team_texts::StaffNames names(staff.hasValue() ? staff.value() : std::vector<User>());
    const bool manager = isManager();
    // A manager's own pending requests carry the buttons too: an office with one manager still
    // decides that manager's leave, and the audit trail names who decided.
    const auto reviewable = [manager](const LeaveRequest& request) {
        return manager && request.status == QStringLiteral("pending");
    };
    // Measured once per rebuild and shared by every reviewable tile.
    const int footer = leaveFooterHeight();
    std::vector<Tile> tiles;
    tiles.reserve(requests.value().size());
    for (const LeaveRequest& request : requests.value())
        tiles.push_back(leaveTile(request, manager, names, reviewable(request) ? footer : 0));
    // Held across setTiles, so replacing every tile does not drop keyboard focus from the list.
    const FocusReturn keepFocus(*list_);
    list_->setTiles(std::move(tiles));
    // Footers are set after setTiles, by the same index the tiles were built in, so each row's
    // buttons match its request.
    for (size_t row = 0; row < requests.value().size(); ++row) {
        const LeaveRequest& request = requests.value()[row];
        if (reviewable(request))
            list_->setFooter(int(row), reviewButtons(request));
    }
}

QWidget* LeaveScreen::reviewButtons(const LeaveRequest& request)
{
    auto* buttons = new QWidget;
    auto* approve = leaveReviewButton(tr("Approve"), AppTheme::kSuccessOutlinedButton, buttons);
    // Object names carry the request's id, so each tile's buttons have unique names.
    approve->setObjectName(QStringLiteral("approve%1").arg(request.id));
    auto* reject = leaveReviewButton(tr("Reject"), AppTheme::kDangerOutlinedButton, buttons);
    reject->setObjectName(QStringLiteral("reject%1").arg(request.id));
    auto* layout = new QHBoxLayout(buttons);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    layout->addWidget(approve);
    layout->addWidget(reject);
    // Only the id is captured, not the request, so a click still works after the list it came from
    // has been replaced.
    const qint64 id = request.id;
    connect(approve, &QPushButton::clicked, this, [this, id] { review(id, true); });
    connect(reject, &QPushButton::clicked, this, [this, id] { review(id, false); });
    return buttons;
}

void LeaveScreen::review(qint64 id, bool approve)
{
    // The session is read afresh at click time; a false begin() means another action is still
    // running, and the click does nothing.
    const std::optional<User> user = container_.read(sessionProvider);
    if (!user || !runner_->begin())
        return;
    // finish() runs once the repository's future completes, which releases the runner for the next
    // action.
    runner_->after(container_.read(teamRepositoryProvider)->reviewLeave(id, approve, Actor{user->uuid, user->name}),
                   [this] { runner_->finish(); });
}

void LeaveScreen::openFileDialog()
{
    if (!user_)
        return;
    auto* dialog = new LeaveDialog(container_, user_->uuid, this);
    // The dialog is deleted when it closes, and open() shows it window-modal over this screen.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace virav
