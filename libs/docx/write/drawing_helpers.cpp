// The DrawingML toolbox shared by pictures, shapes, groups, canvases and graphic frames, and the
// numbering of linked text-box chains.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/drawing/shape_look.hpp"
#include "docx/common/names.hpp"
#include "docx/common/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace {

// Rounds half away from zero and writes a decimal integer.
std::string whole(double v) {
    // std::llround has no defined result for NaN, so NaN is written as zero.
    if (std::isnan(v)) return "0";
    return std::to_string(static_cast<long long>(std::llround(v)));
}

}  // namespace

// Maps each listed value to its chain number, counted from 1, and its place in that chain, counted
// from 0. Chains {{7, 9}, {4}} give 7 -> {1, 0}, 9 -> {1, 1} and 4 -> {2, 0}. An empty chain still
// uses up its number, and a value listed twice keeps its last place.
ChainNumbers text_box_chain_numbers(const std::vector<std::vector<std::uint32_t>>& chains) {
    ChainNumbers out;
    for (std::size_t i = 0; i < chains.size(); ++i)
        for (std::size_t j = 0; j < chains[i].size(); ++j)
            out[chains[i][j]] = {static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(j)};
    return out;
}

std::string emu_in(float points, float lo, float hi) {
    // std::clamp would hand NaN straight through, since every comparison with it is false, so it
    // is replaced first. Infinities need no such step: they land on lo or hi.
    if (std::isnan(points)) points = 0;
    return units::emu(std::clamp(points, lo, hi));
}

// Brings an angle into [0, 360): -90 gives 270, 720 gives 0, and a non-finite angle counts as
// unrotated.
float norm_degrees(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round up to exactly 360.0f, which is outside the range,
    // so it becomes 0.
    return a >= 0 && a < 360.0f ? a : 0;
}

Attrs spin_attrs(float angle, bool flip_h, bool flip_v) {
    Attrs out;
    if (std::isfinite(angle)) {
        // Worked in double because the result is counted in 60000ths of a degree, up to 21,600,000
        // for a full turn, where float steps would be too coarse. An angle of -90 becomes 270 and
        // is written as 16200000.
        double a = std::fmod(static_cast<double>(angle), 360.0);
        if (a < 0) a += 360.0;
        double v = std::round(a * 60000.0);
        // Rounding can reach a full turn: -0.000001 becomes 359.999999, which rounds to 21600000.
        // The second fmod brings that back to 0, and a zero rotation is left out altogether.
        if (a >= 0 && a < 360 && std::fmod(v, 21'600'000.0) != 0)
            out.emplace_back("rot", whole(std::fmod(v, 21'600'000.0)));
    }
    if (flip_h) out.emplace_back("flipH", "1");
    if (flip_v) out.emplace_back("flipV", "1");
    return out;
}

// Offsets may be negative but sizes may not, hence the different lower bounds. The limit of 14400
// points is 200 inches.
void xfrm(W& w, float angle, bool flip_h, bool flip_v, float x, float y, float cx, float cy) {
    w.open("a:xfrm", spin_attrs(angle, flip_h, flip_v));
    w.empty("a:off", {{"x", emu_in(x, -14400, 14400)}, {"y", emu_in(y, -14400, 14400)}});
    w.empty("a:ext", {{"cx", emu_in(cx, 0, 14400)}, {"cy", emu_in(cy, 0, 14400)}});
    w.close("a:xfrm");
}

void xfrm_spin_only(W& w, float angle, bool flip_h, bool flip_v) {
    w.empty("a:xfrm", spin_attrs(angle, flip_h, flip_v));
}

// A missing colour is written as an explicit a:noFill, since leaving the fill out would let an
// inherited one apply. Used inside a:ln, the same element means no visible line.
void solid_fill(W& w, const std::optional<doc::props::Rgb>& color) {
    if (!color) {
        w.empty("a:noFill");
        return;
    }
    w.open("a:solidFill").empty("a:srgbClr", {{"val", hex(*color)}}).close("a:solidFill");
}

void gradient_fill(W& w, const doc::fill::Gradient& gradient) {
    // Everything below reads the sanitized copy; a gradient that yields none is written as no
    // fill.
    auto g = gradient.sanitized();
    if (!g) {
        w.empty("a:noFill");
        return;
    }
    // DrawingML counts percentages in thousandths of a percent, so 37.5 becomes 37500.
    auto thousandths = [](float percent) { return std::to_string(std::lround(percent * 1000.0f)); };
    w.open("a:gradFill", {{"rotWithShape", g->rotWithShape ? "1" : "0"}}).open("a:gsLst");
    for (const auto& stop : g->stops) {
        w.open("a:gs", {{"pos", thousandths(stop.pos)}});
        // Stop alpha is a fraction while thousandths() takes a percentage, hence the factor of
        // 100: 0.25 is written as 25000. An opaque stop needs no a:alpha child.
        if (stop.alpha < 1) {
            w.open("a:srgbClr", {{"val", hex(stop.color)}});
            w.empty("a:alpha", {{"val", thousandths(stop.alpha * 100.0f)}});
            w.close("a:srgbClr");
        } else {
            w.empty("a:srgbClr", {{"val", hex(stop.color)}});
        }
        w.close("a:gs");
    }
    w.close("a:gsLst");
    using doc::fill::GradientPath;
    if (g->path == GradientPath::linear) {
        // The angle goes out in 60000ths of a degree, so 90 gives 5400000, and the modulo turns a
        // full 360 into 0. A linear gradient without an angle gets no a:lin, and its scaled flag
        // is then not written either.
        if (g->angle)
            w.empty("a:lin", {{"ang", std::to_string(std::lround(*g->angle * 60000.0f) % 21600000)},
                              {"scaled", g->scaled ? "1" : "0"}});
    } else {
        w.open("a:path", {{"path", std::string(doc::keyword(g->path))}});
        w.empty("a:fillToRect", {{"l", thousandths(g->focus[0])},
                                 {"t", thousandths(g->focus[1])},
                                 {"r", thousandths(g->focus[2])},
                                 {"b", thousandths(g->focus[3])}});
        w.close("a:path");
    }
    // The schema wants a:tileRect after a:lin or a:path, so this step has to stay last.
    if (g->tile)
        w.empty("a:tileRect", {{"l", thousandths((*g->tile)[0])},
                               {"t", thousandths((*g->tile)[1])},
                               {"r", thousandths((*g->tile)[2])},
                               {"b", thousandths((*g->tile)[3])}});
    w.close("a:gradFill");
}

void nv_props(W& w, std::string_view element, std::string_view id, std::string_view name, std::string_view descr,
              const doc::para::AltText& alt, bool hidden) {
    Attrs a{{"id", std::string(id)}, {"name", std::string(name)}};
    // The description is left out only when it is non-empty and merely repeats the title. An empty
    // one is still written, as an empty attribute.
    if (descr.empty() || descr != alt.title) a.emplace_back("descr", std::string(descr));
    if (!alt.title.empty()) a.emplace_back("title", alt.title);
    if (hidden) a.emplace_back("hidden", "1");
    if (!alt.decorative) {
        w.empty(element, a);
        return;
    }
    // The decorative mark has no attribute of its own and sits in an extension list, so the
    // element needs children here instead of being written empty.
    w.open(element, a).open("a:extLst").open("a:ext", {{"uri", names::uri_decorative_ext}});
    w.empty("adec:decorative", {{"xmlns:adec", names::ns_decorative}, {"val", "1"}});
    w.close("a:ext").close("a:extLst").close(element);
}

// Ink gets a name after its tool, such as "Ink Pen 12 #3" for id 12 and order 3; anything else is
// "Shape 12".
std::string shape_name(doc::para::ShapeKind kind, const doc::freeform::Freeform* freeform, std::string_view id) {
    std::string out;
    if (kind == doc::para::ShapeKind::freeform && freeform && freeform->ink) {
        static constexpr std::array<std::string_view, 3> tools{"Pen", "Pencil", "Highlighter"};
        // The modulo keeps the index inside the table even for an enum value beyond the three
        // tools.
        out.append("Ink ").append(tools[static_cast<std::size_t>(*freeform->ink) % tools.size()]).append(" ");
        out.append(id);
        if (freeform->order) out.append(" #").append(std::to_string(*freeform->order));
        return out;
    }
    return out.append("Shape ").append(id);
}

namespace {

// Transparency is turned into its opposite, opacity, in thousandths of a percent: 40 gives an
// alpha of 60000. Compare wordart::color, which writes the transparency itself.
void effect_color(W& w, const doc::props::Rgb& color, float transparency) {
    float t = std::clamp(transparency, 0.0f, 100.0f);
    float alpha = (100.0f - t) * 1000.0f;
    w.open("a:srgbClr", {{"val", hex(color)}}).empty("a:alpha", {{"val", whole(alpha)}}).close("a:srgbClr");
}

// Picks the anchor on the side the shadow moves away from: an offset of (3, 3) gives "tl", (0, 3)
// gives "t" and no offset gives "ctr".
std::string_view shadow_align(float distance, float angle) {
    doc::effects::Shadow s;
    s.distance = distance;
    s.angle = angle;
    auto [dx, dy] = s.offset();
    // The 0.01 margin keeps trigonometric rounding noise from turning a straight offset into a
    // diagonal one.
    int col = dx > 0.01 ? 0 : dx < -0.01 ? 1 : 2;
    int row = dy > 0.01 ? 0 : dy < -0.01 ? 1 : 2;
    static constexpr std::array<std::array<std::string_view, 3>, 3> table{{
        {"tl", "tr", "t"},
        {"bl", "br", "b"},
        {"l", "r", "ctr"},
    }};
    return table[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

}  // namespace

void effect_list(W& w, const doc::effects::ShapeEffects& effects) {
    doc::effects::ShapeEffects e = effects.sanitized();
    // Compared after sanitizing, so effects that sanitize down to the defaults leave no empty
    // a:effectLst behind.
    if (e == doc::effects::ShapeEffects{}) return;
    w.open("a:effectLst");
    // Glow, outer shadow, soft edge is the order the schema fixes for children of a:effectLst.
    if (e.glow) {
        w.open("a:glow", {{"rad", units::emu(e.glow->size)}});
        effect_color(w, e.glow->color, e.glow->transparency);
        w.close("a:glow");
    }
    if (e.shadow) {
        const auto& s = *e.shadow;
        float dir = s.angle * 60000.0f;
        w.open("a:outerShdw", {{"blurRad", units::emu(s.blur)},
                               {"dist", units::emu(s.distance)},
                               {"dir", whole(dir)},
                               {"algn", shadow_align(s.distance, s.angle)},
                               {"rotWithShape", s.rotWithShape ? "1" : "0"}});
        effect_color(w, s.color, s.transparency);
        w.close("a:outerShdw");
    }
    if (e.softEdge) w.empty("a:softEdge", {{"rad", units::emu(*e.softEdge)}});
    w.close("a:effectLst");
}

void cust_geom(W& w, const doc::freeform::Freeform& freeform, float width, float height) {
    // Gives the side of the path's coordinate space: the freeform's own size if positive,
    // otherwise the shape's. With no own width and a shape 72 points wide, it is 914400. A NaN own
    // size also falls back to the shape, and a NaN shape size gets past std::max, so it is caught
    // afterwards.
    auto box = [](float own, float shape) {
        float v = own > 0 ? own : std::max(shape, 0.0f);
        if (std::isnan(v)) v = 0;
        return units::emu(std::min(v, 14400.0f));
    };
    std::string bw = box(freeform.w, width), bh = box(freeform.h, height);
    w.open("a:custGeom");
    w.empty("a:avLst").empty("a:gdLst").empty("a:ahLst").empty("a:cxnLst");
    w.empty("a:rect", {{"l", "0"}, {"t", "0"}, {"r", "r"}, {"b", "b"}});
    w.open("a:pathLst");
    auto point = [&](std::string_view cmd, const geom::Point& p) {
        w.open(cmd).empty("a:pt", {{"x", emu_in(p.x, -14400, 14400)}, {"y", emu_in(p.y, -14400, 14400)}}).close(cmd);
    };
    // At most 256 paths, and 5000 points in each, are written; the rest are dropped.
    std::size_t paths = std::min<std::size_t>(freeform.paths.size(), 256);
    for (std::size_t i = 0; i < paths; ++i) {
        const auto& path = freeform.paths[i];
        Attrs a{{"w", bw}, {"h", bh}};
        // Ink and open paths are strokes, so they must not be filled as if their ends were joined.
        if (freeform.ink || !path.closed) a.emplace_back("fill", "none");
        w.open("a:path", a);
        std::size_t n = std::min<std::size_t>(path.pts.size(), 5000);
        for (std::size_t k = 0; k < n; ++k) point(k == 0 ? "a:moveTo" : "a:lnTo", path.pts[k]);
        // A lone a:moveTo draws nothing, so a single point gets a zero-length line back to itself
        // to leave something to stroke.
        if (n == 1) point("a:lnTo", path.pts[0]);
        if (path.closed) w.empty("a:close");
        w.close("a:path");
    }
    w.close("a:pathLst").close("a:custGeom");
}

void text_warp(W& w, const doc::wordart::TextWarp& warp) {
    w.open("a:prstTxWarp", {{"prst", warp.preset}});
    // An empty a:avLst leaves the preset at its default adjustments; otherwise each one becomes a
    // constant formula such as "val 50000".
    if (warp.adj.empty()) {
        w.empty("a:avLst");
    } else {
        w.open("a:avLst");
        for (const auto& [name, value] : warp.adj)
            w.empty("a:gd", {{"name", name}, {"fmla", "val " + std::to_string(value)}});
        w.close("a:avLst");
    }
    w.close("a:prstTxWarp");
}

namespace wordart {

void color(W& w, const doc::props::Rgb& rgb, float transparency) {
    if (transparency > 0) {
        // Infinite transparency counts as 0, and NaN fails the test above and takes the plain
        // branch, so neither hides the text. The value is not inverted: 40 is written as 40000.
        float t = std::isinf(transparency) ? 0.0f : std::min(transparency, 100.0f);
        w.open("w14:srgbClr", {{"w14:val", hex(rgb)}});
        w.empty("w14:alpha", {{"w14:val", whole(static_cast<double>(t) * 1000.0)}});
        w.close("w14:srgbClr");
    } else {
        w.empty("w14:srgbClr", {{"w14:val", hex(rgb)}});
    }
}

}  // namespace wordart

}  // namespace quirewell::docx::write
