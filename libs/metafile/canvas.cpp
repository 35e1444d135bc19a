/*
 * Turns drawing calls and the device state around them into a list of device-space records,
 * `raws`, holding paths, bitmaps and text. Points are mapped when they are recorded, so a later
 * change of mapping leaves them alone. Outlines pass through shape(), which either extends the
 * path being built or hands them to emit(). Records name their clip area by number, and an area
 * already referred to is copied rather than changed. admit() charges each record to a shared
 * budget and raises limit_hit when it refuses one.
 */
#include "metafile/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::metafile::canvas {
namespace {

// Millimetres per logical unit of the metric and English map modes 2 to 6.
constexpr double kMmPerUnit[5] = {0.1, 0.01, 0.254, 0.0254, 0.017638888888888888};

// The smaller of two magnitudes, a NaN one ignored.
double min_mag(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

// `a` applied first, then `b` (row vectors: the product a · b).
XForm then(const XForm& a, const XForm& b) {
    return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,      a.m21 * b.m11 + a.m22 * b.m21,
            a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

// The device units per logical unit after the world transform, per axis.
Pt scale(const Mapping& m) {
    if (m.mode == 1) return {1, 1};
    if (m.mode >= 2 && m.mode <= 6) {
        const double k = kMmPerUnit[m.mode - 2];
        // Y grows upwards in these modes and downwards on the device, hence the minus sign.
        return {k * m.px_per_mm.first, -k * m.px_per_mm.second};
    }
    // A window extent of 0 cannot be divided by, so that axis falls back to a scale of 1.
    Pt g{m.window_ext.first == 0 ? 1 : m.viewport_ext.first / m.window_ext.first,
         m.window_ext.second == 0 ? 1 : m.viewport_ext.second / m.window_ext.second};
    if (m.mode == 7) {
        // Both axes take the smaller magnitude but keep their own direction: (2, -3) becomes (2,
        // -2).
        const double k = min_mag(std::abs(g.first), std::abs(g.second));
        g = {std::copysign(k, g.first), std::copysign(k, g.second)};
    }
    return g;
}

}  // namespace

Pt Mapping::device(double x, double y) const {
    // The world transform comes first; the window origin is then subtracted in its result, before
    // scaling and the shift to the viewport.
    const double px = world.m11 * x + world.m21 * y + world.dx;
    const double py = world.m12 * x + world.m22 * y + world.dy;
    const Pt g = scale(*this);
    return {viewport_org.first + (px - window_org.first) * g.first,
            viewport_org.second + (py - window_org.second) * g.second};
}

Op Canvas::map_op(const Op& op) const {
    Op out = op;
    // Only the points that the kind of op uses are mapped: three for a curve, none for a close,
    // one otherwise.
    const int n = op.kind == Op::Cubic ? 3 : op.kind == Op::Close ? 0 : 1;
    for (int i = 0; i < n; ++i) out.p[i] = mapping.device(op.p[i].first, op.p[i].second);
    return out;
}

std::optional<Stroke> Canvas::stroke_pen() const {
    if ((pen.style & 0xF) == 5) return std::nullopt;
    // Width 0 is passed on as 0 and does not scale with the mapping.
    if (pen.width == 0) return Stroke{pen.colour, 0};
    const Pt g = scale(mapping);
    const XForm& w = mapping.world;
    // A stroke has a single width, so the two axis scales are averaged and multiplied by the world
    // transform's mean scale, the root of its determinant. A width of 2 with axis scales 3 and 5
    // under a doubling transform gives 2 * 4 * 2 = 16.
    const double det = std::sqrt(std::abs(w.m11 * w.m22 - w.m12 * w.m21));
    return Stroke{pen.colour, std::abs(pen.width) * (std::abs(g.first) + std::abs(g.second)) / 2 * det};
}

bool Canvas::admit(std::uint64_t cost) {
    // Compares with kBudget - cost instead of adding first, so the sum cannot overflow. A refused
    // cost is not charged.
    if (raws.size() >= kMaxRaws || cost > kBudget || budget > kBudget - cost) {
        limit_hit = true;
        return false;
    }
    budget += cost;
    return true;
}

void Canvas::emit(std::vector<Op> ops, bool fill, bool stroke) {
    if (nop) return;
    RawPath raw;
    raw.fill = fill && brush.style == 0;
    raw.fill_colour = raw.fill ? brush.colour : 0;
    if (stroke) raw.stroke = stroke_pen();
    // Nothing is recorded, or charged, when neither fill nor stroke remains or when there are
    // fewer than two ops.
    if ((!raw.fill && !raw.stroke) || ops.size() < 2) return;
    const std::uint64_t n = ops.size();
    // The division comes first so that kOpCost * n cannot overflow.
    if (n > kBudget / kOpCost || !admit(kOpCost * n)) {
        limit_hit = true;
        return;
    }
    raw.ops = std::move(ops);
    raw.even_odd = even_odd;
    // Asked for only after admission, because use_clip() marks the newest area as referred to and
    // so stops it from being extended in place.
    raw.clip = use_clip();
    raws.emplace_back(std::move(raw));
}

void Canvas::push_path_op(const Op& op) {
    if (path.size() < kMaxPathOps) path.push_back(map_op(op));
}

void Canvas::shape(std::span<const Op> ops, bool fill, bool stroke) {
    // While a path is being built, shapes add to it and their fill and stroke flags are ignored;
    // painting waits for paint_path(). Ops beyond kMaxPathOps are dropped.
    if (in_path) {
        for (const Op& op : ops) {
            if (path.size() >= kMaxPathOps) break;
            path.push_back(map_op(op));
        }
        return;
    }
    std::vector<Op> mapped;
    mapped.reserve(ops.size());
    for (const Op& op : ops) mapped.push_back(map_op(op));
    emit(std::move(mapped), fill, stroke);
}

void Canvas::move_to(double x, double y) {
    if (in_path) push_path_op(Op::move({x, y}));
    position = {x, y};
}

void Canvas::line_chain(std::span<const Pt> points, bool fill, bool stroke) {
    std::vector<Op> ops;
    ops.reserve(points.size() + 1);
    // Inside a path that already has ops the chain carries on from the last one; otherwise it
    // needs a move to the current position. That move must be built before `position` advances to
    // the last point.
    if (!(in_path && !path.empty())) ops.push_back(Op::move(position));
    for (const Pt& p : points) ops.push_back(Op::line(p));
    if (!points.empty()) position = points.back();
    shape(ops, fill, stroke);
}

void Canvas::poly(std::span<const Pt> points, bool close, bool fill, bool stroke) {
    // Unlike line_chain(), this neither starts from nor changes the current position.
    if (points.empty()) return;
    std::vector<Op> ops;
    ops.reserve(points.size() + 1);
    ops.push_back(Op::move(points[0]));
    for (std::size_t i = 1; i < points.size(); ++i) ops.push_back(Op::line(points[i]));
    if (close) ops.push_back(Op::close());
    shape(ops, fill, stroke);
}

std::vector<Op> cubics(std::span<const Pt> points) {
    std::vector<Op> ops;
    ops.reserve(points.size() / 3);
    // Takes points in threes and ignores one or two left over: 7 points give two curves.
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        ops.push_back(Op::cubic(points[i], points[i + 1], points[i + 2]));
    return ops;
}

void Canvas::bezier(Pt start, std::span<const Pt> points) {
    std::vector<Op> ops{Op::move(start)};
    auto c = cubics(points);
    ops.insert(ops.end(), c.begin(), c.end());
    shape(ops, false, true);
}

void Canvas::bezier_to(std::span<const Pt> points) {
    std::vector<Op> ops;
    if (!(in_path && !path.empty())) ops.push_back(Op::move(position));
    auto c = cubics(points);
    ops.insert(ops.end(), c.begin(), c.end());
    if (!points.empty()) position = points.back();
    shape(ops, false, true);
}

void Canvas::close_figure() {
    if (in_path && path.size() < kMaxPathOps) path.push_back(Op::close());
}

void Canvas::paint_path(bool fill, bool stroke) {
    std::vector<Op> ops = std::move(path);
    // Leaves the moved-from vector in a known empty state, ready for the next path.
    path.clear();
    emit(std::move(ops), fill, stroke);
}

void Canvas::add_object(std::optional<std::uint32_t> index, Obj obj) {
    if (index) {
        const std::size_t n = *index;
        if (n >= kMaxObjects) return;
        if (n >= objects.size()) {
            // Slots skipped by growing the table are marked free: with 2 objects, index 5 adds
            // slots 2 to 4 as free and fills slot 5.
            for (std::size_t i = objects.size(); i < n; ++i) free.insert(i);
            objects.resize(n + 1);
        }
        free.erase(n);
        objects[n] = std::move(obj);
        return;
    }
    // Without an index, a freed slot is reused before the table grows.
    if (!free.empty()) {
        const std::size_t n = *free.begin();
        free.erase(free.begin());
        if (n < objects.size()) objects[n] = std::move(obj);
        return;
    }
    if (objects.size() < kMaxObjects) objects.emplace_back(std::move(obj));
}

void Canvas::delete_object(std::uint32_t index) {
    if (index >= objects.size()) return;
    // The slot is emptied, not erased, so the indices of later objects keep their meaning.
    objects[index].reset();
    free.insert(index);
}

void Canvas::select(std::uint32_t index) {
    // The top bit marks a built-in stock object, whose number is in the remaining bits, instead of
    // a slot in the table. Numbers not listed leave the selection as it was.
    if (index & 0x80000000u) {
        switch (index & 0x7FFFFFFFu) {
        case 0:
        case 18:
            brush = {0, 0xFFFFFFFF};
            break;
        case 1:
            brush = {0, 0xFFC0C0C0};
            break;
        case 2:
            brush = {0, 0xFF808080};
            break;
        case 3:
            brush = {0, 0xFF404040};
            break;
        case 4:
            brush = {0, 0xFF000000};
            break;
        case 5:
            // A brush style other than 0 makes emit() leave out the fill, so shapes keep only
            // their outline.
            brush = {1, 0xFF000000};
            break;
        case 6:
            pen = {0, 0, 0xFFFFFFFF};
            break;
        case 7:
        case 19:
            pen = {0, 0, 0xFF000000};
            break;
        case 8:
            pen = {0, 5, 0xFF000000};
            break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17:
            font = {};
            break;
        default:
            break;
        }
        return;
    }
    // Selecting an index out of range or a deleted object keeps the current tools.
    if (index >= objects.size() || !objects[index]) return;
    const Obj& o = *objects[index];
    if (o.kind == Obj::Pen) pen = o.pen;
    if (o.kind == Obj::Brush) brush = o.brush;
    if (o.kind == Obj::Font) font = o.font;
}

void Canvas::save_dc() {
    if (saved.size() >= kMaxSaved) {
        limit_hit = true;
        return;
    }
    // Going through use_clip() pins the current area, so that clipping done after the save cannot
    // alter what a restore brings back. The current position and the path being built are not
    // saved.
    saved.push_back({pen, brush, mapping, even_odd, nop, font, text_colour, back_colour, text_align, use_clip()});
}

void Canvas::restore_dc(std::int32_t n) {
    // A positive n counts saved states from the oldest, starting at 1; a negative one counts back
    // from the newest. With 3 states saved, 1 picks the first and -1 the third.
    if (n == 0) return;
    std::size_t at;
    if (n > 0) {
        at = std::size_t(n) - 1;
    } else {
        // Widened before negating, since the lowest 32-bit value has no positive counterpart.
        const std::size_t back = std::size_t(-std::int64_t(n));
        if (back > saved.size()) return;
        at = saved.size() - back;
    }
    if (at >= saved.size()) return;
    // Copied out first, because the resize destroys this state together with those saved after it.
    const Saved s = saved[at];
    saved.resize(at);
    pen = s.pen;
    brush = s.brush;
    mapping = s.mapping;
    even_odd = s.even_odd;
    nop = s.nop;
    font = s.font;
    text_colour = s.text_colour;
    back_colour = s.back_colour;
    text_align = s.text_align;
    clip = s.clip;
}

void Canvas::modify_world(const XForm& x, std::uint32_t mode) {
    switch (mode) {
    case 1:
        mapping.world = {};
        break;
    case 2:
        // Mode 2 applies x before the existing transform and mode 3 after it. With a shift of 10
        // in place and x doubling, 1 goes to 12 in mode 2 and to 22 in mode 3.
        mapping.world = then(x, mapping.world);
        break;
    case 3:
        mapping.world = then(mapping.world, x);
        break;
    case 4:
        mapping.world = x;
        break;
    default:
        break;
    }
}

void Canvas::fill_rop(double x, double y, double w, double h, std::uint32_t rop) {
    // Handles only the operations that need no source image: white, black and the current brush.
    // Other codes draw nothing.
    if (rop == 0x00FF0062)
        fill_rect_with(x, y, x + w, y + h, kOpaqueWhite);
    else if (rop == 0x00000042)
        fill_rect_with(x, y, x + w, y + h, kOpaqueBlack);
    else if (rop == 0x00F00021 && brush.style == 0)
        fill_rect_with(x, y, x + w, y + h, brush.colour);
}

void Canvas::fill_rect_with(double x0, double y0, double x1, double y1, Colour colour) {
    // Goes straight to the records, so the rectangle is painted even while a path is being built,
    // and the pen plays no part.
    if (!admit(5 * kOpCost)) return;
    RawPath raw;
    raw.ops = {map_op(Op::move({x0, y0})), map_op(Op::line({x1, y0})), map_op(Op::line({x1, y1})),
               map_op(Op::line({x0, y1})), Op::close()};
    raw.fill = true;
    raw.fill_colour = colour;
    raw.even_odd = true;
    raw.clip = use_clip();
    raws.emplace_back(std::move(raw));
}

void Canvas::bitmap(double x, double y, double w, double h, dib::Image image) {
    const Pt a = mapping.device(x, y), b = mapping.device(x + w, y + h);
    // A mapping that reverses an axis puts the far corner first. The pixels are flipped to match
    // before the box is brought to its smallest corner, where that order is lost.
    dib::flip(image, a.first > b.first, a.second > b.second);
    auto lower = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::min(p, q); };
    RawBitmap raw;
    raw.x = lower(a.first, b.first);
    raw.y = lower(a.second, b.second);
    raw.w = std::abs(b.first - a.first);
    raw.h = std::abs(b.second - a.second);
    // Bitmaps are charged by their pixel bytes.
    if (!admit(image.rgba.size())) return;
    raw.image = std::move(image);
    raw.clip = use_clip();
    raws.emplace_back(std::move(raw));
}

std::vector<Op> Canvas::rect_ops(double x0, double y0, double x1, double y1) const {
    // The corners are already in device coordinates, which is what clip_path() expects.
    return {map_op(Op::move({x0, y0})), map_op(Op::line({x1, y0})), map_op(Op::line({x1, y1})),
            map_op(Op::line({x0, y1})), Op::close()};
}

std::uint32_t Canvas::use_clip() {
    // `clip` is a 1-based index into `clips`, with 0 for no clipping, so equality with the size
    // means the newest area.
    if (clip != 0 && clip == clips.size()) newest_clip_used = true;
    return clip;
}

namespace {

// The device box of a path that is one axis-aligned rectangle (move, three lines, close).
std::optional<std::array<double, 4>> rect_box(std::span<const Op> ops) {
    if (ops.size() != 5 || ops[0].kind != Op::Move || ops[4].kind != Op::Close) return std::nullopt;
    for (std::size_t i = 1; i < 4; ++i)
        if (ops[i].kind != Op::Line) return std::nullopt;
    // Each side, including the one back to the start, has to be horizontal or vertical, so a
    // rectangle turned by the world transform does not qualify.
    for (std::size_t i = 0; i < 4; ++i) {
        const Pt& a = ops[i].p[0];
        const Pt& b = ops[(i + 1) % 4].p[0];
        if (a.first != b.first && a.second != b.second) return std::nullopt;
    }
    const Pt& a = ops[0].p[0];
    const Pt& c = ops[2].p[0];
    std::array<double, 4> box{std::min(a.first, c.first), std::min(a.second, c.second), std::max(a.first, c.first),
                              std::max(a.second, c.second)};
    for (double v : box)
        if (!std::isfinite(v)) return std::nullopt;
    return box;
}

// Adds a rectangle (its ops and box) to a path of rectangles when it overlaps none of them.
bool join_rects(ClipPath& path, const std::vector<Op>& ops, const std::array<double, 4>& box) {
    if (path.ops.size() / 5 >= kMaxClipRects) return false;
    for (std::size_t i = 0; i + 5 <= path.ops.size(); i += 5) {
        const auto other = rect_box(std::span<const Op>(path.ops).subspan(i, 5));
        if (!other) return false;
        const auto& o = *other;
        // The comparisons are strict, so rectangles that only share an edge can be joined: 0 to 10
        // and 10 to 20 do not overlap. Real overlaps are refused, as an even-odd rule would count
        // a doubly covered part as outside.
        if (box[0] < o[2] && o[0] < box[2] && box[1] < o[3] && o[1] < box[3]) return false;
    }
    path.ops.insert(path.ops.end(), ops.begin(), ops.end());
    return true;
}

}  // namespace

void Canvas::clip_path(std::vector<Op> ops, bool even_odd_rule, ClipMode mode) {
    if (mode == ClipMode::reset) {
        clip = 0;
        return;
    }
    if (ops.size() < 2 && mode != ClipMode::exclude) {
        // An empty area: nothing drawn after it shows (excluding nothing changes nothing).
        ops = {Op::move({0, 0}), Op::line({0, 0})};
    } else if (ops.size() < 2) {
        // Only exclusion gets here with fewer than two ops.
        return;
    }
    if (clips.size() >= kMaxClipAreas || ops.size() > kBudget / kOpCost) return;
    const auto box = mode == ClipMode::exclude ? rect_box(ops) : std::nullopt;
    // A shape cut out of strips (rectangles excluded one after another) becomes one path,
    // changed in place while nothing drawn or saved refers to the area yet.
    if (box && clip != 0 && clip == clips.size() && !newest_clip_used && !clips.back().empty() &&
        clips.back().back().rects) {
        ClipPath& rects = clips.back().back();
        if (join_rects(rects, ops, *box)) {
            // The ops were added before being charged, so a refusal cuts them off again and the
            // area is as it was.
            if (!admit(kOpCost * ops.size())) rects.ops.resize(rects.ops.size() - ops.size());
            return;
        }
    }
    ClipArea area;
    // Copy mode starts from an empty area; the others build on a copy of the current one. The
    // original stays as it is because records and saved states refer to it by number.
    if (mode != ClipMode::copy && clip != 0) area = clips[clip - 1];
    // Each area holds its own copy of the paths it shares with the area it came from: the copy is
    // charged too, so that many small changes to one large area cannot exhaust memory.
    std::uint64_t ops_in_area = ops.size();
    for (const auto& p : area) ops_in_area += p.ops.size();
    if (ops_in_area > kBudget / kOpCost || !admit(kOpCost * ops_in_area)) return;
    // The last path of the copied area may still take the rectangle; if not, it becomes a path of
    // its own.
    if (!(box && !area.empty() && area.back().rects && join_rects(area.back(), ops, *box))) {
        if (area.size() >= kMaxClipPaths) return;
        area.push_back({std::move(ops), even_odd_rule, mode == ClipMode::exclude, box.has_value()});
    }
    clips.push_back(std::move(area));
    clip = static_cast<std::uint32_t>(clips.size());
    // Nothing refers to the new area yet, so further excluded rectangles may extend it in place.
    newest_clip_used = false;
}

void Canvas::clip_rect(double x0, double y0, double x1, double y1, ClipMode mode) {
    clip_path(rect_ops(x0, y0, x1, y1), false, mode);
}

void Canvas::text(std::string utf8, Pt at, std::vector<double> dx, const std::optional<std::array<double, 4>>& clip_box,
                  const std::optional<std::array<double, 4>>& opaque_box) {
    if (text_align & 1) {  // TA_UPDATECP: drawn at the current position, which moves on by the text
        at = position;
        // The advances are in logical units, like the position itself, and only x moves on.
        for (double d : dx) position.first += d;
    }
    // The text's own clip box holds for this call alone, so the number in force before it is put
    // back at the end.
    const std::uint32_t outer = clip;
    if (clip_box) clip_rect((*clip_box)[0], (*clip_box)[1], (*clip_box)[2], (*clip_box)[3], ClipMode::intersect);
    // Painted ahead of the text so that it lies behind it, and inside the text's clip box.
    if (opaque_box) fill_rect_with((*opaque_box)[0], (*opaque_box)[1], (*opaque_box)[2], (*opaque_box)[3], back_colour);
    if (!utf8.empty() && !limit_hit) {
        const Pt g = scale(mapping);
        const XForm& w = mapping.world;
        const double k = std::sqrt(std::abs(w.m11 * w.m22 - w.m12 * w.m21));
        RawText raw;
        raw.clip = use_clip();
        raw.at = mapping.device(at.first, at.second);
        // The magnitude and the sign of the font height are kept apart: -20 at a vertical scale of
        // 0.5 gives a height of 10 with `cell` false.
        raw.height = std::abs(font.height) * std::abs(g.second) * k;
        raw.cell = font.height > 0;
        // Escapement turns counter-clockwise; a world transform that turns x towards +y (down
        // the device) turns the text clockwise.
        raw.angle = font.escapement / 10.0 - std::atan2(w.m12, w.m11) * 180 / 3.14159265358979323846;
        raw.dx.reserve(dx.size());
        for (double d : dx) raw.dx.push_back(d * std::abs(g.first) * k);
        raw.align = text_align;
        raw.font = font;
        // Height and escapement already went into raw.height and raw.angle in device terms, so
        // they are cleared in the copied font.
        raw.font.height = 0;
        raw.font.escapement = 0;
        raw.colour = text_colour;
        // Computed while utf8 still holds its bytes, since the string is moved into the record
        // only after admission.
        const std::uint64_t cost = kOpCost * (1 + raw.dx.size()) + raw.text.size() + utf8.size() + raw.font.face.size();
        if (admit(cost)) {
            raw.text = std::move(utf8);
            raws.emplace_back(std::move(raw));
        }
    }
    clip = outer;
}

}  // namespace quirewell::metafile::canvas
