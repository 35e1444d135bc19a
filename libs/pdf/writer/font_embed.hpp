#pragma once
// Internal: writes a font used by the document's pages into the file.
#include <expected>
#include <string>

#include "pdf/writer/state.hpp"

namespace quirewell::pdf::writer {

// Writes the font's subset, descendant font, descriptor and character map; the Type 0 font
// dictionary goes into object `type0`. The error says what failed (its font is the caller's to name).
std::expected<void, Error> write_font(DocState& s, Font& font, int type0);

}  // namespace quirewell::pdf::writer
