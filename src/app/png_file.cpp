#include "app/png_file.h"

#include <QImage>
#include <QSaveFile>
#include <QtEndian>

#include <array>

namespace virav {
namespace {

using PngCrcTable = std::array<quint32, 256>;

// The CRC-32 of the PNG format (polynomial 0xEDB88320), over a chunk's type and data.
constexpr PngCrcTable makePngCrcTable()
{
    PngCrcTable table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr PngCrcTable kPngCrcTable = makePngCrcTable();

quint32 pngCrc(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFU;
    for (const char byte : bytes)
        c = kPngCrcTable[(c ^ static_cast<quint8>(byte)) & 0xFFU] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendPngChunk(QByteArray& out, const char (&type)[5], const QByteArray& data)
{
    appendBigEndian(out, static_cast<quint32>(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    appendBigEndian(out, pngCrc(typed));
}

}  // namespace

bool writePngFile(const QImage& image, const QString& path)
{
    if (image.isNull())
        return false;
    // Straight (not premultiplied) red, green, blue and alpha bytes: the order PNG stores.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int rowBytes = rgba.width() * 4;

    QByteArray header;
    appendBigEndian(header, static_cast<quint32>(rgba.width()));
    appendBigEndian(header, static_cast<quint32>(rgba.height()));
    header.append('\x08');   // bits per sample
    header.append('\x06');   // colour type: RGBA
    header.append(3, '\0');  // deflate, adaptive filtering, no interlace

    // Each row begins with its filter type, 0 (none).
    QByteArray rows;
    rows.reserve((rowBytes + 1) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        rows.append('\0');
        rows.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes);
    }
    // qCompress puts the length in four bytes before the zlib stream that PNG keeps.
    const QByteArray compressed = qCompress(rows, 9).mid(4);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", QByteArray());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(png) != png.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace virav
