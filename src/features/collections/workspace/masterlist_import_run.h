#pragma once

#include "data/repositories/masterlist_import.h"
#include "features/common/message_bar.h"

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The client whose accounts a masterlist holds; both none for accounts without a client.
struct MasterlistClient {
    std::optional<qint64> id;
    std::optional<QString> name;
};

// What an import's outcome says: "Imported: 3 account(s). Skipped: 1." in green, or in amber
// followed by the main fields that no column fed; when nothing was stored, why, in amber. Rows
// left out because the workbook lost their customer names are told apart, with what mends the file.
QString importOutcomeText(const ImportResult& result);
MessageBar::Tone importOutcomeTone(const ImportResult& result);

// Imports the file at path for the client as the signed-in user, first removing every stored
// account when replace is set, behind the progress dialog, and tells the outcome in bar:
// "Imported: …" or "Import error: …". The future ends when the import has ended, its outcome
// shown; when screen closes first it is cancelled and nothing more is shown (the engine's work
// still runs to its end).
QFuture<void> importMasterlistWithProgress(QWidget& screen, state::ProviderContainer& container, MessageBar& bar,
                                           const QString& path, const MasterlistClient& client, bool replace);

// A masterlist import for one client from any screen: nothing unless the signed-in user may
// manage data; without a path the user picks a .csv or .xlsx file first (cancelling ends it
// quietly). Never replaces stored accounts.
QFuture<void> runMasterlistImport(QWidget& screen, state::ProviderContainer& container, MessageBar& bar,
                                  qint64 clientId, const QString& clientName,
                                  const std::optional<QString>& path = std::nullopt);

}  // namespace virav
