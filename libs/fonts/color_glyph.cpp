// The colour form of a glyph: the COLR paint graph (our own reader) or the bitmap strikes (sbix
// by our own reader, which keeps the PNG as the font stores it; CBDT and EBDT through FreeType,
// which also picks and decodes the strike).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <span>

#include "fonts/color.hpp"
#include "fonts/face_internal.hpp"
#include "fonts/limits.hpp"
#include "fonts/sfnt.hpp"

namespace quirewell::fonts::color {

namespace detail {
// The face's first CPAL palette as (r, g, b, a); empty when the table is unusable.
std::vector<Rgba> palette(const FontFace& face) {
    std::vector<Rgba> out;
    auto t = face_table(face, "CPAL");
    size_t n = t.size();
    if (n < 12) return out;
    uint16_t entries = sfnt::u16(t, 2), num_palettes = sfnt::u16(t, 4), num_records = sfnt::u16(t, 6);
    uint32_t records = sfnt::u32(t, 8);
    if (num_palettes == 0 || 12 + 2 * size_t(num_palettes) > n) return out;
    if (records == 0 || records > n || size_t(num_records) * 4 > n - records) return out;
    uint16_t first = sfnt::u16(t, 12);
    if (entries == 0 || size_t(first) + entries > num_records) return out;
    for (size_t i = 0; i < entries; ++i) {
        size_t o = records + (size_t(first) + i) * 4;
        out.push_back({t[o + 2], t[o + 1], t[o], t[o + 3]});
    }
    return out;
}
}  // namespace detail

namespace {

struct FtLibrary {
    FT_Library lib = nullptr;
    FtLibrary() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

FT_Library library() {
    thread_local FtLibrary l;
    return l.lib;
}

struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

using sfnt::fits;
using sfnt::i16;
using sfnt::u16;
using sfnt::u32;
using sfnt::u8;

uint32_t u24(sfnt::Bytes b, size_t off) {
    return fits(b, off, 3) ? (uint32_t(b[off]) << 16) | (uint32_t(b[off + 1]) << 8) | b[off + 2] : 0;
}
float f2dot14(sfnt::Bytes b, size_t off) { return float(i16(b, off)) / 16384.0f; }

// The deltas of a COLR table's item variation store at one location of the design space
// (normalized coordinates, one per fvar axis; missing axes count as 0). A variation index is
// mapped through the table's delta-set index map when it has one, else split into outer and
// inner halves. Indices that lead nowhere, or a store that does not parse, give no delta.
class Deltas {
public:
    Deltas(sfnt::Bytes colr, std::span<const float> location) : t_(colr), location_(location) {
        if (u16(t_, 0) < 1 || !fits(t_, 0, 34)) return;
        map_ = u32(t_, 26);
        store_ = u32(t_, 30);
        if (store_ == 0 || !fits(t_, store_, 8) || u16(t_, store_) != 1) store_ = 0;
        if (map_ != 0 && !fits(t_, map_, 4)) map_ = 0;
        bool any = false;
        for (float c : location_) any = any || c != 0;
        if (!any) store_ = 0;  // the default location: every scalar is 0
    }

    // The delta of one variation index, in the units of the field it varies.
    double at(uint32_t index) const {
        if (store_ == 0 || index == 0xFFFFFFFF) return 0;
        uint32_t outer = index >> 16, inner = index & 0xFFFF;
        if (map_ != 0) {
            uint8_t format = u8(t_, map_), entry_format = u8(t_, map_ + 1);
            uint32_t count = format == 0 ? u16(t_, map_ + 2) : u32(t_, map_ + 2);
            size_t data = map_ + (format == 0 ? 4 : 6);
            if (format > 1 || count == 0) return 0;
            size_t size = ((entry_format >> 4) & 3) + 1;
            unsigned inner_bits = (entry_format & 0x0F) + 1;
            uint32_t i = std::min(index, count - 1);
            size_t at = data + size_t(i) * size;
            if (!fits(t_, at, size)) return 0;
            uint32_t entry = 0;
            for (size_t k = 0; k < size; ++k) entry = (entry << 8) | t_[at + k];
            outer = entry >> inner_bits;
            inner = entry & ((1u << inner_bits) - 1);
        }
        if (outer >= u16(t_, store_ + 6)) return 0;
        size_t data = size_t(u32(t_, store_ + 8 + size_t(outer) * 4));
        if (data == 0 || !fits(t_, store_ + data, 6)) return 0;
        data += store_;
        uint16_t items = u16(t_, data), word_field = u16(t_, data + 2), regions = u16(t_, data + 4);
        if (inner >= items) return 0;
        bool long_words = word_field & 0x8000;
        size_t words = std::min<size_t>(word_field & 0x7FFF, regions);
        size_t row_size = words * (long_words ? 4 : 2) + (regions - words) * (long_words ? 2 : 1);
        size_t row = data + 6 + size_t(regions) * 2 + size_t(inner) * row_size;
        if (!fits(t_, row, row_size)) return 0;
        double sum = 0;
        size_t at = row;
        for (size_t r = 0; r < regions; ++r) {
            double delta;
            if (r < words) {
                delta = long_words ? double(int32_t(u32(t_, at))) : double(i16(t_, at));
                at += long_words ? 4 : 2;
            } else {
                delta = long_words ? double(i16(t_, at)) : double(int8_t(u8(t_, at)));
                at += long_words ? 2 : 1;
            }
            if (delta != 0) sum += delta * scalar(u16(t_, data + 6 + r * 2));
        }
        return sum;
    }

private:
    // The scalar of one region of the region list at the location.
    double scalar(uint16_t region) const {
        size_t list = store_ + size_t(u32(t_, store_ + 2));
        if (u32(t_, store_ + 2) == 0 || !fits(t_, list, 4)) return 0;
        uint16_t axes = u16(t_, list), count = u16(t_, list + 2);
        if (region >= count) return 0;
        size_t r = list + 4 + size_t(region) * axes * 6;
        if (!fits(t_, r, size_t(axes) * 6)) return 0;
        double s = 1;
        for (uint16_t a = 0; a < axes; ++a) {
            double start = f2dot14(t_, r + a * 6), peak = f2dot14(t_, r + a * 6 + 2), end = f2dot14(t_, r + a * 6 + 4);
            double c = a < location_.size() ? location_[a] : 0.0;
            if (peak == 0 || start > peak || peak > end || (start < 0 && end > 0) || c == peak) continue;
            if (c <= start || c >= end) return 0;
            s *= c < peak ? (c - start) / (peak - start) : (end - c) / (end - peak);
        }
        return s;
    }

    sfnt::Bytes t_;
    std::span<const float> location_;
    size_t map_ = 0, store_ = 0;
};

// Our own reader of the COLR paint graph (OpenType 1.9): every offset is checked against the
// table; the variable records are painted at the face's location. A paint graph deeper than 64
// levels, a cycle of colour glyphs, more than 100,000 visited paints or a record outside the
// table end the painting with an error.
class Painter {
public:
    Painter(sfnt::Bytes colr, Recorder& rec, std::span<const float> location)
        : t_(colr), rec_(rec), deltas_(colr, location) {
        base_list_ = u32(t_, 14);
        layer_list_ = u32(t_, 18);
        clip_list_ = u32(t_, 22);
    }

    // The paint offset of a version 1 base glyph (absolute in the table), or 0.
    size_t base_paint(uint32_t glyph) const {
        if (u16(t_, 0) < 1 || base_list_ == 0 || !fits(t_, base_list_, 4)) return 0;
        uint32_t n = u32(t_, base_list_);
        size_t lo = 0, hi = n;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2, r = base_list_ + 4 + mid * 6;
            if (!fits(t_, r, 6)) return 0;
            uint16_t g = u16(t_, r);
            if (g == glyph) {
                uint32_t off = u32(t_, r + 2);
                return off && fits(t_, base_list_ + size_t(off), 1) ? base_list_ + off : 0;
            }
            if (g < glyph)
                lo = mid + 1;
            else
                hi = mid;
        }
        return 0;
    }

    // The clip box of a glyph; a variable box (format 2) moves its four edges by their deltas.
    std::optional<std::array<float, 4>> clip_box(uint32_t glyph) const {
        if (clip_list_ == 0 || !fits(t_, clip_list_, 5)) return std::nullopt;
        uint32_t n = u32(t_, clip_list_ + 1);
        for (uint32_t i = 0; i < n && i < 65536; ++i) {
            size_t r = clip_list_ + 5 + size_t(i) * 7;
            if (!fits(t_, r, 7)) return std::nullopt;
            if (glyph < u16(t_, r) || glyph > u16(t_, r + 2)) continue;
            size_t box = clip_list_ + u24(t_, r + 4);
            if (!fits(t_, box, 9)) return std::nullopt;
            uint8_t format = u8(t_, box);
            if (format == 2 && !fits(t_, box, 13)) return std::nullopt;
            uint32_t base = format == 2 ? u32(t_, box + 9) : 0xFFFFFFFF;
            std::array<float, 4> out{};
            for (int k = 0; k < 4; ++k) out[k] = float(i16(t_, box + 1 + 2 * k) + delta(base, k));
            return out;
        }
        return std::nullopt;
    }

    bool paint(size_t p, int depth) {
        if (++visited_ > limits::kMaxColorPaints || depth > limits::kMaxColorPaintDepth || !fits(t_, p, 1))
            return false;
        uint8_t format = u8(t_, p);
        auto child = [&](size_t field) -> size_t {
            uint32_t off = u24(t_, p + field);
            return off && fits(t_, p + field, 3) ? p + off : 0;
        };
        auto need = [&](size_t n) { return fits(t_, p, n); };
        // The variable formats are the odd ones from 3 on; their first variation index follows
        // the fields of the static form, and each varied field takes the next index in turn.
        const bool var = format >= 3 && format % 2 == 1 && format <= 31;
        uint32_t base = 0xFFFFFFFF;
        auto vary = [&](size_t at) {
            if (var) base = need(at + 4) ? u32(t_, p + at) : 0xFFFFFFFF;
            return !var || need(at + 4);
        };
        // A field plus its delta: font units for coordinates, 1/16384 for F2DOT14 values.
        auto fword = [&](size_t at, uint32_t k) { return double(i16(t_, p + at)) + delta(base, k); };
        auto ufword = [&](size_t at, uint32_t k) { return double(u16(t_, p + at)) + delta(base, k); };
        auto f214 = [&](size_t at, uint32_t k) { return (double(i16(t_, p + at)) + delta(base, k)) / 16384.0; };
        switch (format) {
        case 1: {  // PaintColrLayers
            if (!need(6) || layer_list_ == 0 || !fits(t_, layer_list_, 4)) return false;
            uint8_t n = u8(t_, p + 1);
            uint32_t first = u32(t_, p + 2), count = u32(t_, layer_list_);
            if (uint64_t(first) + n > count) return false;
            for (uint32_t i = first; i < first + n; ++i) {
                size_t r = layer_list_ + 4 + size_t(i) * 4;
                if (!fits(t_, r, 4) || u32(t_, r) == 0) return false;
                if (!paint(layer_list_ + u32(t_, r), depth + 1)) return false;
            }
            return true;
        }
        case 2:
        case 3:  // PaintSolid, PaintVarSolid
            if (!need(5) || !vary(5)) return false;
            rec_.fill(FontSolid{u16(t_, p + 1), float(f214(3, 0))});
            return true;
        case 4:
        case 5: {  // linear gradient
            if (!need(16) || !vary(16)) return false;
            auto stops = colorline(child(1), format == 5);
            if (!stops) return false;
            // The colour line runs from p0 to p1 projected onto the normal of p0→p2 through p0
            // (the isolines are parallel to p0→p2); a p2 on p0 leaves p1 as it is.
            PathPoint p0{fword(4, 0), fword(6, 1)}, p1{fword(8, 2), fword(10, 3)}, p2{fword(12, 4), fword(14, 5)};
            const double nx = p2.y - p0.y, ny = -(p2.x - p0.x), nn = nx * nx + ny * ny;
            if (nn > 0) {
                const double k = ((p1.x - p0.x) * nx + (p1.y - p0.y) * ny) / nn;
                p1 = {p0.x + k * nx, p0.y + k * ny};
            }
            rec_.fill(
                FontLinear{std::move(stops->first), stops->second, float(p0.x), float(p0.y), float(p1.x), float(p1.y)});
            return true;
        }
        case 6:
        case 7: {  // radial gradient
            if (!need(16) || !vary(16)) return false;
            auto stops = colorline(child(1), format == 7);
            if (!stops) return false;
            rec_.fill(FontRadial{std::move(stops->first), stops->second, float(fword(4, 0)), float(fword(6, 1)),
                                 float(ufword(8, 2)), float(fword(10, 3)), float(fword(12, 4)), float(ufword(14, 5))});
            return true;
        }
        case 8:
        case 9: {  // sweep gradient
            if (!need(12) || !vary(12)) return false;
            auto stops = colorline(child(1), format == 9);
            if (!stops) return false;
            rec_.fill(FontSweep{std::move(stops->first), stops->second, float(fword(4, 0)), float(fword(6, 1)),
                                // Sweep angles are stored less 1.0, so that 360° fits in F2DOT14.
                                float((f214(8, 2) + 1.0) * 180.0), float((f214(10, 3) + 1.0) * 180.0)});
            return true;
        }
        case 10: {  // PaintGlyph
            if (!need(6)) return false;
            size_t c = child(1);
            if (!c) return false;
            rec_.push_clip_glyph(u16(t_, p + 4));
            if (!paint(c, depth + 1)) return false;
            rec_.pop_clip();
            return true;
        }
        case 11: {  // PaintColrGlyph
            if (!need(3)) return false;
            uint16_t g = u16(t_, p + 1);
            if (!active_.insert(g).second) return false;
            size_t root = base_paint(g);
            bool ok = root && paint(root, depth + 1);
            active_.erase(g);
            return ok;
        }
        case 12:
        case 13: {  // PaintTransform, PaintVarTransform (an Affine2x3 of 16.16 values)
            if (!need(7)) return false;
            size_t a = child(4);
            if (!a || !fits(t_, a, format == 13 ? 28 : 24)) return false;
            uint32_t b = format == 13 ? u32(t_, a + 24) : 0xFFFFFFFF;
            auto m = [&](uint32_t k) { return (double(int32_t(u32(t_, a + 4 * k))) + delta(b, k)) / 65536.0; };
            return transformed(m(0), m(1), m(2), m(3), m(4), m(5), child(1), depth);
        }
        case 14:
        case 15:  // PaintTranslate
            if (!need(8) || !vary(8)) return false;
            return transformed(1, 0, 0, 1, fword(4, 0), fword(6, 1), child(1), depth);
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23: {  // scales
            bool uniform = format >= 20, centred = format == 18 || format == 19 || format >= 22;
            size_t end = 4 + (uniform ? 2 : 4) + (centred ? 4 : 0);
            if (!need(end) || !vary(end)) return false;
            double sx = f214(4, 0), sy = uniform ? sx : f214(6, 1);
            size_t at = uniform ? 6 : 8;
            uint32_t k = uniform ? 1 : 2;
            double cx = centred ? fword(at, k) : 0, cy = centred ? fword(at + 2, k + 1) : 0;
            return transformed(sx, 0, 0, sy, cx - sx * cx, cy - sy * cy, child(1), depth);
        }
        case 24:
        case 25:
        case 26:
        case 27: {  // rotations
            bool centred = format >= 26;
            size_t end = centred ? 10 : 6;
            if (!need(end) || !vary(end)) return false;
            double a = f214(4, 0) * std::numbers::pi, c = std::cos(a), s = std::sin(a);
            double cx = centred ? fword(6, 1) : 0, cy = centred ? fword(8, 2) : 0;
            return transformed(c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy, child(1), depth);
        }
        case 28:
        case 29:
        case 30:
        case 31: {  // skews
            bool centred = format >= 30;
            size_t end = centred ? 12 : 8;
            if (!need(end) || !vary(end)) return false;
            double xy = -std::tan(f214(4, 0) * std::numbers::pi);
            double yx = std::tan(f214(6, 1) * std::numbers::pi);
            double cx = centred ? fword(8, 2) : 0, cy = centred ? fword(10, 3) : 0;
            return transformed(1, yx, xy, 1, -xy * cy, -yx * cx, child(1), depth);
        }
        case 32: {  // PaintComposite
            if (!need(8)) return false;
            size_t src = child(1), backdrop = child(5);
            if (!src || !backdrop) return false;
            rec_.push_layer(3);
            if (!paint(backdrop, depth + 1)) return false;
            rec_.push_layer(u8(t_, p + 4));
            if (!paint(src, depth + 1)) return false;
            rec_.pop_layer();
            rec_.pop_layer();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The delta of the k-th varied field of a record whose first variation index is `base`.
    double delta(uint32_t base, uint32_t k) const {
        if (base == 0xFFFFFFFF || uint64_t(base) + k >= 0xFFFFFFFF) return 0;
        return deltas_.at(base + k);
    }

    bool transformed(double xx, double yx, double xy, double yy, double dx, double dy, size_t child, int depth) {
        if (!child) return false;
        for (double v : {xx, yx, xy, yy, dx, dy})
            if (!std::isfinite(v)) return false;
        rec_.push_transform(float(xx), float(yx), float(xy), float(yy), float(dx), float(dy));
        if (!paint(child, depth + 1)) return false;
        rec_.pop_transform();
        return true;
    }

    // A colour line's stops; a variable line's stops vary their offset and alpha.
    std::optional<std::pair<std::vector<FontStop>, uint8_t>> colorline(size_t c, bool var) {
        if (!c || !fits(t_, c, 3)) return std::nullopt;
        uint8_t extend = u8(t_, c);
        uint16_t n = u16(t_, c + 1);
        size_t size = var ? 10 : 6;
        std::vector<FontStop> in;
        for (uint16_t i = 0; i < n; ++i) {
            size_t r = c + 3 + size_t(i) * size;
            if (!fits(t_, r, size)) return std::nullopt;
            if (++visited_ > limits::kMaxColorPaints) return std::nullopt;
            uint32_t b = var ? u32(t_, r + 6) : 0xFFFFFFFF;
            in.push_back({float((i16(t_, r) + delta(b, 0)) / 16384.0), u16(t_, r + 2),
                          float((i16(t_, r + 4) + delta(b, 1)) / 16384.0)});
        }
        return std::pair(std::move(in), extend > 2 ? uint8_t(0) : extend);
    }

    sfnt::Bytes t_;
    Recorder& rec_;
    Deltas deltas_;
    size_t base_list_ = 0, layer_list_ = 0, clip_list_ = 0;
    size_t visited_ = 0;
    std::set<uint16_t> active_;
};

std::optional<std::vector<ColorOp>> colr(const FontFace& face, uint32_t glyph) {
    auto t = face_table(face, "COLR");
    if (t.size() < 14 || glyph > 0xFFFF) return std::nullopt;
    auto outline = [&face](uint32_t g) { return face.glyph_outline(g); };
    Recorder rec(detail::palette(face), outline);
    Painter painter(t, rec, face.location);
    if (size_t root = painter.base_paint(glyph)) {
        auto box = painter.clip_box(glyph);
        if (box) rec.push_clip_box((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
        if (!painter.paint(root, 0)) return std::nullopt;
        if (box) rec.pop_clip();
        return std::move(rec).finish();
    }
    // Version 0: base glyph records sorted by glyph, each naming a run of layer records.
    uint16_t n = u16(t, 2);
    uint32_t records = u32(t, 4), layers = u32(t, 8);
    uint16_t num_layers = u16(t, 12);
    size_t lo = 0, hi = n;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2, r = records + mid * 6;
        if (!fits(t, r, 6)) return std::nullopt;
        uint16_t g = u16(t, r);
        if (g == glyph) {
            uint16_t first = u16(t, r + 2), count = u16(t, r + 4);
            if (uint32_t(first) + count > num_layers) return std::nullopt;
            for (uint32_t i = first; i < uint32_t(first) + count; ++i) {
                size_t l = layers + size_t(i) * 4;
                if (!fits(t, l, 4)) return std::nullopt;
                rec.fill_glyph(u16(t, l), std::nullopt, FontSolid{u16(t, l + 2), 1.0f});
            }
            return std::move(rec).finish();
        }
        if (g < glyph)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

// The pixels per em at which a glyph drawn at `size` seeks its strike.
double strike_size(float size) { return std::isfinite(size) && size > 0 ? std::min(double(size), 4096.0) : 64.0; }

// One glyph's PNG in an sbix strike: its origin offset and the image bytes. A 'dupe' record
// names the glyph whose image it shares (followed once); other graphic types have no image.
struct SbixImage {
    int16_t ox = 0, oy = 0;
    sfnt::Bytes png;
    uint32_t width = 0, height = 0;
};

std::optional<SbixImage> sbix_image(sfnt::Bytes t, size_t strike, uint32_t glyphs, uint32_t glyph) {
    for (int hop = 0; hop < 2 && glyph < glyphs; ++hop) {
        size_t at = strike + 4 + size_t(glyph) * 4;
        if (!fits(t, at, 8)) return std::nullopt;
        uint32_t a = u32(t, at), b = u32(t, at + 4);
        if (b <= a || b - a < 8 || !fits(t, strike + a, b - a)) return std::nullopt;
        size_t g = strike + a, n = b - a;
        uint32_t type = u32(t, g + 4);
        if (type == sfnt::tag("dupe") && n >= 10) {
            glyph = u16(t, g + 8);
            continue;
        }
        if (type != sfnt::tag("png ")) return std::nullopt;
        SbixImage im{i16(t, g), i16(t, g + 2), t.subspan(g + 8, n - 8)};
        // The pixel size from the PNG header: signature, then the IHDR chunk.
        if (!fits(im.png, 8, 16) || u32(im.png, 12) != sfnt::tag("IHDR")) return std::nullopt;
        im.width = u32(im.png, 16);
        im.height = u32(im.png, 20);
        return im;
    }
    return std::nullopt;
}

// The left side bearing of a glyph from hmtx, 0 when the tables lack it.
double left_bearing(const FontFace& face, uint32_t glyph) {
    auto hhea = face_table(face, "hhea");
    auto hmtx = face_table(face, "hmtx");
    uint32_t metrics = u16(hhea, 34);
    if (metrics == 0) return 0;
    if (glyph < metrics) return i16(hmtx, size_t(glyph) * 4 + 2);
    return i16(hmtx, size_t(metrics) * 4 + size_t(glyph - metrics) * 2);
}

// The bottom of a glyph's outline bounds, y up, 0 without an outline.
double outline_bottom(const FontFace& face, uint32_t glyph) {
    double lowest = 0;
    bool any = false;
    for (const auto& e : face.glyph_outline(glyph))
        for (const auto& pt : e.p) {
            // Outlines point y down: the bottom is the largest y.
            if (!any || pt.y > lowest) lowest = pt.y;
            any = true;
        }
    return any ? -lowest : 0;
}

// The bitmap of a glyph from the sbix strikes: the smallest strike of at least `size` pixels per
// em that holds the glyph's PNG, else the largest that does; placed from its bottom-left corner.
// The colour form of a strike bitmap: placed in font units, then PNG or BGRA by its data.
std::optional<ColorForm> placed_form(const BitmapRecord& r, double units_per_em) {
    auto p = bitmap_placement(r, units_per_em);
    if (!p) return std::nullopt;
    ColorPlacement at{p->rect, p->width, p->height, r.ppem_y};
    if (p->image.kind == BitmapKind::Bgra) return ColorForm{ColorForm::Bgra{std::move(p->image.bytes), at}};
    return ColorForm{ColorForm::Png{std::move(p->image.bytes), at}};
}

std::optional<ColorForm> sbix_bitmap(const FontFace& face, uint32_t glyph, float size) {
    auto t = face_table(face, "sbix");
    const double s = strike_size(size);
    const uint32_t glyphs = face_glyph_count(face);
    const uint32_t strikes = std::min<uint32_t>(u32(t, 4), 256);
    std::optional<SbixImage> best, largest;
    uint16_t best_ppem = 0, largest_ppem = 0;
    for (uint32_t i = 0; i < strikes; ++i) {
        uint32_t off = u32(t, 8 + size_t(i) * 4);
        uint16_t ppem = u16(t, off);
        if (off == 0 || ppem == 0) continue;
        auto im = sbix_image(t, off, glyphs, glyph);
        if (!im) continue;
        if (ppem >= s && (!best || ppem < best_ppem)) best = im, best_ppem = ppem;
        if (!largest || ppem > largest_ppem) largest = im, largest_ppem = ppem;
    }
    const auto& im = best ? best : largest;
    if (!im) return std::nullopt;
    const double ppem = best ? best_ppem : largest_ppem;
    BitmapRecord r;
    r.kind = BitmapKind::Png;
    r.data.assign(im->png.begin(), im->png.end());
    r.ppem_x = r.ppem_y = ppem;
    r.width = im->width;
    r.height = im->height;
    r.outer_x = left_bearing(face, glyph);
    r.outer_y = outline_bottom(face, glyph);
    r.inner_x = im->ox;
    r.inner_y = im->oy;
    r.bottom_left_origin = true;
    return placed_form(r, face.units_per_em);
}

// The bitmap of a glyph from the CBDT or EBDT strikes, through FreeType.
std::optional<ColorForm> strike_bitmap(const FontFace& face, FT_Face ft, uint32_t glyph, float size) {
    double s = strike_size(size);
    bool cbdt = face_table(face, "CBLC").size() >= 8 && face_table(face, "CBDT").size() >= 4;
    bool ebdt = face_table(face, "EBLC").size() >= 8 && face_table(face, "EBDT").size() >= 4;
    if (!cbdt && !ebdt) return std::nullopt;
    if (!FT_HAS_FIXED_SIZES(ft)) return std::nullopt;
    int best = -1;
    double best_ppem = 0;
    int largest = -1;
    double largest_ppem = 0;
    for (int i = 0; i < ft->num_fixed_sizes && i < 256; ++i) {
        if (FT_Select_Size(ft, i) != 0) continue;
        if (FT_Load_Glyph(ft, glyph, FT_LOAD_COLOR) != 0 || ft->glyph->format != FT_GLYPH_FORMAT_BITMAP) continue;
        double ppem = ft->available_sizes[i].y_ppem / 64.0;
        if (ppem >= s && (best < 0 || ppem < best_ppem)) best = i, best_ppem = ppem;
        if (largest < 0 || ppem > largest_ppem) largest = i, largest_ppem = ppem;
    }
    int chosen = best >= 0 ? best : largest;
    if (chosen < 0) return std::nullopt;
    if (FT_Select_Size(ft, chosen) != 0 || FT_Load_Glyph(ft, glyph, FT_LOAD_COLOR) != 0) return std::nullopt;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    BitmapRecord r;
    r.width = bm.width;
    r.height = bm.rows;
    r.ppem_x = ft->available_sizes[chosen].x_ppem / 64.0;
    r.ppem_y = ft->available_sizes[chosen].y_ppem / 64.0;
    r.inner_x = ft->glyph->bitmap_left;
    r.inner_y = ft->glyph->bitmap_top;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || !bm.buffer || bm.pitch < 0 || size_t(bm.pitch) < size_t(bm.width) * 4) {
        r.kind = BitmapKind::Mask;
    } else {
        r.kind = BitmapKind::Bgra;
        r.data.reserve(size_t(bm.width) * bm.rows * 4);
        for (unsigned y = 0; y < bm.rows && bm.width <= 2048 && bm.rows <= 2048; ++y) {
            const uint8_t* row = bm.buffer + size_t(y) * size_t(bm.pitch);
            r.data.insert(r.data.end(), row, row + size_t(bm.width) * 4);
        }
    }
    return placed_form(r, face.units_per_em);
}

std::optional<ColorForm> form_of(const FontFace& face, uint32_t glyph, float size) {
    auto font = sfnt::Font::open(face.data.bytes(), face.index);
    if (!font || face.data.size() > 0x7FFFFFFF || glyph >= face_glyph_count(face)) return std::nullopt;
    if (auto ops = colr(face, glyph)) return ColorForm{ColorForm::Painted{std::move(*ops)}};
    // Only the first family of strikes the face has is asked: sbix, then CBDT, then EBDT.
    if (face_table(face, "sbix").size() >= 8) return sbix_bitmap(face, glyph, size);
    FT_Library lib = library();
    if (!lib) return std::nullopt;
    FtFace ft;
    if (FT_New_Memory_Face(lib, face.data.data(), FT_Long(face.data.size()), FT_Long(face.index), &ft.face) != 0)
        return std::nullopt;
    if (glyph >= FT_UInt(ft.face->num_glyphs)) return std::nullopt;
    return strike_bitmap(face, ft.face, glyph, size);
}

}  // namespace

}  // namespace quirewell::fonts::color

namespace quirewell::fonts {

std::optional<color::ColorForm> FontFace::color_glyph(uint32_t glyph, float size) const {
    return color::form_of(*this, glyph, size);
}

}  // namespace quirewell::fonts
