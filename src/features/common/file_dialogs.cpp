/*
 * Builds each QFileDialog on the heap, opens it window-modal with open() and hands back a QFuture
 * backed by a shared QPromise. The dialog's finished signal fills the promise, and the dialog
 * deletes itself on close. The shared pointer keeps the promise alive inside the connected lambda
 * after the function has returned.
 */
#include "features/common/file_dialogs.h"

#include <QFileDialog>
#include <QPromise>

namespace virav {
namespace {

QString nameFilter(const QStringList& extensions)
{
    // No extensions: every file, with no filter line of its own.
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    // For {"csv", "xlsx"} this gives "CSV, XLSX (*.csv *.xlsx)": the upper-cased list as the
    // label, with the patterns space-separated in parentheses.
    return QStringLiteral("%1 (%2)").arg(extensions.join(QStringLiteral(", ")).toUpper(), patterns.join(u' '));
}

// Shows the dialog without a nested event loop; its answer settles the future.
QFuture<std::optional<QString>> ask(QFileDialog* dialog)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is the connection's context, so the connection goes with it when the dialog
    // deletes itself on close.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        const QStringList files = dialog->selectedFiles();
        std::optional<QString> chosen;
        // A cancel, or an accept with no selection, settles the future with no path.
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen = files.front();
        promise->addResult(chosen);
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

}  // namespace

QFuture<QStringList> FileDialogs::openFiles(QWidget* parent, const QString& title)
{
    // The base version falls back to a single-file openFile with no extension filter, giving a
    // one-path list or an empty one.
    return openFile(parent, title, {}).then([](const std::optional<QString>& path) {
        return path ? QStringList{*path} : QStringList{};
    });
}

QFuture<QStringList> SystemFileDialogs::openFiles(QWidget* parent, const QString& title)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        promise->addResult(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList{});
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

QFuture<std::optional<QString>> SystemFileDialogs::openFile(QWidget* parent, const QString& title,
                                                            const QStringList& extensions)
{
    auto* dialog = new QFileDialog(parent, title, QString(), nameFilter(extensions));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return ask(dialog);
}

QFuture<std::optional<QString>> SystemFileDialogs::saveFile(QWidget* parent, const QString& title,
                                                            const QString& proposedName, const QStringList& extensions)
{
    auto* dialog = new QFileDialog(parent, title, QString(), nameFilter(extensions));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The first extension becomes the default suffix, so a typed name without one gets, for
    // example, ".csv" added.
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.front());
    dialog->selectFile(proposedName);
    return ask(dialog);
}

}  // namespace virav
