/*
 * Shows one account's demand letter on an A4 page preview and offers printing and PDF saving once
 * the PDF font theme arrives. The constructor builds the letter from the account, the body and
 * today's date from the clock provider, sets up a zero-margin A4 printer and requests the font
 * theme. When the theme arrives, setReady creates the renderer, enables both buttons and repaints
 * the preview. The preview and printing both draw through paint, so they share one renderer;
 * saving asks that renderer for PDF bytes. Print and save do nothing while no renderer exists.
 */
#include "features/messaging/letter_preview_dialog.h"

#include "core/pdf_fonts/pdf_fonts_provider.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/elided_label.h"
#include "features/common/file_dialogs.h"
#include "features/common/focus_reading.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/messaging/letter_pdf_renderer.h"
#include "features/messaging/letter_preview_printing.h"

#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace virav {
namespace {

// Starting size before it is cut down to the screen and to the window the dialog opens over.
constexpr QSize kPreviewSize(840, 740);
constexpr int kPreviewIconSize = 24;
constexpr int kPreviewButtonIconSize = 18;

// The whole file or, when any step fails, the file as it was.
void writeLetterPdf(const QString& path, const QByteArray& bytes)
{
    // QSaveFile only replaces the target on commit; a short write counts as a failure. The thrown
    // message carries the path and the file's error string, and savePdf shows it in the message
    // bar.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// Builds an outlined compact header button that starts disabled. setReady enables it, so no print
// or save can start before the renderer exists.
QPushButton* previewAction(const QString& text, LineIcon icon, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(lineIcon(icon, QColor::fromRgba(AppTheme::light().primary), kPreviewButtonIconSize),
                                   text, parent);
    button->setObjectName(name);
    button->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    button->setProperty(AppTheme::kCompactButtonProperty, true);
    button->setEnabled(false);
    return button;
}

}  // namespace

// The letter is dated with the clock provider's time converted to local time, so the date is the
// user's calendar day rather than the UTC one.
DemandLetterPreviewDialog::DemandLetterPreviewDialog(state::ProviderContainer& container,
                                                     const CollectionAccount& account, const QString& body,
                                                     const QString& templateName, QWidget* parent)
    : QDialog(parent),
      container_(container),
      letter_(DemandLetter::build(account, body, container.read(clockProvider)().toLocalTime().date())),
      fileName_(DemandLetter::fileName(account)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("DemandLetterPreviewDialog"));
    setWindowTitle(tr("Demand Letter Preview"));
    // The letter is always A4; the preview draws the paper edge to edge.
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Full-page mode puts the painter's origin at the paper corner rather than at the printable
    // area, which matches the zero margins above.
    printer_->setFullPage(true);
    printer_->setDocName(fileName_);

    readFocusOnTheControlOnly();  // the page's view has the focus, not its viewport
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName(QStringLiteral("letterPreview"));
    preview_->setAccessibleName(tr("Letter preview"));
    // The page is a picture: its text goes to assistive technology on the preview and on the view
    // inside it that takes the keyboard focus.
    const QString readable = letter_.plainText();
    preview_->setAccessibleDescription(readable);
    // findChild returns the first QGraphicsView below the preview; when there is none, only the
    // preview widget carries the name and text.
    if (auto* page = preview_->findChild<QGraphicsView*>()) {
        page->setAccessibleName(tr("Letter preview"));
        page->setAccessibleDescription(readable);
    }
    // FitToWidth keeps the whole page width visible as the dialog is resized.
    preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // Until setReady creates the renderer, paint returns without drawing, so the first preview
    // shows a blank page. setReady then calls updatePreview, which asks for the page again.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &DemandLetterPreviewDialog::paint);

    messageBar_ = new MessageBar(this, MessageBar::Placement::InLayout);
    messageBar_->setObjectName(QStringLiteral("messageBar"));

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section);
    setLayoutSpacing(*layout, Space::Regular);
    layout->addWidget(makeHeader(templateName, account.customerName));
    layout->addWidget(divider(this));
    layout->addWidget(preview_, 1);
    layout->addWidget(messageBar_);

    // Never taller or wider than the screen, nor than the window it opens over: the smallest windows
    // still show the buttons.
    QSize size = kPreviewSize;
    // boundedTo takes the smaller of each dimension. Example: 840x740 on a 1280x700 available area
    // becomes 840x700, and a visible 800x600 parent window then makes it 800x600.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    if (parent && parent->window()->isVisible())
        size = size.boundedTo(parent->window()->size());
    resize(size);

    // The continuation is bound to this dialog as its context. An empty optional still makes the
    // dialog ready and hands no theme to the renderer.
    handOver(container_.read(pdfFontsProvider)->theme()).then(this, [this](const std::optional<PdfFontTheme>& theme) {
        setReady(theme);
    });
}

DemandLetterPreviewDialog::~DemandLetterPreviewDialog() = default;

// Lays out the top row: icon, title over a one-line subtitle, then Print, Save PDF and Close. It
// also stores print_ and save_, which setReady enables later.
QWidget* DemandLetterPreviewDialog::makeHeader(const QString& templateName, const QString& customerName)
{
    const AppTheme& theme = AppTheme::light();
    auto* header = new QWidget(this);
    auto* icon = new QLabel(header);
    icon->setPixmap(lineIcon(LineIcon::Article, QColor::fromRgba(theme.primary), kPreviewIconSize)
                        .pixmap(kPreviewIconSize, kPreviewIconSize));
    auto* title = styledLabel(tr("Demand Letter Preview"), TextRole::Heading, header);
    title->setObjectName(QStringLiteral("dialogTitle"));
    // One line cut with "…" (the whole of it in the tooltip): a long name without blanks must not
    // widen the dialog and push its buttons off the screen.
    const QString subtitleText = templateName + QStringLiteral("  \u00B7  ") + customerName;
    auto* subtitle = new ElidedLabel(header);
    setTextRole(*subtitle, TextRole::Caption);
    setTextTone(*subtitle, TextTone::Hint);
    subtitle->setFullText(subtitleText);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(space(Space::Hairline));
    titles->addWidget(title);
    titles->addWidget(subtitle);

    print_ = previewAction(tr("Print\u2026"), LineIcon::Print, QStringLiteral("printButton"), header);
    // As the default button, Print answers Enter in the dialog once it is enabled.
    print_->setDefault(true);
    save_ = previewAction(tr("Save PDF\u2026"), LineIcon::Download, QStringLiteral("savePdfButton"), header);
    auto* close = iconButton(LineIcon::Close, tr("Close"), theme.mutedInk, kPreviewIconSize, header);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(print_, &QPushButton::clicked, this, &DemandLetterPreviewDialog::print);
    connect(save_, &QPushButton::clicked, this, &DemandLetterPreviewDialog::savePdf);
    // Close rejects, so the dialog always ends with no result.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*row, Space::Regular);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(titles, 1);
    row->addWidget(print_, 0, Qt::AlignTop);
    row->addWidget(save_, 0, Qt::AlignTop);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Runs once the font theme is known. It creates the renderer, so isReady turns true, enables the
// actions, redraws the preview with real content and only then emits ready.
void DemandLetterPreviewDialog::setReady(const std::optional<PdfFontTheme>& theme)
{
    renderer_ = std::make_unique<LetterPdfRenderer>(theme);
    print_->setEnabled(true);
    save_->setEnabled(true);
    preview_->updatePreview();
    emit ready();
}

// Serves the preview's paintRequested and also preview_->print() on the real printer. It draws
// nothing while the renderer is missing.
void DemandLetterPreviewDialog::paint(QPrinter* printer)
{
    if (!renderer_)
        return;
    QPainter painter(printer);
    renderer_->paint(letter_, painter, *printer);
}

// The print dialog answers later through a future. On acceptance the page is forced back to
// zero-margin A4 portrait before preview_->print() renders the letter through paint onto printer_.
void DemandLetterPreviewDialog::print()
{
    if (!renderer_)
        return;
    handOver(container_.read(letterPrintDialogsProvider)->askToPrint(this, *printer_)).then(this, [this](bool chosen) {
        if (!chosen)
            return;
        // Whatever paper the printer was set to, the letter is laid out on A4.
        printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        preview_->print();
    });
}

// Suggests fileName_ with a pdf filter; a cancelled dialog yields no path and nothing happens.
void DemandLetterPreviewDialog::savePdf()
{
    if (!renderer_)
        return;
    handOver(container_.read(fileDialogsProvider)->saveFile(this, tr("Save PDF"), fileName_, {QStringLiteral("pdf")}))
        .then(this, [this](const std::optional<QString>& path) {
            if (!path)
                return;
            try {
                // The renderer builds the PDF in memory and writeLetterPdf writes it. Success and
                // any std::exception both end up in the message bar instead of escaping the
                // continuation.
                writeLetterPdf(*path, renderer_->pdf(letter_, fileName_));
                messageBar_->success(tr("Saved %1.").arg(*path));
            } catch (const std::exception& error) {
                messageBar_->error(QString::fromUtf8(error.what()));
            }
        });
}

}  // namespace virav
