#pragma once
// Internal: writes a font used by the document's pages into the file.
#include <expected>
#include <string>

#include "pdf/writer/state.hpp"

namespace quirewell::pdf::writer {

// Writes each font the pages used: its subset, descendant font, descriptor and character map,
// and the Type 0 font dictionary into the object the pages name. The error names the font that
// failed and says what failed.
std::expected<void, Error> write_fonts(DocState& s);

}  // namespace quirewell::pdf::writer
