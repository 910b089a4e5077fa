#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace virav::test {

// Builds small workbook-shaped ZIP archives for the reader tests, entry by entry, deflated.
class XlsxFixture {
public:
    XlsxFixture& add(const QString& name, const QByteArray& content);
    // A worksheet part around the given <row> elements.
    XlsxFixture& addSheet(int number, const QByteArray& rowsXml);
    XlsxFixture& addSharedStrings(const QByteArray& siXml);

    // Writes the archive; throws std::runtime_error when libzip fails.
    void write(const QString& path) const;

    static QByteArray sheetXml(const QByteArray& rowsXml);

    // The archive with the uncompressed size of one entry rewritten in its local and central
    // headers: an archive that lies about what it unpacks to.
    static QByteArray withDeclaredSize(QByteArray zip, const QByteArray& entryName, quint32 size);

private:
    std::vector<std::pair<QString, QByteArray>> entries_;
};

}  // namespace virav::test
