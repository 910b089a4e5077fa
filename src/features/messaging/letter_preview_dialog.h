#pragma once

#include "core/collections/demand_letter.h"
#include "core/pdf_fonts/pdf_fonts.h"
#include "tables/collection_accounts_table.h"

#include <QDialog>

#include <memory>

class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class LetterPdfRenderer;
class MessageBar;

// The demand letter of one account and one letter template's body, dated today, as it will print:
// a page preview, "Print…" through the system's print dialog and "Save PDF…" through the save
// dialog. The letter is built when the dialog opens, once the PDF fonts are known; until then
// both actions wait. Writes nothing in the database and closes with no result.
class DemandLetterPreviewDialog : public QDialog {
    Q_OBJECT

public:
    DemandLetterPreviewDialog(state::ProviderContainer& container, const CollectionAccount& account,
                              const QString& body, const QString& templateName, QWidget* parent = nullptr);
    ~DemandLetterPreviewDialog() override;

    // "DemandLetter-<account no>.pdf", or the customer's name without an account number.
    const QString& fileName() const { return fileName_; }
    const DemandLetter& letter() const { return letter_; }
    bool isReady() const { return renderer_ != nullptr; }
    QPrintPreviewWidget& preview() const { return *preview_; }
    MessageBar& messageBar() const { return *messageBar_; }

    void print();
    void savePdf();

signals:
    // The letter is laid out and the preview shows it.
    void ready();

private:
    QWidget* makeHeader(const QString& templateName, const QString& customerName);
    void paint(QPrinter* printer);
    void setReady(const std::optional<PdfFontTheme>& theme);

    state::ProviderContainer& container_;
    DemandLetter letter_;
    QString fileName_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<LetterPdfRenderer> renderer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* save_ = nullptr;
    MessageBar* messageBar_ = nullptr;
};

}  // namespace virav
