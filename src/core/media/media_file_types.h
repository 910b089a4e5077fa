#pragma once

#include <QString>

#include <optional>

namespace virav::media_types {

// The largest file the library takes: 50 MiB, that size itself included.
inline constexpr qint64 kMaxUploadBytes = 52'428'800;

// Extensions are compared lower-cased and without their dot.
bool isImage(const QString& extension);
bool isDocument(const QString& extension);
// What an upload accepts: an image or a document.
bool isAllowed(const QString& extension);

// The lower-cased extension of a file name (its last path component): the text after the last
// dot; empty when there is no dot, when the only dot starts the name or when the name ends with it.
QString extensionOf(const QString& fileName);

// How a file of a type is drawn: which outlined icon and which colour role.
enum class FileIcon { Picture, PdfDocument, TextDocument, Table, SlideShow, ZippedFolder, Article, PlainFile };
enum class FileTint { Blue, Success, Danger, Muted };

FileIcon iconForExt(const std::optional<QString>& extension);
FileTint colorForExt(const std::optional<QString>& extension);

}  // namespace virav::media_types
