#pragma once
// Steps of the interface fonts that only the fonts module itself and its tests use: the toolkit's
// own definitions, registering a face and a fallback face, and the East Asian faces and what
// they leave undrawn.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "interface/chrome/fonts.hpp"

namespace quirewell::interface::fonts::detail {

// The toolkit's own: its built-in face alone in the proportional and the monospace family.
FontDefinitions toolkit_default();
// Registers a face in `d`; one registered before under the same name is replaced.
void register_face(FontDefinitions& d, std::string name, FontData data);
// Registers `face` under `name` (replacing one of that name) and appends the name behind each of
// the four families that `d` has: proportional, monospace, "medium" and "semibold".
void add_fallback_face(FontDefinitions& d, std::string name, FontData face);

// The East Asian characters of the catalogues part of `text` (`i18n::Lang::cjk_font_text`) that
// none of `faces` draws; when there are none, those of the names part.
std::vector<char32_t> cjk_uncovered(const i18n::CjkFontText& text,
                                    std::span<const ::quirewell::fonts::TolvaneFont* const> faces);

// One East Asian face behind the interface typeface.
struct CjkFace {
    std::string name;  // "BIZ UDPGothic Regular"; "system " and the family for the system face
    std::span<const uint8_t> bytes;
    uint32_t index = 0;  // the face in a collection
};
// The East Asian faces behind every family, in the order they are asked for a character: the
// compiled-in faces (the Chinese one first when `chinese_first`), then, with `with_system`, the
// system face for that preference when there is one.
std::vector<CjkFace> cjk_faces(bool chinese_first, bool with_system);

}  // namespace quirewell::interface::fonts::detail
