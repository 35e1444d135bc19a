#pragma once
// Fonts embedded in a document: the faces that the font table carries, read from the parts kept
// with the document and with their obfuscation undone.
#include <string>
#include <vector>

#include "doc/forward.hpp"

namespace quirewell::docx::fonts {

// The embedded font files in font-table order, at most 64. Never fails; what cannot be read is
// passed over.
std::vector<std::string> embedded_fonts(const doc::Document& document);

}  // namespace quirewell::docx::fonts
