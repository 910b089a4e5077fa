/*
 * Fills the ScreenLinks hooks for the template manager and the demand letter preview. Each hook
 * creates its dialog on the heap over the given parent and opens it without blocking; the dialog
 * deletes itself when it closes.
 */
#include "features/messaging/templates/template_links.h"

#include "features/common/screen_links.h"
#include "features/messaging/letter_preview_dialog.h"
#include "features/messaging/templates/templates_manager_dialog.h"

namespace virav {
namespace {

void openTemplatesManagerOver(state::ProviderContainer& container, QWidget* parent)
{
    auto* dialog = new TemplatesManagerDialog(container, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void openLetterPreviewOver(state::ProviderContainer& container, QWidget* parent, const CollectionAccount& account,
                           const QString& body, const QString& templateName)
{
    auto* dialog = new DemandLetterPreviewDialog(container, account, body, templateName, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace

void TemplateLinks::fill(ScreenLinks& links)
{
    links.openTemplateManager = openTemplatesManagerOver;
    links.openDemandLetter = openLetterPreviewOver;
}

}  // namespace virav
