/*
 * Builds and runs the dialog that assigns a client to manager-type users. The constructor fetches
 * the ids already assigned; once they arrive, showRows builds one checkbox per assignable staff
 * member, and it runs again on every change of the staff provider. Each tick goes to setAssigned,
 * which stores the change at once through the repository and marks the user pending until the
 * result returns, while assigned_ follows only what was stored. placeFocus keeps the keyboard
 * focus steady across rebuilds.
 */
#include "features/clients/assign_managers_dialog.h"

#include "core/access/app_role.h"
#include "core/collections/client_card_text.h"
#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/clients/clients_providers.h"
#include "features/common/busy_button.h"
#include "features/common/dialog_parts.h"
#include "features/common/form_fields.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kAssignDialogWidth = 400;
// The body asks for room for several managers at once, and takes less on a small screen.
constexpr int kAssignBodyHeight = 300;
constexpr int kAssignMinimumHeight = 160;

}  // namespace

AssignManagersDialog::AssignManagersDialog(state::ProviderContainer& container, const Client& client, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      client_(client)
{
    setObjectName(QStringLiteral("AssignManagersDialog"));
    // The same text, with a middle dot before the client's name, serves as window title and
    // heading.
    const QString title = tr("Assign to \u00B7 %1").arg(client.name);
    setWindowTitle(title);
    setHeading(title, TextRole::Heading, HeadingLines::One);
    setBodyWidth(kAssignDialogWidth);
    setBodyHeight(kAssignBodyHeight);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    setLayoutMargins(*contentLayout, Space::None);
    auto* intro = styledLabel(tr("Sino ang makakakita ng client na ito sa CRM:"), TextRole::Body, content);
    intro->setWordWrap(true);
    contentLayout->addWidget(intro);
    rows_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows_);
    setLayoutMargins(*rowsLayout_, Space::None);
    setLayoutSpacing(*rowsLayout_, Space::Tight);
    // The ticks scroll inside the content, which takes all spare height.
    contentLayout->addWidget(scrollingColumn(rows_, content), 1);
    auto* empty =
        themedParagraph(QStringLiteral("noManagers"),
                        tr("No Manager/Supervisor accounts yet.\nCreate users with those roles first (Users & Roles)."),
                        TextRole::Lead, TextTone::Caption, nullptr);
    empty->setAlignment(Qt::AlignCenter);
    states_ = new LoadStateView(content, empty, this);
    states_->setObjectName(QStringLiteral("managersState"));
    states_->setMinimumHeight(kAssignMinimumHeight);
    body().addWidget(states_, 1);
    addButtons(tr("Done"), QStringLiteral("doneButton"));
    // Each tick is stored as it is made: there is nothing to cancel.
    cancelButton().hide();
    // Until the ticks show, Enter or Space closes.
    primaryButton().setFocus();

    // The assigned ids load once while staff come from a provider; showRows waits for both, so
    // whichever arrives last builds the rows.
    handOver(container.read(clientsAdminRepositoryProvider)->userUuidsForClient(client.id))
        .then(this,
              [this](const std::set<QString>& uuids) {
                  // loaded_ keeps the ids as fetched and setting it lets showRows go on; assigned_
                  // starts as a copy and then follows each stored change.
                  loaded_ = uuids;
                  assigned_ = uuids;
                  showRows();
              })
        .onFailed(this, [this] { states_->showError(state::exceptionMessage(std::current_exception())); });
    // Fires on every staff change; before the ids arrive showRows returns at once.
    container.listen(clientStaffProvider, this, [this](const auto&) { showRows(); });
}

void AssignManagersDialog::showRows()
{
    if (!loaded_)
        return;
    const auto& staff = container_.read(clientStaffProvider);
    if (!staff.hasValue()) {
        // The spinner stays while the staff first load.
        if (staff.hasError() && !staff.isLoading())
            states_->showError(staff.errorMessage());
        return;
    }
    // Only users that assignableManagers returns get a row; assigned_ is left untouched for anyone
    // else.
    const std::vector<User> eligible = ClientCardText::assignableManagers(staff.value());
    // The tick that has the focus gets it back once the rows are made anew.
    const QWidget* focused = focusWidget();
    // Object names carry the user's uuid, so the name finds the same user's tick after the
    // rebuild.
    const QString focusedTick = focused && rows_->isAncestorOf(focused) ? focused->objectName() : QString();
    // Removes every old row and the trailing stretch; deleting the widgets also drops their
    // connections.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const User& user : eligible) {
        auto* row = new QWidget(rows_);
        auto* rowLayout = new QVBoxLayout(row);
        setLayoutMargins(*rowLayout, Space::None);
        setLayoutSpacing(*rowLayout, Space::None);
        auto* box =
            themedCheckBox(QStringLiteral("manager_%1").arg(user.uuid), user.name, AppTheme::light().bodyStrong, row);
        // Ticks follow assigned_, the stored state, rather than what the old boxes showed.
        box->setChecked(assigned_.contains(user.uuid));
        const QString role = app_role::label(app_role::fromValue(user.role));
        box->setAccessibleDescription(role);
        auto* roleLine = styledLabel(role, TextRole::Caption, row);
        roleLine->setIndent(24);
        rowLayout->addWidget(box);
        rowLayout->addWidget(roleLine);
        rowsLayout_->addWidget(row);
        // The user is captured by value, so the handler keeps it after eligible goes out of scope.
        connect(box, &QCheckBox::toggled, this, [this, user, box](bool checked) {
            // One change of a user at a time; the box stays enabled (disabling it would send the
            // keyboard focus on to the next row) and a tick made meanwhile is taken back.
            if (pending_.contains(user.uuid)) {
                // The blocker stops the undo from coming back into this handler as a new tick.
                const QSignalBlocker quiet(box);
                box->setChecked(!checked);
                return;
            }
            setAssigned(user, *box, checked);
        });
    }
    // Keeps the rows at the top when they do not fill the scroll area.
    rowsLayout_->addStretch(1);
    states_->showValue(eligible.empty());
    placeFocus(focusedTick);
}

// First looks for the tick that had the focus before the rebuild, by object name; if that user has
// no row any more, the first-showing rule below applies.
void AssignManagersDialog::placeFocus(const QString& focusedTick)
{
    if (!focusedTick.isEmpty()) {
        if (auto* again = rows_->findChild<QCheckBox*>(focusedTick)) {
            again->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The first showing of the ticks takes the focus from "Done", unless the user moved it.
    if (listFocused_)
        return;
    // Set before checking, so the move is tried only once per dialog and later rebuilds leave the
    // focus alone.
    listFocused_ = true;
    const QWidget* focused = focusWidget();
    // If the user has already put the focus somewhere other than Done, it stays there.
    if (focused && focused != &primaryButton())
        return;
    // With no ticks, Done keeps the focus.
    if (auto* first = rows_->findChild<QCheckBox*>())
        first->setFocus(Qt::TabFocusReason);
    else
        primaryButton().setFocus(Qt::TabFocusReason);
}

void AssignManagersDialog::setAssigned(const User& user, QCheckBox& box, bool assigned)
{
    const auto& repository = container_.read(clientsAdminRepositoryProvider);
    const Actor actor = sessionActor(container_);
    QFuture<void> change = assigned ? repository->assignUser(client_.id, user.uuid, actor)
                                    : repository->unassignUser(client_.id, user.uuid, actor);
    // Becomes null if a rebuild deletes the box before the change settles, so the failure path
    // never touches a destroyed box.
    const QPointer<QCheckBox> tick(&box);
    // Holds the user until either branch below runs, so ticks on that row are taken back
    // meanwhile.
    pending_.insert(user.uuid);
    handOver(change)
        .then(this,
              [this, uuid = user.uuid, assigned] {
                  pending_.erase(uuid);
                  // assigned_ changes only once the store has succeeded.
                  if (assigned)
                      assigned_.insert(uuid);
                  else
                      assigned_.erase(uuid);
              })
        .onFailed(this, [this, uuid = user.uuid, assigned, tick] {
            pending_.erase(uuid);
            messageBar().error(state::exceptionMessage(std::current_exception()));
            // If the rows were rebuilt, the new tick was drawn from assigned_, which this change
            // never altered, so there is nothing to take back.
            if (!tick)
                return;
            // Keeps the undo from being taken as a new tick and stored again.
            const QSignalBlocker quiet(tick.data());
            tick->setChecked(!assigned);
        });
}

}  // namespace virav
