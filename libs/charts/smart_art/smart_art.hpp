#pragma once
// SmartArt parts of an editable diagram: the data model written from and read back into the
// model's description, the layout, quick-style and colour definitions, and the drawing part laid
// out from the description and drawn by the diagram renderer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/xml.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/props/color.hpp"

namespace quirewell::charts::smart_art {

using doc::smart_art::SmartArtColors;
using doc::smart_art::SmartArtItem;
using doc::smart_art::SmartArtLayout;
using doc::smart_art::SmartArtSpec;

// ---- data part ---------------------------------------------------------------------------------

// The model ids of item i: its node, the connection from its parent, and that connection's
// parent- and sibling-transition points (numbers 4i+1 to 4i+4).
std::array<std::string, 4> item_ids(std::size_t i);
// The published unique id and the category of a colour scheme.
std::pair<std::string, std::string> colors_id(SmartArtColors colors);

// The data-model part ("dgm:dataModel") of a description; `rel_id` is the id by which the part
// holding the graphic frame refers to the drawing part.
std::string data_xml(const SmartArtSpec& art, std::string_view rel_id);
// The description a data part holds, sanitized; nothing unless the part is exactly in the form
// `data_xml` writes (writing the description again gives an equal element tree).
std::optional<SmartArtSpec> spec_of(const El& root);
// Element-tree equality: names, attributes (in any order), own text, element children in order.
// Callers pass depth 0; deeper than 256 levels is unequal.
bool same(const El& a, const El& b, int depth);

// ---- definition parts --------------------------------------------------------------------------

// The layout definition ("dgm:layoutDef") of a family.
std::string layout_xml(SmartArtLayout layout);
// The quick style ("dgm:styleDef"), the same for every diagram.
std::string quick_style_xml();
// The colour definition ("dgm:colorsDef") of a scheme.
std::string colors_xml(SmartArtColors colors);

// ---- drawing layout ----------------------------------------------------------------------------

// A fill or outline: none, a theme accent (1 to 6, optional tint in 1/1000 %), or light 1.
struct Paint {
    enum class Kind : std::uint8_t { none, accent, light };
    Kind kind = Kind::none;
    std::uint8_t accent = 1;
    std::optional<std::int64_t> tint;
    static Paint no_fill() { return {}; }
    static Paint light() { return {Kind::light, 1, std::nullopt}; }
    static Paint accent_of(std::uint8_t i, std::optional<std::int64_t> tint = std::nullopt) {
        return {Kind::accent, i, tint};
    }
    bool operator==(const Paint&) const = default;
};

// One paragraph of a shape: its text and whether it is a bullet.
struct Para {
    std::string text;
    bool bullet = false;
    bool operator==(const Para&) const = default;
};

// One laid-out shape of a diagram, in points.
struct Sh {
    std::string prst;  // "rect", "roundRect", "ellipse", "triangle", "trapezoid", "rightArrow", "line"
    float x = 0, y = 0, w = 0, h = 0;
    std::array<float, 4> text_box{};  // x, y, w, h
    float rot = 0;                    // degrees, clockwise
    bool flip_h = false;
    std::optional<std::int64_t> adj;
    Paint fill;
    std::optional<std::uint32_t> alpha;  // fill opacity, 1/1000 %
    Paint line;
    float line_width = 1.0f;
    bool dark_text = false;
    std::vector<Para> paras;
    bool operator==(const Sh&) const = default;
};

// The paragraphs of item i: its own text, then (with `descendants`) each following deeper item
// as a "• " bullet until an item at its level or above.
std::vector<Para> paras(const std::vector<SmartArtItem>& items, std::size_t i, bool descendants);
// Writes one fill element for a paint, with an opacity when `with_alpha`.
void paint(W& w, const Paint& p, bool with_alpha, std::uint32_t alpha);

// ---- drawing part ------------------------------------------------------------------------------

// The drawing part ("dsp:drawing") of a description laid out in a w × h box (pt).
std::string drawing_xml(const SmartArtSpec& art, float w, float h);
// The items that draw a description: its drawing part, parsed and drawn by the diagram renderer.
std::vector<doc::graphic::GraphicItem> smart_art_items(const SmartArtSpec& art,
                                                       const std::vector<doc::props::Rgb>& theme, float w, float h);

}  // namespace quirewell::charts::smart_art
