#pragma once
// Graphic frames (charts, SmartArt diagrams and ink drawings) held as a pre-drawn list of simple
// vector items, with the package XML they were read from and, when editable, their chart or
// SmartArt description; and embedded content carried unparsed for re-saving.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/path_seg.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/forward.hpp"
#include "doc/keywords.hpp"
#include "doc/props/color.hpp"

namespace quirewell::doc::graphic {

enum class GraphicKind : std::uint8_t { chart, diagram /* SmartArt */, ink };

enum class TextAlign : std::uint8_t { left, center, right };

// x, y, width, height in points.
using ItemRect = std::array<float, 4>;

struct ShapeItem {
    ItemRect rect{};
    para::ShapeKind kind = para::ShapeKind::rectangle;
    std::optional<props::Rgb> fill;    // absent: no fill
    std::optional<props::Rgb> stroke;  // absent: no outline
    float stroke_width = 0;            // pt
    // 1 + the index of the gradient in the graphic's `gradients` painted in place of `fill`
    // (which then holds its first stop's colour); 0 for none.
    std::uint32_t gradient = 0;
    bool operator==(const ShapeItem&) const = default;
};
struct PathItem {
    std::vector<PathSeg> segs;
    std::optional<props::Rgb> fill;
    std::optional<props::Rgb> stroke;
    float stroke_width = 0;
    bool operator==(const PathItem&) const = default;
};
struct TextItem {
    ItemRect rect{};
    std::string text;
    float size = 0;  // pt
    props::Rgb color;
    bool bold = false;
    TextAlign align = TextAlign::left;
    std::optional<std::string> font;  // family; absent: the default face
    bool operator==(const TextItem&) const = default;
};
struct ImageItem {
    ItemRect rect{};
    std::string media;  // name of a media entry of the document
    bool operator==(const ImageItem&) const = default;
};
using GraphicItem = std::variant<ShapeItem, PathItem, TextItem, ImageItem>;

// The tags (member "type") of the item variants, in variant order.
enum class GraphicItemKind : std::uint8_t { shape, path, text, image };
inline GraphicItemKind kind_of(const GraphicItem& i) { return static_cast<GraphicItemKind>(i.index()); }

// One relationship of a carried part.
struct EmbeddedRef {
    std::string id;      // relationship id
    std::string kind;    // relationship type
    std::string target;  // as written in the package
    bool external = false;
    bool operator==(const EmbeddedRef&) const = default;
};

// The XML of an OLE object or drawing part with its relationships, as read.
struct Embedded {
    std::string xml;
    std::vector<EmbeddedRef> refs;
    bool operator==(const Embedded&) const = default;
};

struct Graphic {
    GraphicKind kind = GraphicKind::chart;
    std::vector<GraphicItem> items;  // painting order, relative to the frame's top-left corner
    // The gradient fills of its shape items: without them a diagram's shaded shapes are drawn flat.
    std::vector<base::Shared<fill::Gradient>> gradients;
    float w = 0;  // pt
    float h = 0;
    std::optional<base::Shared<Embedded>> source;
    std::optional<base::Shared<smart_art::SmartArtSpec>> smartArt;          // editable diagram
    std::optional<base::Shared<::quirewell::doc::chart::ChartSpec>> chart;  // editable chart

    // Compares the descriptions too, so it is defined where they are complete.
    bool operator==(const Graphic&) const;
};

}  // namespace quirewell::doc::graphic

namespace quirewell::doc {
template <>
struct Keywords<graphic::GraphicKind> {
    static constexpr std::array<std::string_view, 3> names{"chart", "diagram", "ink"};
};
template <>
struct Keywords<graphic::TextAlign> {
    static constexpr std::array<std::string_view, 3> names{"left", "center", "right"};
};
template <>
struct Keywords<graphic::GraphicItemKind> {
    static constexpr std::array<std::string_view, 4> names{"shape", "path", "text", "image"};
};
}  // namespace quirewell::doc
