#pragma once
// The metafile reader: EMF and WMF pictures become a resolution-free `Picture` (filled and
// stroked paths and RGBA bitmaps in the picture's own units, with its natural size), which
// `Picture::place` fits into a target rectangle with crop fractions. Text, clipping and palettes
// are not played. Parsing is pure and never partial: unreadable bytes give nothing.
//
//   if (auto pic = metafile::parse(bytes))
//       for (const auto& item : pic->place({x0, y0, x1, y1}, {0, 0, 0, 0})) draw(item);
#include <array>
#include <cstdint>
#include <optional>
#include <span>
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
    bool fill = false;
    Colour fill_colour = 0;
    bool even_odd = false;
    std::optional<Stroke> stroke;
    std::vector<Seg> segs;  // at least two
};

struct BitmapItem {
    std::uint32_t width = 0, height = 0;  // pixels
    float x = 0, y = 0, w = 0, h = 0;     // destination, picture units, w and h ≥ 0
    std::vector<std::uint8_t> rgba;       // straight RGBA, 4 × width × height bytes
};

using Item = std::variant<PathItem, BitmapItem>;

struct PlacedPath {
    std::optional<canvas::Stroke> stroke;  // width in target units
    std::vector<geom::Op> path;            // target units
    bool fill = false;
    Colour fill_colour = 0;
    bool even_odd = false;
};
struct PlacedImage {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // target units, x0 < x1, y0 < y1
    std::size_t item = 0;                   // index of the bitmap item in `items`
};
using PlacedItem = std::variant<PlacedPath, PlacedImage>;

struct Picture {
    std::vector<Item> items;      // drawing order
    std::array<float, 2> size{};  // natural width and height in picture units

    // The items fitted into the target (x0, y0, x1, y1) so that the part left by the crop
    // fractions (left, top, right, bottom) fills it; empty for a degenerate target or size.
    std::vector<PlacedItem> place(std::array<double, 4> target, std::array<float, 4> crop) const;
};

// The picture of EMF or WMF bytes; nothing when they are neither or cannot be read.
std::optional<Picture> parse(std::span<const std::uint8_t> bytes);

// Whether the bytes are an EMF, a placeable WMF or a standard WMF by their signature.
bool is_metafile(std::span<const std::uint8_t> bytes);

// Picture segments as path ops: a line or curve after a close starts a new sub-path at the
// start point of the one closed.
std::vector<geom::Op> bez(std::span<const Seg> segs);

}  // namespace quirewell::metafile
