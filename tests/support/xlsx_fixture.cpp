/*
 * Collects named entries in memory and writes them as one deflated ZIP archive through libzip,
 * with helpers that wrap worksheet rows and shared strings in the SpreadsheetML parts a reader
 * expects. The add methods chain, so a test builds the entry list and then calls write once.
 * withDeclaredSize works on archive bytes read back afterwards, patching one entry's size in
 * place.
 */
#include "support/xlsx_fixture.h"

#include <QFile>
#include <QtEndian>

#include <memory>
#include <stdexcept>

#include <zip.h>

namespace virav::test {
namespace {

// Frees an archive without writing it, so any throw out of write drops the archive unwritten.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Appends libzip's last error text for this archive to the message.
[[noreturn]] void fail(const char* what, zip_t* archive)
{
    throw std::runtime_error(std::string(what) + ": " + zip_strerror(archive));
}

}  // namespace

XlsxFixture& XlsxFixture::add(const QString& name, const QByteArray& content)
{
    entries_.emplace_back(name, content);
    return *this;
}

XlsxFixture& XlsxFixture::addSheet(int number, const QByteArray& rowsXml)
{
    return add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(number), sheetXml(rowsXml));
}

XlsxFixture& XlsxFixture::addSharedStrings(const QByteArray& siXml)
{
    return add(QStringLiteral("xl/sharedStrings.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                   siXml + "</sst>");
}

QByteArray XlsxFixture::sheetXml(const QByteArray& rowsXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rowsXml + "</sheetData></worksheet>";
}

void XlsxFixture::write(const QString& path) const
{
    int code = 0;
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive)
        throw std::runtime_error("zip_open failed with code " + std::to_string(code));
    for (const auto& [name, content] : entries_) {
        // The buffers live in entries_, which outlives zip_close below.
        zip_source_t* source = zip_source_buffer(archive.get(), content.constData(), zip_uint64_t(content.size()), 0);
        if (!source)
            fail("zip_source_buffer", archive.get());
        // No overwrite flag is passed, so two entries with the same name make this fail and write
        // throws.
        const zip_int64_t index = zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add refused stays the caller's to free.
            zip_source_free(source);
            fail("zip_file_add", archive.get());
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // Only here are the entries compressed and the file written; on failure the archive stays open
    // and the unique_ptr discards it.
    if (zip_close(archive.get()) != 0)
        fail("zip_close", archive.get());
    archive.release();  // zip_close freed it
}

QByteArray XlsxFixture::withDeclaredSize(QByteArray zip, const QByteArray& entryName, quint32 size)
{
    struct Header {
        QByteArray signature;
        int sizeAt;
        int nameLengthAt;
        int nameAt;
    };
    // Two header kinds, local and then central, each with the offsets of its uncompressed-size
    // field, its name-length field and its name, as the ZIP format places them.
    const Header headers[] = {{QByteArray("PK\x03\x04", 4), 22, 26, 30}, {QByteArray("PK\x01\x02", 4), 24, 28, 46}};
    for (const Header& header : headers) {
        // Every occurrence of the signature is visited and only headers whose name matches are
        // patched, so an unknown entryName returns the archive unchanged.
        for (qsizetype at = zip.indexOf(header.signature); at >= 0; at = zip.indexOf(header.signature, at + 4)) {
            const auto* bytes = reinterpret_cast<const uchar*>(zip.constData() + at);
            const quint16 nameLength = qFromLittleEndian<quint16>(bytes + header.nameLengthAt);
            if (zip.mid(at + header.nameAt, nameLength) == entryName)
                qToLittleEndian<quint32>(size, reinterpret_cast<uchar*>(zip.data() + at + header.sizeAt));
        }
    }
    return zip;
}

}  // namespace virav::test
