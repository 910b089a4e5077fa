/*
 * Finds the fonts for PDF documents by trying fixed file names under a font root, family by
 * family, and accepts a file only if its TrueType table directory checks out. search does the
 * synchronous walk: readFont loads each file and rejects any that isTrueTypeFont refuses. theme
 * runs that walk once per instance on the thread pool, keeps its future, and hands every caller a
 * fresh future that waits on it.
 */
#include "core/pdf_fonts/pdf_fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <array>
#include <cstdint>

namespace virav {
namespace {

struct FontFamilyFiles {
    const char* regular;
    const char* bold;
    const char* italic;
};

// Order matters: the first family whose regular file exists and loads wins, so Arial is read only
// when Segoe UI is absent or unusable.
constexpr std::array<FontFamilyFiles, 2> kCandidates{{
    {"segoeui.ttf", "segoeuib.ttf", "segoeuii.ttf"},
    {"arial.ttf", "arialbd.ttf", "ariali.ttf"},
}};

// Reads four bytes from `at`, most significant first, with no bounds check; the caller keeps at +
// 3 inside data.
std::uint32_t bigEndian32(const QByteArray& data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

std::uint16_t bigEndian16(const QByteArray& data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at + i])); };
    return static_cast<std::uint16_t>((byte(0) << 8) | byte(1));
}

// Packs a four-letter table name the way the font directory stores it, e.g. "head" gives
// 0x68656164.
constexpr std::uint32_t tag(const char (&name)[5])
{
    return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

// Throws on an unopenable file, a read error or a failed structure check; search catches these and
// moves to the next family.
PdfFont readFont(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("unreadable font file");
    PdfFont font{path, file.readAll()};
    if (file.error() != QFileDevice::NoError || !PdfFonts::isTrueTypeFont(font.data))
        throw std::runtime_error("not a TrueType font");
    return font;
}

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

}  // namespace

QString PdfFonts::defaultFontRoot()
{
    return QStringLiteral("C:/Windows/Fonts");
}

PdfFonts::PdfFonts(QString fontRoot) : fontRoot_(std::move(fontRoot))
{}

QFuture<std::optional<PdfFontTheme>> PdfFonts::theme()
{
    if (!search_)
        search_ = QtConcurrent::run(&PdfFonts::search, fontRoot_);
    // A QFuture carries one continuation only, so every caller gets a future of its own that
    // waits for the one shared search.
    return QtConcurrent::run([search = *search_]() mutable { return search.result(); });
}

std::optional<PdfFontTheme> PdfFonts::search(const QString& fontRoot)
{
    const QDir root(fontRoot);
    for (const FontFamilyFiles& family : kCandidates) {
        const QString regularPath = root.filePath(QLatin1String(family.regular));
        if (!isFile(regularPath))
            continue;
        try {
            const PdfFont regular = readFont(regularPath);
            const auto styled = [&](const char* name) {
                const QString path = root.filePath(QLatin1String(name));
                // A missing style file falls back to the regular font, but a style file that is
                // present and fails to load throws out of the lambda and abandons the whole
                // family.
                return isFile(path) ? readFont(path) : regular;
            };
            return PdfFontTheme{regular, styled(family.bold), styled(family.italic)};
        } catch (const std::exception&) {
            // This family is unusable; the next one may do.
        }
    }
    return std::nullopt;
}

bool PdfFonts::isTrueTypeFont(const QByteArray& data)
{
    constexpr qsizetype kHeaderSize = 12;
    constexpr qsizetype kRecordSize = 16;
    if (data.size() < kHeaderSize)
        return false;
    const std::uint32_t version = bigEndian32(data, 0);
    if (version != 0x00010000 && version != tag("true"))
        return false;
    const qsizetype tables = bigEndian16(data, 4);
    // With a 12-byte header and 16-byte records, 10 tables need at least 172 bytes before any
    // record is read.
    if (tables == 0 || data.size() < kHeaderSize + tables * kRecordSize)
        return false;

    // Tables every TrueType-outline font carries and a PDF embedding reads.
    bool head = false, cmap = false, glyf = false, loca = false, maxp = false;
    for (qsizetype i = 0; i < tables; ++i) {
        const qsizetype record = kHeaderSize + i * kRecordSize;
        const std::uint32_t name = bigEndian32(data, record);
        // qint64 holds both 32-bit values, so offset + length cannot overflow in the bounds check
        // below.
        const qint64 offset = bigEndian32(data, record + 8);
        const qint64 length = bigEndian32(data, record + 12);
        if (offset + length > data.size())
            return false;
        if (name == tag("head")) {
            constexpr qint64 kMagicOffset = 12;
            constexpr std::uint32_t kMagic = 0x5F0F3CF5;
            // Because offset + length already fits in data, length >= 54 keeps the magic-number
            // read at offset + 12 in bounds.
            head = length >= 54 && bigEndian32(data, offset + kMagicOffset) == kMagic;
        }
        cmap = cmap || name == tag("cmap");
        glyf = glyf || name == tag("glyf");
        loca = loca || name == tag("loca");
        maxp = maxp || name == tag("maxp");
    }
    return head && cmap && glyf && loca && maxp;
}

}  // namespace virav
