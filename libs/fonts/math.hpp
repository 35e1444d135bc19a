#pragma once
// The math font of equations and its OpenType MATH table: constants, italics corrections, top
// accent attachments, glyph variants and assemblies for stretchy operators, and glyph ink boxes.
// All lengths are font design units of the math face (scale by size / units_per_em).
//
//   auto [face, table] = math::resolve_math("Cambria Math");   // cached per name
//   if (table) { float axis = table->constants[1]; auto it = table->vertical.find(glyph); }
//   auto box = math::glyph_bounds(face, glyph);                // y up
//
// Any thread. A damaged MATH table reads as far as it is intact; what cannot be read is absent.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fonts/face.hpp"

namespace quirewell::fonts::math {

struct GlyphPart {
    uint32_t glyph = 0;
    float start_connector = 0;
    float end_connector = 0;
    float full_advance = 0;
    bool extender = false;
    friend bool operator==(const GlyphPart&, const GlyphPart&) = default;
};

struct Construction {
    std::vector<std::pair<uint32_t, float>> variants;  // (glyph, advance), font order, at most 256
    std::vector<GlyphPart> parts;                      // assembly, font order, at most 64
    friend bool operator==(const Construction&, const Construction&) = default;
};

struct MathTable {
    float script_percent_scale_down = 0;
    float script_script_percent_scale_down = 0;
    float delimited_subformula_min_height = 0;
    float display_operator_min_height = 0;
    // The 51 MathValueRecords of MathConstants in specification order (0 mathLeading, 1 axisHeight,
    // …, 34 fractionRuleThickness, …, 50 radicalKernAfterDegree).
    std::array<float, 51> constants{};
    float radical_degree_bottom_raise_percent = 60;
    std::unordered_map<uint32_t, float> italics;
    std::unordered_map<uint32_t, float> top_accents;
    float min_connector_overlap = 0;
    std::unordered_map<uint32_t, Construction> vertical;
    std::unordered_map<uint32_t, Construction> horizontal;
};

using MathTablePtr = std::shared_ptr<const MathTable>;

// The math face for a requested family (tried first, then Cambria Math, STIX Two Math, XITS Math,
// Libertinus Math, TeX Gyre Termes/Pagella Math, Latin Modern Math, DejaVu Math TeX Gyre,
// Asana Math, Noto Sans Math) with its table; the document face without a table when none has one.
std::pair<FaceRef, MathTablePtr> resolve_math(std::string_view family);
// The face's MATH table, cached per face; null when absent or unusable.
MathTablePtr table(const FontFace& face);
// Parses MATH table bytes; nothing when the header or the constants are unusable.
std::optional<MathTable> parse(std::span<const uint8_t> bytes);

// Glyph ids by coverage index; holes (indices no range covers) hold 0xFFFFFFFF, which no glyph id
// can take.
std::vector<uint32_t> coverage(std::span<const uint8_t> bytes, size_t pos);
std::unordered_map<uint32_t, float> value_map(std::span<const uint8_t> bytes, size_t pos);
std::unordered_map<uint32_t, Construction> constructions(std::span<const uint8_t> bytes, size_t variants_start,
                                                         size_t coverage_field, uint16_t count, size_t offsets_start);

struct InkBox {
    float x_min, y_min, x_max, y_max;  // design units, y up
};
// The glyph's ink box from its outline; nothing for a glyph without outline.
std::optional<InkBox> glyph_bounds(FaceRef face, uint32_t glyph);

}  // namespace quirewell::fonts::math
