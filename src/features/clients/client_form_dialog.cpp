/*
 * Builds the create-or-edit form for a client and stores it. With no client the fields start empty
 * and storing creates one; with a client they are filled from it and storing updates, then reads
 * the stored client back. FieldChecks checks the name and target before anything is stored. Save
 * and, for sessions that show the client tools, Import Masterlist both go through store, which
 * records in thenImport_ which one asked and sets saved_ to the stored client once the store
 * succeeds.
 */
#include "features/clients/client_form_dialog.h"

#include "core/collections/client_card_text.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/clients/clients_providers.h"
#include "features/common/field_checks.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>

namespace virav {
namespace {

constexpr int kClientFormWidth = 380;

// Made without a parent: each field joins the dialog's keyboard order when the form takes it, so Tab
// follows the form from top to bottom, the fields with their problem lines among them.
QLineEdit* clientFormLine(const QString& name, const QString& hint, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    return edit;
}

std::optional<QString> clientFormOptional(const QString& text)
{
    // Blank or whitespace-only text becomes absent; anything else is kept as typed, surrounding
    // spaces included.
    return text.trimmed().isEmpty() ? std::nullopt : std::optional(text);
}

}  // namespace

ClientFormDialog::ClientFormDialog(state::ProviderContainer& container, const std::optional<Client>& client,
                                   QWidget* parent)
    : FormDialog(parent),
      container_(container),
      client_(client),
      checks_(new FieldChecks(this))
{
    setObjectName(QStringLiteral("ClientFormDialog"));
    const QString title = client ? tr("Edit Client") : tr("New Client");
    setWindowTitle(title);
    setHeading(title);
    // At least this wide, and as wide as the dialog: the action row (with "Import Masterlist") may be
    // wider, and the fields then span it rather than stopping short of its right edge.
    bodyWidget().setMinimumWidth(kClientFormWidth);

    // When editing, each field is filled from the client; an absent code or target leaves its
    // field empty.
    name_ = clientFormLine(QStringLiteral("clientNameField"), tr("hal. Alpha Bank, Metro Card, Pacific Loans"),
                           client ? client->name : QString());
    code_ = clientFormLine(QStringLiteral("clientCodeField"), tr("hal. ALPHA-CC"),
                           client && client->code ? *client->code : QString());
    target_ = clientFormLine(QStringLiteral("clientTargetField"), tr("hal. 10000"),
                             client && client->targetLeads ? QString::number(*client->targetLeads) : QString());
    // Only a hint to on-screen keyboards; the target check still reads whatever was typed.
    target_->setInputMethodHints(Qt::ImhDigitsOnly);
    notes_ = textArea(2);
    notes_->setObjectName(QStringLiteral("clientNotesField"));
    notes_->setPlainText(client && client->notes ? *client->notes : QString());
    addField(tr("Client name *"),
             checks_->add(name_, QStringLiteral("clientNameProblem"), [this]() -> std::optional<FieldChecks::Problem> {
                 // Trimmed, so spaces alone count as an empty name.
                 if (name_->text().trimmed().isEmpty())
                     return FieldChecks::Problem{tr("Client name is required")};
                 return std::nullopt;
             }));
    addField(tr("Code (optional)"), code_);
    addField(
        tr("Target / endorsed leads (optional)"),
        checks_->add(target_, QStringLiteral("clientTargetProblem"), [this]() -> std::optional<FieldChecks::Problem> {
            // The same reading is done again in store, there to take the number.
            if (const auto error = ClientTargetReading::read(target_->text()).error)
                return FieldChecks::Problem{*error, TextTone::Warning};
            return std::nullopt;
        }));
    addField(tr("Notes (optional)"), notes_);
    addButtons(tr("Save"));

    if (ClientCardText::showsClientTools(container.read(sessionProvider))) {
        import_ = new QPushButton(tr("Import Masterlist"), &buttonBox());
        import_->setObjectName(QStringLiteral("importMasterlistButton"));
        import_->setIcon(lineIcon(LineIcon::Upload, QColor::fromRgba(AppTheme::light().primary), 18));
        import_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
        // Not auto-default, so focusing it does not make it the button that Enter presses.
        import_->setAutoDefault(false);
        buttonBox().addButton(import_, QDialogButtonBox::ActionRole);
        // Import stores the client first, just as Save does, with thenImport set.
        connect(import_, &QPushButton::clicked, this, [this] { store(true); });
    }
    name_->setFocus();
}

void ClientFormDialog::save()
{
    store(false);
}

void ClientFormDialog::showBusy(bool busy)
{
    FormDialog::showBusy(busy);
    // Disabled together with the form's own buttons while a store runs.
    if (import_)
        import_->setEnabled(!busy);
}

void ClientFormDialog::store(bool thenImport)
{
    // A second Save or Import while one is running is ignored.
    if (isBusy())
        return;
    // Nothing is stored while any check fails.
    if (!checks_->passAll())
        return;
    // The name is stored trimmed; code and notes are dropped only when blank.
    const QString name = name_->text().trimmed();
    const ClientTargetReading target = ClientTargetReading::read(target_->text());
    const ClientInput input{name, clientFormOptional(code_->text()), clientFormOptional(notes_->toPlainText()),
                            target.target};
    const auto& repository = container_.read(clientsAdminRepositoryProvider);
    const Actor actor = sessionActor(container_);
    // Recorded before storing, so it tells which button asked for this store.
    thenImport_ = thenImport;
    QFuture<Client> stored;
    if (!client_) {
        // Creating gives back the stored client directly.
        stored = repository->create(input, actor);
    } else {
        const qint64 id = client_->id;
        // Updating gives back nothing, so the client is read again by id; unwrap flattens the
        // future of a future into one.
        stored = handOver(repository->update(id, input, actor))
                     .then(this, [repository, id] { return repository->byId(id); })
                     .unwrap()
                     .then(this, [](const std::optional<Client>& found) {
                         if (!found)
                             throw std::runtime_error("The client is no longer stored.");
                         return *found;
                     });
    }
    // saved_ is set only when the whole chain succeeds.
    submit(handOver(stored).then(this, [this](const Client& client) { saved_ = client; }));
}

}  // namespace virav
