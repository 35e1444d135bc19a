#pragma once
// The metafile reader: EMF and WMF pictures become a resolution-free `Picture` (filled and
// stroked paths, RGBA bitmaps and text runs in the picture's own units, with its natural size and
// the clip areas items are drawn inside), which `Picture::place` fits into a target rectangle with
// crop fractions. Text runs carry characters, font and advances; the caller draws them with its
// own fonts. Parsing is pure and never partial: unreadable bytes give nothing.
// Text records and clip areas are played, not passed over: without them the pictures other
// programs write lose their words (the file-name labels of embedded objects, a chart's axis
// titles) and a picture clipped to a shape shows outside it.
//
//   if (auto pic = metafile::parse(bytes))
//       for (const auto& item : pic->place({x0, y0, x1, y1}, {0, 0, 0, 0})) draw(item);
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "metafile/canvas.hpp"
#include "metafile/geom.hpp"

namespace quirewell::metafile {

using canvas::Colour;

// One segment of a picture path: kind 0 move, 1 line, 2 cubic (two controls, end), 3 close.
struct Seg {
    enum Kind : std::uint32_t { Move, Line, Cubic, Close };
    Kind kind = Move;
    std::array<std::array<float, 2>, 3> p{};
    friend bool operator==(const Seg&, const Seg&) = default;
};

struct Stroke {
    Colour colour = canvas::kOpaqueBlack;
    float width = 0;  // picture units; 0 for the thinnest line
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct PathItem {
    std::uint32_t clip = 0;  // 1 + index into the picture's clip areas, 0 unclipped
    bool fill = false;
    Colour fill_colour = 0;
    bool even_odd = false;
    std::optional<Stroke> stroke;
    std::vector<Seg> segs;  // at least two
};

struct BitmapItem {
    std::uint32_t clip = 0;
    std::uint32_t width = 0, height = 0;  // pixels
    float x = 0, y = 0, w = 0, h = 0;     // destination, picture units, w and h ≥ 0
    std::vector<std::uint8_t> rgba;       // straight RGBA, 4 × width × height bytes
};

// Text alignment flags of a text item (as the files give them).
constexpr std::uint32_t kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24;

struct TextItem {
    std::uint32_t clip = 0;
    std::string text;    // UTF-8
    float x = 0, y = 0;  // reference point, picture units
    float height = 0;    // em height (or, with `cell`, the cell height), picture units; 0 the default
    bool cell = false;
    float angle = 0;          // baseline direction, degrees counter-clockwise
    std::vector<float> dx;    // advance of each character, picture units; empty: the font's own
    std::uint32_t align = 0;  // horizontal: left, kAlignRight or kAlignCenter; vertical: top, bottom, baseline
    std::string face;         // family name, empty for the default
    std::int32_t weight = 400;
    bool italic = false, underline = false, strike = false;
    Colour colour = canvas::kOpaqueBlack;
};

using Item = std::variant<PathItem, BitmapItem, TextItem>;

// One path of a clip area in picture units: drawing is kept inside it (by its rule), or with
// `outside` outside it.
struct ClipPath {
    std::vector<Seg> segs;
    bool even_odd = false;
    bool outside = false;
};
using Clip = std::vector<ClipPath>;

struct PlacedPath {
    std::uint32_t clip = 0;                // 1 + index into `Picture::place_clips`, 0 unclipped
    std::optional<canvas::Stroke> stroke;  // width in target units
    std::vector<geom::Op> path;            // target units
    bool fill = false;
    Colour fill_colour = 0;
    bool even_odd = false;
};
struct PlacedImage {
    std::array<double, 4> rect{};  // x0, y0, x1, y1 in target units, x0 < x1, y0 < y1
    std::size_t item = 0;          // index of the bitmap item in `items`
    std::uint32_t clip = 0;
};
// A text item in target units: its reference point, heights and advances scaled.
struct PlacedText {
    double x = 0, y = 0;
    double height = 0;       // target units along the text's vertical axis
    double width_scale = 1;  // how much wider than tall the placement stretches the text
    std::vector<double> dx;  // target units, or empty
    std::size_t item = 0;    // index of the text item in `items`
    std::uint32_t clip = 0;
};
using PlacedItem = std::variant<PlacedPath, PlacedImage, PlacedText>;

struct PlacedClipPath {
    std::vector<geom::Op> path;  // target units
    bool even_odd = false;
    bool outside = false;
};

struct Picture {
    std::vector<Item> items;      // drawing order
    std::array<float, 2> size{};  // natural width and height in picture units
    std::vector<Clip> clips;      // the clip areas items refer to

    // The items fitted into the target (x0, y0, x1, y1) so that the part left by the crop
    // fractions (left, top, right, bottom) fills it; empty for a degenerate target or size.
    std::vector<PlacedItem> place(std::array<double, 4> target, std::array<float, 4> crop) const;
    // The clip areas placed as `place` places the items (an item's `clip` − 1 indexes them).
    std::vector<std::vector<PlacedClipPath>> place_clips(std::array<double, 4> target, std::array<float, 4> crop) const;
};

// A glyph of a text item as the caller shaped it: the index of the character it belongs to, its
// advance and its offsets (x right, y up) in ems.
struct TextGlyph {
    std::uint32_t ch = 0;
    double adv = 0, dx = 0, dy = 0;
};
// Where the glyphs of a placed text item stand. Positions are in the text's own frame: x along
// the baseline from the text's start, y down, in target units before the placement's stretch;
// `frame` maps that frame into target units (x' = a·x + c·y + e, y' = b·x + d·y + f as a, b, c,
// d, e, f): aligned, stretched by the placement, turned by the text's angle and moved to its reference point.
struct TextLayout {
    double em = 0;  // font size, target units
    std::array<double, 6> frame{1, 0, 0, 1, 0, 0};
    std::vector<std::array<double, 2>> at;     // one per glyph
    double width = 0;                          // advance of the whole text
    std::vector<std::array<double, 4>> lines;  // underline and strikeout: x0, y0, x1, y1 in the frame
};
// Lays out the glyphs of `item` placed as `placed`: spaced by the file's advances when there is
// one per character (`chars` of them), else by the glyphs' own; aligned by the item's flags
// against the font's ascent and descent (ems). None when the size or the frame is unusable.
std::optional<TextLayout> lay_out_text(const TextItem& item, const PlacedText& placed,
                                       std::span<const TextGlyph> glyphs, std::uint32_t chars, double ascent,
                                       double descent);

// The picture of EMF or WMF bytes; nothing when they are neither or cannot be read.
std::optional<Picture> parse(std::span<const std::uint8_t> bytes);

// Whether the bytes are an EMF, a placeable WMF or a standard WMF by their signature.
bool is_metafile(std::span<const std::uint8_t> bytes);

namespace place {
// Picture segments as path ops: a line or curve after a close starts a new sub-path at the
// start point of the one closed.
std::vector<geom::Op> bez(std::span<const Seg> segs);
}  // namespace place

}  // namespace quirewell::metafile
