/*
 * Fills a dropdown with templates that load asynchronously and emits the one the user activates.
 * The widget starts hidden and empty. When the list arrives it is stored, the names are added in
 * the same order (so an item index is a templates_ index), and the widget shows itself only if the
 * list is not empty.
 */
#include "features/collections/actions/template_picker.h"

#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/deliberate_combo_box.h"
#include "features/common/form_fields.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace virav {

TemplatePicker::TemplatePicker(state::ProviderContainer& container, const QString& kind, std::optional<qint64> clientId,
                               const QString& caption, QWidget* parent)
    : QWidget(parent),
      box_(new DeliberateComboBox)
{
    box_->setObjectName(QStringLiteral("templateBox"));
    box_->setPlaceholderText(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labelled(caption, box_));
    hide();
    // An activation with an index outside templates_ emits nothing.
    connect(box_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < templates_.size())
            emit templateChosen(templates_[size_t(index)]);
    });
    // Because the continuation is tied to this widget as its context, it runs on the widget's
    // thread.
    handOver(container.read(collectionsRepositoryProvider)->templates().templates(kind, clientId, true))
        .then(this, [this](const std::vector<MessageTemplate>& templates) {
            templates_ = templates;
            for (const MessageTemplate& messageTemplate : templates_)
                box_->addItem(messageTemplate.name);
            // With no item preselected, the caption shows as the placeholder, and choosing the
            // first template still counts as an activation.
            box_->setCurrentIndex(-1);
            setVisible(!templates_.empty());
        });
}

}  // namespace virav
