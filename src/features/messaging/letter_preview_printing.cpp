#include "features/messaging/letter_preview_printing.h"

#include <QPrintDialog>
#include <QPromise>

namespace virav {

QFuture<bool> SystemLetterPrintDialogs::askToPrint(QWidget* parent, QPrinter& printer)
{
    auto* dialog = new QPrintDialog(&printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The letter is the whole document: no page range or selection to choose.
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int result) {
        promise->addResult(result == QDialog::Accepted);
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

}  // namespace virav
