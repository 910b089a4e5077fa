#include "features/collections/workspace/masterlist_import_run.h"

#include "core/state/exception_message.h"
#include "core/state/provider_container.h"
#include "features/common/session_provider.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/state/acting_user.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/workspace/import_progress_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/message_bar.h"

#include <QPointer>
#include <QWidget>

namespace virav {

QFuture<void> importMasterlistWithProgress(QWidget& screen, state::ProviderContainer& container, MessageBar& bar,
                                           const QString& path, const MasterlistClient& client, bool replace)
{
    auto* dialog = new ImportProgressDialog(&screen);
    dialog->open();
    const QPointer<ImportProgressDialog> progress(dialog);
    const QPointer<MessageBar> messages(&bar);
    // The dialog closes before the outcome shows.
    const auto closeProgress = [progress] {
        if (progress) {
            progress->finish();
            progress->deleteLater();
        }
    };
    // Reports arrive on this thread, each before the future ends.
    const auto report = [progress](qint64 done, qint64 total) {
        if (progress)
            progress->setProgress(done, total);
    };
    return container.read(collectionsRepositoryProvider)
        ->masterlist()
        .importMasterlistFile(path, actingUser(container), client.name, client.id, report,
                              replace)
        .then(&screen,
              [closeProgress, messages](const ImportResult& result) {
                  closeProgress();
                  if (messages) {
                      messages->success(QStringLiteral("Imported: %1 account(s). Skipped: %2.")
                                            .arg(result.imported)
                                            .arg(result.skipped));
                  }
              })
        .onFailed(&screen, [closeProgress, messages] {
            closeProgress();
            if (messages) {
                messages->showMessage(QStringLiteral("Import error: ") +
                                          state::exceptionMessage(std::current_exception()),
                                      MessageBar::Tone::Error);
            }
        });
}

QFuture<void> runMasterlistImport(QWidget& screen, state::ProviderContainer& container, MessageBar& bar,
                                  qint64 clientId, const QString& clientName, const std::optional<QString>& path)
{
    if (!container.read(canManageDataProvider))
        return QtFuture::makeReadyFuture();
    const MasterlistClient client{clientId, clientName};
    if (path)
        return importMasterlistWithProgress(screen, container, bar, *path, client, false);
    const QPointer<MessageBar> messages(&bar);
    return container.read(fileDialogsProvider)
        ->openFile(&screen, QObject::tr("Choose a masterlist file"), {QStringLiteral("csv"), QStringLiteral("xlsx")})
        .then(&screen,
              [&screen, &container, messages, client](const std::optional<QString>& chosen) -> QFuture<void> {
                  if (!chosen || !messages)
                      return QtFuture::makeReadyFuture();
                  return importMasterlistWithProgress(screen, container, *messages, *chosen, client, false);
              })
        .unwrap();
}

}  // namespace virav
