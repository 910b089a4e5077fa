#pragma once

#include "core/pdf_fonts/pdf_fonts.h"
#include "core/state/provider.h"

#include <memory>

namespace virav {

// The one font search of the run: every PDF document of the application asks this instance, so
// the font files are read at most once. Tests override it with one over a folder of their own.
inline const state::Provider<std::shared_ptr<PdfFonts>> pdfFontsProvider{
    "pdfFontsProvider", [](state::Ref&) { return std::make_shared<PdfFonts>(); }};

}  // namespace virav
