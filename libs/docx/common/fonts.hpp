#pragma once
// Fonts embedded in a document: the faces that the font table carries, read from the parts kept
// with the document and with their obfuscation undone.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"

namespace quirewell::docx::fonts {

// The embedded font files in font-table order, at most 64. Never fails; what cannot be read is
// passed over.
std::vector<std::string> embedded_fonts(const doc::Document& document);

// The obfuscation key of a w:fontKey GUID text: its 32 hexadecimal digits (braces and hyphens
// anywhere ignored) as 16 bytes in reverse order.
std::optional<std::array<uint8_t, 16>> font_key(std::string_view text);

}  // namespace quirewell::docx::fonts
