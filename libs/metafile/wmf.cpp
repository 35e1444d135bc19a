/*
 * Replays the records of a Windows metafile onto a Canvas and works out the frame of the resulting
 * picture. parse reads the optional placeable header and the standard header, then walks the
 * records in file order, wrapping each in a Rec for play to dispatch on its function number.
 * Records communicate only through the Canvas: mapping, selected objects and text settings left by
 * one affect those after it. Bitmap records go on to dib_blit. The frame is chosen after the last
 * record, because it depends on the mapping the records leave behind.
 */
#include "metafile/wmf.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "metafile/bytes.hpp"
#include "metafile/canvas_internal.hpp"
#include "metafile/dib.hpp"
#include "metafile/dib_internal.hpp"
#include "metafile/text.hpp"

namespace quirewell::metafile::wmf {
namespace {

using bytes::Bytes;
using canvas::Canvas;
using canvas::Obj;
using geom::Op;
using geom::Pt;

// Bounds the summed point count of a polygon set before its points are read: 16-bit counts for up
// to 65535 polygons could otherwise claim over four billion.
constexpr std::uint64_t kMaxPoints = 2000000;

// One record: its bytes and its length in bytes. Fields the record is too short for read 0.
struct Rec {
    // Offsets count from the start of the record, whose first 6 bytes are its size and function
    // number, so parameters begin at 6.
    Bytes b;
    std::size_t len;
    std::int16_t s16(std::size_t at) const { return at + 2 <= len ? *b.i16(at) : 0; }
    std::uint16_t u16(std::size_t at) const { return at + 2 <= len ? *b.u16(at) : 0; }
    std::uint32_t u32(std::size_t at) const { return at + 4 <= len ? *b.u32(at) : 0; }
};

// Converting a NaN or out-of-range double to an integer is undefined in C++, so NaN becomes 0 and
// values near the limits are clamped first.
std::int64_t to_i64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Raster operations that play sends to fill_rop even when the record is long enough to carry a
// bitmap, so no bitmap is decoded for them.
bool is_fill_rop(std::uint32_t rop) { return rop == 0x00000042 || rop == 0x00F00021 || rop == 0x00FF0062; }

// META_CREATEFONTINDIRECT: a LOGFONT from offset 6, its face name from 24.
void create_font(Canvas& cv, const Rec& r) {
    Obj o{Obj::Font, {}, {}, {}};
    canvas::Font& f = o.font;
    f.height = r.s16(6);
    f.escapement = r.s16(10);
    f.weight = r.s16(14);
    // Four byte-sized fields are read as two little-endian words, low byte first: a word of 0x0100
    // here means underlined but not italic.
    f.italic = (r.u16(16) & 0xFF) != 0;
    f.underline = (r.u16(16) >> 8) != 0;
    f.strike = (r.u16(18) & 0xFF) != 0;
    f.charset = static_cast<std::uint8_t>(r.u16(18) >> 8);
    // The name ends at a NUL, after 32 bytes or at the end of the record, whichever comes first.
    std::size_t n = 0;
    while (n < 32 && 24 + n < r.len && r.b.data()[24 + n] != 0) ++n;
    // The face name is in the system's code page even for a symbol font, whose own character set
    // would turn "Symbol" into private-use codes no face is known by.
    const std::uint8_t name_charset = f.charset == 2 ? 0 : f.charset;
    // The check keeps subspan from being given an offset past the end. A shorter record still adds
    // its font, with the default face.
    if (24 < r.len) f.face = text::from_8bit(r.b.data().subspan(24, n), name_charset, {}).utf8;
    cv.add_object(std::nullopt, std::move(o));
}

// META_TEXTOUT and META_EXTTEXTOUT.
void text_out(Canvas& cv, const Rec& r, bool ext) {
    // The two layouts differ in order: the extended one has position, count, options, an optional
    // rectangle, the string and then advances, while the plain one has count and string with the
    // position after them.
    std::size_t at;
    std::int64_t count;
    Pt ref;
    std::uint16_t options = 0;
    std::optional<std::array<double, 4>> box;
    if (ext) {
        ref = {double(r.s16(8)), double(r.s16(6))};
        count = r.s16(10);
        options = r.u16(12);
        at = 14;
        // The rectangle takes 8 bytes and is present only if one of these option bits is set,
        // which moves the string from 14 to 22.
        if (options & 0x6) {
            box = std::array<double, 4>{double(r.s16(14)), double(r.s16(16)), double(r.s16(18)), double(r.s16(20))};
            at = 22;
        }
    } else {
        count = r.s16(6);
        at = 8;
        // Strings are padded to an even length: 5 characters take 6 bytes, so y is at 14 and x at
        // 16. A negative count is treated as 0 here, since casting it to an unsigned size would
        // give a huge offset.
        const std::size_t after = 8 + ((std::size_t(std::max<std::int64_t>(count, 0)) + 1) & ~std::size_t(1));
        ref = {double(r.s16(after + 2)), double(r.s16(after))};
        if (after + 4 > r.len) return;
    }
    if (count <= 0 || at + std::size_t(count) > r.len) return;
    const std::size_t n = std::min<std::size_t>(std::size_t(count), canvas::kMaxTextChars);
    std::vector<double> dx;
    // Uses the full count, not the capped n, because the advances follow the whole padded string.
    // With 3 characters at 14 they start at 18.
    const std::size_t dx_at = at + ((std::size_t(count) + 1) & ~std::size_t(1));
    // Advances are optional. If there is no room for n of them, dx stays empty and the decoder
    // returns none.
    if (ext && dx_at + 2 * n <= r.len) {
        dx.reserve(n);
        for (std::size_t i = 0; i < n; ++i) dx.push_back(r.s16(dx_at + 2 * i));
    }
    // The bytes are read in the character set of the font in force now, so font selection must
    // already have been played.
    auto decoded = text::from_8bit(r.b.data().subspan(at, n), cv.font.charset, dx);
    std::optional<std::array<double, 4>> clip_box, opaque_box;
    if (options & 0x4) clip_box = box;
    if (options & 0x2) opaque_box = box;
    cv.text(std::move(decoded.utf8), ref, std::move(decoded.dx), clip_box, opaque_box);
}

// META_INTERSECTCLIPRECT and META_EXCLUDECLIPRECT: bottom, right, top, left from offset 6.
void clip_rect(Canvas& cv, const Rec& r, canvas::ClipMode mode) {
    cv.clip_rect(r.s16(12), r.s16(10), r.s16(8), r.s16(6), mode);
}

// words is the record length in 16-bit units, 3 of them size and function, so words >= 4 means one
// parameter is present. The checks matter because Rec reads missing fields as 0, and a short
// record would otherwise overwrite Canvas state with zeros.
void play(Canvas& cv, std::uint16_t fn, std::uint32_t words, const Rec& r) {
    auto pt = [&](std::size_t at) { return Pt{double(r.s16(at + 2)), double(r.s16(at))}; };  // y before x
    switch (fn) {
    case 0x001E:
        cv.save_dc();
        return;
    case 0x0103:
        if (words >= 4) cv.mapping.mode = r.u16(6);
        return;
    case 0x0104:
        if (words >= 4) cv.nop = r.u16(6) == 11;
        return;
    case 0x0106:
        if (words >= 4) cv.even_odd = r.u16(6) != 2;
        return;
    case 0x0127:
        if (words >= 4) cv.restore_dc(r.s16(6));
        return;
    case 0x012D: {
        if (words < 4) return;
        const std::uint16_t i = r.u16(6);
        // Moves the 16-bit flag in the top bit up to bit 31: 0x8005 becomes 0x80000005, while a
        // plain index passes unchanged.
        cv.select(i & 0x8000 ? 0x80000000u | (i & 0x7FFFu) : i);
        return;
    }
    case 0x01F0:
        if (words >= 4) cv.delete_object(r.u16(6));
        return;
    case 0x020B:
        if (words >= 5) cv.mapping.window_org = pt(6);
        return;
    case 0x020C:
        if (words >= 5) {
            cv.mapping.window_ext = pt(6);
            // parse reads this flag and its viewport counterpart to decide whether to derive a
            // viewport and which frame to report.
            cv.window_ext_set = true;
        }
        return;
    case 0x020D:
        if (words >= 5) cv.mapping.viewport_org = pt(6);
        return;
    case 0x020E:
        if (words >= 5) {
            cv.mapping.viewport_ext = pt(6);
            cv.viewport_ext_set = true;
        }
        return;
    case 0x0213:
        if (words >= 5) {
            const Pt p = pt(6);
            cv.line_chain(std::span<const Pt>(&p, 1), false, true);
        }
        return;
    case 0x0214:
        if (words >= 5) {
            const Pt p = pt(6);
            cv.move_to(p.first, p.second);
        }
        return;
    case 0x02FA:
        if (words >= 8)
            cv.add_object(std::nullopt, Obj{Obj::Pen, {double(r.s16(8)), r.u16(6), canvas::opaque(r.u32(12))}, {}, {}});
        return;
    case 0x02FC:
        if (words >= 6) cv.add_object(std::nullopt, Obj{Obj::Brush, {}, {r.u16(6), canvas::opaque(r.u32(8))}, {}});
        return;
    case 0x012E:
        if (words >= 4) cv.text_align = r.u16(6);
        return;
    case 0x0209:
        if (words >= 5) cv.text_colour = canvas::opaque(r.u32(6));
        return;
    case 0x0201:
        if (words >= 5) cv.back_colour = canvas::opaque(r.u32(6));
        return;
    case 0x02FB:
        create_font(cv, r);
        return;
    case 0x0521:
        if (words >= 4) text_out(cv, r, false);
        return;
    case 0x0A32:
        if (words >= 7) text_out(cv, r, true);
        return;
    case 0x0415:
        if (words >= 7) clip_rect(cv, r, canvas::ClipMode::exclude);
        return;
    case 0x0416:
        if (words >= 7) clip_rect(cv, r, canvas::ClipMode::intersect);
        return;
    case 0x012C:
        // With no region to look up, selecting one just lifts the current clip.
        cv.clip_path({}, false, canvas::ClipMode::reset);
        return;  // regions are not kept
    // Pattern brushes are brushes that fill nothing, as hatched ones: an object that only held
    // its index would leave the solid brush before it in force, and a chart's patterned bars
    // would paint over their labels in that colour.
    case 0x0142:
    case 0x01F9:
        cv.add_object(std::nullopt, Obj{Obj::Brush, {}, {3u, canvas::opaque(0)}, {}});
        return;
    case 0x00F7:
    case 0x06FF:
        // An empty object still takes a slot, so that the indices of objects created later stay in
        // step with the file.
        cv.add_object(std::nullopt, Obj{});
        return;
    case 0x0324:
    case 0x0325: {
        if (words < 4) return;
        auto pts = r.b.points(8, r.u16(6), false);
        if (!pts) return;
        if (fn == 0x0324)
            cv.poly(*pts, true, true, true);
        else
            cv.poly(*pts, false, false, true);
        return;
    }
    case 0x0538: {
        if (words < 4) return;
        const std::uint16_t n = r.u16(6);
        // The table of counts must fit before it is read. With 3 polygons the counts are at 8, 10
        // and 12, and the points start at 14.
        if (8 + 2ull * n > r.len) return;
        std::vector<std::uint32_t> counts(n);
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < n; ++i) total += counts[i] = r.u16(8 + 2 * i);
        if (total > kMaxPoints) return;
        auto pts = r.b.points(8 + 2 * std::size_t(n), total, false);
        if (!pts) return;
        cv.shape(geom::subpaths(*pts, counts, true), true, true);
        return;
    }
    case 0x0418:
    case 0x041B: {
        if (words < 7) return;
        // Parameters are stored last to first: bottom, right, top, left.
        const double b = r.s16(6), rt = r.s16(8), t = r.s16(10), l = r.s16(12);
        if (fn == 0x0418) {
            cv.shape(geom::ellipse(l, t, rt, b), true, true);
        } else {
            const Op ops[] = {Op::move({l, t}), Op::line({rt, t}), Op::line({rt, b}), Op::line({l, b}), Op::close()};
            cv.shape(ops, true, true);
        }
        return;
    }
    case 0x061C:
        if (words >= 9)
            cv.shape(geom::round_rect(r.s16(16), r.s16(14), r.s16(12), r.s16(10), r.s16(8), r.s16(6)), true, true);
        return;
    case 0x0817:
    case 0x081A:
    case 0x0830: {
        if (words < 11) return;
        const auto kind = fn == 0x0817 ? geom::ArcKind::arc : fn == 0x081A ? geom::ArcKind::pie : geom::ArcKind::chord;
        auto ops = geom::arc_shape(kind, r.s16(20), r.s16(18), r.s16(16), r.s16(14), pt(10), pt(6));
        cv.shape(ops, fn != 0x0817, true);
        return;
    }
    case 0x0940: {
        if (words < 5) return;
        const std::uint32_t rop = r.u32(6);
        // Without a bitmap the record is 12 words long and has one more word ahead of the
        // destination fields, so each sits 2 bytes further on: x is at 22 instead of 20. With a
        // bitmap, the source takes its size from the destination, as this record has no separate
        // source size.
        if (words > 12) {
            const dib::DstRect dst{double(r.s16(20)), double(r.s16(18)), double(r.s16(16)), double(r.s16(14))};
            if (is_fill_rop(rop))
                cv.fill_rop(dst.x, dst.y, dst.w, dst.h, rop);
            else
                dib_blit(cv, r.b.data(), r.len, 22, rop, dst, {double(r.s16(12)), double(r.s16(10)), dst.w, dst.h},
                         true);
        } else {
            cv.fill_rop(r.s16(22), r.s16(20), r.s16(18), r.s16(16), rop);
        }
        return;
    }
    case 0x0B41: {
        if (words < 5) return;
        const std::uint32_t rop = r.u32(6);
        // Same two layouts as above, but the source size is stored too, which moves the bitmap to
        // 26 and the limit to 14 words.
        if (words > 14) {
            const dib::DstRect dst{double(r.s16(24)), double(r.s16(22)), double(r.s16(20)), double(r.s16(18))};
            if (is_fill_rop(rop))
                cv.fill_rop(dst.x, dst.y, dst.w, dst.h, rop);
            else
                dib_blit(cv, r.b.data(), r.len, 26, rop, dst,
                         {double(r.s16(16)), double(r.s16(14)), double(r.s16(12)), double(r.s16(10))}, true);
        } else {
            cv.fill_rop(r.s16(26), r.s16(24), r.s16(22), r.s16(20), rop);
        }
        return;
    }
    case 0x0F43: {
        // No length check is needed before the blit: dib_blit returns at once if offset 28 is not
        // inside the record.
        const std::uint32_t rop = words >= 5 ? r.u32(6) : 0;
        const dib::DstRect dst{double(r.s16(26)), double(r.s16(24)), double(r.s16(22)), double(r.s16(20))};
        dib_blit(cv, r.b.data(), r.len, 28, rop, dst,
                 {double(r.s16(18)), double(r.s16(16)), double(r.s16(14)), double(r.s16(12))}, false);
        return;
    }
    default:
        return;
    }
}

}  // namespace

// Splits the bytes from offset into header with colour table and pixel bits, decodes the wanted
// part, applies the raster operation's flags and draws the image. Any step that fails leaves the
// canvas untouched.
void dib_blit(Canvas& cv, std::span<const std::uint8_t> record, std::size_t len, std::size_t offset, std::uint32_t rop,
              dib::DstRect dst, std::array<double, 4> src, bool from_top) {
    len = std::min(len, record.size());
    if (offset >= len) return;
    const auto packed = record.subspan(offset, len - offset);
    auto hd = dib::Header::read(packed);
    if (!hd) return;
    // Summed in 64 bits so that a large colour count cannot wrap and slip under the size check. A
    // table at 40 with 256 entries ends at 1064.
    const std::uint64_t table_end = std::uint64_t(hd->table) + 4ull * hd->colours;
    if (table_end > packed.size()) return;
    const auto header = packed.first(table_end);
    const auto bits = packed.subspan(table_end);
    dib::SrcRect s{to_i64(src[0]), to_i64(src[1]), to_i64(src[2]), to_i64(src[3]), from_top};
    auto decoded = dib::decode_clip(header, bits, false, s, dst);
    if (!decoded) return;
    auto& [image, rect] = *decoded;
    dib::prepare(image, dib::rop_flags(rop));
    // Placed by the rectangle returned with the image, not by the dst passed in.
    cv.bitmap(rect.x, rect.y, rect.w, rect.h, std::move(image));
}

// Returns nothing if a header is too short or no record could be played. A file cut off after its
// first record still gives a picture, since the loop just stops there.
std::optional<canvas::Parsed> parse(std::span<const std::uint8_t> data) {
    const Bytes b(data);
    canvas::Parsed out;
    Canvas& cv = out.canvas;
    std::size_t header = 0;
    bool placeable = false;
    double pl = 0, pt_ = 0, pr = 0, pb = 0;
    if (b.size() >= 4 && *b.u32(0) == 0x9AC6CDD7) {
        if (b.size() < 14) return std::nullopt;
        double inch = 1440;
        // A missing or zero resolution keeps the default of 1440, which also avoids a division by
        // zero below.
        if (b.size() >= 16 && *b.u16(14) != 0) inch = *b.u16(14);
        pl = *b.i16(6);
        pt_ = *b.i16(8);
        pr = *b.i16(10);
        pb = *b.i16(12);
        // A box without positive width and height is ignored, but its 22 header bytes are still
        // skipped.
        if (pr - pl > 0 && pb - pt_ > 0) {
            placeable = true;
            // A box 2880 units wide at 1440 per inch gives 2880 * 72 / 1440 = 144 points.
            out.size_points = {(pr - pl) * 72 / inch, (pb - pt_) * 72 / inch};
        }
        header = 22;
    }
    if (!b.fits(header, 4)) return std::nullopt;
    const std::uint16_t header_words = *b.u16(header + 2);
    if (header_words < 9) return std::nullopt;
    // True once a viewport extent has been supplied by parse itself; a placeable box does so up
    // front.
    bool auto_viewport = placeable;
    if (placeable) {
        cv.mapping.mode = 8;
        cv.mapping.window_org = {pl, pt_};
        cv.mapping.window_ext = {pr - pl, pb - pt_};
        cv.mapping.viewport_org = {0, 0};
        cv.mapping.viewport_ext = out.size_points;
    }

    std::size_t pos = header + 2 * std::size_t(header_words);
    std::size_t played = 0;
    while (true) {
        auto words = b.u32(pos);
        auto fn = b.u16(pos + 4);
        // A record has at least 3 words; a smaller size could not cover its own prefix, and 0
        // would keep pos from moving.
        if (!words || !fn || *words < 3) break;
        // 64-bit, because doubling a 32-bit word count can overflow 32 bits.
        const std::uint64_t len = 2ull * *words;
        if (!b.fits(pos, len)) break;
        if (*fn == 0) break;
        play(cv, *fn, *words, Rec{Bytes(data.subspan(pos, len)), static_cast<std::size_t>(len)});
        ++played;
        // The first window extent with no viewport extent set also becomes the viewport, at one
        // device unit per logical unit, and later window extents then scale against it. Absolute
        // values let a negative extent flip its axis: (1000, -500) gives a viewport of (1000,
        // 500). viewport_ext_set stays false, so the frame choice below can tell this from a
        // viewport set by the file.
        if (*fn == 0x020C && !auto_viewport && !cv.viewport_ext_set && cv.window_ext_set) {
            cv.mapping.viewport_ext = {std::abs(cv.mapping.window_ext.first), std::abs(cv.mapping.window_ext.second)};
            auto_viewport = true;
        }
        if (cv.limit_hit) break;
        pos += len;
    }
    if (played == 0) return std::nullopt;

    // Sets the frame from two opposite corners mapped to device space. Mapping may flip an axis,
    // so the lower coordinate becomes the origin: (0, 500) and (1000, 0) give origin (0, 0) and
    // extent (1000, 500).
    auto corners = [&](Pt a, Pt c) {
        const Pt p = cv.mapping.device(a.first, a.second), q = cv.mapping.device(c.first, c.second);
        auto lower = [](double x, double y) { return std::isnan(x) ? y : std::isnan(y) ? x : std::min(x, y); };
        out.origin = {lower(p.first, q.first), lower(p.second, q.second)};
        out.extent = {std::abs(q.first - p.first), std::abs(q.second - p.second)};
    };
    const std::int32_t mode = cv.mapping.mode;
    if (placeable) {
        // The records replaced the initial viewport or mode, so size_points no longer matches what
        // was drawn, and the box is mapped again with the final state. If that collapses to
        // nothing or NaN, the frame falls back to Bounds.
        if (cv.viewport_ext_set || (mode != 7 && mode != 8)) {
            corners({pl, pt_}, {pr, pb});
            const bool empty = out.extent.first == 0 || out.extent.second == 0 || std::isnan(out.extent.first) ||
                               std::isnan(out.extent.second);
            out.kind = empty ? canvas::FrameKind::Bounds : canvas::FrameKind::Points;
        } else {
            out.origin = {0, 0};
            out.extent = out.size_points;
            out.kind = canvas::FrameKind::Points;
        }
    } else if (auto_viewport && !cv.viewport_ext_set && (mode == 7 || mode == 8)) {
        // The derived viewport is still in force, so it is the frame.
        out.origin = {0, 0};
        out.extent = cv.mapping.viewport_ext;
        out.kind = canvas::FrameKind::Device;
    } else if (cv.window_ext_set) {
        // Otherwise the final window rectangle, mapped to device space, serves as the frame.
        const Pt o = cv.mapping.window_org, e = cv.mapping.window_ext;
        corners(o, {o.first + e.first, o.second + e.second});
        out.kind = canvas::FrameKind::Device;
    } else {
        out.kind = canvas::FrameKind::Bounds;
    }
    return out;
}

}  // namespace quirewell::metafile::wmf
