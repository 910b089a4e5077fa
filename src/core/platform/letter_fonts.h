#pragma once

#include <QStringList>

namespace virav::platform {

// The font families a printed document asks for when none of the PDF fonts was found, best first.
// Each must hold the peso sign: Windows ships both; on Linux the set-up script installs DejaVu.
QStringList fallbackDocumentFontFamilies();

}  // namespace virav::platform
