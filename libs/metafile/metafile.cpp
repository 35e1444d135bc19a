/*
 * Recognises a metafile by its first bytes, has the matching reader play it onto a canvas, and
 * converts the result into a picture with its origin at the frame's corner and 32-bit float
 * coordinates. The picture can then be placed into a target rectangle with a crop: items and clip
 * areas go through the same placement, so they stay aligned. Text is laid out last, from a text
 * item, its placed form and the shaped glyphs. Values that are not finite or too large mostly cost
 * the item they belong to, not the whole picture.
 */
#include "metafile/metafile.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/numeric.hpp"
#include "metafile/bytes.hpp"
#include "metafile/emf.hpp"
#include "metafile/wmf.hpp"

namespace quirewell::metafile {
namespace {

using geom::Op;
using geom::Pt;

enum class Kind { none, emf, wmf };

// Each read follows a length test that covers it, so input of any length can be given.
Kind kind_of(std::span<const std::uint8_t> b) {
    if (b.size() < 4) return Kind::none;
    const std::uint32_t w0 = bytes::le32(b.data());
    // A first word of 1 is the type of the header record, which needs the signature at 40 as well.
    // With 44 bytes or more this settles the answer, and the tests below are not reached.
    if (w0 == 1 && b.size() >= 44) return bytes::le32(b.data() + 40) == 0x464D4520 ? Kind::emf : Kind::none;
    if (w0 == 0x9AC6CDD7) return Kind::wmf;
    // A header without the placeable prefix starts with a 16-bit type and its own size in words,
    // so the pair 1 and 9 reads as 0x00090001.
    const std::uint32_t type = w0 & 0xFFFF, words = w0 >> 16;
    if ((type == 1 || type == 2) && words == 9 && b.size() >= 6) {
        const std::uint16_t version = bytes::le16(b.data() + 4);
        if (version == 0x0100 || version == 0x0300) return Kind::wmf;
    }
    return Kind::none;
}

// The frame of the drawing when the reader gave none: the bounds of every finite point.
struct Frame {
    Pt origin, extent, size;
};

std::optional<Frame> bounds_frame(const std::vector<canvas::Raw>& raws) {
    // The bounds start inside out, so the first finite point sets all four.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    bool any = false;
    auto add = [&](Pt p) {
        if (!std::isfinite(p.first) || !std::isfinite(p.second)) return;
        any = true;
        x0 = std::min(x0, p.first);
        y0 = std::min(y0, p.second);
        x1 = std::max(x1, p.first);
        y1 = std::max(y1, p.second);
    };
    for (const auto& raw : raws) {
        if (const auto* path = std::get_if<canvas::RawPath>(&raw)) {
            for (const Op& op : path->ops) {
                // Control points count as well. A cubic lies within the hull of its points, so the
                // frame may be larger than the curve but does not cut it.
                if (op.kind == Op::Cubic)
                    for (const Pt& p : op.p) add(p);
                else if (op.kind != Op::Close)
                    add(op.p[0]);
            }
        } else if (const auto* bm = std::get_if<canvas::RawBitmap>(&raw)) {
            add({bm->x, bm->y});
            // Both corners are added, so a bitmap with a negative width or height is covered too.
            add({bm->x + bm->w, bm->y + bm->h});
        } else {
            // Text adds its reference point alone, as the extent of its glyphs is not known here.
            add(std::get<canvas::RawText>(raw).at);
        }
    }
    if (!any) return std::nullopt;
    // The size equals the extent, which makes the scale in build 1.
    return Frame{{x0, y0}, {x1 - x0, y1 - y0}, {x1 - x0, y1 - y0}};
}

// Tests the value after narrowing: 1e39 is a finite double but becomes infinite as a float.
bool finite_f32(double v) { return std::isfinite(static_cast<float>(v)); }

// A device-space op in picture units; nothing when a coordinate overflows 32-bit floats.
std::optional<Seg> seg(const Op& op, Pt origin, Pt m) {
    Seg s;
    // The cast holds as long as both enums list their kinds in the same order.
    s.kind = static_cast<Seg::Kind>(op.kind);
    const int n = op.kind == Op::Cubic ? 3 : op.kind == Op::Close ? 0 : 1;
    for (int i = 0; i < n; ++i) {
        const double x = (op.p[i].first - origin.first) * m.first, y = (op.p[i].second - origin.second) * m.second;
        if (!finite_f32(x) || !finite_f32(y)) return std::nullopt;
        s.p[i] = {static_cast<float>(x), static_cast<float>(y)};
    }
    return s;
}

// Device-space ops in picture units; nothing when a coordinate overflows 32-bit floats.
std::optional<std::vector<Seg>> segs_of(const std::vector<Op>& ops, Pt origin, Pt m) {
    std::vector<Seg> out;
    out.reserve(ops.size());
    for (const Op& op : ops) {
        auto s = seg(op, origin, m);
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

// A text record in picture units; nothing when a value overflows 32-bit floats.
std::optional<TextItem> text_item(canvas::RawText& raw, Pt origin, Pt m) {
    TextItem it;
    const double x = (raw.at.first - origin.first) * m.first, y = (raw.at.second - origin.second) * m.second;
    const double h = raw.height * std::abs(m.second);
    // The checks come before the text and face are moved out of `raw`, so a refused item is left
    // with its contents.
    if (!finite_f32(x) || !finite_f32(y) || !finite_f32(h) || !finite_f32(raw.angle)) return std::nullopt;
    it.clip = raw.clip;
    it.x = float(x);
    it.y = float(y);
    it.height = float(h);
    it.cell = raw.cell;
    it.angle = float(raw.angle);
    it.dx.reserve(raw.dx.size());
    for (double d : raw.dx) {
        // Advances scale with the horizontal factor and the height with the vertical one, so an
        // unequal scale changes their ratio.
        const double v = d * std::abs(m.first);
        if (!finite_f32(v)) return std::nullopt;
        it.dx.push_back(float(v));
    }
    it.align = raw.align;
    it.text = std::move(raw.text);
    it.face = std::move(raw.font.face);
    it.weight = raw.font.weight;
    it.italic = raw.font.italic;
    it.underline = raw.font.underline;
    it.strike = raw.font.strike;
    it.colour = raw.colour;
    return it;
}

Picture build(std::vector<canvas::Raw> raws, const std::vector<canvas::ClipArea>& clips, Pt origin, Pt extent,
              Pt natural) {
    // Device units to picture units: an extent of 400 pixels with a natural width of 283.46 points
    // gives about 0.709. An extent of zero, as when all points share one x, gives 1 to avoid
    // dividing by zero.
    const Pt m{extent.first > 0 ? natural.first / extent.first : 1,
               extent.second > 0 ? natural.second / extent.second : 1};
    // A stroke has one width for both directions, so it is scaled by the average of the two
    // factors.
    const double mean = (m.first + m.second) / 2;
    const double diagonal = std::sqrt(natural.first * natural.first + natural.second * natural.second);
    Picture pic;
    pic.size = {finite_f32(natural.first) ? float(natural.first) : 0.0f,
                finite_f32(natural.second) ? float(natural.second) : 0.0f};
    pic.items.reserve(raws.size());
    pic.clips.reserve(clips.size());
    for (const auto& area : clips) {
        Clip clip;
        for (const auto& path : area)
            // A path that cannot be placed keeps nothing out.
            if (auto segs = segs_of(path.ops, origin, m))
                clip.push_back(ClipPath{std::move(*segs), path.even_odd, path.outside});
        // An area is pushed even when all its paths were dropped, so the list keeps the order and
        // length of the canvas's list and the `clip` values copied into the items still match it.
        pic.clips.push_back(std::move(clip));
    }
    for (auto& raw : raws) {
        if (auto* tx = std::get_if<canvas::RawText>(&raw)) {
            if (auto it = text_item(*tx, origin, m)) pic.items.emplace_back(std::move(*it));
            continue;
        }
        if (auto* bm = std::get_if<canvas::RawBitmap>(&raw)) {
            const double v[4] = {(bm->x - origin.first) * m.first, (bm->y - origin.second) * m.second, bm->w * m.first,
                                 bm->h * m.second};
            // One value out of range drops the bitmap; the items after it are still built.
            if (!std::all_of(v, v + 4, finite_f32)) continue;
            BitmapItem it;
            it.clip = bm->clip;
            it.width = bm->image.width;
            it.height = bm->image.height;
            it.x = float(v[0]);
            it.y = float(v[1]);
            it.w = float(v[2]);
            it.h = float(v[3]);
            it.rgba = std::move(bm->image.rgba);
            pic.items.emplace_back(std::move(it));
            continue;
        }
        auto& path = std::get<canvas::RawPath>(raw);
        auto segs = segs_of(path.ops, origin, m);
        // A single op, such as a lone move, draws nothing.
        if (!segs || segs->size() < 2) continue;
        PathItem it;
        it.clip = path.clip;
        it.segs = std::move(*segs);
        if (path.stroke) {
            double w = path.stroke->width * mean;
            // A pen wider than the picture's diagonal gains nothing, so the width is capped there.
            // The NaN test leaves the width as it is when there is no usable diagonal.
            if (!std::isnan(diagonal)) w = std::min(w, diagonal);
            // A width that does not fit a float costs the path its stroke; the fill stays.
            if (finite_f32(w)) it.stroke = Stroke{path.stroke->colour, float(w)};
        }
        it.fill = path.fill;
        it.fill_colour = path.fill_colour;
        it.even_odd = path.even_odd;
        pic.items.emplace_back(std::move(it));
    }
    return pic;
}

// The exact bounds of a path (cubic extrema included); nothing without points.
std::optional<std::array<double, 4>> path_bounds(const std::vector<Op>& path) {
    double b[4] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    bool any = false;
    auto add = [&](Pt p) {
        any = true;
        b[0] = std::min(b[0], p.first);
        b[1] = std::min(b[1], p.second);
        b[2] = std::max(b[2], p.first);
        b[3] = std::max(b[3], p.second);
        // std::min and std::max would pass over a NaN and report plausible bounds. Once b[0] is
        // NaN it stays so, because later comparisons with it are false, and the caller's range
        // test then drops the path.
        if (std::isnan(p.first) || std::isnan(p.second)) b[0] = std::numeric_limits<double>::quiet_NaN();
    };
    // Close does not move `cur` back to the start of the figure. That suits the paths passed in,
    // since place::bez puts a move before whatever follows a close.
    Pt cur{0, 0};
    for (const Op& op : path) {
        switch (op.kind) {
        case Op::Move:
        case Op::Line:
            add(op.p[0]);
            cur = op.p[0];
            break;
        case Op::Cubic: {
            add(op.p[2]);
            // Extrema of each coordinate where the derivative vanishes.
            for (int axis = 0; axis < 2; ++axis) {
                auto c = [&](const Pt& p) { return axis == 0 ? p.first : p.second; };
                const double p0 = c(cur), p1 = c(op.p[0]), p2 = c(op.p[1]), p3 = c(op.p[2]);
                // Coefficients of the derivative divided by 3: a·t² + bb·t + cc. For 0, 1, 1, 0
                // they are 0, −2 and 1.
                const double a = -p0 + 3 * p1 - 3 * p2 + p3, bb = 2 * (p0 - 2 * p1 + p2), cc = p1 - p0;
                double ts[2];
                int n = 0;
                // Without a quadratic term the root is −cc / bb, 0.5 in that example, where the
                // curve reaches 0.75. This branch also avoids the division by 2a.
                if (std::abs(a) < 1e-12) {
                    if (std::abs(bb) > 1e-12) ts[n++] = -cc / bb;
                } else {
                    const double disc = bb * bb - 4 * a * cc;
                    if (disc >= 0) {
                        const double sq = std::sqrt(disc);
                        ts[n++] = (-bb + sq) / (2 * a);
                        ts[n++] = (-bb - sq) / (2 * a);
                    }
                }
                for (int i = 0; i < n; ++i) {
                    const double t = ts[i];
                    // The ends are added elsewhere, so only roots strictly inside the curve
                    // matter; written this way the test rejects NaN too.
                    if (!(t > 0 && t < 1)) continue;
                    const double u = 1 - t;
                    const double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                    // The other coordinate repeats a bound already held, so this widens a single
                    // axis.
                    add(axis == 0 ? Pt{v, b[1]} : Pt{b[0], v});
                }
            }
            cur = op.p[2];
            break;
        }
        case Op::Close:
            break;
        }
    }
    if (!any) return std::nullopt;
    return std::array<double, 4>{b[0], b[1], b[2], b[3]};
}

// Keeps placed coordinates below a million in magnitude, whatever the target.
bool within(double v) { return std::isfinite(v) && std::abs(v) < 1000000; }

}  // namespace

bool is_metafile(std::span<const std::uint8_t> bytes) { return kind_of(bytes) != Kind::none; }

std::optional<Picture> parse(std::span<const std::uint8_t> bytes) {
    std::optional<canvas::Parsed> parsed;
    switch (kind_of(bytes)) {
    case Kind::emf:
        parsed = emf::parse(bytes);
        break;
    case Kind::wmf:
        parsed = wmf::parse(bytes);
        break;
    case Kind::none:
        return std::nullopt;
    }
    if (!parsed) return std::nullopt;
    auto& raws = parsed->canvas.raws;
    const Pt o = parsed->origin, e = parsed->extent;
    // A frame that is missing, not finite or without area falls through to the bounds of what was
    // drawn.
    const bool usable = parsed->kind != canvas::FrameKind::Bounds && std::isfinite(o.first) &&
                        std::isfinite(o.second) && std::isfinite(e.first) && std::isfinite(e.second) && e.first > 0 &&
                        e.second > 0;
    if (usable) {
        // A Points frame brings its physical size. A Device frame has none, so its extent is the
        // size and the scale is 1.
        const Pt natural = parsed->kind == canvas::FrameKind::Points ? parsed->size_points : e;
        return build(std::move(raws), parsed->canvas.clips, o, e, natural);
    }
    auto frame = raws.empty() ? std::nullopt : bounds_frame(raws);
    // A file that was read but drew nothing with finite points gives an empty picture, distinct
    // from the empty optional for a file that was refused.
    if (!frame) return Picture{};
    return build(std::move(raws), parsed->canvas.clips, frame->origin, frame->extent, frame->size);
}

// Makes each sub-path begin with a move. A line or cubic after a close starts again at the start
// of the closed figure: move A, line B, close, line C becomes move A, line B, close, move A, line
// C. A close with nothing open is dropped, and a path without a first move starts at the origin.
std::vector<Op> place::bez(std::span<const Seg> segs) {
    std::vector<Op> out;
    out.reserve(segs.size() + 1);
    Pt start{0, 0};
    bool open = false;
    auto pt = [](const std::array<float, 2>& p) { return Pt{p[0], p[1]}; };
    for (const Seg& s : segs) {
        switch (s.kind) {
        case Seg::Move:
            start = pt(s.p[0]);
            out.push_back(Op::move(start));
            open = true;
            break;
        case Seg::Line:
        case Seg::Cubic:
            if (!open) out.push_back(Op::move(start));
            out.push_back(s.kind == Seg::Line ? Op::line(pt(s.p[0])) : Op::cubic(pt(s.p[0]), pt(s.p[1]), pt(s.p[2])));
            open = true;
            break;
        case Seg::Close:
            if (open) out.push_back(Op::close());
            open = false;
            break;
        }
    }
    return out;
}

namespace {

// Where picture units land in a target: p ↦ (tx + sx·p.x, ty + sy·p.y).
struct Placement {
    double sx = 0, sy = 0, tx = 0, ty = 0;
    Pt map(Pt p) const { return {tx + sx * p.first, ty + sy * p.second}; }
};

std::optional<Placement> placement(const std::array<float, 2>& size, std::array<double, 4> target,
                                   std::array<float, 4> crop) {
    // The crop holds the fractions cut off at the left, top, right and bottom; values that are not
    // finite count as no crop.
    for (float& c : crop) c = std::isfinite(c) ? std::clamp(c, 0.0f, 0.95f) : 0.0f;
    // At least a twentieth of each direction stays visible, so opposite crops that add up to 1 or
    // more cannot make the scale infinite or negative.
    const double vx = std::max(1.0 - crop[0] - crop[2], 0.05), vy = std::max(1.0 - crop[1] - crop[3], 0.05);
    // The visible part fills the target: a picture 100 wide, half of it cropped on the left, in a
    // target from 0 to 200 gives sx = 200 / (0.5 × 100) = 4 and tx = −200, so x = 50 lands on 0
    // and x = 100 on 200.
    const double sx = (target[2] - target[0]) / (vx * size[0]), sy = (target[3] - target[1]) / (vy * size[1]);
    // An empty picture size or an empty or reversed target ends here, and both callers then return
    // nothing.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0)) return std::nullopt;
    return Placement{sx, sy, target[0] - crop[0] * size[0] * sx, target[1] - crop[1] * size[1] * sy};
}

// bez runs first so that the moves it adds are mapped with the rest.
std::vector<Op> placed_path(std::span<const Seg> segs, const Placement& pl) {
    std::vector<Op> path = place::bez(segs);
    for (Op& op : path) {
        const int n = op.kind == Op::Cubic ? 3 : op.kind == Op::Close ? 0 : 1;
        for (int k = 0; k < n; ++k) op.p[k] = pl.map(op.p[k]);
    }
    return path;
}

}  // namespace

std::vector<PlacedItem> Picture::place(std::array<double, 4> target, std::array<float, 4> crop) const {
    const auto pl = placement(size, target, crop);
    if (!pl) return {};
    if (items.empty()) return {};
    const double mean = (pl->sx + pl->sy) / 2;
    std::vector<PlacedItem> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (const auto* bm = std::get_if<BitmapItem>(&items[i])) {
            // Widened to double before adding, so that x + w is not rounded to a float.
            const Pt a = pl->map({bm->x, bm->y}), b = pl->map({double(bm->x) + bm->w, double(bm->y) + bm->h});
            // The corners are sorted, so the rectangle has x0 ≤ x1 and y0 ≤ y1 even for a negative
            // width or height. The pixels stay in the picture's item, which is found again through
            // the index i.
            const PlacedImage im{{std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
                                  std::max(a.second, b.second)},
                                 i,
                                 bm->clip};
            const auto& [x0, y0, x1, y1] = im.rect;
            // Bitmaps thinner than a millionth of a unit are left out along with those too far
            // away.
            if (within(x0) && within(y0) && within(x1) && within(y1) && x1 - x0 > 0.000001 && y1 - y0 > 0.000001)
                out.emplace_back(im);
            continue;
        }
        if (const auto* tx = std::get_if<TextItem>(&items[i])) {
            const Pt at = pl->map({tx->x, tx->y});
            // The height follows the vertical scale, and sx / sy records how much wider the text
            // must be drawn; lay_out_text uses both.
            PlacedText pt{at.first, at.second, tx->height * pl->sy, pl->sx / pl->sy, {}, i, tx->clip};
            if (!within(pt.x) || !within(pt.y) || !within(pt.height)) continue;
            pt.dx.reserve(tx->dx.size());
            for (float d : tx->dx) pt.dx.push_back(d * pl->sx);
            out.emplace_back(std::move(pt));
            continue;
        }
        const auto& p = std::get<PathItem>(items[i]);
        PlacedPath pp;
        pp.clip = p.clip;
        pp.path = placed_path(p.segs, *pl);
        auto bounds = path_bounds(pp.path);
        // A path with one coordinate out of range is dropped whole, unlike a clip path, whose
        // points are pulled in.
        if (!bounds || !std::all_of(bounds->begin(), bounds->end(), within)) continue;
        if (p.stroke) pp.stroke = canvas::Stroke{p.stroke->colour, p.stroke->width * mean};
        pp.fill = p.fill;
        pp.fill_colour = p.fill_colour;
        pp.even_odd = p.even_odd;
        out.emplace_back(std::move(pp));
    }
    return out;
}

std::vector<std::vector<PlacedClipPath>> Picture::place_clips(std::array<double, 4> target,
                                                              std::array<float, 4> crop) const {
    const auto pl = placement(size, target, crop);
    if (!pl) return {};
    std::vector<std::vector<PlacedClipPath>> out;
    out.reserve(clips.size());
    for (const Clip& clip : clips) {
        std::vector<PlacedClipPath> area;
        for (const ClipPath& cp : clip) {
            // Clip paths are kept even with extreme points, and an area is pushed for each clip,
            // so the result lines up with the picture's list.
            PlacedClipPath p{placed_path(cp.segs, *pl), cp.even_odd, cp.outside};
            // Far-away points are pulled in so that back ends keep their precision.
            for (Op& op : p.path)
                for (auto& q : op.p) {
                    q.first = std::isfinite(q.first) ? std::clamp(q.first, -1e6, 1e6) : 0;
                    q.second = std::isfinite(q.second) ? std::clamp(q.second, -1e6, 1e6) : 0;
                }
            area.push_back(std::move(p));
        }
        out.push_back(std::move(area));
    }
    return out;
}

std::optional<TextLayout> lay_out_text(const TextItem& item, const PlacedText& placed,
                                       std::span<const TextGlyph> glyphs, std::uint32_t chars, double ascent,
                                       double descent) {
    TextLayout out;
    double em = placed.height;
    // A cell height spans ascent and descent: 12 with 0.9 and 0.3 gives an em of 10. The floor
    // keeps fonts without metrics from dividing by zero.
    if (item.cell) em /= std::max(ascent + descent, 0.01);
    // Written so that NaN also gets the default; an infinite size is refused below.
    if (!(em > 0)) em = 10;  // the default font of a device context
    if (!std::isfinite(em) || em > 100000) return std::nullopt;
    out.em = em;
    const double ws = std::isfinite(placed.width_scale) && placed.width_scale > 0 ? placed.width_scale : 1;
    // Pen position of each character (unstretched) when the file gives every advance.
    const bool fixed = chars > 0 && placed.dx.size() == chars;
    std::vector<double> pen_at;
    if (fixed) {
        pen_at.reserve(chars + 1);
        double x = 0;
        for (double d : placed.dx) {
            pen_at.push_back(x);
            // The placed advances carry the horizontal scale, and the frame applies `ws` again. An
            // advance of 10 at sx = 2, sy = 1 arrives as 20, is laid out as 10 and is drawn 20
            // wide.
            x += std::isfinite(d) ? d / ws : 0;
        }
        // One entry more than characters: the last is the total advance, which gives the width and
        // serves glyphs whose character index is past the end.
        pen_at.push_back(x);
    }
    using base::finite_or_zero;
    out.at.reserve(glyphs.size());
    double pen = 0;
    std::uint32_t cluster_ch = UINT32_MAX;
    double cluster_x = 0;
    for (const TextGlyph& g : glyphs) {
        if (fixed) {
            // Consecutive glyphs of one character share its pen position and are set after one
            // another from there, so the file's advance applies once to the group.
            if (g.ch != cluster_ch) cluster_ch = g.ch, cluster_x = 0;
            const double base = g.ch < pen_at.size() ? pen_at[g.ch] : pen_at.back();
            out.at.push_back({base + (cluster_x + finite_or_zero(g.dx)) * em, -finite_or_zero(g.dy) * em});
            cluster_x += finite_or_zero(g.adv);
        } else {
            // Offsets and advances are in ems. dy is negated because y grows downwards here.
            out.at.push_back({pen + finite_or_zero(g.dx) * em, -finite_or_zero(g.dy) * em});
            pen += finite_or_zero(g.adv) * em;
        }
    }
    out.width = fixed ? pen_at.back() : pen;
    double ox = 0, oy = 0;
    // In the GDI alignment bits centre contains right, and baseline contains bottom, so the larger
    // mask is compared in full and tested first.
    if ((item.align & kAlignCenter) == kAlignCenter)
        ox = -out.width / 2;
    else if (item.align & kAlignRight)
        ox = -out.width;
    if ((item.align & kAlignBaseline) == kAlignBaseline)
        oy = 0;
    else if (item.align & kAlignBottom)
        oy = -descent * em;
    else
        oy = ascent * em;
    // Counter-clockwise on a target whose y grows downwards.
    const double rad = finite_or_zero(item.angle) * std::numbers::pi / 180;
    const double cs = std::cos(rad), sn = std::sin(rad);
    // The matrix maps (x, y) to (a·x + c·y + e, b·x + d·y + f). The alignment shift goes through
    // the same stretch and rotation, so text turns about its reference point: at 90 degrees with
    // ws = 1 the baseline runs straight up.
    out.frame = {cs * ws, -sn * ws, sn, cs, placed.x + cs * ws * ox + sn * oy, placed.y - sn * ws * ox + cs * oy};
    if (!std::all_of(out.frame.begin(), out.frame.end(), [](double v) { return std::isfinite(v); }))
        return std::nullopt;
    if ((item.underline || item.strike) && out.width > 0) {
        // The lines are boxes in the layout's own space, before the frame, with the baseline at y
        // = 0: an em of 18 gives a thickness of 1 and an underline from 2.16 to 3.16.
        const double th = std::max(em / 18, 0.05);
        if (item.underline) out.lines.push_back({0, 0.12 * em, out.width, 0.12 * em + th});
        if (item.strike) out.lines.push_back({0, -0.28 * em, out.width, -0.28 * em + th});
    }
    return out;
}

}  // namespace quirewell::metafile
