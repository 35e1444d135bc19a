#include "fonts/color.hpp"
#include "fonts/face_internal.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace quirewell::fonts::color {

Recorder::Recorder(std::vector<Rgba> colors, std::function<GlyphPath(uint32_t)> outlines)
    : palette(std::move(colors)), outline(std::move(outlines)) {}

bool Recorder::room() {
    if (ops.size() < kMaxOps) return true;
    overflow = true;
    return false;
}

void Recorder::push_transform(float xx, float yx, float xy, float yy, float dx, float dy) {
    if (room()) ops.push_back(PushTransform{xx, yx, xy, yy, dx, dy});
}
void Recorder::pop_transform() {
    if (room()) ops.push_back(PopTransform{});
}
void Recorder::push_clip_glyph(uint32_t glyph) {
    if (!room()) return;
    GlyphPath p = outline ? outline(glyph) : GlyphPath{};
    for (auto& e : p)
        for (auto& pt : e.p) pt.y = -pt.y;
    ops.push_back(PushClip{std::move(p)});
}
void Recorder::push_clip_box(float x0, float y0, float x1, float y1) {
    if (!room()) return;
    using K = PathElement::Kind;
    GlyphPath p = {{K::move, {{{x0, y0}}}},
                   {K::line, {{{x1, y0}}}},
                   {K::line, {{{x1, y1}}}},
                   {K::line, {{{x0, y1}}}},
                   {K::close, {}}};
    ops.push_back(PushClip{std::move(p)});
}
void Recorder::pop_clip() {
    if (room()) ops.push_back(PopClip{});
}
void Recorder::fill(const FontBrush& brush) {
    if (!room()) return;
    Brush out = std::visit(
        [&](const auto& b) -> Brush {
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<B, FontSolid>)
                return Solid{color(b.palette_index, b.alpha)};
            else if constexpr (std::is_same_v<B, FontLinear>)
                return Linear{stops(b.stops), {b.x0, b.y0}, {b.x1, b.y1}, b.extend};
            else if constexpr (std::is_same_v<B, FontRadial>)
                return Radial{stops(b.stops), {b.x0, b.y0}, {b.x1, b.y1}, b.r0, b.r1, b.extend};
            else
                return Sweep{stops(b.stops), {b.cx, b.cy}, b.start_angle, b.end_angle, b.extend};
        },
        brush);
    ops.push_back(Fill{std::move(out)});
}
void Recorder::fill_glyph(uint32_t glyph, const std::optional<std::array<float, 6>>& t, const FontBrush& brush) {
    push_clip_glyph(glyph);
    if (t) push_transform((*t)[0], (*t)[1], (*t)[2], (*t)[3], (*t)[4], (*t)[5]);
    fill(brush);
    if (t) pop_transform();
    pop_clip();
}
void Recorder::push_layer(uint8_t mode) {
    if (room()) ops.push_back(PushLayer{mode});
}
void Recorder::pop_layer() {
    if (room()) ops.push_back(PopLayer{});
}
void Recorder::pop_layer_with_mode(uint8_t) { pop_layer(); }

GlyphColor Recorder::color(uint16_t index, float alpha) const {
    float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    if (index == 0xFFFF) return Foreground{a};
    if (index >= palette.size()) return Rgba{0, 0, 0, 0};
    Rgba c = palette[index];
    double v = std::round(double(a) * c.a);
    c.a = uint8_t(std::clamp(v, 0.0, 255.0));
    return c;
}

std::vector<Stop> Recorder::stops(const std::vector<FontStop>& in) const {
    std::vector<Stop> out;
    for (const auto& s : in)
        if (std::isfinite(s.offset)) out.push_back({s.offset, color(s.palette_index, s.alpha)});
    // Total order of 32-bit floats: -0 before +0.
    auto key = [](float f) {
        uint32_t u = std::bit_cast<uint32_t>(f);
        return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const Stop& a, const Stop& b) { return key(a.offset) < key(b.offset); });
    return out;
}

std::optional<std::vector<ColorOp>> Recorder::finish() && {
    if (overflow) return std::nullopt;
    long depth = 0;
    for (const auto& op : ops) {
        if (std::holds_alternative<PushTransform>(op) || std::holds_alternative<PushClip>(op) ||
            std::holds_alternative<PushLayer>(op))
            ++depth;
        else if (!std::holds_alternative<Fill>(op) && --depth < 0)
            return std::nullopt;
    }
    if (depth != 0) return std::nullopt;
    return std::move(ops);
}

std::optional<PlacedBitmap> bitmap_placement(const BitmapRecord& r, double upem) {
    if (r.width < 1 || r.width > 2048 || r.height < 1 || r.height > 2048) return std::nullopt;
    PlacedBitmap p;
    if (r.kind == BitmapKind::Bgra) {
        size_t need = size_t(r.width) * r.height * 4;
        if (r.data.size() < need) return std::nullopt;
        p.image.bytes.assign(r.data.begin(), r.data.begin() + std::ptrdiff_t(need));
    } else if (r.kind == BitmapKind::Png) {
        p.image.bytes = r.data;
    } else {
        return std::nullopt;
    }
    p.image.kind = r.kind;
    if (!std::isfinite(upem) || upem <= 0 || !std::isfinite(r.ppem_x) || r.ppem_x <= 0 || !std::isfinite(r.ppem_y) ||
        r.ppem_y <= 0)
        return std::nullopt;
    double sx = upem / r.ppem_x, sy = upem / r.ppem_y;
    double left = r.outer_x + r.inner_x * sx;
    double top_up = r.outer_y + r.inner_y * sy + (r.bottom_left_origin ? r.height * sy : 0);
    p.rect = {left, -top_up, left + r.width * sx, r.height * sy - top_up};
    const BitmapRect& b = p.rect;
    if (!std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right) || !std::isfinite(b.bottom))
        return std::nullopt;
    p.width = r.width;
    p.height = r.height;
    return p;
}

}  // namespace quirewell::fonts::color
