/*
 * Builds drawables from a font's colour glyphs and paints them on a Cairo context. drawable rounds
 * the pixel size to a bucket, looks in a process-wide cache guarded by a mutex and on a miss calls
 * build, which gives either a bitmap or a list of paint operations. draw then scales the bitmap
 * into its rectangle, or runs the operations in order with a stack of transforms and nested Cairo
 * groups. Brushes become Cairo sources through source_of in the transform then in force, so the
 * text colour is applied at drawing time and is not part of the cache key.
 */
#include "render/color_glyph.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <cairo.h>

#include "picture/picture.hpp"
#include "render/cairo_path.hpp"
#include "render/draw.hpp"

namespace quirewell::render::color_glyph {

// Steps the tests reach as well (declared again in them).
namespace detail {
// A bitmap glyph as a drawable: strike pixels kept premultiplied, a PNG decoded within the
// record's size; none when the sizes are impossible or the picture does not decode. The bitmap
// step of `build`: no font on the machine has BGRA strikes or a bad PNG header.
std::optional<Drawable> from_bitmap(const fonts::color::ColorForm::Png& png);
std::optional<Drawable> from_bitmap(const fonts::color::ColorForm::Bgra& bgra);
struct CacheStats {
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
};
// What the process-wide cache holds now, which nothing drawn shows.
CacheStats cache_stats();
}  // namespace detail
using detail::from_bitmap;

namespace {

// Either bound, entries or estimated bytes, empties the whole cache when the next drawable would
// pass it.
constexpr std::size_t kMaxEntries = 4096;
constexpr std::uint64_t kMaxBytes = 67108864;

// The map and the byte count belong together and are touched with mu held. A null drawable is a
// valid entry: it records that nothing could be built for that key.
struct Cache {
    std::mutex mu;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, DrawablePtr> map;
    std::uint64_t bytes = 0;
};
Cache& cache() {
    // Allocated once and never deleted, so drawing that still runs while the process shuts down
    // does not meet a destroyed mutex or map.
    static auto* c = new Cache();
    return *c;
}

// An estimate: 64 bytes for the entry, plus 4 per pixel or 64 per operation. A 128 by 128 bitmap
// costs 65,600, so 1,023 of them fit in kMaxBytes; ten operations cost 704. The outlines inside
// operations are not counted.
std::uint64_t cost_of(const DrawablePtr& d) {
    std::uint64_t c = 64;
    if (!d) return c;
    if (const auto* b = std::get_if<Bitmap>(d.get())) {
        if (b->pixmap) c += 4ull * b->pixmap->width * b->pixmap->height;
    } else {
        c += 64ull * std::get<Paint>(*d).ops.size();
    }
    return c;
}

// Replaces the context's matrix instead of multiplying into it, so the transform passed must lead
// all the way to device space.
void set_matrix(cairo_t* cr, const Affine& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
    cairo_set_matrix(cr, &cm);
}

cairo_operator_t op_of(std::uint8_t mode) {
    // The mode number is the index, so the order of the entries is part of their meaning. A number
    // past the table falls back to plain drawing over.
    static const cairo_operator_t table[28] = {CAIRO_OPERATOR_CLEAR,      CAIRO_OPERATOR_SOURCE,
                                               CAIRO_OPERATOR_DEST,       CAIRO_OPERATOR_OVER,
                                               CAIRO_OPERATOR_DEST_OVER,  CAIRO_OPERATOR_IN,
                                               CAIRO_OPERATOR_DEST_IN,    CAIRO_OPERATOR_OUT,
                                               CAIRO_OPERATOR_DEST_OUT,   CAIRO_OPERATOR_ATOP,
                                               CAIRO_OPERATOR_DEST_ATOP,  CAIRO_OPERATOR_XOR,
                                               CAIRO_OPERATOR_ADD,        CAIRO_OPERATOR_SCREEN,
                                               CAIRO_OPERATOR_OVERLAY,    CAIRO_OPERATOR_DARKEN,
                                               CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE,
                                               CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT,
                                               CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_DIFFERENCE,
                                               CAIRO_OPERATOR_EXCLUSION,  CAIRO_OPERATOR_MULTIPLY,
                                               CAIRO_OPERATOR_HSL_HUE,    CAIRO_OPERATOR_HSL_SATURATION,
                                               CAIRO_OPERATOR_HSL_COLOR,  CAIRO_OPERATOR_HSL_LUMINOSITY};
    return mode < 28 ? table[mode] : CAIRO_OPERATOR_OVER;
}

struct Rgbaf {
    double r, g, b, a;
};

// A palette colour is scaled from bytes to 0..1. A foreground entry takes the text colour and
// multiplies the alphas: 0.5 on a text alpha of 0.8 gives 0.4. An alpha that is not finite counts
// as 1.
Rgbaf resolve(const fonts::color::GlyphColor& c, const Foreground& fg) {
    if (const auto* rgba = std::get_if<fonts::color::Rgba>(&c))
        return {rgba->r / 255.0, rgba->g / 255.0, rgba->b / 255.0, rgba->a / 255.0};
    float a = std::get<fonts::color::Foreground>(c).alpha;
    double k = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0;
    return {fg[0], fg[1], fg[2], fg[3] * k};
}

constexpr double kFar = 1e7;        // coordinates, radii and angles at or beyond this are refused
constexpr double kStopLimit = 1e6;  // stop offsets are clamped to ±this

bool usable(double v) { return std::isfinite(v) && std::abs(v) < kFar; }

struct ResolvedStop {
    double t;
    Rgbaf c;
};

// The stops in their given order, offsets clamped, colours resolved.
std::vector<ResolvedStop> resolve_stops(const std::vector<fonts::color::Stop>& stops, const Foreground& fg) {
    std::vector<ResolvedStop> out;
    out.reserve(stops.size());
    for (const auto& s : stops) {
        // An offset that is not finite becomes 0, as it could be neither ordered nor clamped.
        const double t = std::isfinite(s.offset) ? std::clamp(double(s.offset), -kStopLimit, kStopLimit) : 0.0;
        out.push_back({t, resolve(s.color, fg)});
    }
    return out;
}

// The lowest and highest offset of the stops.
std::pair<double, double> stop_range(const std::vector<ResolvedStop>& stops) {
    // Needs at least one stop; source_of returns before this for an empty list.
    double lo = stops.front().t, hi = stops.front().t;
    for (const auto& s : stops) lo = std::min(lo, s.t), hi = std::max(hi, s.t);
    return {lo, hi};
}

// Adds the stops to a pattern whose geometry already spans the offsets lo..hi (so they land in
// Cairo's 0..1), with the extend mode.
void add_stops(cairo_pattern_t* pat, const std::vector<ResolvedStop>& stops, double lo, double hi,
               std::uint8_t extend) {
    const double span = hi - lo;
    for (const auto& s : stops) {
        // With stops from 0.25 to 0.75, the offset 0.5 lands at 0.5 and 0.75 at 1. When all
        // offsets are equal they go to 0 instead of dividing by 0. The clamp also catches stops
        // outside a range that a radial brush has narrowed.
        const double off = span > 0 ? std::clamp((s.t - lo) / span, 0.0, 1.0) : 0.0;
        cairo_pattern_add_color_stop_rgba(pat, off, s.c.r, s.c.g, s.c.b, s.c.a);
    }
    cairo_pattern_set_extend(pat, extend == 1   ? CAIRO_EXTEND_REPEAT
                                  : extend == 2 ? CAIRO_EXTEND_REFLECT
                                                : CAIRO_EXTEND_PAD);
}

// The colour of a colour line at offset t: the extend mode applied over the stops' range, then
// linear interpolation between the neighbouring stops (sorted by offset).
Rgbaf colour_at(const std::vector<ResolvedStop>& sorted, double t, std::uint8_t extend) {
    // Expects a sorted list with at least one stop.
    const double lo = sorted.front().t, hi = sorted.back().t, span = hi - lo;
    if (span > 0 && extend == 1) {
        // The inner fmod can be negative, so span is added and the remainder taken again. With
        // stops over 0..1, an offset of -0.25 becomes 0.75.
        t = lo + std::fmod(std::fmod(t - lo, span) + span, span);
    } else if (span > 0 && extend == 2) {
        // A reflected line repeats after two spans, the second run backwards: over 0..1 an offset
        // of 1.25 becomes 0.75.
        double u = std::fmod(std::fmod(t - lo, 2 * span) + 2 * span, 2 * span);
        t = lo + (u > span ? 2 * span - u : u);
    }
    if (t <= lo) return sorted.front().c;
    if (t >= hi) return sorted.back().c;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        const auto& a = sorted[i];
        const auto& b = sorted[i + 1];
        if (t < a.t || t > b.t) continue;
        // Two stops at one offset give no width to interpolate over; the later one's colour is
        // taken.
        const double k = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0;
        return {a.c.r + (b.c.r - a.c.r) * k, a.c.g + (b.c.g - a.c.g) * k, a.c.b + (b.c.b - a.c.b) * k,
                a.c.a + (b.c.a - a.c.a) * k};
    }
    return sorted.back().c;
}

// Cairo has no sweep (conic) gradient: it is drawn as a mesh of thin wedges around the centre,
// reaching `radius`, cut at every multiple of 5 degrees and at every angle where a stop falls
// so that hard stops stay hard. Angles in degrees, counter-clockwise in the op list's y-up space.
cairo_pattern_t* sweep_mesh(const fonts::color::Sweep& br, std::vector<ResolvedStop> stops, double start, double end,
                            double radius) {
    // colour_at needs sorted stops. The sort is stable so that stops sharing an offset keep their
    // given order, which decides the colour on each side of a hard edge.
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    std::vector<double> cuts;
    for (int i = 0; i <= 72; ++i) cuts.push_back(5.0 * i);
    const double turn = end - start;
    const auto [lo, hi] = std::pair{stops.front().t, stops.back().t};
    const double span = hi - lo;
    // Where the colour line's stops fall on the circle; repeated and reflected lines repeat them.
    constexpr std::size_t kMaxCuts = 4096;
    // Turns an offset into an angle: from 90 to 270 degrees, the offset 0.5 falls at 180. The ends
    // 0 and 360 are in the list already, and angles beyond them lie outside the circle drawn.
    auto add_cut = [&](double t) {
        const double deg = start + t * turn;
        if (deg > 0 && deg < 360) cuts.push_back(deg);
    };
    // A padded line passes its stops once, and a span of 0 has no period to repeat, so one round
    // of cuts does for both.
    if (br.extend == 0 || span <= 0) {
        // The next condition holds if the repeated stops make fewer than about kMaxCuts cuts. Two
        // stops repeating every 0.1 degrees would make 7,200, so that line gets the 5-degree cuts
        // alone.
        for (const auto& s : stops) add_cut(s.t);
    } else if (std::abs(span * turn) * kMaxCuts > 360.0 * double(stops.size())) {
        // Offsets of the circle's ends: the periods between them, each holding every stop.
        const double ta = (0 - start) / turn, tb = (360 - start) / turn;
        // From 0 to 90 degrees with stops over 0..1, the circle spans the offsets 0 to 4, so k
        // runs from -1 to 4 and adds cuts at 90, 180 and 270. Periods reaching past the circle do
        // no harm, as add_cut drops their angles.
        const double k0 = std::floor((std::min(ta, tb) - lo) / span) - 1,
                     k1 = std::ceil((std::max(ta, tb) - lo) / span);
        for (double k = k0; k <= k1; ++k)
            for (const auto& s : stops) {
                // Every odd period of a reflected line runs backwards, so its stops are measured
                // from the high end, matching the folding in colour_at.
                const bool mirrored = br.extend == 2 && std::fmod(std::abs(k), 2.0) == 1.0;
                add_cut(lo + k * span + (mirrored ? hi - s.t : s.t - lo));
            }
    }
    std::sort(cuts.begin(), cuts.end());
    // A stop on a multiple of 5 degrees gives the same angle twice, which would make a wedge of no
    // width.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    auto colour = [&](double deg) { return colour_at(stops, (deg - start) / turn, br.extend); };
    cairo_pattern_t* pat = cairo_pattern_create_mesh();
    const double cx = br.center.x, cy = br.center.y;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double d0 = cuts[i], d1 = cuts[i + 1], eps = (d1 - d0) * 1e-6;
        const double r0 = d0 * M_PI / 180, r1 = d1 * M_PI / 180;
        // The colours just inside the wedge, so that a stop on its edge shows its own side.
        const Rgbaf ca = colour(d0 + eps), cb = colour(d1 - eps);
        cairo_mesh_pattern_begin_patch(pat);
        cairo_mesh_pattern_move_to(pat, cx, cy);
        cairo_mesh_pattern_line_to(pat, cx + radius * std::cos(r0), cy + radius * std::sin(r0));
        cairo_mesh_pattern_line_to(pat, cx + radius * std::cos(r1), cy + radius * std::sin(r1));
        cairo_mesh_pattern_line_to(pat, cx, cy);
        for (int k = 0; k < 4; ++k) {
            const Rgbaf& c = k == 2 ? cb : ca;
            cairo_mesh_pattern_set_corner_color_rgba(pat, k, c.r, c.g, c.b, c.a);
        }
        cairo_mesh_pattern_end_patch(pat);
    }
    return pat;
}

// What one fill paints: a pattern, a plain colour, or nothing.
struct FillSource {
    // Whoever receives the source owns the pattern and has to destroy it; draw does so once the
    // pattern is set.
    cairo_pattern_t* pattern = nullptr;
    std::optional<Rgbaf> colour;
    bool empty() const { return !pattern && !colour; }
};

// The paint of a brush in the current space; `corners` are the four corners of the area to fill
// there (a sweep reaches all of them).
FillSource source_of(const fonts::color::Brush& brush, const Foreground& fg,
                     const std::array<std::pair<double, double>, 4>& corners) {
    namespace fc = fonts::color;
    if (const auto* solid = std::get_if<fc::Solid>(&brush)) return {nullptr, resolve(solid->color, fg)};
    // Solid brushes have returned already. Their branch exists because the visitor must compile
    // for each brush type, and the static list keeps the returned reference valid.
    const auto& raw = std::visit(
        [](const auto& b) -> const std::vector<fc::Stop>& {
            if constexpr (std::is_same_v<std::decay_t<decltype(b)>, fc::Solid>) {
                static const std::vector<fc::Stop> none;
                return none;
            } else {
                return b.stops;
            }
        },
        brush);
    if (const auto* br = std::get_if<fc::Linear>(&brush)) {
        for (double v : {br->p0.x, br->p0.y, br->p1.x, br->p1.y})
            if (!usable(v)) return {};
    } else if (const auto* br = std::get_if<fc::Radial>(&brush)) {
        // A radial brush with unusable geometry falls back to the colour of its last stop, while a
        // linear or sweep brush in that state paints nothing.
        bool ok = br->r1 > 0;
        for (double v : {br->c0.x, br->c0.y, br->c1.x, br->c1.y, double(br->r0), double(br->r1)}) ok = ok && usable(v);
        if (!ok) {
            if (raw.empty()) return {};
            return {nullptr, resolve(raw.back().color, fg)};
        }
    } else if (const auto* br = std::get_if<fc::Sweep>(&brush)) {
        for (double v : {br->center.x, br->center.y, double(br->start_angle), double(br->end_angle)})
            if (!usable(v)) return {};
        // A repeated or reflected sweep over no angle has no period and paints nothing. With any
        // other extend value it goes on as a hard edge.
        if (br->start_angle == br->end_angle && br->extend != 0 && br->extend <= 2) return {};
    }
    if (raw.empty()) return {};
    auto stops = resolve_stops(raw, fg);
    if (stops.size() == 1) return {nullptr, stops.front().c};
    auto [lo, hi] = stop_range(stops);
    if (const auto* br = std::get_if<fc::Linear>(&brush)) {
        // Cairo keeps stops within 0..1: the line is stretched over the stops' range instead.
        const double dx = br->p1.x - br->p0.x, dy = br->p1.y - br->p0.y;
        // For a line from x = 0 to x = 100 with stops from 0.25 to 0.75, the pattern runs from 25
        // to 75. Repeating and reflecting thus keep the period that the stops set.
        auto* pat =
            cairo_pattern_create_linear(br->p0.x + lo * dx, br->p0.y + lo * dy, br->p0.x + hi * dx, br->p0.y + hi * dy);
        add_stops(pat, stops, lo, hi, br->extend);
        return {pat, std::nullopt};
    }
    if (const auto* br = std::get_if<fc::Radial>(&brush)) {
        const double r0 = std::max(0.0f, br->r0), r1 = br->r1, dr = r1 - r0;
        // The circles interpolate with the offset; below the offset where the radius reaches 0
        // there is nothing to draw, so the range starts there at the lowest.
        if (dr > 0) lo = std::max(lo, -r0 / dr);
        // For radii 30 and 10 the radius reaches 0 at the offset 30 / 20 = 1.5, so the range ends
        // there at the highest.
        if (dr < 0) hi = std::min(hi, r0 / -dr);
        if (!(hi > lo)) return {nullptr, stops.back().c};
        auto at = [&](double t, double a, double b) { return a + t * (b - a); };
        auto* pat = cairo_pattern_create_radial(at(lo, br->c0.x, br->c1.x), at(lo, br->c0.y, br->c1.y),
                                                std::max(0.0, at(lo, r0, r1)), at(hi, br->c0.x, br->c1.x),
                                                at(hi, br->c0.y, br->c1.y), std::max(0.0, at(hi, r0, r1)));
        add_stops(pat, stops, lo, hi, br->extend);
        return {pat, std::nullopt};
    }
    const auto& br = std::get<fc::Sweep>(brush);
    const double start = br.start_angle;
    // A hundredth of a degree stands for an equal start and end, since the angles are turned into
    // offsets by dividing by the difference.
    const double end = br.start_angle == br.end_angle ? start + 0.01 : double(br.end_angle);
    double radius = 1;
    for (const auto& [x, y] : corners) radius = std::max(radius, std::hypot(x - br.center.x, y - br.center.y));
    if (!std::isfinite(radius) || radius >= kFar) return {};
    // The outer sides of the wedges are straight and run slightly inside the circle, up to about
    // 0.1 percent for 5 degrees. The added 5 percent and one unit keep the corners covered.
    return {sweep_mesh(br, std::move(stops), start, end, radius * 1.05 + 1), std::nullopt};
}

}  // namespace

namespace detail {

// The power of two (1..4,096) at or above the pixel size; 64 when it is not finite.
std::uint32_t size_bucket(double pixel_size) {
    if (!std::isfinite(pixel_size)) return 64;
    // Clamped before rounding up, so the loop ends at 4,096 at the latest. A size of 33.2 becomes
    // 34 and then the bucket 64, while 32 stays 32.
    double s = std::ceil(std::min(std::max(pixel_size, 1.0), 4096.0));
    std::uint32_t b = 1;
    while (b < s) b <<= 1;
    return b;
}

}  // namespace detail

using detail::size_bucket;

// The font is asked at the bucket's size and not at the exact one, so that the result fits all
// sizes sharing the cache key.
std::optional<Drawable> build(const fonts::FontFace& face, std::uint32_t glyph, std::uint32_t bucket) {
    auto d = face.color_glyph(glyph, float(bucket));
    if (!d) return std::nullopt;
    if (auto* p = std::get_if<fonts::color::ColorForm::Painted>(&d->form)) return Paint{std::move(p->ops)};
    if (auto* png = std::get_if<fonts::color::ColorForm::Png>(&d->form)) return from_bitmap(*png);
    return from_bitmap(std::get<fonts::color::ColorForm::Bgra>(d->form));
}

std::optional<Drawable> detail::from_bitmap(const fonts::color::ColorForm::Bgra& b) {
    const auto& at = b.placement;
    // Strike pixels are premultiplied already: channels are kept at or below alpha.
    if (at.width < 1 || at.width > 65535 || at.height < 1 || at.height > 65535) return std::nullopt;
    // The size is worked out in size_t before multiplying, and a short buffer is refused before
    // the loop reads four bytes per pixel. A 2 by 2 strike needs 16 bytes; extra bytes are
    // ignored.
    if (b.pixels.size() < std::size_t(at.width) * at.height * 4) return std::nullopt;
    Pixmap p;
    p.width = at.width;
    p.height = at.height;
    p.px.resize(std::size_t(at.width) * at.height);
    for (std::size_t i = 0; i < p.px.size(); ++i) {
        const std::uint8_t* s = &b.pixels[i * 4];
        std::uint8_t a = s[3];
        // Packs the bytes blue, green, red, alpha into one word with alpha on top, the layout of
        // Cairo's ARGB32. A red of 120 under an alpha of 100 is cut to 100, as a premultiplied
        // channel may not exceed its alpha.
        p.px[i] = std::uint32_t(a) << 24 | std::uint32_t(std::min(s[2], a)) << 16 |
                  std::uint32_t(std::min(s[1], a)) << 8 | std::min(s[0], a);
    }
    return Bitmap{std::make_shared<const Pixmap>(std::move(p)), at.rect.left, at.rect.top, at.rect.right,
                  at.rect.bottom};
}

std::optional<Drawable> detail::from_bitmap(const fonts::color::ColorForm::Png& b) {
    const auto& at = b.placement;
    if (at.width < 1 || at.width > 2048 || at.height < 1 || at.height > 2048) return std::nullopt;
    // The header is read first, so that a picture of another format or larger than its record is
    // refused before its pixels are decoded.
    auto info = picture::info(b.bytes);
    if (!info || info->format != picture::Format::png || info->width < 1 || info->height < 1 ||
        info->width > at.width || info->height > at.height)
        return std::nullopt;
    picture::Limits lim;
    lim.max_side = std::max(at.width, at.height);
    // Eight bytes per pixel and 65,536 on top: a 128 by 128 record allows 196,608 bytes.
    lim.max_bytes = std::uint64_t(at.width) * at.height * 8 + 65536;
    auto img = picture::decode(b.bytes, lim);
    // Checked again on the decoded picture. A picture smaller than the record is accepted, and
    // draw stretches it over the same rectangle.
    if (!img || img->w > at.width || img->h > at.height) return std::nullopt;
    auto p = premul_pixmap(img->w, img->h, img->px);
    if (!p) return std::nullopt;
    return Bitmap{std::make_shared<const Pixmap>(std::move(*p)), at.rect.left, at.rect.top, at.rect.right,
                  at.rect.bottom};
}

DrawablePtr drawable(fonts::FaceRef face, std::uint32_t glyph, bool cached, double pixel_size) {
    if (!face) return nullptr;
    std::uint32_t bucket = size_bucket(pixel_size);
    if (!cached) {
        auto d = build(*face, glyph, bucket);
        return d ? std::make_shared<const Drawable>(std::move(*d)) : nullptr;
    }
    // The face's id stands in the key, so the cache holds no reference to the face itself.
    auto key = std::make_tuple(face->id, glyph, bucket);
    auto& c = cache();
    {
        // The lock covers the lookup and is released before building, so that a slow decode does
        // not hold up other threads.
        std::lock_guard lock(c.mu);
        if (auto it = c.map.find(key); it != c.map.end()) return it->second;
    }
    auto d = build(*face, glyph, bucket);
    DrawablePtr value = d ? std::make_shared<const Drawable>(std::move(*d)) : nullptr;
    std::uint64_t cost = cost_of(value);
    std::lock_guard lock(c.mu);
    // Clearing the map does not invalidate drawables already handed out, since their shared
    // pointers keep them alive.
    if (c.map.size() >= kMaxEntries || c.bytes + cost > kMaxBytes) {
        c.map.clear();
        c.bytes = 0;
    }
    // A drawable that costs more than the whole budget is returned to the caller but not kept.
    if (cost <= kMaxBytes) {
        c.map[key] = value;
        c.bytes += cost;
    }
    return value;
}

detail::CacheStats detail::cache_stats() {
    auto& c = cache();
    std::lock_guard lock(c.mu);
    return {c.map.size(), c.bytes};
}

void draw(cairo_t* cr, const Drawable& d, const Affine& T, const Foreground& fg, double units_per_em, float opacity) {
    // A transform that is not finite or nearly flattens the plane is dropped up front, before any
    // state is saved, because a matrix without an inverse puts a Cairo context into a lasting
    // error state.
    if (!T.finite() || std::abs(T.det()) < 1e-12) return;
    cairo_save(cr);
    // Partial opacity goes through a group so that overlapping parts of the glyph fade as one. An
    // opacity that is not finite draws at full strength, and a negative one ends as 0.
    const bool layer = std::isfinite(opacity) && std::max(opacity, 0.0f) < 1;
    if (layer) cairo_push_group(cr);
    if (const auto* b = std::get_if<Bitmap>(&d)) {
        const double pw = b->pixmap ? std::max<double>(b->pixmap->width, 1) : 1;
        const double ph = b->pixmap ? std::max<double>(b->pixmap->height, 1) : 1;
        const double sx = (b->x1 - b->x0) / pw, sy = (b->y1 - b->y0) / ph;
        // A rectangle of no width or height covers nothing, and its brush would have no inverse.
        if (b->pixmap && std::isfinite(sx) && std::isfinite(sy) && sx != 0 && sy != 0) {
            const Pixmap& p = *b->pixmap;
            set_matrix(cr, T);
            // Cairo reads the pixels where they are, without a copy, so the pixmap has to live
            // until the surface is released.
            cairo_surface_t* img = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.px.data())), CAIRO_FORMAT_ARGB32,
                int(p.width), int(p.height), int(p.width * 4));
            cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
            // Edge pixels are repeated outwards; otherwise smoothing at the border would mix in
            // transparency.
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
            cairo_matrix_t m;
            // A pattern matrix leads from user space to the picture, hence the inverse scale. With
            // 100 pixels over x from 0 to 50, sx is 0.5 and x = 25 reads pixel 50.
            cairo_matrix_init(&m, 1 / sx, 0, 0, 1 / sy, -b->x0 / sx, -b->y0 / sy);
            cairo_pattern_set_matrix(pat, &m);
            cairo_set_source(cr, pat);
            cairo_rectangle(cr, b->x0, b->y0, b->x1 - b->x0, b->y1 - b->y0);
            cairo_fill(cr);
            cairo_pattern_destroy(pat);
            cairo_surface_destroy(img);
        }
    } else {
        const double u = units_per_em > 0 && std::isnormal(units_per_em) ? units_per_em : 1000;
        // Paint operations count y upwards, so the base transform flips it. The base stays at the
        // bottom of the stack, and a surplus pop leaves it there.
        const Affine B = T * Affine{1, 0, 0, -1, 0, 0};
        std::vector<Affine> stack{B};
        int layers = 0;
        for (const auto& op : std::get<Paint>(d).ops) {
            if (const auto* pt = std::get_if<fonts::color::PushTransform>(&op)) {
                stack.push_back(stack.back() * Affine{pt->xx, pt->yx, pt->xy, pt->yy, pt->dx, pt->dy});
            } else if (std::holds_alternative<fonts::color::PopTransform>(op)) {
                if (stack.size() > 1) stack.pop_back();
            } else if (const auto* pc = std::get_if<fonts::color::PushClip>(&op)) {
                cairo_save(cr);
                const Affine& top = stack.back();
                cairo_new_path(cr);
                // With an unusable transform the path stays empty, and clipping to an empty path
                // hides everything up to the matching pop.
                if (top.finite() && std::abs(top.det()) >= 1e-12) {
                    set_matrix(cr, top);
                    append_path(cr, pc->path);
                }
                cairo_clip(cr);
                // The content is gathered in a group and painted through the clip once, so the
                // smoothed clip edge is applied to the whole and not to each fill.
                cairo_push_group(cr);
                ++layers;
            } else if (const auto* pl = std::get_if<fonts::color::PushLayer>(&op)) {
                cairo_save(cr);
                // The mode is set before the group opens because it applies when the finished
                // group is painted; popping the group brings this state back. Inside the group,
                // drawing starts again with plain over.
                cairo_set_operator(cr, op_of(pl->mode));
                cairo_push_group(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                ++layers;
            } else if (std::holds_alternative<fonts::color::PopClip>(op) ||
                       std::holds_alternative<fonts::color::PopLayer>(op)) {
                // Clips and layers share one counter, as both are undone by the same steps. A pop
                // without a push is ignored, which keeps the saves and restores of the context
                // balanced.
                if (layers > 0) {
                    cairo_pop_group_to_source(cr);
                    // Cairo fixes a source in place when it is set, so resetting the matrix
                    // afterwards does not move the group.
                    cairo_identity_matrix(cr);
                    cairo_paint(cr);
                    cairo_restore(cr);
                    --layers;
                }
            } else if (const auto* f = std::get_if<fonts::color::Fill>(&op)) {
                const Affine& C = stack.back();
                if (!C.finite() || std::abs(C.det()) < 1e-12) continue;
                auto inv = C.inverse();
                if (!inv) continue;
                // Leads from base space to the current space. If the current transform is the base
                // scaled by 2, the corner (2u, 2u) becomes (u, u), which that transform puts back
                // at the same device point.
                Affine area = *inv * B;
                // Has to come before the source is set, because the brush's coordinates are read
                // in the matrix in force at that moment.
                set_matrix(cr, C);
                const double xs[4] = {-u, 2 * u, 2 * u, -u}, ys[4] = {-u, -u, 2 * u, 2 * u};
                std::array<std::pair<double, double>, 4> corners;
                for (int i = 0; i < 4; ++i)
                    corners[i] = {area.a * xs[i] + area.c * ys[i] + area.e, area.b * xs[i] + area.d * ys[i] + area.f};
                FillSource src = source_of(f->brush, fg, corners);
                if (src.empty()) continue;
                if (src.pattern) {
                    cairo_set_source(cr, src.pattern);
                    // The context holds its own reference to the pattern by now, so this one can
                    // be given up.
                    cairo_pattern_destroy(src.pattern);
                } else {
                    cairo_set_source_rgba(cr, src.colour->r, src.colour->g, src.colour->b, src.colour->a);
                }
                // The same device area whatever transform is in force: (−u, −u)–(2u, 2u) of base space.
                cairo_new_path(cr);
                cairo_move_to(cr, corners[0].first, corners[0].second);
                for (int i = 1; i < 4; ++i) cairo_line_to(cr, corners[i].first, corners[i].second);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
        }
        // Closes groups that the operations left open, so that their content still shows and the
        // context returns to the state the caller had.
        while (layers-- > 0) {
            cairo_pop_group_to_source(cr);
            cairo_identity_matrix(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
    if (layer) {
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint_with_alpha(cr, std::clamp(double(opacity), 0.0, 1.0));
    }
    cairo_restore(cr);
}

}  // namespace quirewell::render::color_glyph
