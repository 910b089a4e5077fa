#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

namespace virav {

// One TrueType font file as read for embedding.
struct PdfFont {
    QString path;
    QByteArray data;

    bool operator==(const PdfFont&) const = default;
};

// The fonts that generated PDF documents embed. A family without a bold or an italic file uses
// its regular font for that style too; no bold-italic font is given.
struct PdfFontTheme {
    PdfFont base;
    PdfFont bold;
    PdfFont italic;

    bool operator==(const PdfFontTheme&) const = default;
};

// Finds the PDF fonts at fixed file names under the Windows fonts folder: Segoe UI first, else
// Arial. The search runs once per instance, on first use, and its result (also "none") is kept:
// fonts installed later are not noticed. The application keeps one instance for the whole run;
// tests point the font root at a folder of their own.
class PdfFonts {
public:
    static QString defaultFontRoot();

    explicit PdfFonts(QString fontRoot = defaultFontRoot());

    // None when no candidate family could be loaded; the PDF writer then uses its own fonts.
    QFuture<std::optional<PdfFontTheme>> theme();

    // The search itself, without caching: synchronous file reads.
    static std::optional<PdfFontTheme> search(const QString& fontRoot);
    // Whether the bytes hold a TrueType font whose table directory and header are sound.
    static bool isTrueTypeFont(const QByteArray& data);

private:
    QString fontRoot_;
    std::optional<QFuture<std::optional<PdfFontTheme>>> search_;
};

}  // namespace virav
