/*
 * Runs a masterlist import behind the progress dialog and turns the ImportResult into a
 * message-bar text and tone. importMasterlistWithProgress opens the dialog and starts the
 * repository import, passing report and removal callbacks that forward progress to the dialog. On
 * success or failure, it closes the dialog before showing the outcome. runMasterlistImport checks
 * the manage-data permission, then either imports the given path or first asks for a file, and it
 * never replaces. The dialog and the bar are held through QPointer, so reports or outcomes that
 * arrive after either is destroyed are dropped.
 */
#include "features/collections/workspace/masterlist_import_run.h"

#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/workspace/import_progress_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace virav {

namespace {

QString importText(const char* text)
{
    // These are free functions with no class tr(), so they translate under the fixed
    // "virav::MasterlistImport" context.
    return QCoreApplication::translate("virav::MasterlistImport", text);
}

// Why rows whose customer name the workbook has lost were left out: no check of the rows mends
// that, only a sound copy of the file.
QString missingTextReason(qint64 rows)
{
    return importText("In %1 row(s) the customer name points to a text that the workbook does not hold, so the "
                      "file is damaged. Open it in the spreadsheet program, save it again and import it again.")
        .arg(rows);
}

// The labels of the fields, without the mark of a required one.
QString fieldLabels(const std::vector<MlFieldId>& fields)
{
    QStringList labels;
    for (const MlFieldId id : fields)
        labels << QString(MlField::of(id).label).remove(QStringLiteral(" *"));
    return labels.join(QStringLiteral(", "));
}

}  // namespace

QString importOutcomeText(const ImportResult& result)
{
    // Added to every outcome that has such rows, with a leading space so it follows the sentence
    // before it.
    const QString missingText =
        result.skippedMissingText > 0 ? QLatin1Char(' ') + missingTextReason(result.skippedMissingText) : QString();
    if (result.imported > 0) {
        // Example: 3 imported and 1 skipped gives "Imported: 3 account(s). Skipped: 1."
        QString text = QStringLiteral("Imported: %1 account(s). Skipped: %2.").arg(result.imported).arg(result.skipped);
        // Accounts without a balance or a number look imported and are useless: say which main
        // fields found no column, so they are aligned before anyone works the accounts.
        if (!result.unmatched.empty()) {
            text += QLatin1Char(' ') + importText("No column of the file matched these fields, so they are empty in "
                                                  "every imported account: %1. Align the client's columns (Clients, "
                                                  "Align columns) before working the accounts.")
                                           .arg(fieldLabels(result.unmatched));
        }
        return text + missingText;
    }
    // Rows are left out only for want of a customer name: say so, so the user can mend the file.
    if (result.skipped > result.skippedMissingText) {
        // Example: 5 skipped, 2 of them for missing text: 5 > 2, so this text names all 5 rows and
        // then appends the reason for the 2.
        return importText("Nothing imported: none of the %1 row(s) has a customer name. Check that the file has a "
                          "Customer Name column and that its rows are filled in.")
                   .arg(result.skipped) +
               missingText;
    }
    // Reached when skipped is positive but not above skippedMissingText, e.g. 3 skipped, all 3 for
    // missing text.
    if (result.skipped > 0)
        return importText("Nothing imported: none of the %1 row(s) has a customer name.").arg(result.skipped) +
               missingText;
    // Only when nothing was imported and no row was skipped.
    return importText("Nothing imported: the file has no rows under its header.");
}

MessageBar::Tone importOutcomeTone(const ImportResult& result)
{
    // Success only when rows were imported and every main field found a column; zero imports or
    // any unmatched field gives Warning.
    return result.imported > 0 && result.unmatched.empty() ? MessageBar::Tone::Success : MessageBar::Tone::Warning;
}

QFuture<void> importMasterlistWithProgress(QWidget& screen, state::ProviderContainer& container, MessageBar& bar,
                                           const QString& path, const MasterlistClient& client, bool replace)
{
    auto* dialog = new ImportProgressDialog(&screen);
    // open() returns at once, so the continuation chain below is set up while the dialog is
    // showing.
    dialog->open();
    const QPointer<ImportProgressDialog> progress(dialog);
    const QPointer<MessageBar> messages(&bar);
    // The dialog closes before the outcome shows.
    const auto closeProgress = [progress] {
        if (progress) {
            progress->finish();
            // Deleted later rather than at once because this runs inside a continuation; any
            // report that comes afterwards finds the QPointer null.
            progress->deleteLater();
        }
    };
    // Reports arrive on this thread, each before the future ends.
    const auto report = [progress](qint64 done, qint64 total) {
        if (progress)
            progress->setProgress(done, total);
    };
    const auto removal = [progress](qint64 done, qint64 total) {
        if (progress)
            progress->setRemoving(done, total);
    };
    // report feeds the reading and saving phases and removal feeds the replace step. With &screen
    // as the context, the continuations run on the screen's thread.
    return handOver(container.read(collectionsRepositoryProvider)
                        ->masterlist()
                        .importMasterlistFile(path, sessionActor(container), client.name, client.id, report, replace,
                                              removal))
        .then(&screen,
              [closeProgress, messages](const ImportResult& result) {
                  // The dialog closes first, so the outcome appears once it is gone.
                  closeProgress();
                  if (messages)
                      messages->showMessage(importOutcomeText(result), importOutcomeTone(result));
              })
        .onFailed(&screen, [closeProgress, messages] {
            closeProgress();
            if (messages) {
                // Inside an onFailed handler, std::current_exception() yields the failure being
                // handled, which is turned into the message.
                messages->showMessage(QStringLiteral("Import error: ") +
                                          state::exceptionMessage(std::current_exception()),
                                      MessageBar::Tone::Error);
            }
        });
}

QFuture<void> runMasterlistImport(QWidget& screen, state::ProviderContainer& container, MessageBar& bar,
                                  qint64 clientId, const QString& clientName, const std::optional<QString>& path)
{
    // Without the permission it returns a ready future and shows nothing.
    if (!container.read(canManageDataProvider))
        return QtFuture::makeReadyFuture();
    const MasterlistClient client{clientId, clientName};
    if (path)
        return importMasterlistWithProgress(screen, container, bar, *path, client, false);
    const QPointer<MessageBar> messages(&bar);
    // A cancelled picker or a destroyed bar ends quietly with a ready future. Otherwise unwrap()
    // makes the returned future end only when the inner import future does.
    return handOver(container.read(fileDialogsProvider)
                        ->openFile(&screen, QObject::tr("Choose a masterlist file"),
                                   {QStringLiteral("csv"), QStringLiteral("xlsx")}))
        .then(&screen,
              [&screen, &container, messages, client](const std::optional<QString>& chosen) -> QFuture<void> {
                  if (!chosen || !messages)
                      return QtFuture::makeReadyFuture();
                  return importMasterlistWithProgress(screen, container, *messages, *chosen, client, false);
              })
        .unwrap();
}

}  // namespace virav
