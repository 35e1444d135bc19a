/*
 * Turns drawing segments into glyph paths and wraps an object's commands in a rotation or mirror.
 * Wrapping first asks whether the spin changes anything; when it does not, the commands are moved
 * straight into the output, which saves consumers a level of nesting.
 */
#include "layout/display/draw.hpp"

#include <cmath>
#include <tuple>

#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/wordart.hpp"
#include "layout/display/draw_internal.hpp"

namespace quirewell::layout::display {

bool Shape::operator==(const Shape&) const = default;

bool ZuvaArt::operator==(const ZuvaArt&) const = default;

fonts::GlyphPath seg_path(const std::vector<doc::graphic::PathSeg>& segs) {
    using fonts::PathElement;
    fonts::GlyphPath path;
    path.reserve(segs.size());
    for (const auto& s : segs) {
        PathElement e;
        if (const auto* m = std::get_if<doc::graphic::PathMove>(&s)) {
            e.kind = PathElement::Kind::move;
            e.p[0] = {m->x, m->y};
        } else if (const auto* l = std::get_if<doc::graphic::PathLine>(&s)) {
            e.kind = PathElement::Kind::line;
            e.p[0] = {l->x, l->y};
        } else if (const auto* c = std::get_if<doc::graphic::PathCubic>(&s)) {
            e.kind = PathElement::Kind::cubic;
            // The two control points come first and the end point last.
            e.p = {{{c->x1, c->y1}, {c->x2, c->y2}, {c->x, c->y}}};
        } else {
            e.kind = PathElement::Kind::close;
        }
        path.push_back(e);
    }
    return path;
}

bool spin_has_effect(const geom::Spin& spin) {
    if (spin.flip_h || spin.flip_v) return true;
    if (!std::isfinite(spin.deg)) return false;
    // fmod keeps the sign, so -90 becomes 270 here, while 720 gives 0 and no effect. Adding 360 to
    // a tiny negative remainder can round to exactly 360, which the upper bound then rejects.
    float r = std::fmod(spin.deg, 360.0f);
    if (r < 0) r += 360.0f;
    return r > 0 && r < 360.0f;
}

void spun(const geom::Spin& spin, const Rect& rect, DrawList draws, DrawList& out) {
    if (!spin_has_effect(spin)) {
        out.reserve(out.size() + draws.size());
        for (auto& d : draws) out.push_back(std::move(d));
        return;
    }
    // The pivot is the rectangle's centre: x 10 and width 40 give cx 30.
    out.push_back(Spun{std::move(draws), spin, rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f});
}

geom::Spin raw_spin(float deg, bool flip_h, bool flip_v) {
    geom::Spin s;
    s.deg = deg;
    s.flip_h = flip_h;
    s.flip_v = flip_v;
    return s;
}

}  // namespace quirewell::layout::display
