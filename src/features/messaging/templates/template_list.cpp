/*
 * Shows the templates of one kind as tiles, with a New button and an edit and delete strip on the
 * tiles. The list listens to the templates provider for its kind. Each new value is turned into
 * tiles on the thread pool, and a build counter drops any result that has been overtaken by a
 * newer one. templates_ and the tiles are replaced together in the same order, so a tile's row
 * indexes its template. Editing opens the form dialog; deleting goes through the ActionRunner with
 * a confirmation first.
 */
#include "features/messaging/templates/template_list.h"

#include "core/collections/rich_body.h"
#include "core/collections/template_kind.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/common/action_runner.h"
#include "features/common/confirm_dialog.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/template_providers.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"
#include "features/messaging/templates/template_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace virav {
namespace {

constexpr int kTemplateListIconSize = 18;
constexpr int kTemplateEmptyIconSize = 48;
constexpr int kTemplateTileLines = 2;

bool isLetterKind(const QString& kind)
{
    return kind == TemplateKind::kLetter;
}

// The tile's key is the template's uuid. The tag appears only for a non-empty category, and the
// body shows as plain text read from the rich body, capped at two lines. actionsWidth leaves room
// for the row's buttons.
Tile templateListTile(const MessageTemplate& messageTemplate, int actionsWidth)
{
    const AppTheme& theme = AppTheme::light();
    Tile tile;
    tile.key = messageTemplate.uuid;
    tile.title = messageTemplate.name;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.bodyStrong;
    if (messageTemplate.category && !messageTemplate.category->isEmpty()) {
        tile.tag = *messageTemplate.category;
        tile.tagColor = theme.accentInk;
    }
    tile.lines.push_back(
        {RichBody::plainText(messageTemplate.body), theme.captionInk, theme.caption, kTemplateTileLines});
    tile.actionsWidth = actionsWidth;
    return tile;
}

// Passed to LoadStateView::follow to decide when the empty state is shown.
bool noTemplates(const std::vector<MessageTemplate>& templates)
{
    return templates.empty();
}

// The templates as the list shows them, with their tiles in the same order.
struct ShownTemplates {
    std::vector<MessageTemplate> templates;
    std::vector<Tile> tiles;
};

}  // namespace

// The kind is normalized as in the form: anything but the letter kind counts as SMS.
TemplateList::TemplateList(state::ProviderContainer& container, const QString& kind, QWidget* parent)
    : QWidget(parent),
      container_(container),
      kind_(isLetterKind(kind) ? TemplateKind::kLetter : TemplateKind::kSms),
      newButton_(new QPushButton(isLetterKind(kind) ? tr("New demand letter") : tr("New SMS"))),
      tiles_(new TileListView),
      loadState_(new LoadStateView(tiles_, makeEmptyState())),
      messageBar_(new MessageBar(this)),
      runner_(new ActionRunner(*messageBar_, this))
{
    setObjectName(QStringLiteral("templateList_") + kind_);
    const AppTheme& theme = AppTheme::light();
    newButton_->setObjectName(QStringLiteral("newTemplate"));
    newButton_->setIcon(lineIcon(LineIcon::Add, QColor::fromRgba(theme.surface), kTemplateListIconSize));
    newButton_->setProperty(AppTheme::kCompactButtonProperty, true);
    tiles_->setObjectName(QStringLiteral("templateTiles"));
    tiles_->setAccessibleName(isLetterKind(kind_) ? tr("Demand letter templates") : tr("SMS templates"));
    QWidget* actions = makeRowActions();
    // The action strip's width is measured once, from its size hint, and copied into every tile
    // built later.
    actionsWidth_ = actions->sizeHint().width();
    tiles_->setRowActions(actions);
    loadState_->setObjectName(QStringLiteral("templatesLoadState"));

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(newButton_);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Small);
    layout->addLayout(top);
    layout->addWidget(loadState_, 1);
    setTabOrder(newButton_, tiles_);

    connect(newButton_, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    // An activated row outside templates_, such as an invalid index with row -1, opens nothing.
    connect(tiles_, &QListView::activated, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && size_t(index.row()) < templates_.size())
            openForm(templates_[size_t(index.row())]);
    });
    container_.listen(
        templatesProvider(kind_), this,
        [this](const state::AsyncValue<std::vector<MessageTemplate>>& value) { show(value); }, true);
}

QWidget* TemplateList::makeEmptyState()
{
    const AppTheme& theme = AppTheme::light();
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyTemplates"));
    auto* icon = new QLabel(empty);
    icon->setPixmap(lineIcon(LineIcon::Article, QColor::fromRgba(theme.hintInk), kTemplateEmptyIconSize)
                        .pixmap(kTemplateEmptyIconSize, kTemplateEmptyIconSize));
    icon->setAlignment(Qt::AlignCenter);
    const bool letter = isLetterKind(kind_);
    auto* line = styledLabel(letter ? tr("No demand letter templates yet.") : tr("No SMS templates yet."),
                             TextRole::Body, TextTone::Caption, empty);
    line->setObjectName(QStringLiteral("emptyLine"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    auto* hint =
        styledLabel(letter ? tr("Click \"New demand letter\" to create one.") : tr("Click \"New SMS\" to create one."),
                    TextRole::Caption, TextTone::Hint, empty);
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(empty);
    setLayoutSpacing(*layout, Space::Small);
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addWidget(line);
    layout->addWidget(hint);
    layout->addStretch(1);
    return empty;
}

QWidget* TemplateList::makeRowActions()
{
    const AppTheme& theme = AppTheme::light();
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("templateActions"));
    auto* edit = iconButton(LineIcon::Edit, tr("Edit"), theme.primary, kTemplateListIconSize, strip);
    edit->setObjectName(QStringLiteral("editTemplate"));
    auto* remove = iconButton(LineIcon::Delete, tr("Delete"), theme.danger, kTemplateListIconSize, strip);
    remove->setObjectName(QStringLiteral("deleteTemplate"));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*layout, Space::Tight);
    layout->addWidget(edit);
    layout->addWidget(remove);
    connect(edit, &QToolButton::clicked, this, [this] {
        if (const auto chosen = actionTemplate())
            openForm(*chosen);
    });
    connect(remove, &QToolButton::clicked, this, [this] {
        if (const auto chosen = actionTemplate())
            this->remove(*chosen);
    });
    return strip;
}

// Returns a copy of the template under the tiles' action row, or nothing when that row is negative
// or past the end of templates_.
std::optional<MessageTemplate> TemplateList::actionTemplate() const
{
    const int row = tiles_->actionRow();
    if (row < 0 || size_t(row) >= templates_.size())
        return std::nullopt;
    return templates_[size_t(row)];
}

void TemplateList::show(const state::AsyncValue<std::vector<MessageTemplate>>& value)
{
    // Whatever an earlier build of the tiles brings is out of date from here on.
    const quint64 build = ++tilesBuild_;
    // Until the new tiles are in, the list keeps what it shows: the spinner on a first load, the
    // templates read before on a reload.
    if (!value.hasValue() || (value.hasError() && !value.isLoading()))
        loadState_->follow(value, noTemplates);
    if (!value.hasValue())
        return;
    // Each tile's text is read out of the stored rich body: for hundreds of letters, made on the
    // thread pool so the window keeps answering (the screen opens on a kept list in its own making).
    handOver(QtConcurrent::run([templates = value.value(), actionsWidth = actionsWidth_] {
        auto shown = std::make_shared<ShownTemplates>();
        shown->tiles.reserve(templates.size());
        for (const MessageTemplate& messageTemplate : templates)
            shown->tiles.push_back(templateListTile(messageTemplate, actionsWidth));
        shown->templates = templates;
        return shown;
    })).then(this, [this, build](const std::shared_ptr<ShownTemplates>& shown) {
        if (build != tilesBuild_)
            return;
        // Made for this list alone: moved in rather than copied.
        templates_ = std::move(shown->templates);
        tiles_->setTiles(std::move(shown->tiles));
        // The provider is read again rather than using the value captured at the start, so a
        // loading or error state that arrived during the build is shown.
        loadState_->follow(container_.read(templatesProvider(kind_)), noTemplates);
    });
}

// The form is parented to the top-level window and deletes itself when closed.
void TemplateList::openForm(const std::optional<MessageTemplate>& messageTemplate)
{
    // The list refreshes itself from the committed write, whatever the form's result.
    auto* form = new TemplateFormDialog(container_, kind_, messageTemplate, window());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
}

void TemplateList::remove(const MessageTemplate& messageTemplate)
{
    // When the runner's begin refuses, no confirmation is shown.
    if (!runner_->begin())
        return;
    auto* confirm =
        new ConfirmDialog(tr("Delete template?"), tr("Delete \"%1\"? This cannot be undone.").arg(messageTemplate.name),
                          tr("Delete"), ConfirmDialog::Kind::Destructive, window());
    confirm->setObjectName(QStringLiteral("deleteTemplateConfirm"));
    // The template is captured by value, so the one deleted is the one chosen, even if the list
    // changes while the confirmation is open. The runner is finished after the delete call's
    // result arrives.
    runner_->ask(confirm, [this, messageTemplate](ConfirmDialog&) {
        runner_->after(container_.read(messageTemplatesRepositoryProvider)
                           ->deleteTemplate(messageTemplate, sessionActor(container_)),
                       [this] { runner_->finish(); });
    });
}

}  // namespace virav
