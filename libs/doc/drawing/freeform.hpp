#pragma once
// Free-form drawings and ink strokes: polylines in a box of their own, drawn with the ink
// tools or read from custom geometry, made safe, fitted into a box and hit-tested.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/drawing/ink_tool.hpp"
#include "doc/keywords.hpp"
#include "geom/geometry.hpp"

namespace quirewell::doc::freeform {

struct FreePath {
    std::vector<geom::Point> pts;  // in the drawing's box
    bool closed = false;           // the last point joins the first

    bool operator==(const FreePath&) const = default;
};

struct Freeform {
    static constexpr std::size_t kMaxPaths = 256;
    static constexpr std::size_t kMaxPoints = 5000;  // per path
    static constexpr float kMaxSize = 1000000;       // pt, and the largest coordinate magnitude

    float w = 0;  // pt: size of the drawing's own box
    float h = 0;
    std::vector<FreePath> paths;
    float alpha = 1;                     // opacity of the whole drawing, 0–1
    std::optional<InkTool> ink;          // the tool that drew an ink stroke
    std::optional<std::uint32_t> order;  // an ink stroke's number in drawing order

    bool operator==(const Freeform&) const = default;

    // Sizes in [0, 1,000,000] (0 when not finite), alpha in [0, 1] (1 when not finite), at most
    // 256 paths of at most 5,000 points, non-finite points removed, coordinates within
    // ±1,000,000, and paths left without points removed. `ink` and `order` are kept.
    [[nodiscard]] Freeform sanitized() const;

    // The paths mapped into the box at (x, y) of size w × h: each axis scaled by the box size
    // over the drawing's size (1 when the drawing has no size on that axis).
    std::vector<FreePath> placed(float x, float y, float w, float h) const;

    // The distance from (px, py) to the nearest stroke of the drawing placed in that box;
    // nothing when the drawing has no points.
    std::optional<float> distance(float x, float y, float w, float h, float px, float py) const;
};

// A new ink stroke: one open path through the points in a w × h box, drawn with the tool at
// its opacity, without a drawing order; sanitised.
Freeform ink(InkTool tool, std::span<const geom::Point> points, float w, float h);

}  // namespace quirewell::doc::freeform
