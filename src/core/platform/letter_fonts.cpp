/*
 * Gives the font families that printed documents fall back to, chosen per platform when the
 * program is compiled.
 */
#include "core/platform/letter_fonts.h"

namespace virav::platform {

QStringList fallbackDocumentFontFamilies()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("Segoe UI"), QStringLiteral("Arial")};
#else
    return {QStringLiteral("DejaVu Sans")};
#endif
}

}  // namespace virav::platform
