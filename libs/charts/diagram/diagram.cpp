// SmartArt drawing parts drawn as vector items: placement, paint and geometry of each shape.
#include "charts/diagram/diagram.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/drawingml/color.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "charts/drawingml/units.hpp"
#include "charts/limits.hpp"

namespace quirewell::charts::diagram {

using doc::graphic::GraphicItem;
using doc::props::Rgb;

namespace {

constexpr double kEmuPerPt = 12700.0;

// Accepts a null element, so that the result of a `child` lookup can be passed on unchecked; a
// missing element, a missing attribute and an unreadable number all come back as nothing.
std::optional<double> emu_attr(const El* el, std::string_view name) {
    if (!el) return std::nullopt;
    auto v = el->attr(name);
    if (!v) return std::nullopt;
    auto n = units::int_(*v);
    if (!n) return std::nullopt;
    return std::clamp(static_cast<double>(*n), -limits::kMaxLengthEmu, limits::kMaxLengthEmu);
}

// The clamp comes before the narrowing to float, and NaN or infinity becomes 0, so no item
// receives a coordinate that is not finite.
float clamp_pt(double v) {
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -limits::kMaxLengthPt, limits::kMaxLengthPt));
}

// The drawing items a diagram may still add to `out`.
std::size_t items_left(const std::vector<GraphicItem>& out) {
    // The comparison guards the unsigned subtraction, which would wrap to a huge budget if `out`
    // were already over the limit.
    return out.size() < limits::kMaxDiagramItems ? limits::kMaxDiagramItems - out.size() : 0;
}

bool is_on(std::optional<std::string_view> v) { return v && (*v == "1" || *v == "true"); }

// Places an outline given in its own w × h box: each point is flipped within the box, turned about
// the box centre, then moved to the page. With a 100 × 50 box at the origin and theta 90, the
// corner (0, 0) is (-50, -25) from the centre and lands at (75, -25), a clockwise turn because y
// grows downwards.
void emit_outline(const Outline& o, double left, double top, double w, double h, double theta, bool flip_h, bool flip_v,
                  std::optional<Rgb> fill, std::optional<Rgb> stroke, float stroke_width,
                  std::vector<GraphicItem>& out) {
    if (o.points.empty()) return;
    const double cx = left + w / 2, cy = top + h / 2;
    const double rad = theta * 0.017453292519943295;
    const double c = std::cos(rad), s = std::sin(rad);
    doc::graphic::PathItem path;
    path.segs.reserve(o.points.size() + 1);
    for (std::size_t i = 0; i < o.points.size(); ++i) {
        auto [u, v] = o.points[i];
        if (flip_h) u = w - u;
        if (flip_v) v = h - v;
        const double du = u - w / 2, dv = v - h / 2;
        const float x = clamp_pt(cx + du * c - dv * s);
        const float y = clamp_pt(cy + du * s + dv * c);
        if (i == 0)
            path.segs.push_back(doc::graphic::PathMove{x, y});
        else
            path.segs.push_back(doc::graphic::PathLine{x, y});
    }
    if (o.closed) path.segs.push_back(doc::graphic::PathClose{});
    // An open outline, such as a line, has no interior, so a fill colour is dropped.
    path.fill = o.closed ? fill : std::nullopt;
    path.stroke = stroke;
    path.stroke_width = stroke_width;
    out.push_back(std::move(path));
}

}  // namespace

std::optional<Box> xfrm_box(const El& xfrm) {
    const El* off = xfrm.child("a:off");
    const El* ext = xfrm.child("a:ext");
    auto x = emu_attr(off, "x");
    auto y = emu_attr(off, "y");
    auto cx = emu_attr(ext, "cx");
    auto cy = emu_attr(ext, "cy");
    if (!x || !y || !cx || !cy) return std::nullopt;
    // Offsets may be negative, but a negative extent becomes 0 and leaves a box without size.
    return Box{*x, *y, std::max(*cx, 0.0), std::max(*cy, 0.0)};
}

// Shapes are listed in document order, which later becomes their drawing order. The pointers refer
// into the tree under `el`, so that tree must outlive `out` and stay unmodified.
void collect(const El& el, const Xf& xf, int depth, std::vector<std::pair<Xf, const El*>>& out) {
    for (const El* c : el.els()) {
        if (c->name == "dsp:sp") {
            if (out.size() < limits::kMaxDiagramShapes) out.emplace_back(xf, c);
            continue;
        }
        // A group at the depth limit is skipped with everything in it, and elements other than
        // shapes and groups are ignored.
        if (c->name != "dsp:grpSp" || depth >= limits::kMaxDiagramGroupDepth) continue;
        Xf inner = xf;
        const El* pr = c->child("dsp:grpSpPr");
        const El* gx = pr ? pr->child("a:xfrm") : nullptr;
        if (gx) {
            const El* ext = gx->child("a:ext");
            const El* ch_ext = gx->child("a:chExt");
            const El* off = gx->child("a:off");
            const El* ch_off = gx->child("a:chOff");
            // Maps the group's child coordinates onto its own box along one axis. With extent 200,
            // child extent 100, offset 50 and child offset 10, the scale is 2 and the shift 50 -
            // 10 · 2 = 30, so child position 10 maps to 50 and 110 to 250. A child extent that is
            // missing or not positive gives scale 1, which avoids a division by zero.
            auto axis = [&](std::string_view len, std::string_view pos) {
                const double e = emu_attr(ext, len).value_or(0);
                const double ce = emu_attr(ch_ext, len).value_or(0);
                const double o = emu_attr(off, pos).value_or(0);
                const double co = emu_attr(ch_off, pos).value_or(0);
                const double scale = e >= 0 && ce > 0 ? e / ce : 1.0;
                return std::pair{scale, o - co * scale};
            };
            auto [sx, ox] = axis("cx", "x");
            auto [sy, oy] = axis("cy", "y");
            // The group's own map applies first and the outer one to its result: xs · (sx · x +
            // ox) + xo. A group without an "a:xfrm" passes the outer map on unchanged.
            inner = Xf{xf.xs * sx, xf.xs * ox + xf.xo, xf.ys * sy, xf.ys * oy + xf.yo};
        }
        collect(*c, inner, depth + 1, out);
    }
}

void shape(const El& sp, const Xf& xf, const Box& box, const std::vector<Rgb>& theme, float k,
           const PictureResolver& pictures, std::vector<GraphicItem>& out,
           std::vector<base::Shared<doc::fill::Gradient>>* gradients) {
    const auto [bx, by, bcx, bcy] = box;
    const double x0 = xf.xs * bx + xf.xo, x1 = xf.xs * (bx + bcx) + xf.xo;
    const double y0 = xf.ys * by + xf.yo, y1 = xf.ys * (by + bcy) + xf.yo;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return;
    // The two edges are sorted because a map with a negative scale would swap them.
    const double left = std::min(x0, x1), top = std::min(y0, y1);
    const double w = std::abs(x1 - x0), h = std::abs(y1 - y0);
    const doc::graphic::ItemRect rect{clamp_pt(left), clamp_pt(top), clamp_pt(w), clamp_pt(h)};

    const El* pr = sp.child("dsp:spPr");
    const El* style = sp.child("dsp:style");
    double theta = 0;
    bool flip_h = false, flip_v = false;
    if (const El* xfrm = pr ? pr->child("a:xfrm") : nullptr) {
        // The angle counts 60000ths of a degree. The remainder keeps the sign of the input, hence
        // the second step: -5400000 becomes 16200000, which is 270 degrees.
        std::int64_t rot = units::int_(xfrm->attr("rot").value_or("")).value_or(0);
        rot %= 21'600'000;
        if (rot < 0) rot += 21'600'000;
        theta = static_cast<double>(rot) / 60000.0;
        flip_h = is_on(xfrm->attr("flipH"));
        flip_v = is_on(xfrm->attr("flipV"));
    }

    // A picture fill draws the picture (when it resolves) and no geometry.
    if (const El* blip_fill = pr ? pr->child("a:blipFill") : nullptr)
        if (const El* blip = blip_fill->find("a:blip")) {
            if (auto id = blip->attr("r:embed"))
                if (auto media = pictures ? pictures(*id) : std::nullopt)
                    out.push_back(doc::graphic::ImageItem{rect, *media});
            // Counted after the picture is appended, so the text gets only the room that is really
            // left.
            const std::size_t budget = items_left(out);
            shape_text(sp, xf, box, k, false, theme, budget, out);
            return;
        }

    std::optional<Rgb> fill;
    bool fill_decided = false;
    if (pr)
        for (const El* c : pr->els())
            if (c->name == "a:gradFill" || c->name == "a:pattFill" || c->name == "a:solidFill" ||
                c->name == "a:noFill") {
                fill = drawing_color::paint(*c, theme);
                // Kept apart from `fill` because an explicit paint element settles the matter
                // whatever `paint` returns; the style's reference must not then override it.
                fill_decided = true;
                break;
            }
    // Index "0" stands for no style fill. A reference without any index still supplies its colour.
    if (!fill_decided && style)
        if (const El* ref = style->child("a:fillRef"))
            if (ref->attr("idx") != std::optional<std::string_view>("0")) fill = drawing_color::color(*ref, theme);

    std::optional<Rgb> stroke;
    float stroke_width = 0.75f;
    bool line_decided = false;
    if (const El* ln = pr ? pr->child("a:ln") : nullptr) {
        // A width of 25400 gives 2 pt; negative widths become 0, and an unreadable one keeps the
        // default of 0.75 pt.
        if (auto wv = units::int_(ln->attr("w").value_or("")))
            stroke_width = static_cast<float>(std::clamp(static_cast<double>(*wv) / kEmuPerPt, 0.0, 100.0));
        for (const El* c : ln->els()) {
            if (c->name == "a:noFill") {
                stroke_width = 0;
                line_decided = true;
                break;
            }
            if (c->name == "a:gradFill" || c->name == "a:solidFill") {
                stroke = drawing_color::paint(*c, theme);
                line_decided = true;
                break;
            }
        }
    }
    // An "a:ln" that sets only a width does not decide the line, so the style's colour is then
    // used at that width.
    if (!line_decided && style)
        if (const El* ref = style->child("a:lnRef"))
            if (ref->attr("idx") != std::optional<std::string_view>("0")) stroke = drawing_color::color(*ref, theme);

    const El* geom = pr ? pr->child("a:prstGeom") : nullptr;
    std::string_view prst = "rect";
    if (geom)
        if (auto p = geom->attr("prst")) prst = *p;
    const PresetKind kind = kind_of(prst);
    // `outline` yields no points for these presets, so they have to take the shape item branch
    // even when rotated or flipped; the outline branch would draw nothing.
    const bool always_shape =
        prst == "ellipse" || prst == "heart" || prst == "star4" || prst == "star5" || prst == "star6";
    // Other presets with a kind of their own, and the rectangle, are shape items only while
    // upright and unflipped. A rotated triangle, for one, goes through `outline`, where the turn
    // is applied to its points.
    if (always_shape || (!kind.outline && theta == 0 && !flip_h && !flip_v)) {
        doc::graphic::ShapeItem s;
        s.rect = rect;
        s.kind = kind.kind.value_or(doc::para::ShapeKind::rectangle);
        s.fill = fill;
        s.stroke = stroke;
        s.stroke_width = stroke_width;
        if (fill && pr && gradients && gradients->size() < limits::kMaxDiagramItems)
            if (auto g = drawing_color::fill_gradient(*pr, theme)) {
                gradients->push_back(base::Shared<doc::fill::Gradient>(std::move(*g)));
                // Taken after the push, so references count from 1: the first gradient is number
                // 1, not 0.
                s.gradient = static_cast<std::uint32_t>(gradients->size());
            }
        out.push_back(s);
    } else {
        emit_outline(outline(prst, w, h, geom), left, top, w, h, theta, flip_h, flip_v, fill, stroke, stroke_width,
                     out);
    }
    const std::size_t budget = items_left(out);
    shape_text(sp, xf, box, k, fill.has_value(), theme, budget, out);
}

// Works in two passes, because the scale depends on the extent of all placed shapes and must be
// known before the first is drawn.
std::vector<GraphicItem> diagram_items(const El& root, const std::vector<Rgb>& theme, const PictureResolver& pictures,
                                       float w, float h, std::vector<base::Shared<doc::fill::Gradient>>* gradients) {
    const El* tree = root.find("dsp:spTree");
    if (!tree) return {};
    std::vector<std::pair<Xf, const El*>> found;
    collect(*tree, Xf{}, 0, found);
    struct Kept {
        Xf xf;
        const El* sp;
        Box box;
    };
    std::vector<Kept> kept;
    kept.reserve(found.size());
    for (const auto& [xf, sp] : found) {
        const El* pr = sp->child("dsp:spPr");
        const El* xfrm = pr ? pr->child("a:xfrm") : nullptr;
        // A shape without a readable box is neither drawn nor counted in the extent.
        if (!xfrm) continue;
        if (auto box = xfrm_box(*xfrm)) kept.push_back({xf, sp, *box});
    }
    // The extent is measured from the origin, so shapes at negative positions do not shift the
    // drawing, and rotation is not taken into account.
    double max_x = 0, max_y = 0;
    auto widen = [](double& m, double v) {
        if (!std::isnan(v)) m = std::max(m, v);
    };
    for (const auto& s : kept) {
        widen(max_x, s.xf.xs * s.box[0] + s.xf.xo);
        widen(max_x, s.xf.xs * (s.box[0] + s.box[2]) + s.xf.xo);
        widen(max_y, s.xf.ys * s.box[1] + s.xf.yo);
        widen(max_y, s.xf.ys * (s.box[1] + s.box[3]) + s.xf.yo);
    }
    // A size that is zero, negative or not finite becomes 0, which means no limit along that axis.
    const double W = std::isfinite(w) && w > 0 ? static_cast<double>(w) * kEmuPerPt : 0.0;
    const double H = std::isfinite(h) && h > 0 ? static_cast<double>(h) * kEmuPerPt : 0.0;
    // One factor serves both axes, which keeps proportions. For a box 100 pt wide (1270000 EMU)
    // and content reaching 2540000 EMU, k is 0.5, and the content's right edge comes out at
    // exactly 100 pt.
    double k = 1;
    if (W > 0 && max_x > 0) k = std::min(k, W / max_x);
    if (H > 0 && max_y > 0) k = std::min(k, H / max_y);
    const double s = k / kEmuPerPt;
    std::vector<GraphicItem> out;
    for (const auto& sh : kept) {
        if (out.size() >= limits::kMaxDiagramItems) break;
        // Offsets are scaled along with the factors, so the map now runs from EMU to points. The
        // bare `k` is passed as well, for the text, without the unit conversion.
        const Xf xf{sh.xf.xs * s, sh.xf.xo * s, sh.xf.ys * s, sh.xf.yo * s};
        shape(*sh.sp, xf, sh.box, theme, static_cast<float>(k), pictures, out, gradients);
    }
    return out;
}

}  // namespace quirewell::charts::diagram
