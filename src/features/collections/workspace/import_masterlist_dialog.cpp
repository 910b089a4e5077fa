/*
 * Builds the first dialog of a masterlist import. It shows an intro quoting header examples that
 * are matched and ones that are not, then a client picker (or, with no clients, a warning in its
 * place), then a replace checkbox and a "Choose file" button. The picker gets a placeholder at
 * index 0 and the clients after it in the given order, so chosenClient maps an index back into
 * clients_ by subtracting one. client_ stays null when there are no clients, and the reads and the
 * focus step check for that; replace_ is always built.
 */
#include "features/collections/workspace/import_masterlist_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/dialog_parts.h"
#include "features/common/elided_combo_box.h"
#include "features/common/form_fields.h"
#include "features/common/theme_roles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {
ImportMasterlistDialog::ImportMasterlistDialog(std::vector<Client> activeClients, QWidget* parent)
    : FormDialog(parent),
      clients_(std::move(activeClients))
{
    const AppTheme theme = AppTheme::light();
    setObjectName(QStringLiteral("ImportMasterlistDialog"));
    setWindowTitle(tr("Import Masterlist"));

    setLayoutMargins(*this->layout(), Space::Section, Space::Section, Space::Section, Space::XLarge);
    setLayoutSpacing(*this->layout(), Space::XLarge);  // more above the buttons than between the rows
    // The body gets its own tighter Medium spacing, so its rows sit closer together than the
    // XLarge gap set just above between the body and the buttons.
    QVBoxLayout* layout = &body();
    setLayoutSpacing(*layout, Space::Medium);
    // Only headers of the alias table (or the client's aligned columns) are matched: the intro names
    // some that are, and warns of look-alikes that are not, which would leave their field empty.
    const auto quoted = [](const QStringList& headers, const QString& separator) {
        // Wraps each header in curly quotes and joins them, e.g. {"Outstanding", "Mobile"} with "
        // or " gives “Outstanding” or “Mobile”.
        QStringList texts;
        for (const QString& header : headers)
            texts << QStringLiteral("\u201C%1\u201D").arg(header);
        return texts.join(separator);
    };
    // The matched examples are joined with commas into %1 and the unmatched ones with a translated
    // " or " into %2, in that order.
    QLabel* intro = themedParagraph(
        QStringLiteral("introText"),
        tr("Choose a .csv or .xlsx masterlist file. Columns are matched by their headers: %1 and the other "
           "known names. A header such as %2 alone is not matched, and its field stays empty: align such "
           "columns first (Clients, Align columns). Large files (100k+ rows) are supported.")
            .arg(quoted(matchedHeaderExamples(), QStringLiteral(", ")), quoted(unmatchedHeaderExamples(), tr(" or "))),
        TextRole::Body, TextTone::Ink, this);
    // Keeps the long wrapped intro from being squeezed into a narrow column.
    intro->setMinimumWidth(440);
    layout->addWidget(intro);

    // With no active clients no combo is created and client_ stays nullptr, so chosenClient
    // returns none.
    if (clients_.empty()) {
        layout->addWidget(
            themedParagraph(QStringLiteral("noClientsNote"),
                            tr("No clients yet. Create a Client first (Clients tab) so this masterlist is "
                               "tagged to an endorser \u2014 otherwise accounts from different clients will "
                               "mix."),
                            TextRole::Label, TextTone::Warning, this));
    } else {
        client_ = new ElidedComboBox(this);
        client_->setObjectName(QStringLiteral("clientChoice"));
        client_->setToolTip(tr("Which client gave this masterlist?"));
        // The placeholder takes index 0, so clients_[i] sits at index i + 1; chosenClient relies
        // on this offset.
        client_->addItem(tr("\u2014 Select client \u2014"));
        for (const Client& client : clients_)
            client_->addItem(client.name, client.id);
        QLabel* caption = fieldCaption(tr("Client (endorser) *"), client_, CaptionStyle::Strong, this);
        caption->setObjectName(QStringLiteral("clientLabel"));
        // The star stands, but a file may come without a client: the choice is not told as required.
        markRequired(*client_, false);
        layout->addSpacing(6);
        layout->addWidget(caption);
        layout->addWidget(client_);
        layout->addWidget(themedParagraph(QStringLiteral("clientHint"), tr("Which client gave this masterlist?"),
                                          TextRole::Caption, TextTone::Hint, this));
    }

    replace_ = themedCheckBox(QStringLiteral("replaceExisting"), tr("Replace existing accounts"), theme.body, this);
    layout->addSpacing(4);
    layout->addWidget(replace_);
    layout->addWidget(
        themedParagraph(QStringLiteral("replaceHint"),
                        tr("Clears ALL current accounts first, on every PC that synchronises, then imports fresh. "
                           "Use this to re-upload an updated masterlist."),
                        TextRole::Caption, TextTone::Caption, this));

    addButtons(tr("Choose file"), QStringLiteral("chooseFileButton"));
    setButtonGap(space(Space::Medium));

    // Focus goes to the first control the dialog has.
    if (client_)
        client_->setFocus();
    else
        replace_->setFocus();
}

QStringList ImportMasterlistDialog::matchedHeaderExamples()
{
    return {QStringLiteral("Customer Name"),      QStringLiteral("Account No"),
            QStringLiteral("Outstanding Amount"), QStringLiteral("OS"),
            QStringLiteral("Mobile Phone"),       QStringLiteral("Aging")};
}

QStringList ImportMasterlistDialog::unmatchedHeaderExamples()
{
    return {QStringLiteral("Outstanding"), QStringLiteral("Mobile")};
}

std::optional<Client> ImportMasterlistDialog::chosenClient() const
{
    // Item 0 is "— Select client —"; the others follow the list.
    if (!client_ || client_->currentIndex() <= 0)
        return std::nullopt;
    // Example: with clients A and B, picking B gives index 2, and clients_[1] is returned. Index 0
    // (placeholder) or -1 (no current item) is caught by the check above.
    return clients_[size_t(client_->currentIndex() - 1)];
}

bool ImportMasterlistDialog::replaceExisting() const
{
    // replace_ is created in every case in the constructor, so no null check is needed here.
    return replace_->isChecked();
}

}  // namespace virav
