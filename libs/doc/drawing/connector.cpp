/*
 * Works out where connector ends attach to shapes and moves glued connectors back onto shapes that
 * have moved. Data runs from a kind and a box size to local offsets in `sites`, then through
 * `site_point`, which places, mirrors and turns one of them; `nearest_site` and `reroute_group`
 * both build on that step. Coordinates have y pointing down. A glued end stores only a shape id
 * and a site index, so reordering a list in `sites` would shift existing connectors to other
 * places. No state is kept between calls.
 */
#include "doc/drawing/connector.hpp"
#include "doc/drawing/connector_internal.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "base/numeric.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/inline_object.hpp"

namespace quirewell::doc::connector {
namespace {

constexpr float kDiag = 0.70710677f;      // cos 45°
constexpr float kRadians = 0.017453292f;  // π / 180

}  // namespace

bool is_connector(para::ShapeKind kind) {
    using K = para::ShapeKind;
    return kind == K::straightConnector || kind == K::elbowConnector || kind == K::curvedConnector;
}

std::vector<geom::Point> sites(para::ShapeKind kind, float w, float h) {
    w = base::finite_or_zero(w);
    h = base::finite_or_zero(h);
    using K = para::ShapeKind;
    switch (kind) {
    case K::ellipse: {
        const float hw = w / 2, hh = h / 2;
        // The diagonal sites sit on the curve at 45°, at half the size times 1 ± cos 45°. For a
        // 100 × 100 box, site 1 is at 50 × (1 − 0.7071) ≈ 14.64 on both axes.
        return {{hw, 0}, {hw * (1 - kDiag), hh * (1 - kDiag)}, {0, hh}, {hw * (1 - kDiag), hh * (1 + kDiag)},
                {hw, h}, {hw * (1 + kDiag), hh * (1 + kDiag)}, {w, hh}, {hw * (1 + kDiag), hh * (1 - kDiag)}};
    }
    case K::triangle:
        // The apex is over the middle of the base, so the midpoints of the slanted sides fall at a
        // quarter and three quarters of the width.
        return {{w / 2, 0}, {w / 4, h / 2}, {0, h}, {w / 2, h}, {w, h}, {3 * w / 4, h / 2}};
    case K::rightTriangle:
        return {{0, 0}, {0, h / 2}, {0, h}, {w / 2, h}, {w, h}, {w / 2, h / 2}};
    case K::line:
    case K::straightConnector:
    case K::elbowConnector:
    case K::curvedConnector:
        // Site 0 is the start and site 1 the end, matching the direction in which `connector_segs`
        // draws.
        return {{0, 0}, {w, h}};
    default:
        return {{w / 2, 0}, {0, h / 2}, {w / 2, h}, {w, h / 2}};
    }
}

std::optional<geom::Point> site_point(para::ShapeKind kind, const geom::Rect& box, const geom::Spin& spin,
                                      std::uint32_t index) {
    const auto s = sites(kind, box.w, box.h);
    // The number of sites depends on the kind: index 5 exists on an ellipse or a triangle but not
    // on a kind that takes the default four.
    if (index >= s.size()) return std::nullopt;
    const geom::Point p{s[index].x + box.x, s[index].y + box.y};
    const geom::Point c{box.x + box.w / 2, box.y + box.h / 2};
    const float theta = geom::Spin(spin.deg).deg * kRadians;
    const float fx = spin.flip_h ? -1.0f : 1.0f;
    const float fy = spin.flip_v ? -1.0f : 1.0f;
    const float dx = p.x - c.x, dy = p.y - c.y;
    const float cos_t = std::cos(theta), sin_t = std::sin(theta);
    // Mirroring applies to the offset from the centre before the turn; swapping the two would turn
    // flipped shapes the wrong way. Example: a 100 × 40 box at (0, 0) turned by 90° has its top
    // site (50, 0) at offset (0, −20), which lands at (70, 20), on the right of the centre.
    const geom::Point out{c.x + cos_t * fx * dx - sin_t * fy * dy, c.y + sin_t * fx * dx + cos_t * fy * dy};
    // `sites` replaces a size that is not finite, but the box position and the centre use the raw
    // values, so a NaN or an infinity can still arrive here.
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return std::nullopt;
    return out;
}

std::optional<NearestSite> nearest_site(para::ShapeKind kind, const geom::Rect& box, const geom::Spin& spin,
                                        geom::Point p) {
    std::optional<NearestSite> best;
    const auto count = static_cast<std::uint32_t>(sites(kind, box.w, box.h).size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto pos = site_point(kind, box, spin, i);
        if (!pos) continue;
        const float d = std::hypot(pos->x - p.x, pos->y - p.y);
        // Only a strictly smaller distance replaces the best, which keeps the lower index on a
        // tie. `std::strong_order` also ranks NaN, so the comparison stays defined for a NaN in
        // `p`.
        if (!best || std::strong_order(d, best->distance) < 0) best = NearestSite{*pos, i, d};
    }
    return best;
}

std::optional<std::vector<graphic::PathSeg>> connector_segs(para::ShapeKind kind, float w, float h) {
    w = base::finite_or_zero(w);
    h = base::finite_or_zero(h);
    using K = para::ShapeKind;
    using namespace graphic;
    switch (kind) {
    case K::straightConnector:
        return std::vector<PathSeg>{PathMove{0, 0}, PathLine{w, h}};
    case K::elbowConnector:
        // Across, down, across, with the bend at half the width: a 100 × 40 box gives (0, 0), (50,
        // 0), (50, 40), (100, 40).
        return std::vector<PathSeg>{PathMove{0, 0}, PathLine{w / 2, 0}, PathLine{w / 2, h}, PathLine{w, h}};
    case K::curvedConnector:
        // Both control points lie at half the width, level with their own end, so the curve leaves
        // and arrives horizontally.
        return std::vector<PathSeg>{PathMove{0, 0}, PathCubic{w / 2, 0, w / 2, h, w, h}};
    default:
        return std::nullopt;
    }
}

namespace {

struct GlueTarget {
    std::uint32_t id;
    para::ShapeKind kind;
    geom::Rect box;
    geom::Spin spin;
};

// The page position of the site an end is glued to, when its target and site exist.
std::optional<geom::Point> glued_point(const std::vector<GlueTarget>& targets, const ConnEnd& end) {
    // If two children share an id, the first in child order wins.
    const auto t = std::find_if(targets.begin(), targets.end(), [&](const GlueTarget& g) { return g.id == end.id; });
    if (t == targets.end()) return std::nullopt;
    return site_point(t->kind, t->box, t->spin, end.site);
}

}  // namespace

Frame route(float start_x, float start_y, float end_x, float end_y) {
    start_x = base::finite_or_zero(start_x), start_y = base::finite_or_zero(start_y);
    end_x = base::finite_or_zero(end_x), end_y = base::finite_or_zero(end_y);
    // Example: from (10, 50) to (40, 20) gives the box x 10, y 20, 30 × 30, with only `flip_v`
    // set. Equal coordinates set no flip.
    return Frame{std::min(start_x, end_x),   std::min(start_y, end_y), std::fabs(end_x - start_x),
                 std::fabs(end_y - start_y), start_x > end_x,          start_y > end_y};
}

bool reroute_group(std::vector<para::GroupChild>& children) {
    // Collected in full before the loop below changes anything, so the result does not depend on
    // child order, even for a connector glued to another connector. Shapes with id 0 are left out
    // and cannot be glued to.
    std::vector<GlueTarget> targets;
    for (const auto& child : children)
        if (const auto* s = child.obj.as<para::obj::Shape>(); s && s->extra.id != 0)
            targets.push_back({s->extra.id, s->kind, geom::Rect{child.x, child.y, s->w, s->h},
                               geom::Spin(s->float_.rot, s->float_.flipH, s->float_.flipV)});

    bool changed = false;
    for (auto& child : children) {
        auto* s = child.obj.as<para::obj::Shape>();
        if (!s || !is_connector(s->kind) || (!s->extra.start && !s->extra.end)) continue;
        auto& f = s->float_;
        const float left = child.x, right = child.x + s->w, top = child.y, bottom = child.y + s->h;
        // The inverse of `route`: the flips tell which corners of the box are the start and the
        // end. These corners remain in use for an end that has no glue or whose site is not found.
        geom::Point start{f.flipH ? right : left, f.flipV ? bottom : top};
        geom::Point end{f.flipH ? left : right, f.flipV ? top : bottom};
        if (s->extra.start)
            if (auto p = glued_point(targets, *s->extra.start)) start = *p;
        if (s->extra.end)
            if (auto p = glued_point(targets, *s->extra.end)) end = *p;
        const Frame r = route(start.x, start.y, end.x, end.y);
        // Comparisons by value: a NaN member always counts as changed.
        const bool same = child.x == r.x && child.y == r.y && s->w == r.w && s->h == r.h && f.flipH == r.flip_h &&
                          f.flipV == r.flip_v && f.rot == 0;
        // An unchanged connector must not set the result, since the caller renews the change stamp
        // on true.
        if (same) continue;
        child.x = r.x;
        child.y = r.y;
        s->w = r.w;
        s->h = r.h;
        f.flipH = r.flip_h;
        f.flipV = r.flip_v;
        f.rot = 0;
        changed = true;
    }
    return changed;
}

}  // namespace quirewell::doc::connector
