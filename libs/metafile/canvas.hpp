#pragma once
// The device context that EMF and WMF records are played back onto: object table, selected
// pen and brush, mapping and world transform, current position, path bracket, fill rule and
// saved states. Drawing calls become raw items in device space (paths with their paints, and
// bitmaps with their device rectangle), under fixed limits that bound what one picture costs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "metafile/dib.hpp"
#include "metafile/geom.hpp"

namespace quirewell::metafile::canvas {

using geom::Op;
using geom::Pt;

// A colour: red, green, blue, alpha from the lowest byte.
using Colour = std::uint32_t;
constexpr Colour kOpaqueBlack = 0xFF000000;
constexpr Colour kOpaqueWhite = 0xFFFFFFFF;

// An affine transform applied as x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy.
struct XForm {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    friend bool operator==(const XForm&, const XForm&) = default;
};

struct Mapping {
    Pt window_org{0, 0}, window_ext{1, 1}, viewport_org{0, 0}, viewport_ext{1, 1};
    XForm world;
    Pt px_per_mm{96 / 25.4, 96 / 25.4};
    std::int32_t mode = 1;

    Pt device(double x, double y) const;
};

struct Pen {
    double width = 0;         // logical units
    std::uint32_t style = 0;  // as in the file; 5 in the low four bits is the null pen
    Colour colour = kOpaqueBlack;
    friend bool operator==(const Pen&, const Pen&) = default;
};
struct Brush {
    std::uint32_t style = 0;  // 0 solid, 1 null, others hatched or patterned
    Colour colour = kOpaqueWhite;
    friend bool operator==(const Brush&, const Brush&) = default;
};

// A logical font: what text records are drawn with.
struct Font {
    double height = 0;            // logical units; < 0 the em height, > 0 the cell height, 0 the default
    std::int32_t escapement = 0;  // tenths of a degree, counter-clockwise
    std::int32_t weight = 400;
    bool italic = false, underline = false, strike = false;
    std::uint8_t charset = 1;  // of the 8-bit texts drawn with it
    std::string face;          // UTF-8 family name, empty for the default
    friend bool operator==(const Font&, const Font&) = default;
};

// An object-table entry. `Other` only occupies its index (palettes, regions, patterns).
struct Obj {
    enum Kind : std::uint8_t { Pen, Brush, Other, Font };
    Kind kind = Other;
    canvas::Pen pen;
    canvas::Brush brush;
    canvas::Font font;
};

// One path of a clip area, in device space: the area inside it (by its fill rule), or with
// `outside` the area outside it.
struct ClipPath {
    std::vector<Op> ops;
    bool even_odd = false;
    bool outside = false;
    // An outside path made only of axis-aligned rectangles whose insides do not overlap (so the
    // even-odd rule cuts out each of them): later excluded rectangles join it.
    bool rects = false;
};
// Drawing is kept inside every path of the area.
using ClipArea = std::vector<ClipPath>;

struct Stroke {
    Colour colour = kOpaqueBlack;
    double width = 0;  // device units; 0 for the thinnest line
};

struct RawPath {
    std::uint32_t clip = 0;  // 1 + index into the canvas's clip areas, 0 unclipped
    std::optional<Stroke> stroke;
    std::vector<Op> ops;  // device space
    bool fill = false;
    Colour fill_colour = 0;
    bool even_odd = false;
};
struct RawBitmap {
    std::uint32_t clip = 0;
    dib::Image image;
    double x = 0, y = 0, w = 0, h = 0;  // device rectangle, non-negative extent
};
// A text record: the characters with the font they are drawn in, at a device reference point.
struct RawText {
    std::uint32_t clip = 0;
    std::string text;   // UTF-8
    Pt at{0, 0};        // reference point, device units
    double height = 0;  // device units, the font's em (or, with `cell`, cell) height; 0 the default
    bool cell = false;
    double angle = 0;         // baseline direction, degrees counter-clockwise on the device
    std::vector<double> dx;   // device advance of each character, or empty for the font's own
    std::uint32_t align = 0;  // text alignment flags of the device context
    Font font;                // face, weight, slant and lines (its height and escapement are above)
    Colour colour = kOpaqueBlack;
};
using Raw = std::variant<RawPath, RawBitmap, RawText>;

struct Saved {
    Pen pen;
    Brush brush;
    Mapping mapping;
    bool even_odd = true;
    bool nop = false;
    Font font;
    Colour text_colour = kOpaqueBlack;
    Colour back_colour = kOpaqueWhite;
    std::uint32_t text_align = 0;
    std::uint32_t clip = 0;
};

// Limits of one picture.
constexpr std::size_t kMaxRaws = 200000;
constexpr std::uint64_t kBudget = 268435456;
constexpr std::uint64_t kOpCost = 56;
constexpr std::size_t kMaxPathOps = 2000000;
constexpr std::size_t kMaxSaved = 1024;
constexpr std::size_t kMaxObjects = 4096;
constexpr std::size_t kMaxClipAreas = 4096;
constexpr std::size_t kMaxClipPaths = 16;    // paths in one clip area; further ones are not added
constexpr std::size_t kMaxClipRects = 4096;  // excluded rectangles gathered into one path
constexpr std::size_t kMaxTextChars = 8192;  // characters of one text record; the rest is not drawn

// How a new clip path combines with the current area.
enum class ClipMode : std::uint8_t { intersect, exclude, copy, reset };

class Canvas {
public:
    std::vector<Raw> raws;
    std::vector<Saved> saved;
    std::vector<std::optional<Obj>> objects;
    std::set<std::size_t> free;
    std::vector<Op> path;
    Mapping mapping;
    std::uint64_t budget = 0;
    Pen pen;
    Brush brush;
    Font font;
    Colour text_colour = kOpaqueBlack;
    Colour back_colour = kOpaqueWhite;
    std::uint32_t text_align = 0;
    std::vector<ClipArea> clips;
    std::uint32_t clip = 0;         // the current area: 1 + index into `clips`, 0 none
    bool newest_clip_used = false;  // a raw or a saved state refers to the newest area
    Pt position{0, 0};
    bool window_ext_set = false;
    bool viewport_ext_set = false;
    bool even_odd = true;
    bool nop = false;
    bool in_path = false;
    bool limit_hit = false;

    Op map_op(const Op& op) const;
    std::optional<Stroke> stroke_pen() const;

    void move_to(double x, double y);
    void line_chain(std::span<const Pt> points, bool fill, bool stroke);
    void poly(std::span<const Pt> points, bool close, bool fill, bool stroke);
    void bezier(Pt start, std::span<const Pt> points);
    void bezier_to(std::span<const Pt> points);
    void shape(std::span<const Op> ops, bool fill, bool stroke);
    void close_figure();
    void paint_path(bool fill, bool stroke);

    // At an explicit index (EMF) or, without one, at the lowest free index (WMF).
    void add_object(std::optional<std::uint32_t> index, Obj obj);
    void delete_object(std::uint32_t index);
    void select(std::uint32_t index);

    void save_dc();
    void restore_dc(std::int32_t n);
    // Mode 1 identity, 2 X then the current, 3 the current then X, 4 X; others nothing.
    void modify_world(const XForm& x, std::uint32_t mode);

    // WHITENESS, BLACKNESS and PATCOPY fills of a logical rectangle; other operations nothing.
    void fill_rop(double x, double y, double w, double h, std::uint32_t rop);
    void fill_rect_with(double x0, double y0, double x1, double y1, Colour colour);
    void bitmap(double x, double y, double w, double h, dib::Image image);

    // Changes the clip area by a device-space path (ignored for `reset`).
    void clip_path(std::vector<Op> ops, bool even_odd, ClipMode mode);
    // The same with a logical rectangle.
    void clip_rect(double x0, double y0, double x1, double y1, ClipMode mode);
    // Draws UTF-8 text at a logical reference point with the selected font, colour and alignment;
    // `dx` gives each character's advance in logical units (empty: the font's own); `clip_box`
    // keeps it inside a logical rectangle (x0, y0, x1, y1), `opaque_box` fills one behind it.
    void text(std::string utf8, Pt at, std::vector<double> dx, const std::optional<std::array<double, 4>>& clip_box,
              const std::optional<std::array<double, 4>>& opaque_box);

private:
    // The current area, for a raw or a saved state that keeps it.
    std::uint32_t use_clip();
    void emit(std::vector<Op> ops, bool fill, bool stroke);
    bool admit(std::uint64_t cost);
    void push_path_op(const Op& op);
    // The ops of a logical rectangle mapped to device space.
    std::vector<Op> rect_ops(double x0, double y0, double x1, double y1) const;
};

// The cubics of complete groups of three points (control, control, end); leftovers ignored.
std::vector<Op> cubics(std::span<const Pt> points);

enum class FrameKind : std::uint8_t { Device, Points, Bounds };

// What a reader gives the picture builder.
struct Parsed {
    Canvas canvas;
    FrameKind kind = FrameKind::Bounds;
    Pt origin{0, 0};       // device units
    Pt extent{0, 0};       // device units
    Pt size_points{0, 0};  // for FrameKind::Points
};

}  // namespace quirewell::metafile::canvas
