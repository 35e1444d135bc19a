#pragma once
// OfficeArt drawing records: the blip store and the shape trees of the drawings, the shape
// properties, and the pictures of blip store entries.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "docbin/bytes.hpp"
#include "docbin/source.hpp"

namespace quirewell::docbin {

struct Rec {
    ByteView body;
    std::uint16_t instance = 0;
    std::uint16_t rec_type = 0;
};

struct Props {
    std::string description;
    std::optional<std::uint32_t> pib;
    std::optional<std::uint32_t> line_width;
    std::optional<std::uint32_t> pos_h, pos_rel_h, pos_v, pos_rel_v;
    std::array<std::optional<std::int32_t>, 4> wrap_dist{};
    std::array<float, 4> crop{0, 0, 0, 0};  // left, top, right, bottom
    std::optional<std::array<std::uint8_t, 3>> fill_color;
    std::optional<std::array<std::uint8_t, 3>> line_color;
    float rotation = 0;
    bool arrows = false;
    std::optional<bool> filled;
    std::optional<bool> line;
    std::optional<std::array<std::int32_t, 4>> child_anchor;
    std::optional<std::array<std::int32_t, 4>> group_rect;
    std::uint32_t spid = 0;
    std::uint32_t flags = 0;
    // Where a shape of a drawing stands in the drawing's order, the first at the back (kept: by
    // their anchors' order alone a shape saved behind another is drawn over it).
    std::uint32_t order = 0;
    std::uint16_t shape_type = 0;
    bool has_text = false;
    // The shape grows to hold its text (kept: a box saved smaller than its text cuts the text off).
    bool fit_text = false;
    // Its text is not wrapped at the shape's width (kept: wrapped, a one-line title breaks in two).
    bool no_wrap = false;
    // Set on a drawing (a canvas above all) that the text holds in line like a character,
    // whatever its anchor's wrapping says (kept: floating, it covers the text laid out around it).
    bool pseudo_inline = false;
    // The words of a ZuvaArt shape, which draws them as the shape itself, and the font they are
    // drawn in; empty for any other shape (kept: without them the shape's words are lost).
    std::string art_text, art_font;

    void apply(const Rec& opt);
};

struct Node {
    Props props;
    bool group = false;
    std::vector<Node> children;
};

struct Content {
    std::vector<ByteView> blips;  // the bodies of the blip store entries
    std::map<std::uint32_t, Node> main;
    std::map<std::uint32_t, Node> headers;
};

struct Blip {
    std::vector<std::uint8_t> bytes;
    std::string ext;
    bool undrawable = false;
};

// Where a bitmap's PNG form is written as it is encoded: the bytes so far, never more than the
// limit (the media budget that remained when the conversion began).
struct PictureWriter {
    std::vector<std::uint8_t> bytes;
    std::uint64_t limit = 0;
    // Appends the run and gives its length; a run that would take the bytes past the limit
    // fails and leaves them as they were.
    std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> run);
};

struct InlineShape {
    Blip blip;
    Props props;
    // A ZuvaArt shape without a picture of its own: its words stand for it, `blip` is empty.
    bool art = false;
};

namespace officeart {

Content content(ByteView bytes);
std::optional<Node> group(ByteView body, std::uint32_t depth, std::uint32_t& budget);
Props shape(ByteView body, std::uint32_t& budget);
std::optional<Blip> blip(const Rec& rec, std::uint64_t budget);
// The blip of a blip store entry's body; `delay` holds the blips stored outside their entries.
std::optional<Blip> fbse_blip(ByteView entry, const Source& delay, std::uint64_t budget);

}  // namespace officeart

// The picture of an inline shape: its shape container and blip store entries.
std::optional<InlineShape> inline_shape(ByteView bytes, const Source& data, std::uint64_t budget);

}  // namespace quirewell::docbin
