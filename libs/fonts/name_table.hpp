#pragma once
// Internal: our own readers of the name, OS/2 and fvar tables over a parsed font.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/names.hpp"
#include "fonts/sfnt.hpp"

namespace quirewell::fonts {

// A 4-byte tag as a number ("wght" → 0x77676874) and back.
uint32_t make_tag(std::string_view four);
std::string tag_text(uint32_t tag);

}  // namespace quirewell::fonts

namespace quirewell::fonts::detail {

struct NameRecord {
    uint16_t name_id = 0;
    std::optional<std::string> text;      // none when the string cannot be read or decoded
    bool unreadable = false;              // the string lies outside the table or is cut short
    std::optional<std::string> language;  // BCP 47, ASCII lower case; none when undetermined
};

// Every record of the name table, in table order.
std::vector<NameRecord> name_records(const sfnt::Font& font);
// The first non-empty string among the ids (English record preferred per id).
std::optional<std::string> name(const std::vector<NameRecord>& records, std::initializer_list<uint16_t> ids);

struct FaceNames {
    std::string family, style;
    std::optional<std::string> legacy;
};
std::optional<FaceNames> face_names(const sfnt::Font& font);
bool east_asian_font(const sfnt::Font& font);
std::vector<Found> font_faces(const sfnt::Font& font, uint32_t index);

struct Axis {
    uint32_t tag = 0;
    float min = 0, def = 0, max = 0;
};
struct Instance {
    uint16_t subfamily_id = 0;
    std::vector<float> coords;
};
struct Fvar {
    std::vector<Axis> axes;
    std::vector<Instance> instances;
};
// The fvar table when present and at least 16 bytes long.
std::optional<Fvar> read_fvar(const sfnt::Font& font);

// The glyph the font's preferred Unicode character map gives each character (0 when unmapped),
// read without building a face; empty when the cmap table is missing or shorter than 4 bytes.
std::vector<uint32_t> cmap_glyphs(const sfnt::Font& font, const std::vector<char32_t>& chars);

}  // namespace quirewell::fonts::detail
