/*
 * Lists message templates as tiles and turns a click or an activation into the chosen template.
 * The constructor makes one tile per template, in order, so a row in the list is also an index
 * into templates_; choose(int) relies on this to store the template and accept. The static choose
 * creates a dialog that deletes itself on close, opens it without blocking, and resolves a future
 * with chosen() when the dialog finishes, whichever way it closed.
 */
#include "features/collections/actions/template_chooser_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/form_fields.h"
#include "features/common/text_button.h"
#include "features/common/tile_list.h"

#include <QLabel>
#include <QLayout>
#include <QPromise>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr QSize kChooserSize(420, 420);

// The title uses the ink colour and body style. A category, when present, adds one caption line
// beneath it in hint ink.
Tile templateTile(const MessageTemplate& messageTemplate)
{
    const AppTheme theme = AppTheme::light();
    Tile tile;
    tile.title = messageTemplate.name;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.body;
    if (messageTemplate.category)
        tile.lines.push_back({*messageTemplate.category, theme.hintInk, theme.caption});
    return tile;
}

}  // namespace

TemplateChooserDialog::TemplateChooserDialog(std::vector<MessageTemplate> templates, QWidget* parent,
                                             std::function<void()> manageTemplates)
    : FormDialog(parent),
      templates_(std::move(templates)),
      list_(new TileListView)
{
    setObjectName(QStringLiteral("TemplateChooserDialog"));
    setWindowTitle(tr("Choose template"));
    resize(kChooserSize);
    const AppTheme theme = AppTheme::light();
    list_->setObjectName(QStringLiteral("templateList"));
    list_->setAccessibleName(tr("Templates"));
    std::vector<Tile> tiles;
    for (const MessageTemplate& messageTemplate : templates_)
        tiles.push_back(templateTile(messageTemplate));
    list_->setTiles(std::move(tiles));
    auto* manage = textButton(tr("Manage templates\u2026"), LineIcon::Settings, this);
    manage->setObjectName(QStringLiteral("manageTemplates"));
    // Without an action the link still shows, but it is disabled and carries a tooltip that says
    // why.
    manage->setEnabled(static_cast<bool>(manageTemplates));
    if (manageTemplates) {
        connect(manage, &QToolButton::clicked, this, [this, manageTemplates] {
            // Rejecting first leaves chosen_ empty, so a future from the static choose resolves
            // with none before the action runs.
            reject();
            manageTemplates();
        });
    } else {
        manage->setToolTip(tr("The templates manager is not available here."));
    }

    // Choosing is the action: no button row.
    setHeading(tr("Choose template"));
    // The style's spacing, as a plain column has.
    layout()->setSpacing(-1);
    body().setSpacing(-1);
    body().addWidget(list_, 1);
    body().addWidget(divider());
    body().addWidget(manage, 0, Qt::AlignLeft);

    // A click and an activation both go through choose(int).
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Selecting the first row lets Enter choose it at once. An empty list gets no current index.
    if (!templates_.empty())
        list_->setCurrentIndex(list_->model()->index(0, 0));
    list_->setFocus();
}

void TemplateChooserDialog::choose(int row)
{
    // A row outside templates_ is ignored and the dialog stays open.
    if (row < 0 || size_t(row) >= templates_.size())
        return;
    chosen_ = templates_[size_t(row)];
    accept();
}

QFuture<std::optional<MessageTemplate>> TemplateChooserDialog::choose(std::vector<MessageTemplate> templates,
                                                                      QWidget* parent,
                                                                      std::function<void()> manageTemplates)
{
    auto* dialog = new TemplateChooserDialog(std::move(templates), parent, std::move(manageTemplates));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The finished handler holds the promise through a shared pointer, so the future stays valid
    // after the dialog deletes itself.
    auto promise = std::make_shared<QPromise<std::optional<MessageTemplate>>>();
    promise->start();
    connect(dialog, &QDialog::finished, dialog, [dialog, promise] {
        // chosen() is empty unless a row was chosen, so Esc and "Manage templates…" both resolve
        // with none.
        promise->addResult(dialog->chosen());
        promise->finish();
    });
    // open() returns at once, so the caller waits on the future.
    dialog->open();
    return promise->future();
}

}  // namespace virav
