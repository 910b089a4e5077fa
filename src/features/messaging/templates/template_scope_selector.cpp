/*
 * Lets the user pick the template scope: a combo box with "Global" first and then one entry per
 * client, each client entry carrying its id as item data. Picking an entry writes that id, or no
 * value for Global, into templateScopeProvider. Listeners on the clients provider refill the box,
 * and listeners on the scope provider re-select the entry and update the explanation line. Signal
 * blockers keep these programmatic changes from emitting the box's signals.
 */
#include "features/messaging/templates/template_scope_selector.h"

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/common/elided_combo_box.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/template_providers.h"
#include "features/common/theme_roles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace virav {
namespace {

constexpr int kScopeIconSize = 20;

}  // namespace

TemplateScopeSelector::TemplateScopeSelector(state::ProviderContainer& container, QWidget* parent)
    : QFrame(parent),
      container_(container),
      box_(new ElidedComboBox),
      explanation_(styledLabel(QString(), TextRole::Caption, TextTone::Caption))
{
    setObjectName(QStringLiteral("templateScopeSelector"));
    setSurface(*this, Surface::TintedBox);
    const AppTheme& theme = AppTheme::light();

    auto* icon = new QLabel;
    icon->setPixmap(lineIcon(LineIcon::Briefcase, QColor::fromRgba(theme.primary), kScopeIconSize)
                        .pixmap(kScopeIconSize, kScopeIconSize));
    icon->setFixedSize(kScopeIconSize, kScopeIconSize);
    auto* caption = styledLabel(tr("Templates for:"), TextRole::BodyStrong);
    caption->setBuddy(box_);
    box_->setObjectName(QStringLiteral("templateScope"));
    box_->setAccessibleName(tr("Templates for"));
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(18);
    box_->setProperty(AppTheme::kDenseProperty, true);
    explanation_->setObjectName(QStringLiteral("scopeExplanation"));
    explanation_->setWordWrap(true);

    auto* row = new QHBoxLayout;
    setLayoutSpacing(*row, Space::Regular);
    row->addWidget(icon);
    row->addWidget(caption);
    row->addWidget(box_, 1);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Medium, Space::Regular);
    setLayoutSpacing(*layout, Space::Tight);
    layout->addLayout(row);
    layout->addWidget(explanation_);

    // Fills the box with "Global" alone, so there is an entry before the clients arrive.
    fill({});
    connect(box_, &QComboBox::activated, this, [this](int index) {
        // The Global entry carries no data, so its QVariant is invalid and the scope becomes
        // empty.
        const QVariant id = box_->itemData(index);
        container_.notifier(templateScopeProvider)
            .set(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    container_.listen(
        templateScopeClientsProvider, this,
        [this](const state::AsyncValue<std::vector<Client>>& clients) {
            // Loading or failed client lists leave the box's current entries in place.
            if (clients.hasValue())
                fill(clients.value());
        },
        true);
    container_.listen(
        templateScopeProvider, this, [this](const std::optional<qint64>&) { showScope(); }, true);
}

QString TemplateScopeSelector::explanation() const
{
    return explanation_->text();
}

void TemplateScopeSelector::fill(const std::vector<Client>& clients)
{
    // Clearing and refilling the box must not emit signals, and showScope then restores the
    // selection.
    const QSignalBlocker quiet(box_);
    box_->clear();
    box_->addItem(tr("Global (all clients)"));
    for (const Client& client : clients)
        box_->addItem(client.name, client.id);
    showScope();
}

void TemplateScopeSelector::showScope()
{
    const std::optional<qint64> scope = container_.read(templateScopeProvider);
    const QSignalBlocker quiet(box_);
    // findData gives -1 for a client not in the box, which is clamped to 0, so Global is shown.
    // Example: scope 42 set before the clients load shows Global until fill runs showScope again.
    box_->setCurrentIndex(scope ? std::max(0, box_->findData(*scope)) : 0);
    explanation_->setText(scope ? tr("Custom templates for this client (override the global default).")
                                : tr("Default templates \u2014 used when a client has no custom template."));
}

}  // namespace virav
