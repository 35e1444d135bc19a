/*
 * Paints a tree of display commands into caller-owned pixels through a cairo image surface, and
 * reorders finished pixels into R, G, B, A bytes. Painter::draw stores the document and options
 * for the call, then Impl::draw picks a method by command type and recurses into nested commands,
 * carrying a transform to device pixels and the visible area in the command's own coordinates. An
 * OutlineTable filled beforehand supplies outlines and pictures; what it lacks is fetched while
 * painting. The cairo context is shared state: matrix, path, source and dashes outlive the step
 * that set them, so a drawing step sets the matrix it needs and starts its own path.
 */
#include "render/draw.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include <cairo.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/thread_entry.hpp"
#include "base/utf8.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/model/paragraph.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/word.hpp"
#include "layout/display/gradient.hpp"
#include "layout/wordart/wordart.hpp"
#include "render/cairo_path.hpp"
#include "render/color_glyph.hpp"
#include "render/glyph_masks.hpp"
#include "render/media.hpp"
#include "render/render_internal.hpp"
#include "render/shape_path.hpp"

namespace quirewell::render {

namespace ld = layout::display;

// Composes two transforms so that `o` applies first and this one second. A translation by 10 times
// a scale by 2 sends x = 3 to 16, not 26. The order matters wherever a local frame is combined, as
// in `t * local`.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

// True when all six entries are finite. It is checked before a matrix reaches cairo, because a
// matrix cairo cannot invert puts the context into an error state that stops all later drawing.
bool Affine::finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
           std::isfinite(f);
}

// None when the determinant is not finite or is practically zero, so callers must handle a
// collapsed transform. The translation is the inverted linear part applied to (e, f) and negated:
// scale 2 with e = 10 gives scale 0.5 with e = -5.
std::optional<Affine> Affine::inverse() const {
    double dt = det();
    if (!std::isfinite(dt) || std::abs(dt) < 1e-300) return std::nullopt;
    double ia = d / dt, ib = -b / dt, ic = -c / dt, id = a / dt;
    return Affine{ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

namespace {

// Unlike std::min, this ignores a NaN on either side and returns NaN only when both are, which
// lets a running minimum start from NaN.
double fmin_num(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double fmax_num(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

}  // namespace

// Maps the four corners and takes the box around them, so under a rotation the result is the
// enclosing box and may be larger than the turned shape. A quarter turn with b = 1, c = -1 takes
// (0, 0, 10, 20) to (-20, 0, 0, 10).
Area Area::mapped(const Affine& m) const {
    const double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    // NaN stands for "no corner yet": the first number replaces it, and an axis whose corners are
    // all NaN stays NaN.
    Area r{NAN, NAN, NAN, NAN};
    for (int i = 0; i < 4; ++i) {
        double px = m.a * xs[i] + m.c * ys[i] + m.e, py = m.b * xs[i] + m.d * ys[i] + m.f;
        r.x0 = fmin_num(r.x0, px);
        r.y0 = fmin_num(r.y0, py);
        r.x1 = fmax_num(r.x1, px);
        r.y1 = fmax_num(r.y1, py);
    }
    return r;
}

// Carries the device rectangle back through the view and adds 40 units of margin on each side.
// With a view of scale 2 over 200 × 100 pixels the area is (-40, -40, 140, 90). A view that has no
// inverse gives an all-NaN area.
Area visible_area(const Affine& view, double width, double height) {
    auto inv = view.inverse();
    if (!inv) return {NAN, NAN, NAN, NAN};
    Area a = Area{0, 0, width, height}.mapped(*inv);
    return {a.x0 - 40, a.y0 - 40, a.x1 + 40, a.y1 + 40};
}

// The device pixels a picture command covers under a transform whose sides scale by sx and sy,
// for the whole picture (its cropped part is drawn over the command's rectangle).
std::pair<std::uint32_t, std::uint32_t> drawn_pixels(const ld::Image& im, double sx, double sy) {
    const auto crop = sanitize_crop(im.crop);
    // The fraction left after cropping is held at 0.05 or more, which bounds the enlargement to
    // twenty times and avoids dividing by zero. Impl::picture uses the same floor, so the two must
    // change together.
    const double vx = std::max(1 - crop[0] - crop[2], 0.05), vy = std::max(1 - crop[1] - crop[3], 0.05);
    // Rounds up to whole pixels. The negated test sends NaN as well as zero and negatives to 1,
    // and sizes beyond 32 bits become kFullSize, since converting them to an integer would be
    // undefined.
    const auto side = [](double v) {
        v = std::ceil(v);
        return !(v > 0) ? 1u : v >= 4294967295.0 ? kFullSize : std::uint32_t(v);
    };
    // The crop is divided out because the whole picture is decoded, not only its shown part: a
    // width of 100 at scale 2 with a quarter cropped from left and right asks for 200 / 0.5 = 400
    // pixels.
    return {side(std::abs(double(im.rect.w)) * sx / vx), side(std::abs(double(im.rect.h)) * sy / vy)};
}

// The prepared picture under a media name: a metafile's vectors, else a raster pixmap decoded
// for drawing over `drawn` device pixels.
std::pair<VectorPtr, PixmapPtr> fetch_picture(const doc::Document& document, const std::string& media,
                                              std::pair<std::uint32_t, std::uint32_t> drawn) {
    VectorPtr vec;
    PixmapPtr pix;
    // A name the document does not hold leaves both pointers null, and Impl::picture then paints a
    // grey box.
    if (auto it = document.media.find(media); it != document.media.end()) {
        if (is_metafile(*it->second)) vec = vector_for(media, it->second);
        // Also reached by a metafile that gave no vectors, which gets a second chance as a raster.
        if (!vec) pix = pixmap_for(document.media, media, drawn.first, drawn.second);
    }
    return {vec, pix};
}

// Adds the outline to cairo's current path without clearing it or setting a matrix; both are the
// caller's job. The last point is tracked here because raising a quadratic to a cubic needs its
// starting point.
void append_path(cairo_t* cr, const fonts::GlyphPath& path) {
    using K = fonts::PathElement::Kind;
    double cx = 0, cy = 0;
    bool has = false;
    for (const auto& e : path) {
        switch (e.kind) {
        case K::move:
            cairo_move_to(cr, e.p[0].x, e.p[0].y);
            cx = e.p[0].x, cy = e.p[0].y, has = true;
            break;
        case K::line:
            // A line with no point before it only starts the path at its own end.
            if (!has)
                cairo_move_to(cr, e.p[0].x, e.p[0].y);
            else
                cairo_line_to(cr, e.p[0].x, e.p[0].y);
            cx = e.p[0].x, cy = e.p[0].y, has = true;
            break;
        case K::quad: {
            // A curve with no point before it starts from (0, 0).
            if (!has) cairo_move_to(cr, cx, cy), has = true;
            // Cairo has only cubic curves, so the quadratic's control point is split in two, each
            // two thirds of the way from an end towards it. Start 0, control 3 and end 6 give
            // controls 2 and 4, which trace exactly the same curve.
            double qx = e.p[0].x, qy = e.p[0].y, ex = e.p[1].x, ey = e.p[1].y;
            cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), ex + 2.0 / 3 * (qx - ex),
                           ey + 2.0 / 3 * (qy - ey), ex, ey);
            cx = ex, cy = ey;
            break;
        }
        case K::cubic:
            if (!has) cairo_move_to(cr, cx, cy), has = true;
            cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
            cx = e.p[2].x, cy = e.p[2].y;
            break;
        case K::close:
            if (has) cairo_close_path(cr);
            break;
        }
    }
}

// ---- the drawing context -----------------------------------------------------------------

namespace {

// The image library's 8-bit arithmetic on the four channels of a word at once: each channel
// times a / 255, rounded; and each channel times a / 255 plus the channel of y, saturated.
std::uint32_t times(std::uint32_t x, std::uint32_t a) {
    // Two alternate channels are multiplied in one word, 16 bits apart. The largest lane, 255 ×
    // 255 + 128 = 65153, cannot carry into its neighbour. Adding the high byte before the last
    // shift divides by 255 with rounding: 200 × 128 gives 25728, then 25828, and its high byte is
    // 100.
    std::uint32_t lo = (x & 0xff00ff) * a + 0x800080;
    lo = ((lo + ((lo >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
    std::uint32_t hi = ((x >> 8) & 0xff00ff) * a + 0x800080;
    hi = ((hi + ((hi >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
    return lo | hi << 8;
}

std::uint32_t times_plus(std::uint32_t x, std::uint32_t a, std::uint32_t y) {
    // Handles two alternate channels and returns them in the low byte of each half word; the
    // caller shifts the other pair down before and up again after.
    const auto half = [a](std::uint32_t v, std::uint32_t add) {
        std::uint32_t t = (v & 0xff00ff) * a + 0x800080;
        t = ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
        t += add & 0xff00ff;
        // Saturates without a branch. A lane that passed 255 has bit 8 set, so 0x100 - 1 = 0xff
        // fills its low byte: 200 + 100 = 300 becomes 255. A lane that did not pass it only gains
        // bit 8, which the final mask removes.
        t |= 0x1000100 - ((t >> 8) & 0xff00ff);
        return t & 0xff00ff;
    };
    return half(x, y) | half(x >> 8, y >> 8) << 8;
}

// The colour through coverage c over a pixel.
inline void blend_one(std::uint32_t& pixel, std::uint32_t c, std::uint32_t colour) {
    // Full coverage stores the colour outright, which is right only because the colour is opaque;
    // zero coverage leaves the pixel untouched.
    if (c == 0xff) {
        pixel = colour;
    } else if (c) {
        const std::uint32_t s = times(colour, c);
        // The inverted top byte of `s` is 255 less its alpha, the share of the old pixel to keep.
        // At coverage 128 an opaque colour has a scaled alpha of 128, so the pixel is scaled by
        // 127.
        pixel = times_plus(pixel, ~s >> 24, s);
    }
}

#if defined(__SSE2__)
// x × a / 255 in each 16-bit lane, rounded as `times` rounds it.
inline __m128i times_lanes(__m128i x, __m128i a) {
    // The products fill the 16 bits as unsigned values, up to 65153, so the shifts that follow
    // must be logical ones; an arithmetic shift would drag in a sign bit.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels through their four coverages (the bytes of `four`, the first lowest) as
// `blend_one` lays each: the colour scaled by c, plus the pixel scaled by 255 - c (which is
// what is left of the opaque colour's alpha scaled by c), added with saturation.
inline void blend_four(std::uint32_t* d, std::uint32_t four, std::uint32_t colour) {
    const __m128i zero = _mm_setzero_si128();
    __m128i c = _mm_cvtsi32_si128(int(four));
    c = _mm_unpacklo_epi8(c, c);
    c = _mm_unpacklo_epi16(c, c);  // each coverage in its pixel's four bytes
    // Widens the bytes to 16-bit lanes: the low half holds the first two pixels and the high half
    // the last two, the same split as is used for the pixels below.
    const __m128i c_lo = _mm_unpacklo_epi8(c, zero), c_hi = _mm_unpackhi_epi8(c, zero);
    const __m128i full = _mm_set1_epi16(0xff);
    const __m128i ink = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
    // An unaligned load, since a run may begin at any pixel of a row.
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo =
        _mm_add_epi16(times_lanes(_mm_unpacklo_epi8(px, zero), _mm_sub_epi16(full, c_lo)), times_lanes(ink, c_lo));
    const __m128i hi =
        _mm_add_epi16(times_lanes(_mm_unpackhi_epi8(px, zero), _mm_sub_epi16(full, c_hi)), times_lanes(ink, c_hi));
    // Packing clamps sums above 255, which gives the same saturation as `times_plus`.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
}
#endif

}  // namespace

namespace detail {

// Lays 8-bit coverage (`mask`, `mask_stride` bytes a row, its top-left at whole pixel (x, y) of
// the target) over premultiplied 0xAARRGGBB words (`stride` words a row) with the opaque colour
// `colour` (0xFFRRGGBB), within the box [x0, x1) × [y0, y1) of the target: each pixel becomes
// the colour scaled by its coverage over the pixel as it was, in the image library's 8-bit
// arithmetic, so that the pixels are those the drawing context lays down for the same mask.
void blend_coverage(std::uint32_t* target, int stride, int x0, int y0, int x1, int y1, const unsigned char* mask,
                    int mask_width, int mask_height, int mask_stride, int x, int y, std::uint32_t colour) {
    // Only the overlap of the mask and the box is visited. The box itself is not checked against
    // the target's size, so the caller must pass one that lies within it, as `direct_target` does
    // by clamping.
    const int left = std::max(x0, x), right = std::min(x1, x + mask_width);
    const int top = std::max(y0, y), bottom = std::min(y1, y + mask_height);
    // Must come before the width is used; an empty overlap in height needs no test, as the row
    // loop then does not run.
    if (left >= right) return;
    const int n = right - left;
    for (int row = top; row < bottom; ++row) {
        // `row - y` and `left - x` cannot be negative because of the maxima above, so the unsigned
        // conversion of the row is sound. The mask's rows are counted in bytes, the target's in
        // words.
        const unsigned char* m = mask + std::size_t(row - y) * std::size_t(mask_stride) + (left - x);
        std::uint32_t* d = target + std::size_t(row) * std::size_t(stride) + left;
        int i = 0;
#if defined(__SSE2__)
        // Four pixels at a time: none covered, all covered, or each through its coverage in
        // 16-bit lanes with the same rounding.
        for (; i + 4 <= n; i += 4) {
            std::uint32_t four;
            // Copied rather than read through a cast pointer, as the mask bytes need not be
            // aligned for a wider read.
            std::memcpy(&four, m + i, 4);
            if (four == 0) continue;
            if (four == ~std::uint32_t(0)) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_set1_epi32(int(colour)));
                continue;
            }
            blend_four(d + i, four, colour);
        }
#else
        // Eight pixels at a time where none is covered or all are.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, m + i, 8);
            if (eight == 0) continue;
            if (eight == ~std::uint64_t(0)) {
                for (int k = 0; k < 8; ++k) d[i + k] = colour;
                continue;
            }
            for (int k = i; k < i + 8; ++k) blend_one(d[k], m[k], colour);
        }
#endif
        // Finishes what is left of the row: up to three pixels after the vector loop, up to seven
        // after the other one.
        for (; i < n; ++i) blend_one(d[i], m[i], colour);
    }
}

}  // namespace detail

using detail::blend_coverage;

// Where glyph masks may be laid straight into the target's pixels: the target itself drawn on
// (no group pushed) with OVER, clipped to one box of whole pixels or not at all.
struct DirectTarget {
    // Points into the cairo surface's own memory and owns nothing. Cairo must be flushed before it
    // is used and told afterwards that pixels have changed.
    std::uint32_t* pixels = nullptr;
    int stride = 0;  // words a row
    // Already clamped to the surface, with x1 >= x0 and y1 >= y0, so `blend_coverage` can rely on
    // it.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Holds the cairo surface and context that Painter creates and destroys, along with borrowed
// pointers to the inputs of the current drawing.
struct Painter::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // The target as the drawing context stands now, with the device matrix set to identity;
    // none when masks must go through the drawing context.
    std::optional<DirectTarget> direct_target() {
        // After a group is pushed, cairo's group target is no longer the surface, so text inside
        // an opacity layer is kept off the direct route; written straight to the surface it would
        // miss the layer's opacity.
        if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_group_target(cr) != surface) return std::nullopt;
        double ox = 0, oy = 0;
        cairo_surface_get_device_offset(surface, &ox, &oy);
        if (ox != 0 || oy != 0) return std::nullopt;
        // Cairo reports clip rectangles in user space, so the matrix has to be identity for them
        // to come back as device pixels. The identity stays set on return.
        identity();
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        std::optional<DirectTarget> out;
        // More than one rectangle, or a clip that cairo cannot express as rectangles, leaves no
        // target, and the mask goes through cairo, which honours such clips.
        if (clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1) {
            const cairo_rectangle_t& r = clip->rectangles[0];
            // Fractional edges need partly covered pixels, which the direct route cannot give. The
            // limit of 1e8 keeps the integer conversions below in range.
            const auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e8; };
            if (whole(r.x) && whole(r.y) && whole(r.width) && whole(r.height)) {
                const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
                DirectTarget t;
                t.x0 = std::clamp(int(r.x), 0, w);
                t.y0 = std::clamp(int(r.y), 0, h);
                // Clamping from t.x0 upwards makes a clip that lies outside the surface an empty
                // box, not an inverted one.
                t.x1 = std::clamp(int(r.x + r.width), t.x0, w);
                t.y1 = std::clamp(int(r.y + r.height), t.y0, h);
                // Drawing that cairo still holds back must reach memory before the pixels are
                // touched from outside.
                cairo_surface_flush(surface);
                t.pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
                t.stride = cairo_image_surface_get_stride(surface) / 4;
                if (t.pixels) out = t;
            }
        }
        cairo_rectangle_list_destroy(clip);
        return out;
    }
    // Borrowed: Painter::draw sets this pointer and the next at each call, and the objects behind
    // them must last until it returns.
    const doc::Document* document = nullptr;
    const RenderOptions* options = nullptr;
    // Null until `use_outlines` is called; outlines and pictures are then looked up as they are
    // needed.
    const OutlineTable* outlines = nullptr;

    // Replaces the current matrix and does not multiply onto it, so callers pass the full
    // transform down to device pixels.
    void set(const Affine& m) {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
        cairo_set_matrix(cr, &cm);
    }
    void identity() { cairo_identity_matrix(cr); }
    // The colour goes in unpremultiplied, as cairo applies the alpha itself. No ink mapping
    // happens here; callers that want it apply it first.
    void paint(Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha); }
    // Sets up a round-joined solid stroke of width w (user units): round joins and caps, miter
    // limit 4, no dashes.
    void round_stroke(double w) {
        cairo_set_line_width(cr, w);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_miter_limit(cr, 4);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    // Strokes the current path as round_stroke set it up.
    void stroke() { cairo_stroke(cr); }
    void add_path(const fonts::GlyphPath& path) { append_path(cr, path); }
    // Adds a closed rectangle to the current path without clearing what is there, so several can
    // be gathered and filled together.
    void rect(double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x0, y1);
        cairo_close_path(cr);
    }

    void draw(const ld::Draw& cmd, const Affine& t, const Area& vis);
    void glyphs(const ld::Glyphs& g, const Affine& t, const Area& vis);
    void fill(const ld::Fill& f, const Affine& t, const Area& vis);
    void line(const ld::Line& l, const Affine& t);
    void picture(const ld::Image& im, const Affine& t, const Area& vis);
    void shape(const ld::Shape& s, const Affine& t);
    void polyline(const ld::Polyline& p, const Affine& t, const Area& vis);
    void path(const ld::Path& p, const Affine& t);
    void mark(char32_t ch, std::optional<Rgb> color, float x, float y, float size, const Affine& t);
    void mark_text(const ld::MarkText& m, const Affine& t);
    void zuva_art(const ld::ZuvaArt& z, const Affine& t, const Area& vis);
    void group(const std::vector<ld::Draw>& items, const Affine& t, const Affine& local, const Area& vis);
    void pixmap_brush(const Pixmap& p, const Affine& brush, cairo_extend_t extend);
    void picture_text(const layout::display::PictureText& shaped, const metafile::TextItem& item,
                      const metafile::PlacedText& placed, const Affine& t, const Area& vis);
    void add_ops(const std::vector<metafile::geom::Op>& ops);
};

// The paint of a shape's gradient fill over the box (x0, y0, x1, y1), its colours inked and
// their opacities times `alpha`; the caller destroys it.
cairo_pattern_t* gradient_pattern(const doc::fill::Gradient& g, const layout::display::Box& box,
                                  const RenderOptions& options, double alpha) {
    namespace ld = layout::display;
    using doc::fill::GradientPath;
    auto add = [&](cairo_pattern_t* pat, double offset, Rgb c, double a) {
        // Stops pass through the ink mapping one by one, so the blend runs between mapped colours.
        c = options.ink(c);
        cairo_pattern_add_color_stop_rgba(pat, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0,
                                          std::clamp(a, 0.0, 1.0) * alpha);
    };
    if (g.path == GradientPath::linear) {
        auto [p0, p1] = ld::linear_ends(g, box);
        cairo_pattern_t* pat = cairo_pattern_create_linear(p0[0], p0[1], p1[0], p1[1]);
        // Stop positions are percentages: 25 becomes an offset of 0.25, and values outside 0 to
        // 100 are pulled to the ends.
        for (const auto& st : g.stops) add(pat, std::clamp(double(st.pos), 0.0, 100.0) / 100, st.color, st.alpha);
        return pat;
    }
    const auto f = ld::focus_rect(g, box);
    if (g.path == GradientPath::circle) {
        const auto e = ld::gradient_ellipse(g, box);
        // With no usable ellipse the box gets a single flat colour, that of the last stop. This
        // reads the end of the stop list, so the list must not be empty; both callers check that
        // first.
        if (!e) {
            auto last = g.stops.back();
            Rgb c = options.ink(last.color);
            return cairo_pattern_create_rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0,
                                             std::clamp(double(last.alpha), 0.0, 1.0) * alpha);
        }
        // The gradient is defined on a unit circle, and the matrix below takes user points into it
        // by (x - cx) / rx. With cx = 50 and rx = 25, x = 75 lands on 1, the outer edge.
        // Stretching the space this way gives an ellipse from a circular gradient.
        cairo_pattern_t* pat = cairo_pattern_create_radial(0, 0, e->r0, 0, 0, 1);
        cairo_matrix_t m;
        cairo_matrix_init(&m, 1 / e->rx, 0, 0, 1 / e->ry, -e->cx / e->rx, -e->cy / e->ry);
        cairo_pattern_set_matrix(pat, &m);
        for (const auto& st : g.stops) add(pat, std::clamp(double(st.pos), 0.0, 100.0) / 100, st.color, st.alpha);
        return pat;
    }
    // A rectangle (or the shape's outline, taken as its box) spreading from the focus to the
    // edges of the tile: rings of four patches between the rectangles of successive stops.
    cairo_pattern_t* pat = cairo_pattern_create_mesh();
    const auto tile = ld::tile_box(g, box);
    // The rectangle at a fraction t of the way out: the focus at 0 and the tile at 1. Each edge
    // moves on its own, so a focus off centre gives rings of uneven thickness.
    auto at = [&](double t) -> layout::display::Box {
        return {f[0] + (tile[0] - f[0]) * t, f[1] + (tile[1] - f[1]) * t, f[2] + (tile[2] - f[2]) * t,
                f[3] + (tile[3] - f[3]) * t};
    };
    auto corner = [&](int i, double t) {
        auto c = ld::colour_at(g, t);
        Rgb k = options.ink(c.color);
        cairo_mesh_pattern_set_corner_color_rgba(pat, unsigned(i), k.r / 255.0, k.g / 255.0, k.b / 255.0,
                                                 std::clamp(double(c.alpha), 0.0, 1.0) * alpha);
    };
    // One patch with straight sides: `p` lists the corners in order around it and `t` the gradient
    // position at each. Three lines are enough, as cairo closes the fourth side when the patch
    // ends. Colours have to be set while the patch is open.
    auto quad = [&](std::array<std::array<double, 2>, 4> p, std::array<double, 4> t) {
        cairo_mesh_pattern_begin_patch(pat);
        cairo_mesh_pattern_move_to(pat, p[0][0], p[0][1]);
        for (int i = 1; i < 4; ++i) cairo_mesh_pattern_line_to(pat, p[std::size_t(i)][0], p[std::size_t(i)][1]);
        for (int i = 0; i < 4; ++i) corner(i, t[std::size_t(i)]);
        cairo_mesh_pattern_end_patch(pat);
    };
    // The focus rectangle takes the colour at position 0 throughout. One without area is skipped,
    // as the rings then begin at a line or a point.
    if (f[2] > f[0] && f[3] > f[1]) quad({{{f[0], f[1]}, {f[2], f[1]}, {f[2], f[3]}, {f[0], f[3]}}}, {0, 0, 0, 0});
    // A patch blends evenly from edge to edge, so a ring must end at every stop for its colour to
    // be met. Stops at 0, 50 and 100 give cuts 0, 0.5 and 1, hence two rings. With 0 and 1 put in
    // by hand the rings reach from focus to tile whatever the stops are.
    std::vector<double> cuts{0, 1};
    for (const auto& st : g.stops) cuts.push_back(std::clamp(double(st.pos), 0.0, 100.0) / 100);
    std::sort(cuts.begin(), cuts.end());
    // Removes repeated positions, which would make rings of no thickness. It needs the sorted
    // order from the line above.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double ti = cuts[k], to = cuts[k + 1];
        const auto in = at(ti), out = at(to);
        quad({{{out[0], out[1]}, {out[2], out[1]}, {in[2], in[1]}, {in[0], in[1]}}}, {to, to, ti, ti});  // top
        quad({{{out[2], out[1]}, {out[2], out[3]}, {in[2], in[3]}, {in[2], in[1]}}}, {to, to, ti, ti});  // right
        quad({{{out[2], out[3]}, {out[0], out[3]}, {in[0], in[3]}, {in[2], in[3]}}}, {to, to, ti, ti});  // bottom
        quad({{{out[0], out[3]}, {out[0], out[1]}, {in[0], in[1]}, {in[0], in[3]}}}, {to, to, ti, ti});  // left
    }
    return pat;
}

// Opacity in whole steps of 1/255, cut down and not rounded: 0.5 is 127.5 steps and becomes
// 127/255. NaN counts as 0. An opacity of 1 stays exactly 1, which `glyphs` depends on when it
// tests for opaque text.
double alpha_of(float opacity) {
    double o = std::isnan(opacity) ? 0.0 : std::clamp(double(opacity), 0.0, 1.0);
    double v = std::clamp(o * 255.0, 0.0, 255.0);
    return std::trunc(v) / 255.0;
}

// Starts collecting the drawing in a separate layer, so that overlapping parts fade as one
// picture. Returns whether it did so; `pop_opacity_layer` must be called only after true. Full or
// non-finite opacity needs no layer, while a negative one gets a layer that is later painted at 0.
bool push_opacity_layer(cairo_t* cr, float opacity) {
    if (!std::isfinite(opacity) || std::max(opacity, 0.0f) >= 1) return false;
    cairo_push_group(cr);
    return true;
}
// Lays the collected layer over the target. The source is fixed in place when it is set, so
// resetting the matrix afterwards does not move it, but the matrix is left at identity for whoever
// draws next.
void pop_opacity_layer(cairo_t* cr, float opacity) {
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_paint_with_alpha(cr, std::clamp(double(opacity), 0.0, 1.0));
}

// Chooses the method at compile time for each command type. The chain has no final branch, so a
// type added to the variant draws nothing until it is given one here.
void Painter::Impl::draw(const ld::Draw& cmd, const Affine& t, const Area& vis) {
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ld::Glyphs>)
                glyphs(c, t, vis);
            else if constexpr (std::is_same_v<T, ld::Fill>)
                fill(c, t, vis);
            else if constexpr (std::is_same_v<T, ld::Line>)
                line(c, t);
            else if constexpr (std::is_same_v<T, ld::Image>)
                picture(c, t, vis);
            else if constexpr (std::is_same_v<T, ld::Shape>)
                shape(c, t);
            else if constexpr (std::is_same_v<T, ld::Polyline>)
                polyline(c, t, vis);
            else if constexpr (std::is_same_v<T, ld::Path>)
                path(c, t);
            else if constexpr (std::is_same_v<T, ld::Graphic>) {
                // The children share the parent's coordinates and are painted in order, later ones
                // over earlier ones.
                for (const auto& child : c.items) draw(child, t, vis);
            } else if constexpr (std::is_same_v<T, ld::Mark>)
                mark(c.ch, c.color, c.x, c.y, c.size, t);
            else if constexpr (std::is_same_v<T, ld::Turn>) {
                // `turns` is a code, not a count of quarter turns: 1 turns clockwise on screen, 2
                // anticlockwise, and other values leave the items upright. Placed at (100, 50),
                // the point (10, 0) lands on (100, 60) for 1 and on (100, 40) for 2.
                double A = 1, B = 0, C = 0;
                if (c.turns == 1)
                    A = 0, B = 1, C = -1;
                else if (c.turns == 2)
                    A = 0, B = -1, C = 1;
                group(c.items, t, Affine{A, B, C, A, c.x, c.y}, vis);
            } else if constexpr (std::is_same_v<T, ld::Spun>) {
                float r = 0;
                if (std::isfinite(c.spin.deg)) {
                    // Brings the angle into 0 up to 360, so -90 becomes 270. A tiny negative angle
                    // plus 360 rounds to exactly 360 in float, which the last test sends to 0. An
                    // angle that is not finite leaves the items unturned.
                    r = std::fmod(c.spin.deg, 360.0f);
                    if (r < 0) r += 360.0f;
                    if (!(r >= 0 && r < 360.0f)) r = 0;
                }
                float rad = r * 3.14159265358979f / 180.0f;
                float cs = std::cos(rad), sn = std::sin(rad);
                float sx = c.spin.flip_h ? -1.0f : 1.0f, sy = c.spin.flip_v ? -1.0f : 1.0f;
                float cx = std::isfinite(c.cx) ? c.cx : 0.0f, cy = std::isfinite(c.cy) ? c.cy : 0.0f;
                // The flip acts first and the rotation second. The offsets e and f are chosen so
                // that the centre maps onto itself: a horizontal flip about cx = 50 with no
                // rotation has a = -1 and e = 100, taking x = 30 to 70.
                float a = cs * sx, b = sn * sx, cc = -sn * sy, d = cs * sy;
                float e = cx - (a * cx + cc * cy), f = cy - (b * cx + d * cy);
                group(c.items, t, Affine{a, b, cc, d, e, f}, vis);
            } else if constexpr (std::is_same_v<T, ld::Clip>) {
                double x0 = c.rect.x, y0 = c.rect.y, x1 = double(c.rect.x) + c.rect.w, y1 = double(c.rect.y) + c.rect.h;
                // A clip with a non-finite edge drops its contents altogether; they are not drawn
                // unclipped.
                if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
                if (!vis.meets(x0, y0, x1, y1)) return;
                // The save and restore pair bounds the clip, since cairo clips can only be
                // narrowed and would otherwise cut all later commands too.
                cairo_save(cr);
                set(t);
                rect(x0, y0, x1, y1);
                cairo_clip(cr);
                // The children are tested against the overlap of the clip and the visible area.
                // The maxima keep the box from turning inside out when the two do not overlap.
                Area inner{std::max(vis.x0, x0), std::max(vis.y0, y0), 0, 0};
                inner.x1 = std::max(inner.x0, std::min(vis.x1, x1));
                inner.y1 = std::max(inner.y0, std::min(vis.y1, y1));
                for (const auto& child : c.items) draw(child, t, inner);
                cairo_restore(cr);
            } else if constexpr (std::is_same_v<T, ld::ZuvaArt>)
                zuva_art(c, t, vis);
            else if constexpr (std::is_same_v<T, ld::MarkText>)
                mark_text(c, t);
        },
        cmd.variant());
}

// Draws items that have a frame of their own. The transform gains `local` on the inside, while the
// visible area goes the opposite way, through its inverse, so that children compare it with their
// own coordinates. Without an inverse the area is all NaN.
void Painter::Impl::group(const std::vector<ld::Draw>& items, const Affine& t, const Affine& local, const Area& vis) {
    auto inv = local.inverse();
    Area v = inv ? vis.mapped(*inv) : Area{NAN, NAN, NAN, NAN};
    Affine m = t * local;
    for (const auto& child : items) draw(child, m, v);
}

// ---- text --------------------------------------------------------------------------------

void Painter::Impl::glyphs(const ld::Glyphs& g, const Affine& t, const Area& vis) {
    // Written as a negated comparison so that a NaN opacity is skipped along with zero and
    // negative ones.
    if (!(g.opacity > 0) || !g.face) return;
    const fonts::FontFace& face = *g.face;
    const double alpha = alpha_of(g.opacity);
    const Rgb text_colour = options->ink_text(g.color, g.bg);
    const double upm = std::max(face.units_per_em, 1.0);
    // Scale from font units to the command's units: size 12 in a face of 1000 units per em gives
    // 0.012.
    const double s = g.size / upm;
    // Synthetic slant as a share of height. Outlines have y pointing down, so a point 1000 units
    // above the baseline has y = -1000 and moves right by 210 units.
    const double k = g.italic ? -0.21 : 0.0;
    double D = 0;
    // The mean device scale of the transform, the square root of its area factor, which is
    // unaffected by rotation.
    const double m = std::sqrt(std::abs(t.det()));
    if (g.opacity >= 1 && options->darken) {
        double p = m * g.size;
        if (p > 0 && std::isfinite(p) && p <= 72) {
            // Darkening for small opaque text: the mean of two amounts that grow with the pixel
            // size, each capped at 0.3 pixel. At 12 pixels they are 0.1452 and 0.1815, so the mean
            // is about 0.163. A stroke lies half on each side of the edge, hence the doubling, and
            // dividing by s × m gives font units, about 27 for a 1000-unit em.
            double dpx = (std::min(0.0121 * p, 0.3) + std::min(0.015125 * p, 0.3)) / 2;
            if (dpx > 0 && s * m > 0) D = 2 * dpx / (s * m);
        }
    }
    // Darkening and synthetic bold share one stroke around the outline. Bold adds 3% of the em, 30
    // units in 1000; zero means a plain fill.
    const double W = D + (g.bold ? 0.03 * upm : 0.0);
    const bool colour = face.has_color_glyphs();
    const double em = std::isfinite(g.size) ? std::abs(double(g.size)) : 0.0;
    auto& db = fonts::FontDb::global();
    // Whether the ink of a glyph lying outside the bounds below reaches the visible area all the
    // same: large text, or the descenders of a line whose baseline is just above the area.
    auto ink_shows = [&](const ld::GlyphPos& gl) {
        // A coarse box in ems around the origin rejects distant glyphs before an outline has to be
        // looked up.
        if (!vis.meets(gl.x - 4 * em, gl.y - 3 * em, gl.x + 4 * em, gl.y + em)) return false;
        // Colour glyphs are settled by the coarse box alone, since the ink of their bitmaps or
        // layers is not described by the outline bounds measured below.
        if (colour) return true;
        std::optional<fonts::PathBounds> box;
        if (const fonts::PathBounds* b = outlines ? outlines->bounds(face.id, gl.id) : nullptr)
            box = *b;
        else if (const auto path = db.outline(face, gl.id); path && !path->empty())
            box = fonts::path_bounds(*path);
        if (!box) return false;
        const double grow = (2 * W + 1) * std::abs(s);  // the emboldening stroke with its miters, and a unit
        // The smallest and largest sideways shift the slant gives over the glyph's height. With k
        // = -0.21 and y from -700 to 200 these are -42 and 147.
        const double kx0 = k * (k < 0 ? box->y_max : box->y_min), kx1 = k * (k < 0 ? box->y_min : box->y_max);
        // Which of the two ends is the lesser depends on the sign of the size, so the test below
        // sorts them.
        const double ax0 = gl.x + s * (box->x_min + kx0), ax1 = gl.x + s * (box->x_max + kx1);
        const double ay0 = gl.y + s * box->y_min, ay1 = gl.y + s * box->y_max;
        return vis.meets(std::min(ax0, ax1) - grow, std::min(ay0, ay1) - grow, std::max(ax0, ax1) + grow,
                         std::max(ay0, ay1) + grow);
    };
    Rgb paint_colour = text_colour;
    // Masks are laid straight into the target where it allows (found at the first mask), the
    // drawing context told once the run is done.
    std::optional<std::optional<DirectTarget>> direct;
    bool blitted = false;
    cairo_new_path(cr);
    for (const auto& gl : g.glyphs) {
        // Glyphs from 100 pt left of the visible area to its right edge and from its top to 200 pt
        // below it are drawn: with the area's margin that holds the ink of text of ordinary size.
        if (!(vis.x0 - 100 <= gl.x && gl.x <= vis.x1 && vis.y0 <= gl.y && gl.y <= vis.y1 + 200) && !ink_shows(gl))
            continue;
        // Reads from right to left: font units are slanted and scaled, moved to the glyph's
        // position, then carried to device pixels.
        const Affine gt = t * Affine{s, 0, k * s, s, gl.x, gl.y};
        if (colour) {
            // Without a colour form the glyph falls through to its ordinary outline below.
            if (auto d = color_glyph::drawable(g.face, gl.id, true, m * g.size)) {
                const Rgb fg = options->ink(g.color);
                color_glyph::draw(cr, *d, gt, {fg.r / 255.0f, fg.g / 255.0f, fg.b / 255.0f, 1.0f}, upm, g.opacity);
                paint_colour = options->ink(g.color);
                continue;
            }
        }
        // Keeps an outline from the font database alive while the raw pointer to it is in use; one
        // from the table is held by the table.
        std::shared_ptr<const fonts::GlyphPath> fetched;
        const fonts::GlyphPath* outline = outlines ? outlines->find(face.id, gl.id) : nullptr;
        if (!outline) {
            fetched = db.outline(face, gl.id);
            outline = fetched.get();
        }
        if (!outline || outline->empty()) continue;
        // Masks serve opaque text with a stroke. The linear part of the transform is passed
        // without its translation, which goes in apart as the glyph's position. If no mask comes
        // back, the path drawing below takes over.
        if (W > 0 && alpha >= 1) {
            if (auto placed = glyph_masks::mask(face.id, gl.id, *outline, Affine{gt.a, gt.b, gt.c, gt.d, 0, 0}, W,
                                                D > 0, gt.e, gt.f)) {
                const glyph_masks::Mask& mk = *placed->mask;
                // The outer optional says whether the target has been looked for, the inner one
                // whether there is one, so a refusal is also remembered for the rest of the run.
                if (!direct) direct = direct_target();
                // The bound keeps the conversions to int below in range.
                if (*direct && std::abs(placed->x) < 1e8 && std::abs(placed->y) < 1e8) {
                    const DirectTarget& d = **direct;
                    // The ink is fully opaque, as `blend_coverage` requires; the test of alpha
                    // above guarantees that this is right.
                    const std::uint32_t ink = 0xFF000000u | std::uint32_t(paint_colour.r) << 16 |
                                              std::uint32_t(paint_colour.g) << 8 | paint_colour.b;
                    blend_coverage(d.pixels, d.stride, d.x0, d.y0, d.x1, d.y1, mk.coverage.data(), mk.width, mk.height,
                                   mk.stride, int(placed->x), int(placed->y), ink);
                    blitted = true;
                    continue;
                }
                // A mask is already in device pixels, so it is laid under the identity matrix.
                identity();
                paint(paint_colour, alpha);
                // The surface borrows the mask's bytes without copying them. They outlive it
                // because `placed` holds the mask until after the surface is destroyed; the cast
                // is needed only because cairo takes a non-const pointer, and a mask is only read.
                cairo_surface_t* cover = cairo_image_surface_create_for_data(
                    const_cast<unsigned char*>(mk.coverage.data()), CAIRO_FORMAT_A8, mk.width, mk.height, mk.stride);
                cairo_mask_surface(cr, cover, placed->x, placed->y);
                cairo_surface_destroy(cover);
                continue;
            }
        }
        if (W > 0) {
            set(gt);
            cairo_new_path(cr);
            add_path(*outline);
            paint(paint_colour, alpha);
            // Keeps the path, so that the stroke below thickens the very outline just filled.
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, W);
            cairo_set_miter_limit(cr, 4);
            cairo_set_dash(cr, nullptr, 0, 0);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // Round joins where darkening is at work, mitred ones for bold alone so that corners
            // stay sharp.
            cairo_set_line_join(cr, D > 0 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            cairo_stroke(cr);
            continue;
        }
        // Skips this glyph alone; passing the matrix on would put cairo in its lasting error
        // state.
        if (!gt.finite()) continue;
        // Each outline filled on its own, under its glyph transform: where glyphs overlap (marks
        // over letters, tight kerning) each lays its paint over the other's.
        set(gt);
        cairo_new_path(cr);
        add_path(*outline);
        paint(paint_colour, alpha);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    // The path survives across commands, so it is cleared to keep the last outline out of the next
    // one.
    cairo_new_path(cr);
    // Cairo has to be told of pixels written behind its back before it draws on the surface again.
    if (blitted) cairo_surface_mark_dirty(surface);
}

// Draws one character with its baseline origin at (x, y). Glyph 0 means that the face lacks the
// character, so another face is sought, and if none is found nothing is drawn. Without a colour of
// its own the mark takes the accent colour.
void Painter::Impl::mark(char32_t ch, std::optional<Rgb> color, float x, float y, float size, const Affine& t) {
    auto primary = fonts::word::resolve("Source Sans 3", false, false).face;
    if (!primary) return;
    fonts::FaceRef face = primary;
    std::uint32_t gid = face->glyph_for(ch);
    if (gid == 0) {
        auto fb = fonts::FontDb::global().fallback_styled(ch, face->id, false, false);
        if (!fb) return;
        face = fonts::FaceRef::of(fb);
        gid = face->glyph_for(ch);
    }
    auto outline = fonts::FontDb::global().outline(*face, gid);
    if (!outline || outline->empty()) return;
    // Computed after the fallback, because the face that was found may have a different number of
    // units per em.
    double k = size / std::max(face->units_per_em, 1.0);
    set(t * Affine{k, 0, 0, k, x, y});
    cairo_new_path(cr);
    add_path(*outline);
    paint(options->ink(color.value_or(options->accent)), 229.0 / 255.0);
    cairo_fill(cr);
}

// Draws a string from left to right, choosing a face for each character on its own. Unlike `mark`,
// a character with no fallback still goes on with glyph 0 of the first face, so it keeps its place
// in the line.
void Painter::Impl::mark_text(const ld::MarkText& m, const Affine& t) {
    auto primary = fonts::word::resolve("Source Sans 3", false, false).face;
    if (!primary) return;
    auto& db = fonts::FontDb::global();
    double pen = m.x;
    paint(options->ink(options->accent), 229.0 / 255.0);
    // The loop header has no step: the index advances inside by the number of bytes decoded, since
    // a character may take several.
    for (std::size_t i = 0; i < m.text.size();) {
        const auto [ch, n] = base::utf8::decode(m.text, i);
        i += n;
        fonts::FaceRef face = primary;
        std::uint32_t gid = face->glyph_for(ch);
        if (gid == 0)
            if (auto fb = db.fallback_styled(ch, face->id, false, false)) {
                face = fonts::FaceRef::of(fb);
                gid = face->glyph_for(ch);
            }
        double k = m.size / std::max(face->units_per_em, 1.0);
        auto outline = db.outline(*face, gid);
        if (outline && !outline->empty()) {
            set(t * Affine{k, 0, 0, k, pen, m.y});
            cairo_new_path(cr);
            add_path(*outline);
            cairo_fill(cr);
        }
        // Advances are in font units of the face actually used: 500 in a 1000-unit face at size 10
        // moves the pen by 5. Kerning is not applied.
        pen += face->advance(gid) * k;
    }
}

// ---- fills and lines ---------------------------------------------------------------------

void Painter::Impl::fill(const ld::Fill& f, const Affine& t, const Area& vis) {
    double x0 = f.rect.x, y0 = f.rect.y, x1 = x0 + f.rect.w, y1 = y0 + f.rect.h;
    if (!vis.meets(x0, y0, x1, y1)) return;
    set(t);
    cairo_new_path(cr);
    rect(x0, y0, x1, y1);
    // Backgrounds and other fills go through different ink mappings, so the flag on the command
    // decides which one is used.
    paint(f.bg ? options->ink_bg(f.color) : options->ink(f.color), alpha_of(f.opacity));
    cairo_fill(cr);
}

void Painter::Impl::line(const ld::Line& l, const Affine& t) {
    set(t);
    paint(options->ink_text(l.color, l.bg), alpha_of(l.opacity));
    const double w = l.width;
    cairo_new_path(cr);
    switch (l.style) {
    case ld::LineStyle::dotted:
    case ld::LineStyle::dashed: {
        round_stroke(w);
        // Lengths on and off, in multiples of the width. Round caps lengthen a dash by half a
        // width at both ends, so with w = 1 a dotted line shows 2 inked and 1 clear, a dashed one
        // 5 and 1.
        double dash[2] = {l.style == ld::LineStyle::dotted ? w : 4 * w, 2 * w};
        // Dashes of no length would put the drawing context in an error state, losing everything
        // drawn after them: a line of no width is stroked solid.
        if (w > 0 && std::isfinite(w)) cairo_set_dash(cr, dash, 2, 0);
        cairo_move_to(cr, l.x0, l.y0);
        cairo_line_to(cr, l.x1, l.y1);
        stroke();
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    case ld::LineStyle::double_:
        // Two strokes of 0.6 w centred 0.9 w above and below. For w = 1 they cover 0.6 to 1.2 on
        // either side, leaving a gap of 1.2. The offset is in y only, which suits level lines.
        round_stroke(0.6 * w);
        for (double o : {-0.9 * w, 0.9 * w}) {
            cairo_move_to(cr, l.x0, l.y0 + o);
            cairo_line_to(cr, l.x1, l.y1 + o);
        }
        stroke();
        return;
    case ld::LineStyle::wavy: {
        // The wave is bounded by its segment count, so a huge or non-finite line cannot loop.
        const double xs = std::min(l.x0, l.x1), xe = std::max(l.x0, l.x1), y0 = l.y0;
        if (!(std::isfinite(xs) && std::isfinite(xe) && std::isfinite(y0) && std::isfinite(w))) return;
        // Height of the control points and half the length of one segment, at least 0.8 so that
        // thin lines still show a wave. With w = 1 it is 1.2, so a segment is 2.4 long.
        const double a = std::max(1.2 * w, 0.8);
        cairo_move_to(cr, xs, y0);
        double x = xs;
        for (int i = 1; x < xe && i <= 20000; ++i) {
            // The last segment is shortened to end exactly at the line's end.
            double nx = std::min(x + 2 * a, xe);
            // A quadratic arch written as a cubic, its control point at mid-segment, above the
            // line for odd segments and below for even ones. The curve itself reaches only half of
            // `a` from the line.
            cairo_curve_to(cr, x + 2.0 / 3 * ((x + nx) / 2 - x), y0 + 2.0 / 3 * ((i % 2 ? -a : a)),
                           nx + 2.0 / 3 * ((x + nx) / 2 - nx), y0 + 2.0 / 3 * ((i % 2 ? -a : a)), nx, y0);
            x = nx;
            if (nx - xs >= 20000) break;
        }
        round_stroke(0.8 * w);
        stroke();
        return;
    }
    default:
        round_stroke(w);
        cairo_move_to(cr, l.x0, l.y0);
        cairo_line_to(cr, l.x1, l.y1);
        stroke();
        return;
    }
}

void Painter::Impl::polyline(const ld::Polyline& p, const Affine& t, const Area& vis) {
    // Points that are not finite, or lie a million units out or more, are dropped, and their
    // neighbours are joined directly.
    std::vector<geom::Point> kept;
    for (const auto& pt : p.points)
        if (std::isfinite(pt.x) && std::isfinite(pt.y) && std::abs(pt.x) < 1e6f && std::abs(pt.y) < 1e6f)
            kept.push_back(pt);
    if (kept.empty()) return;
    double bx0 = kept[0].x, by0 = kept[0].y, bx1 = bx0, by1 = by0;
    for (const auto& pt : kept) {
        bx0 = std::min<double>(bx0, pt.x), by0 = std::min<double>(by0, pt.y);
        bx1 = std::max<double>(bx1, pt.x), by1 = std::max<double>(by1, pt.y);
    }
    // Stroke width held to 0.25 up to 200; anything that is not finite counts as 1.
    double w = std::isfinite(p.width) ? std::clamp(double(p.width), 0.25, 200.0) : 1.0;
    // The box grows by the width asked; a width that is not a number strokes (and grows) by 1.
    double gw = std::isnan(p.width) ? w : p.width;
    if (!vis.meets(bx0 - gw, by0 - gw, bx1 + gw, by1 + gw)) return;
    set(t);
    cairo_new_path(cr);
    cairo_move_to(cr, kept[0].x, kept[0].y);
    // A lone point gets a line of no length, which the round caps turn into a dot; a bare move
    // would leave nothing.
    if (kept.size() == 1) cairo_line_to(cr, kept[0].x, kept[0].y);
    for (std::size_t i = 1; i < kept.size(); ++i) cairo_line_to(cr, kept[i].x, kept[i].y);
    paint(options->ink(p.color), alpha_of(p.opacity));
    round_stroke(w);
    stroke();
}

// Fills first and strokes second, because the stroke is centred on the edge and its inner half
// must stay on top of the fill.
void Painter::Impl::path(const ld::Path& p, const Affine& t) {
    auto gp = ld::seg_path(p.segs);
    if (gp.empty()) return;
    set(t);
    if (p.fill) {
        cairo_new_path(cr);
        add_path(gp);
        cairo_pattern_t* pat = nullptr;
        // `gradient_pattern` needs at least one stop, so an empty gradient falls back to the plain
        // colour.
        if (p.gradient && !(*p.gradient)->stops.empty()) {
            const double x0 = p.box.x, y0 = p.box.y;
            pat = gradient_pattern(**p.gradient, {x0, y0, x0 + p.box.w, y0 + p.box.h}, *options, 1);
            cairo_set_source(cr, pat);
        } else {
            paint(options->ink(*p.fill), 1);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        // The context holds its own reference to the pattern it paints with, so this gives back
        // only the one from creation.
        if (pat) cairo_pattern_destroy(pat);
    }
    if (p.stroke) {
        cairo_new_path(cr);
        add_path(gp);
        paint(options->ink(*p.stroke), 1);
        // A width that is zero, negative or not finite is drawn at 0.75; others are held to 0.25
        // up to 200.
        round_stroke(p.width > 0 && std::isfinite(p.width) ? std::clamp(double(p.width), 0.25, 200.0) : 0.75);
        stroke();
    }
}

// ---- shapes ------------------------------------------------------------------------------

void Painter::Impl::shape(const ld::Shape& s, const Affine& t) {
    using doc::para::ShapeKind;
    const double x0 = s.rect.x, y0 = s.rect.y, x1 = x0 + s.rect.w, y1 = y0 + s.rect.h;
    set(t);
    // A line has no inside, so its fill is ignored even when one is given.
    const bool filled = s.fill && s.kind != ShapeKind::line;
    const bool stroked = s.stroke.has_value();
    const auto fx = s.effects.sanitized();
    auto fill_path = [&](const fonts::GlyphPath& p, Rgb c, double alpha) {
        cairo_new_path(cr);
        add_path(p);
        paint(c, alpha);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    };
    // The shape's own fill: its gradient over the shape's box when it has one, else its colour.
    auto own_fill = [&](const fonts::GlyphPath& p, double alpha) {
        if (!s.gradient || (*s.gradient)->stops.empty()) return fill_path(p, options->ink(*s.fill), alpha);
        cairo_new_path(cr);
        add_path(p);
        cairo_pattern_t* pat = gradient_pattern(**s.gradient, {x0, y0, x1, y1}, *options, alpha);
        cairo_set_source(cr, pat);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        cairo_pattern_destroy(pat);
    };
    // Shadow first and then glow, both before the shape itself, which covers their inner parts.
    if (fx != doc::effects::ShapeEffects{} && (filled || stroked)) {
        const double e = std::isfinite(s.stroke_width) ? std::clamp(double(s.stroke_width), 0.25, 200.0) : 0.75;
        // One layer of a shadow or glow, `g` units out from the edge and shifted by (dx, dy). A
        // filled shape is drawn again as a larger copy, an unfilled one is stroked wider. For g =
        // 2 and an edge of 1, the filled and stroked shape grows by 2.5 on each side, while the
        // unfilled one gets a stroke of 5.
        auto band = [&](double g, double dx, double dy, Rgb c, double alpha) {
            if (filled) {
                double grow = g + (stroked ? e / 2 : 0);
                double bx0 = x0 - grow + dx, by0 = y0 - grow + dy, bx1 = x1 + grow + dx, by1 = y1 + grow + dy;
                // A negative offset can shrink the box past nothing, in which case the layer is
                // left out.
                if (bx0 < bx1 && by0 < by1) fill_path(shape_path(s.kind, {bx0, by0, bx1, by1}, s.adj), c, alpha);
            } else {
                double w = 2 * g + e;
                if (!(w > 0.05)) return;
                cairo_new_path(cr);
                add_path(shape_path(s.kind, {x0 + dx, y0 + dy, x1 + dx, y1 + dy}, s.adj));
                paint(c, alpha);
                round_stroke(w);
                stroke();
            }
        };
        // Turns a transparency in percent into an opacity: 25 gives 0.75. A value that is not
        // finite counts as 60, giving 0.4.
        auto opacity_of = [](float transparency) {
            float tr = std::isfinite(transparency) ? std::clamp(transparency, 0.0f, 100.0f) : 60.0f;
            return 1 - tr / 100;
        };
        if (fx.shadow) {
            auto [dx, dy] = fx.shadow->offset();
            float a = opacity_of(fx.shadow->transparency);
            float b = fx.shadow->blur;
            // The blur is centred on the edge, half inside and half outside, whereas the glow
            // below starts at the edge and reaches outwards only.
            for (const auto& bd : doc::effects::bands(-b / 2, b / 2, a))
                band(bd.offset, dx, dy, options->ink(fx.shadow->color), alpha_of(bd.alpha));
        }
        if (fx.glow) {
            float a = opacity_of(fx.glow->transparency);
            for (const auto& bd : doc::effects::bands(0, fx.glow->size, a))
                band(bd.offset, 0, 0, options->ink(fx.glow->color), alpha_of(bd.alpha));
        }
    }
    if (fx.softEdge && filled) {
        double r = *fx.softEdge;
        double lim = fmin_num(s.rect.w, s.rect.h) / 2;
        // The softened zone cannot be deeper than half the shorter side, where opposite edges
        // would meet. A NaN radius takes that limit and a negative one becomes 0.
        r = std::max(0.0, fmin_num(r, lim));
        for (const auto& bd : doc::effects::bands(float(-r), 0, 1)) {
            double g = bd.offset;
            // Negative offsets move the box inwards: -5 turns an extent of 0 to 100 into 5 to 95.
            double bx0 = x0 - g, by0 = y0 - g, bx1 = x1 + g, by1 = y1 + g;
            if (bx0 < bx1 && by0 < by1) own_fill(shape_path(s.kind, {bx0, by0, bx1, by1}, s.adj), alpha_of(bd.alpha));
        }
        // A soft-edged shape is finished here, so neither the solid fill nor the outline is drawn
        // over the fading edge.
        return;
    }
    auto path = shape_path(s.kind, {x0, y0, x1, y1}, s.adj);
    if (filled) own_fill(path, 1);
    if (stroked) {
        cairo_new_path(cr);
        add_path(path);
        paint(options->ink(*s.stroke), 1);
        round_stroke(std::isnan(s.stroke_width) ? 0.25 : std::max(double(s.stroke_width), 0.25));
        stroke();
    }
}

// ---- pictures ----------------------------------------------------------------------------

void Painter::Impl::pixmap_brush(const Pixmap& p, const Affine& brush, cairo_extend_t extend) {
    // The pixels are borrowed, not copied, so the pixmap must stay alive until the painting with
    // this source is done. Rows are taken as packed, four bytes a pixel with no padding.
    cairo_surface_t* img =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(p.px.data())),
                                            CAIRO_FORMAT_ARGB32, int(p.width), int(p.height), int(p.width * 4));
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
    cairo_pattern_set_extend(pat, extend);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_GOOD);
    // `brush` takes image pixels to user space, but cairo wants the matrix from user space to
    // pixels, hence the inverse. Without one the image stays at one pixel per unit.
    if (auto inv = brush.inverse()) {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, inv->a, inv->b, inv->c, inv->d, inv->e, inv->f);
        cairo_pattern_set_matrix(pat, &cm);
    }
    cairo_set_source(cr, pat);
    // The context keeps the pattern, and the pattern the surface, so both local references can go.
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(img);
}

void Painter::Impl::picture(const ld::Image& im, const Affine& t, const Area& vis) {
    const double x = im.rect.x, y = im.rect.y, w = im.rect.w, h = im.rect.h;
    if (!vis.meets(x, y, x + w, y + h)) return;
    // The lengths of the transformed unit vectors, which give the device scale along each side
    // even for a turned picture.
    const auto drawn = drawn_pixels(im, std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    const auto* known = outlines ? outlines->picture(im.media) : nullptr;
    // Only rasters depend on the drawn size; a known metafile is used as it is at any scale.
    if (known && !known->first && known->second) {
        // Fetched for the page's scale; a picture drawn larger within it is fetched again.
        auto it = document->media.find(im.media);
        if (it != document->media.end() && !serves(known->second, *it->second, drawn.first, drawn.second))
            known = nullptr;
    }
    auto [vec, pix] = known ? *known : fetch_picture(*document, im.media, drawn);
    set(t);
    const bool layer = push_opacity_layer(cr, im.opacity);
    set(t);
    if (vec) {
        cairo_save(cr);
        cairo_new_path(cr);
        rect(x, y, x + w, y + h);
        cairo_clip(cr);
        double q = (std::hypot(t.a, t.b) + std::hypot(t.c, t.d)) / 2;
        // One device pixel in the command's units, 0.5 at scale 2. It is the least width for the
        // metafile's lines, so that hairlines do not fade away.
        double hw = std::isfinite(q) && q > 1e-9 ? 1 / q : 1;
        auto placed = vec->picture.place({x, y, x + w, y + h}, im.crop);
        // Clip areas of the picture, placed when an item first needs one.
        std::vector<std::vector<metafile::PlacedClipPath>> clips;
        bool clips_placed = false;
        // Clip numbers start at 1, with 0 for none, and an unknown number draws unclipped. True
        // means that the state was saved, and the caller must restore it once after painting the
        // item.
        auto enter_clip = [&](std::uint32_t clip) {
            if (clip == 0) return false;
            if (!clips_placed) {
                clips = vec->picture.place_clips({x, y, x + w, y + h}, im.crop);
                clips_placed = true;
            }
            if (clip > clips.size()) return false;
            cairo_save(cr);
            // The paths are clipped one after another, so what stays open is their intersection.
            for (const auto& cp : clips[clip - 1]) {
                cairo_new_path(cr);
                // To keep only what lies outside a path, the whole picture rectangle is added
                // around it; under the even-odd rule the path then becomes a hole.
                if (cp.outside) rect(x, y, x + w, y + h);
                add_ops(cp.path);
                cairo_set_fill_rule(cr, cp.even_odd || cp.outside ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                cairo_clip(cr);
            }
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            return true;
        };
        for (const auto& item : placed) {
            if (const auto* pt = std::get_if<metafile::PlacedText>(&item)) {
                if (pt->item >= vec->texts.size() || !vec->texts[pt->item]) continue;
                // `picture_text` leaves the matrix of its last glyph or line behind, so the
                // picture's own transform is set again before the next item.
                const bool clipped = enter_clip(pt->clip);
                picture_text(*vec->texts[pt->item], std::get<metafile::TextItem>(vec->picture.items[pt->item]), *pt, t,
                             vis);
                set(t);
                if (clipped) cairo_restore(cr);
                continue;
            }
            if (const auto* b = std::get_if<metafile::PlacedImage>(&item)) {
                if (b->item >= vec->pixmaps.size() || !vec->pixmaps[b->item]) continue;
                const bool clipped = enter_clip(b->clip);
                const Pixmap& p = *vec->pixmaps[b->item];
                // At least 1, so that an empty pixmap does not divide by zero below.
                double pw = std::max<double>(p.width, 1), ph = std::max<double>(p.height, 1);
                const auto& [bx0, by0, bx1, by1] = b->rect;
                // Stretches the image over its placed rectangle. Padding repeats the border
                // pixels, which keeps the filter from mixing transparent ones into the edges.
                pixmap_brush(p, Affine::translate(bx0, by0) * Affine::scale((bx1 - bx0) / pw, (by1 - by0) / ph),
                             CAIRO_EXTEND_PAD);
                cairo_new_path(cr);
                rect(bx0, by0, bx1, by1);
                cairo_fill(cr);
                if (clipped) cairo_restore(cr);
                continue;
            }
            const auto& pp = std::get<metafile::PlacedPath>(item);
            const bool clipped = enter_clip(pp.clip);
            cairo_new_path(cr);
            add_ops(pp.path);
            // Metafile colours have red in the lowest byte and alpha in the highest, so 0xFF0000FF
            // is opaque red. They are painted as given, without the ink mapping.
            auto rgba = [&](metafile::Colour c) {
                cairo_set_source_rgba(cr, (c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c >> 16 & 0xFF) / 255.0,
                                      (c >> 24 & 0xFF) / 255.0);
            };
            if (pp.fill) {
                rgba(pp.fill_colour);
                cairo_set_fill_rule(cr, pp.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                // Filling consumes the path, so it is preserved when a stroke follows.
                if (pp.stroke)
                    cairo_fill_preserve(cr);
                else
                    cairo_fill(cr);
            }
            if (pp.stroke) {
                rgba(pp.stroke->colour);
                round_stroke(std::max(pp.stroke->width, hw));
                stroke();
            }
            // An item with neither fill nor stroke leaves its path behind, and restoring the state
            // does not remove a path, so it is cleared by hand.
            cairo_new_path(cr);
            if (clipped) cairo_restore(cr);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_restore(cr);
    } else if (pix) {
        auto crop = sanitize_crop(im.crop);
        double pw = std::max<double>(pix->width, 1), ph = std::max<double>(pix->height, 1);
        double vx = std::max(1 - crop[0] - crop[2], 0.05), vy = std::max(1 - crop[1] - crop[3], 0.05);
        // The scale at which the uncropped part exactly fills the rectangle. For 200 pixels with a
        // quarter cropped on both sides and w = 100 it is 1, and the image starts 50 units left of
        // x, so that pixels 50 to 150 land inside.
        double sx = w / (pw * vx), sy = h / (ph * vy);
        pixmap_brush(*pix, Affine::translate(x - crop[0] * pw * sx, y - crop[1] * ph * sy) * Affine::scale(sx, sy),
                     CAIRO_EXTEND_PAD);
        cairo_new_path(cr);
        rect(x, y, x + w, y + h);
        cairo_fill(cr);
    } else {
        // Neither vectors nor pixels were to be had, so a light grey box holds the picture's
        // place.
        cairo_new_path(cr);
        rect(x, y, x + w, y + h);
        paint(options->ink(Rgb{0xD0, 0xD0, 0xD0}), 1);
        cairo_fill(cr);
    }
    // Pops only when a layer was pushed; an unmatched pop is an error in cairo.
    if (layer) pop_opacity_layer(cr, im.opacity);
}

void Painter::Impl::add_ops(const std::vector<metafile::geom::Op>& ops) {
    for (const auto& op : ops) {
        switch (op.kind) {
        case metafile::geom::Op::Move:
            cairo_move_to(cr, op.p[0].first, op.p[0].second);
            break;
        case metafile::geom::Op::Line:
            cairo_line_to(cr, op.p[0].first, op.p[0].second);
            break;
        case metafile::geom::Op::Cubic:
            cairo_curve_to(cr, op.p[0].first, op.p[0].second, op.p[1].first, op.p[1].second, op.p[2].first,
                           op.p[2].second);
            break;
        case metafile::geom::Op::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

// A metafile text: its shaped glyphs laid along the baseline from the reference point, spaced by
// the file's advances when it gives them, aligned as the file asks and turned by its angle.
void Painter::Impl::picture_text(const layout::display::PictureText& shaped, const metafile::TextItem& item,
                                 const metafile::PlacedText& placed, const Affine& t, const Area& vis) {
    // The glyphs of all runs in one list, so that the text is laid out as a whole and not run by
    // run.
    std::vector<metafile::TextGlyph> flat;
    for (const auto& run : shaped.runs)
        for (const auto& g : run.glyphs) flat.push_back({g.ch, g.adv, g.dx, g.dy});
    const auto laid = metafile::lay_out_text(item, placed, flat, shaped.chars(), shaped.ascent, shaped.descent);
    if (!laid) return;
    const auto& f = laid->frame;
    const Affine local{f[0], f[1], f[2], f[3], f[4], f[5]};
    const auto inv = local.inverse();
    // A collapsed frame has no inverse to carry the visible area through, and nothing of the text
    // would show.
    if (!inv) return;
    const Area v = vis.mapped(*inv);
    const Affine m = t * local;
    const Rgb colour{std::uint8_t(item.colour & 0xFF), std::uint8_t(item.colour >> 8 & 0xFF),
                     std::uint8_t(item.colour >> 16 & 0xFF)};
    std::size_t k = 0;
    for (const auto& run : shaped.runs) {
        ld::Glyphs g;
        for (const auto& glyph : run.glyphs) {
            // `k` runs on across runs, since the laid-out positions follow the order of the flat
            // list built above.
            g.glyphs.push_back({glyph.id, float(laid->at[k][0]), float(laid->at[k][1])});
            ++k;
        }
        g.face = run.face;
        g.size = float(laid->em);
        g.bold = run.bold;
        g.italic = run.italic;
        g.color = colour;
        glyphs(g, m, v);
    }
    if (!laid->lines.empty()) {
        set(m);
        paint(options->ink(colour), 1);
        // The rectangles are gathered into one path and filled together, after the glyphs and in
        // the same frame.
        for (const auto& r : laid->lines) rect(r[0], r[1], r[2], r[3]);
        cairo_fill(cr);
    }
}

// ---- ZuvaArt -----------------------------------------------------------------------------

void Painter::Impl::zuva_art(const ld::ZuvaArt& z, const Affine& t, const Area& vis) {
    if (z.path.empty()) return;
    auto b = fonts::path_bounds(z.path);
    if (!b || !std::isfinite(b->x_min) || !std::isfinite(b->y_min) || !std::isfinite(b->x_max) ||
        !std::isfinite(b->y_max))
        return;
    // The margin of 200 units allows for layers that reach beyond the outline, such as wide
    // strokes.
    if (!vis.meets(b->x_min - 200, b->y_min - 200, b->x_max + 200, b->y_max + 200)) return;
    set(t);
    // Layers are painted in the order they are returned, each over those before it.
    for (const auto& layer : layout::wordart::art_layers(z.path, *z.effects, z.color, z.opacity)) {
        cairo_new_path(cr);
        add_path(layer.path);
        cairo_pattern_t* gradient = nullptr;
        if (const auto* solid = std::get_if<layout::wordart::SolidPaint>(&layer.paint)) {
            paint(options->ink(solid->color), alpha_of(solid->alpha));
        } else {
            const auto& lin = std::get<layout::wordart::LinearPaint>(layer.paint);
            gradient = cairo_pattern_create_linear(lin.start.first, lin.start.second, lin.end.first, lin.end.second);
            for (const auto& st : lin.stops) {
                Rgb c = options->ink(st.color);
                // Positions here run from 0 to 1, not in percent as in `gradient_pattern`.
                cairo_pattern_add_color_stop_rgba(gradient, std::clamp(double(st.pos), 0.0, 1.0), c.r / 255.0,
                                                  c.g / 255.0, c.b / 255.0, alpha_of(st.alpha));
            }
            cairo_set_source(cr, gradient);
        }
        if (layer.stroke) {
            const double w = *layer.stroke;
            round_stroke(std::isnan(w) ? 0.1 : std::clamp(w, 0.1, 400.0));
            stroke();
        } else {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
        }
        if (gradient) cairo_pattern_destroy(gradient);
    }
}

// ---- the painter -------------------------------------------------------------------------

namespace {

// 0xAARRGGBB as the word whose bytes in memory are R, G, B, A.
constexpr std::uint32_t rgba_word(std::uint32_t v) {
    // Which bytes move depends on how the machine stores a word. On a little-endian one 0xFF112233
    // becomes 0xFF332211, stored as 11 22 33 FF; a big-endian one reaches the same bytes by
    // rotating the alpha to the end.
    if constexpr (std::endian::native == std::endian::little)
        return (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
    else
        return v << 8 | v >> 24;
}

}  // namespace

// Converts `count` pixels in place, so running it twice over the same pixels swaps red and blue
// back on a little-endian machine. Only the byte order changes; premultiplied colours stay
// premultiplied.
void to_rgba_bytes(std::uint32_t* px, std::size_t count) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels at a time: the same swap of the red and blue bytes, in vector registers.
        using Words = std::uint32_t __attribute__((vector_size(16)));
        for (; i + 4 <= count; i += 4) {
            Words v;
            // Copying in and out avoids the 16-byte alignment that a direct vector access would
            // demand of `px`.
            std::memcpy(&v, px + i, sizeof v);
            v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
            std::memcpy(px + i, &v, sizeof v);
        }
    }
    // The last few pixels, or all of them on a big-endian machine.
    for (; i < count; ++i) px[i] = rgba_word(px[i]);
}

// Makes a converted copy and leaves `px` as it was. The byte count follows from the size of `px`,
// not from width and height, so the caller must pass matching ones.
Rendered to_rendered(const std::vector<std::uint32_t>& px, std::uint32_t width, std::uint32_t height) {
    Rendered r;
    r.width = width;
    r.height = height;
    r.data.resize(px.size() * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint32_t v = rgba_word(px[i]);
        std::memcpy(&r.data[i * 4], &v, 4);
    }
    return r;
}

// Draws into the caller's memory, which must outlive the painter. The stride is in bytes here,
// while `DirectTarget` counts words.
Painter::Painter(std::uint32_t* pixels, int width, int height, int stride) : p_(new Impl) {
    p_->surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                      width, height, stride);
    p_->cr = cairo_create(p_->surface);
}

// Releases the context before the surface it draws on; the pixels still belong to the caller.
Painter::~Painter() {
    cairo_destroy(p_->cr);
    cairo_surface_destroy(p_->surface);
    delete p_;
}

// The source operator replaces pixels where the usual one would blend over them. Restoring the
// state brings the usual operator back, without which `direct_target` would refuse all later
// masks. The colour is used as given, with no ink mapping.
void Painter::clear_to(Rgb color) {
    cairo_save(p_->cr);
    cairo_identity_matrix(p_->cr);
    cairo_set_operator(p_->cr, CAIRO_OPERATOR_SOURCE);
    p_->paint(color, 1);
    cairo_paint(p_->cr);
    cairo_restore(p_->cr);
}

// Keeps only the addresses of the document and the options, and refreshes them at each call, so
// temporaries are fine for the length of one.
void Painter::draw(const doc::Document& document, const ld::Draw& command, const Affine& transform, const Area& visible,
                   const RenderOptions& options) {
    p_->document = &document;
    p_->options = &options;
    p_->draw(command, transform, visible);
}

// Fills (x, y, w, h) with the pixmap, either repeated at `tile_scale` or stretched to w × h. The
// brush starts at the transform's origin in both cases, not at (x, y).
void Painter::image(const Pixmap& pixmap, const Affine& transform, double x, double y, double w, double h, bool tile,
                    double tile_scale) {
    p_->set(transform);
    double iw = std::max<double>(pixmap.width, 1), ih = std::max<double>(pixmap.height, 1);
    Affine brush = tile ? Affine::scale(tile_scale, tile_scale) : Affine::scale(w / iw, h / ih);
    p_->pixmap_brush(pixmap, brush, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_new_path(p_->cr);
    p_->rect(x, y, x + w, y + h);
    cairo_fill(p_->cr);
}

// Fills one outline with the colour exactly as given, needing neither document nor options. A
// non-finite transform is turned away before cairo sees it.
void Painter::fill_outline(const fonts::GlyphPath& outline, const Affine& transform, Rgb colour, double alpha) {
    if (outline.empty() || !transform.finite()) return;
    p_->set(transform);
    cairo_new_path(p_->cr);
    p_->add_path(outline);
    p_->paint(colour, alpha);
    cairo_set_fill_rule(p_->cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(p_->cr);
}

void Painter::colour_glyph(const color_glyph::Drawable& drawable, const Affine& transform,
                           const color_glyph::Foreground& foreground, double units_per_em, float opacity) {
    color_glyph::draw(p_->cr, drawable, transform, foreground, units_per_em, opacity);
}

void OutlineTable::fetch(const fonts::FontFace& face, std::uint32_t glyph) {
    // Face in the upper 32 bits and glyph in the lower, so no two pairs share a key. The lookups
    // below must build it the same way.
    const std::uint64_t key = std::uint64_t(face.id) << 32 | glyph;
    if (map_.contains(key)) return;
    // An absent outline is stored too, which spares asking again for the same glyph in this table.
    Outline o{fonts::FontDb::global().outline(face, glyph), std::nullopt};
    if (o.path) o.box = fonts::path_bounds(*o.path);
    map_.emplace(key, std::move(o));
}

// Gathers what the commands need, decodes the pictures, then stores them. Only the calling thread
// touches the table's maps, so they need no lock, but nobody else may read the table meanwhile.
void OutlineTable::add(const doc::Document& document, const ld::DrawList& draws, double scale, unsigned workers) {
    std::vector<Wanted> wanted;
    collect(document, draws, scale, wanted);
    // Raster pictures are decoded side by side, a metafile on this thread (its texts are shaped).
    std::vector<std::pair<VectorPtr, PixmapPtr>> got(wanted.size());
    std::vector<std::size_t> rasters;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // Names the document lacks also take the branch on this thread, where the fetch returns at
        // once with nothing.
        auto it = document.media.find(wanted[i].media);
        if (it != document.media.end() && !is_metafile(*it->second))
            rasters.push_back(i);
        else
            got[i] = fetch_picture(document, wanted[i].media, wanted[i].drawn);
    }
    // A shared counter hands out the rasters: an index goes to exactly one thread, which writes
    // only its own slot of `got`, a vector that no longer grows.
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t k = next++; k < rasters.size(); k = next++) {
            const Wanted& w = wanted[rasters[k]];
            got[rasters[k]] = fetch_picture(document, w.media, w.drawn);
        }
    };
    // The calling thread decodes as well, so at most one helper fewer than there are rasters: 4
    // rasters and 8 workers give 3 helpers.
    const unsigned helpers = rasters.size() > 1 ? std::min<unsigned>(workers, unsigned(rasters.size() - 1)) : 0;
    base::HelperFailure failure;
    {
        // The threads join when the pool leaves this block, so the slots are filled and the
        // captured locals still alive. This also holds when `take` throws on this thread.
        std::vector<std::jthread> pool;
        for (unsigned h = 0; h < helpers; ++h) pool.emplace_back([&] { failure.run(take); });
        take();
    }
    // Only after the join, when no helper can still be running, and before anything is stored from
    // a failed round.
    failure.rethrow();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // An entry already present is kept, and its texts are the ones read below.
        const auto& fetched = pictures_.emplace(wanted[i].media, std::move(got[i])).first->second;
        if (fetched.first)
            for (const auto& text : fetched.first->texts)
                if (text)
                    for (const auto& run : text->runs)
                        for (const auto& g : run.glyphs) fetch(*run.face, g.id);
    }
}

// Walks nested commands and records glyph outlines at once, pictures as requests for `add`. Turns
// and spins keep lengths, so one scale serves the whole tree.
void OutlineTable::collect(const doc::Document& document, const ld::DrawList& draws, double scale,
                           std::vector<Wanted>& wanted) {
    for (const auto& d : draws) {
        if (const auto* im = std::get_if<ld::Image>(&d)) {
            if (pictures_.contains(im->media)) continue;
            // A picture drawn more than once is fetched for its largest drawing.
            const auto drawn = drawn_pixels(*im, scale, scale);
            // One request per name, with width and height raised separately: 100 × 50 and 80 × 90
            // merge into 100 × 90.
            auto same =
                std::find_if(wanted.begin(), wanted.end(), [&](const Wanted& w) { return w.media == im->media; });
            if (same == wanted.end()) {
                wanted.push_back({im->media, drawn});
            } else {
                same->drawn.first = std::max(same->drawn.first, drawn.first);
                same->drawn.second = std::max(same->drawn.second, drawn.second);
            }
            continue;
        }
        if (const auto* g = std::get_if<ld::Glyphs>(&d)) {
            // The same test as in Impl::glyphs, so no outlines are fetched for text that will not
            // be drawn.
            if (!g->face || !(g->opacity > 0)) continue;
            for (const auto& gl : g->glyphs) fetch(*g->face, gl.id);
        } else if (const auto* gr = std::get_if<ld::Graphic>(&d)) {
            collect(document, gr->items, scale, wanted);
        } else if (const auto* t = std::get_if<ld::Turn>(&d)) {
            collect(document, t->items, scale, wanted);
        } else if (const auto* sp = std::get_if<ld::Spun>(&d)) {
            collect(document, sp->items, scale, wanted);
        } else if (const auto* c = std::get_if<ld::Clip>(&d)) {
            collect(document, c->items, scale, wanted);
        }
    }
}

// Null means that the picture was not gathered; an entry with two null pointers means that it was
// tried and gave nothing, which Impl::picture does not try again.
const std::pair<VectorPtr, PixmapPtr>* OutlineTable::picture(const std::string& media) const {
    auto it = pictures_.find(media);
    return it == pictures_.end() ? nullptr : &it->second;
}

// Null both for a glyph that was not gathered and for one without an outline; the painter then
// asks the font database. The pointer belongs to the table.
const fonts::GlyphPath* OutlineTable::find(std::uint32_t face, std::uint32_t glyph) const {
    auto it = map_.find(std::uint64_t(face) << 32 | glyph);
    return it == map_.end() ? nullptr : it->second.path.get();
}

const fonts::PathBounds* OutlineTable::bounds(std::uint32_t face, std::uint32_t glyph) const {
    auto it = map_.find(std::uint64_t(face) << 32 | glyph);
    return it == map_.end() || !it->second.box ? nullptr : &*it->second.box;
}

// Borrowed, so the table must outlive its use here; passing null goes back to fetching on demand.
void Painter::use_outlines(const OutlineTable* table) { p_->outlines = table; }

// Call before reading the caller's pixels, as cairo may hold drawing back until then.
void Painter::flush() { cairo_surface_flush(p_->surface); }

}  // namespace quirewell::render
