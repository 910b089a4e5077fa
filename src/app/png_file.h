#pragma once

#include <QString>

class QImage;

namespace virav {

// Writes an image as a PNG file (8-bit RGBA, not interlaced) without Qt's image writer. That writer
// loads every image-format plugin installed before it writes anything, a cost the start-up pays
// for two small pictures before its first window; a picture read later still goes through Qt.
// Returns false when the file cannot be written.
bool writePngFile(const QImage& image, const QString& path);

}  // namespace virav
