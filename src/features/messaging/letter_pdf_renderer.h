#pragma once

#include "core/collections/demand_letter.h"
#include "core/pdf_fonts/pdf_fonts.h"

#include <QByteArray>
#include <QFuture>
#include <QStringList>

#include <optional>
#include <vector>

class QObject;
class QPagedPaintDevice;
class QPainter;

namespace virav {

// Lays a demand letter out on A4 paper and paints it: into PDF bytes, or onto any paged device (a
// printer, the print preview). The letter flows onto further pages when it is longer than one;
// the footer stands at the bottom margin of the last page. With a font theme its fonts are used
// and embedded; without one, the platform's fallback family. The theme's fonts are registered
// with the application for the renderer's lifetime.
class LetterPdfRenderer {
public:
    explicit LetterPdfRenderer(const std::optional<PdfFontTheme>& theme);
    ~LetterPdfRenderer();
    LetterPdfRenderer(const LetterPdfRenderer&) = delete;
    LetterPdfRenderer& operator=(const LetterPdfRenderer&) = delete;

    // The letter as a PDF document: A4, in points, fonts embedded.
    QByteArray pdf(const DemandLetter& letter, const QString& title = {}) const;

    // Paints every page on a device that was opened for A4; the painter is active on it. Returns
    // the number of pages.
    int paint(const DemandLetter& letter, QPainter& painter, QPagedPaintDevice& device) const;

    const QStringList& families() const { return families_; }

    // The letter's PDF once the application's font search has finished, built on the UI thread
    // in the context's lifetime (a closed preview drops it).
    static QFuture<QByteArray> pdfWhenFontsReady(PdfFonts& fonts, const DemandLetter& letter, QObject* context,
                                                 const QString& title = {});

private:
    std::vector<int> registeredFonts_;
    QStringList families_;
};

}  // namespace virav
