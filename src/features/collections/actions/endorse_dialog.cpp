/*
 * Lets the user move an account to another team, showing first the team it is with now. A combo
 * box lists every team code, opened on tele or digital depending on the current team, and optional
 * notes go with it. save passes the chosen code, the actor and the notes to the actions
 * repository's endorse through submit.
 */
#include "features/collections/actions/endorse_dialog.h"

#include "core/collections/team.h"
#include "core/collections/text_trim.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/elided_combo_box.h"
#include "features/common/form_fields.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kEndorseContentWidth = 420;

}  // namespace

EndorseDialog::EndorseDialog(state::ProviderContainer& container, const CollectionAccount& account, QWidget* parent)
    : AccountActionDialog(container, account, tr("Endorse"), kEndorseContentWidth, parent),
      team_(new ElidedComboBox),
      notes_(textArea(3))
{
    setObjectName(QStringLiteral("EndorseDialog"));
    // Team::effective turns the stored endorsedTeam into the team that is shown and that decides
    // the default choice.
    const QString current = Team::effective(account.endorsedTeam);
    auto* currently = styledLabel(tr("Currently with: %1").arg(Team::label(current)), TextRole::Body, TextTone::Hint);
    currently->setObjectName(QStringLiteral("currentTeam"));
    team_->setObjectName(QStringLiteral("team"));
    for (const QString& code : Team::codes())
        team_->addItem(Team::label(code), code);
    // For example, a current team of tele preselects digital; any other current team preselects
    // tele.
    team_->setCurrentIndex(team_->findData(current == Team::kTele ? Team::kDigital : Team::kTele));
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setPlaceholderText(tr("Reason / instructions for the receiving team"));

    body().insertWidget(0, currently);
    addField(tr("Endorse to team"), team_);
    addField(tr("Endorsement notes (optional)"), notes_);
    addActions(tr("Cancel"), tr("Endorse"));
}

void EndorseDialog::save()
{
    // An item with empty data, or no current item at all, gives an empty string, which falls back
    // to tele below.
    const QString team = team_->currentData().toString();
    submit(container()
               .read(collectionsRepositoryProvider)
               ->actions()
               .endorse(account(), team.isEmpty() ? Team::kTele : team, actor(), givenText(notes_->toPlainText())));
}

}  // namespace virav
