/*
 * Classifies file extensions for the media library. Two fixed lists decide what counts as an image
 * or a document and thus what an upload accepts. One lookup picks an icon and colour role, of
 * which iconForExt and colorForExt each read one half. extensionOf supplies the lower-cased
 * extension these functions take.
 */
#include "core/media/media_file_types.h"

#include <QFileInfo>

#include <array>

namespace virav::media_types {
namespace {

constexpr std::array<const char*, 7> kImageExtensions{"jpg", "jpeg", "png", "gif", "webp", "bmp", "svg"};
constexpr std::array<const char*, 10> kDocumentExtensions{"pdf", "doc",  "docx", "xls", "xlsx",
                                                          "ppt", "pptx", "txt",  "csv", "zip"};

template <std::size_t N>
bool mediaTypeListed(const std::array<const char*, N>& list, const QString& extension)
{
    // Lower-casing here lets callers pass "JPG" or "Png"; the list entries are already lower case.
    const QString lower = extension.toLower();
    for (const char* entry : list) {
        if (lower == QLatin1String(entry))
            return true;
    }
    return false;
}

struct MediaLook {
    FileIcon icon;
    FileTint tint;
};

MediaLook mediaLookOf(const std::optional<QString>& extension)
{
    // No extension reads as an empty string, which matches no case and falls through to the
    // plain-file look.
    const QString ext = extension.value_or(QString()).toLower();
    if (isImage(ext))
        return {FileIcon::Picture, FileTint::Blue};
    if (ext == QLatin1String("pdf"))
        return {FileIcon::PdfDocument, FileTint::Danger};
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx"))
        return {FileIcon::TextDocument, FileTint::Blue};
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx") || ext == QLatin1String("csv"))
        return {FileIcon::Table, FileTint::Success};
    if (ext == QLatin1String("ppt") || ext == QLatin1String("pptx"))
        return {FileIcon::SlideShow, FileTint::Muted};
    if (ext == QLatin1String("zip"))
        return {FileIcon::ZippedFolder, FileTint::Muted};
    if (ext == QLatin1String("txt"))
        return {FileIcon::Article, FileTint::Muted};
    return {FileIcon::PlainFile, FileTint::Muted};
}

}  // namespace

bool isImage(const QString& extension)
{
    return mediaTypeListed(kImageExtensions, extension);
}

bool isDocument(const QString& extension)
{
    return mediaTypeListed(kDocumentExtensions, extension);
}

bool isAllowed(const QString& extension)
{
    return isImage(extension) || isDocument(extension);
}

QString extensionOf(const QString& fileName)
{
    // The file name is taken first, so a dot in a folder name, as in "v1.2/readme", is not read as
    // an extension.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at 0 refuses ".env", and a trailing dot refuses "report."; "archive.tar.gz" gives
    // "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}

FileIcon iconForExt(const std::optional<QString>& extension)
{
    return mediaLookOf(extension).icon;
}

FileTint colorForExt(const std::optional<QString>& extension)
{
    return mediaLookOf(extension).tint;
}

}  // namespace virav::media_types
