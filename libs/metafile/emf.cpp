/*
 * Checks the header of an Enhanced Metafile, derives the frame of the drawing from it, then plays
 * the records in stream order onto one canvas. The canvas carries the state that records share,
 * such as mapping, colours, objects, the open path and the clip area, so a record's effect depends
 * on those before it. A size gate guards the fixed fields, and handlers test the variable-length
 * parts themselves. Handlers turn fields into canvas calls, with figures built by the geometry
 * helpers and bitmaps decoded first. A record that fails its test is skipped; a broken record size
 * ends the walk but keeps what was drawn.
 */
#include "metafile/emf.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "metafile/bytes.hpp"
#include "metafile/canvas_internal.hpp"
#include "metafile/dib.hpp"
#include "metafile/dib_internal.hpp"
#include "metafile/text.hpp"

namespace quirewell::metafile::emf {
namespace {

using bytes::Bytes;
using canvas::Canvas;
using canvas::Obj;
using geom::Op;
using geom::Pt;

// Bounds the points of one poly record, and the region rectangles at five ops each, so that a
// corrupt count cannot ask for a huge allocation.
constexpr std::uint32_t kMaxPoints = 2000000;

// A record of the stream: its bytes (the whole record) and size.
struct Rec {
    Bytes b;
    std::uint32_t size;
    // i32 and u32 dereference the read without a test, so the caller must know that `at` + 4 lies
    // within the record. min_size and the handlers' own size checks provide that.
    std::int32_t i32(std::size_t at) const { return *b.i32(at); }
    std::uint32_t u32(std::size_t at) const { return *b.u32(at); }
    // A field the record may be too short for: 0 when it does not fit within `size`.
    std::int32_t opt_i32(std::size_t at) const { return at + 4 <= size ? *b.i32(at) : 0; }
};

// The point list of a poly record: count at 24, points from 28.
std::optional<std::vector<Pt>> poly_points(const Rec& r, bool wide) {
    const std::uint32_t count = r.u32(24);
    // A count over the limit drops the whole record; it is not cut down to the limit.
    if (count > kMaxPoints) return std::nullopt;
    return r.b.points(28, count, wide);
}

// Counts and points of a poly-poly record.
struct Groups {
    std::vector<std::uint32_t> counts;
    std::vector<Pt> points;
};
std::optional<Groups> poly_groups(const Rec& r, bool wide) {
    if (r.size <= 27) return std::nullopt;
    const std::uint32_t n = r.u32(24);
    // The counts start at 32, so n = 3 needs at least 44 bytes. The 64-bit arithmetic keeps 4 × n
    // from wrapping.
    if (n > kMaxPoints || r.size < 32 + 4ull * n) return std::nullopt;
    Groups g;
    g.counts.reserve(n);
    // Summed in 64 bits and tested after each addition: counts of 0xFFFFFFFF and 2 would wrap to 1
    // in 32 bits and pass, whereas here the first one already ends the loop.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        g.counts.push_back(r.u32(32 + 4 * std::size_t(i)));
        total += g.counts.back();
        if (total > kMaxPoints) return std::nullopt;
    }
    // The points follow straight after the counts, so their start moves with n: 44 for three
    // counts.
    auto pts = r.b.points(32 + 4 * std::size_t(n), total, wide);
    if (!pts) return std::nullopt;
    g.points = std::move(*pts);
    return g;
}

// Reads six consecutive floats, 24 bytes from `at`, without a test; with `at` at 8 the record must
// hold 32 bytes.
canvas::XForm xform(const Rec& r, std::size_t at) {
    return {*r.b.f32(at), *r.b.f32(at + 4), *r.b.f32(at + 8), *r.b.f32(at + 12), *r.b.f32(at + 16), *r.b.f32(at + 20)};
}

// EMR_CREATEPEN: index at 8, style at 12, width (the x of the width point) at 16, colour at 24.
void create_pen(Canvas& cv, const Rec& r) {
    cv.add_object(r.u32(8), Obj{Obj::Pen, {double(r.i32(16)), r.u32(12), canvas::opaque(r.u32(24))}, {}, {}});
}

// EMR_EXTCREATEPEN: a null brush gives the null pen; only a geometric pen keeps its width.
void create_ext_pen(Canvas& cv, const Rec& r) {
    const std::uint32_t pen_style = r.u32(28), width = r.u32(32), brush_style = r.u32(36);
    // Brush style 1 is BS_NULL and pen style 5 PS_NULL. The mask keeps the dash style in the low
    // four bits and drops the cap, join and type bits.
    const std::uint32_t style = brush_style == 1 ? 5 : (pen_style & 0xF);
    // The masked bits hold the pen type, which is zero for a cosmetic pen: style 0x00010001 keeps
    // its stored width, 0x00000001 gets width 0.
    const double w = (pen_style & 0x000F0000) ? double(width) : 0;
    cv.add_object(r.u32(8), Obj{Obj::Pen, {w, style, canvas::opaque(r.u32(40))}, {}, {}});
}

// EMR_CREATEBRUSHINDIRECT: index at 8, style at 12, colour at 16 (the hatch is not read).
void create_brush(Canvas& cv, const Rec& r) {
    cv.add_object(r.u32(8), Obj{Obj::Brush, {}, {r.u32(12), canvas::opaque(r.u32(16))}, {}});
}

// The box, start and end points of an arc, chord or pie record, from offset 8.
struct Arc {
    std::array<double, 4> box;
    Pt start, end;
};
// Reads eight integers at 8 to 39, which is why min_size asks 40 bytes of the three arc types.
Arc arc32(const Rec& r) {
    return {{double(r.i32(8)), double(r.i32(12)), double(r.i32(16)), double(r.i32(20))},
            {double(r.i32(24)), double(r.i32(28))},
            {double(r.i32(32)), double(r.i32(36))}};
}

// The bitmap of a transfer record: header at (off_bmi, cb_bmi), bits at (off_bits, cb_bits),
// all offsets from the start of the record.
void blit(Canvas& cv, const Rec& r, std::size_t fields, dib::SrcRect src, dib::DstRect dst, std::uint64_t flags) {
    const std::uint32_t off_bmi = r.u32(fields), cb_bmi = r.u32(fields + 4);
    const std::uint32_t off_bits = r.u32(fields + 8), cb_bits = r.u32(fields + 12);
    if (cb_bits == 0) return;
    // Both ranges must be proved before the subspan calls below, since subspan has undefined
    // behaviour for a range outside its span.
    if (!r.b.fits(off_bmi, cb_bmi) || !r.b.fits(off_bits, cb_bits)) return;
    // The decoder is asked for per-pixel alpha when both bits are set. Transfers with a raster
    // operation leave the low half of the flags clear and so do not ask for it.
    const bool alpha = (flags & dib::kAlphaBlend) && (flags & dib::kSourceAlpha);
    auto decoded =
        dib::decode_clip(r.b.data().subspan(off_bmi, cb_bmi), r.b.data().subspan(off_bits, cb_bits), alpha, src, dst);
    if (!decoded) return;
    // `rect` belongs to the part that was decoded and may be smaller than `dst` when the source
    // rectangle reaches outside the bitmap, so the image is painted there. prepare works in place
    // and therefore runs before the image is moved to the canvas.
    auto& [image, rect] = *decoded;
    dib::prepare(image, flags);
    cv.bitmap(rect.x, rect.y, rect.w, rect.h, std::move(image));
}

// BLACKNESS, PATCOPY and WHITENESS: their result does not depend on a source, so they paint
// without a bitmap.
bool is_fill_rop(std::uint32_t rop) { return rop == 0x00000042 || rop == 0x00F00021 || rop == 0x00FF0062; }

// Plays both block transfers; `stretch` says that the record goes on with a source size after the
// bitmap fields.
void bit_blt(Canvas& cv, const Rec& r, bool stretch) {
    const double dx = r.i32(24), dy = r.i32(28), dw = r.i32(32), dh = r.i32(36);
    const std::uint32_t rop = r.u32(40);
    // Fills are handled first because such a record may end before the bitmap fields, and the size
    // test below would drop it.
    if (is_fill_rop(rop)) {
        cv.fill_rop(dx, dy, dw, dh, rop);
        return;
    }
    // The bitmap fields lie at 84..99; a record too short for them has no bitmap.
    if (r.size < 100) return;
    // The source size starts as 0 × 0, which decode_clip takes as the whole bitmap; a stretching
    // record replaces it with its fields at 100 and 104.
    dib::SrcRect src{r.size >= 48 ? r.i32(44) : 0, r.size >= 52 ? r.i32(48) : 0, 0, 0, true};
    if (stretch && r.size >= 104) {
        src.w = r.i32(100);
        src.h = r.size >= 108 ? r.i32(104) : 0;
    }
    blit(cv, r, 84, src, {dx, dy, dw, dh}, dib::rop_flags(rop));
}

// This transfer does not scale: the source size also serves as the destination size.
void set_dibits(Canvas& cv, const Rec& r) {
    const std::int32_t sw = r.i32(40), sh = r.i32(44);
    if (sw <= 0 || sh <= 0 || r.size < 72) return;
    // The stored bits begin at the start scan given at 68, so that number comes off y: source row
    // 100 with start scan 64 is stored row 36. The start scan is unsigned, and the difference may
    // not fit in 32 bits, hence the wider type.
    dib::SrcRect src{r.i32(32), std::int64_t(r.i32(36)) - std::int64_t(r.u32(68)), sw, sh};
    // The record has no raster operation of its own, so SRCCOPY is passed.
    blit(cv, r, 48, src, {double(r.i32(24)), double(r.i32(28)), double(sw), double(sh)}, dib::rop_flags(0x00CC0020));
}

// The raster operation at 68 goes to blit as it stands, without the fill shortcut of bit_blt.
// `from_top` stays false, so y counts from the bottom row of a bottom-up bitmap.
void stretch_dibits(Canvas& cv, const Rec& r) {
    if (r.size < 72) return;
    const double dw = r.size >= 76 ? r.i32(72) : 0, dh = r.size >= 80 ? r.i32(76) : 0;
    dib::SrcRect src{r.i32(32), r.i32(36), r.i32(40), r.i32(44)};
    blit(cv, r, 48, src, {double(r.i32(24)), double(r.i32(28)), dw, dh}, dib::rop_flags(r.u32(68)));
}

// The blend function takes the place that the raster operation has in a block transfer: byte 42 is
// the constant alpha, and bit 0 of byte 43 announces alpha in the pixels.
void alphablend(Canvas& cv, const Rec& r) {
    if (r.size < 44) return;
    const std::uint8_t constant = *r.b.u8(42), format = *r.b.u8(43);
    dib::SrcRect src{r.opt_i32(44), r.size >= 52 ? r.i32(48) : 0, r.size >= 104 ? r.i32(100) : 0,
                     r.size >= 108 ? r.i32(104) : 0, true};
    if (r.size < 100) return;
    // A constant of 128 with per-pixel alpha gives 0x1 | 0x8000 | 0x10000 = 0x18001; the raster
    // operation half stays zero.
    const std::uint64_t flags =
        dib::kAlphaBlend | std::uint64_t(constant) << 8 | ((format & 1) ? dib::kSourceAlpha : 0);
    blit(cv, r, 84, src, {double(r.i32(24)), double(r.i32(28)), double(r.i32(32)), double(r.i32(36))}, flags);
}

// EMR_EXTCREATEFONTINDIRECTW: a LOGFONTW from offset 12.
void create_font(Canvas& cv, const Rec& r) {
    Obj o{Obj::Font, {}, {}, {}};
    canvas::Font& f = o.font;
    f.height = r.i32(12);
    f.escapement = r.i32(20);
    f.weight = r.i32(28);
    f.italic = *r.b.u8(32) != 0;
    f.underline = *r.b.u8(33) != 0;
    f.strike = *r.b.u8(34) != 0;
    f.charset = *r.b.u8(35);
    // The name ends at the first zero unit or after 32 units. Its field ends at 104, the minimum
    // size for this type, so a name without a terminator is still read within the record.
    std::size_t n = 0;
    while (n < 32 && *r.b.u16(40 + 2 * n) != 0) ++n;
    f.face = text::from_utf16(r.b.data().subspan(40, 2 * n), {}).utf8;
    cv.add_object(r.u32(8), std::move(o));
}

// EMR_EXTTEXTOUTA and EMR_EXTTEXTOUTW: the EMRTEXT from offset 36.
void ext_text_out(Canvas& cv, const Rec& r, bool wide) {
    const Pt at{double(r.i32(36)), double(r.i32(40))};
    // Cut before any byte length is computed from it, so an overlong string is shortened, not
    // refused.
    const std::uint32_t count = std::min<std::uint32_t>(r.u32(44), canvas::kMaxTextChars);
    const std::uint32_t off_string = r.u32(48), options = r.u32(52), off_dx = r.u32(72);
    if (options & 0x10) return;  // ETO_GLYPH_INDEX: glyph numbers of a font we do not have
    const std::size_t unit = wide ? 2 : 1;
    if (!r.b.fits(off_string, std::size_t(count) * unit) || off_string + std::size_t(count) * unit > r.size) return;
    // Advances: one per character, or x and y pairs with ETO_PDY.
    const std::size_t step = (options & 0x2000) ? 8 : 4;
    std::vector<double> dx;
    // Advances that do not fit leave `dx` empty and the text is still drawn, whereas a string that
    // does not fit ends the record.
    if (off_dx != 0 && count > 0 && r.b.fits(off_dx, step * count) && off_dx + step * count <= r.size) {
        dx.reserve(count);
        // With pairs the step of 8 picks the x of each pair and passes over the y.
        for (std::uint32_t i = 0; i < count; ++i) dx.push_back(r.i32(off_dx + step * i));
    }
    const auto chars = r.b.data().subspan(off_string, std::size_t(count) * unit);
    // An 8-bit string is read in the charset of the canvas's current font, so the font has to be
    // selected before the text record plays.
    auto decoded = wide ? text::from_utf16(chars, dx) : text::from_8bit(chars, cv.font.charset, dx);
    const std::array<double, 4> box{double(r.i32(56)), double(r.i32(60)), double(r.i32(64)), double(r.i32(68))};
    std::optional<std::array<double, 4>> clip_box, opaque_box;
    // ETO_CLIPPED and ETO_OPAQUE share the one rectangle; both may be set.
    if (options & 0x4) clip_box = box;
    if (options & 0x2) opaque_box = box;
    cv.text(std::move(decoded.utf8), at, std::move(decoded.dx), clip_box, opaque_box);
}

// EMR_EXTSELECTCLIPRGN: a region of device rectangles combined with the clip area.
void select_clip_region(Canvas& cv, const Rec& r) {
    const std::uint32_t cb = r.u32(8), mode = r.u32(12);
    // Without region data RGN_COPY removes the clip area, and other modes change nothing.
    if (cb == 0) {
        if (mode == 5) cv.clip_path({}, false, canvas::ClipMode::reset);
        return;
    }
    // The region starts at 16 with a 32-byte header, so the rectangles begin at 48 and `cb` counts
    // both: three rectangles need 32 + 48 = 80.
    if (r.size < 48 || cb < 32 || 16ull + cb > r.size) return;
    const std::uint32_t n = r.u32(24);
    if (n > kMaxPoints / 5 || 32ull + 16ull * n > cb) return;
    std::vector<Op> ops;
    ops.reserve(5ull * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = 48 + 16 * std::size_t(i);
        const double l = r.i32(at), t = r.i32(at + 4), rt = r.i32(at + 8), b = r.i32(at + 12);
        // The rectangles list their corners in the same order and go in with even-odd off, so
        // overlapping ones add up instead of cancelling.
        ops.insert(ops.end(), {Op::move({l, t}), Op::line({rt, t}), Op::line({rt, b}), Op::line({l, b}), Op::close()});
    }
    // The modes are RGN_AND, RGN_DIFF and RGN_COPY.
    switch (mode) {
    case 1:
        cv.clip_path(std::move(ops), false, canvas::ClipMode::intersect);
        break;
    case 4:
        cv.clip_path(std::move(ops), false, canvas::ClipMode::exclude);
        break;
    case 5:
        cv.clip_path(std::move(ops), false, canvas::ClipMode::copy);
        break;
    default:
        break;  // union and exclusive-or are not kept
    }
}

// EMR_SELECTCLIPPATH: the current path combined with the clip area; the path is used up.
void select_clip_path(Canvas& cv, const Rec& r) {
    std::vector<Op> ops = std::move(cv.path);
    // A moved-from vector has unspecified contents, so it is emptied explicitly. The path is spent
    // even when the mode below is not handled.
    cv.path.clear();
    switch (r.u32(8)) {
    case 1:
        cv.clip_path(std::move(ops), cv.even_odd, canvas::ClipMode::intersect);
        break;
    case 4:
        cv.clip_path(std::move(ops), cv.even_odd, canvas::ClipMode::exclude);
        break;
    case 5:
        cv.clip_path(std::move(ops), cv.even_odd, canvas::ClipMode::copy);
        break;
    default:
        break;
    }
}

// The minimum size of each record type played (0: skipped).
std::uint32_t min_size(std::uint32_t type) {
    // The sizes cover the fields that play and its helpers read before any check of their own:
    // type 36 has its transform at 8 to 31 and its mode at 32, hence 36. A case added to play
    // without an entry here is not reached, and an entry that is too small lets an unchecked read
    // run past the record.
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
        return 28;
    case 9:
    case 10:
    case 11:
    case 12:
    case 27:
    case 54:
        return 16;
    case 17:
    case 19:
    case 20:
    case 22:
    case 24:
    case 25:
    case 34:
    case 37:
    case 40:
    case 67:
        return 12;
    case 29:
    case 30:
        return 24;
    case 75:
        return 16;
    case 82:
        return 104;
    case 83:
    case 84:
        return 76;
    case 33:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
        return 8;
    case 35:
        return 32;
    case 36:
        return 36;
    case 38:
        return 28;
    case 39:
        return 20;
    case 42:
    case 43:
        return 24;
    case 44:
        return 32;
    case 45:
    case 46:
    case 47:
        return 40;
    case 76:
    case 77:
        return 44;
    case 80:
        return 48;
    case 81:
        return 32;
    case 95:
        return 44;
    case 114:
        return 40;
    default:
        return 0;
    }
}

void play(Canvas& cv, std::uint32_t type, const Rec& r) {
    const std::uint32_t need = min_size(type);
    // A skipped record does not stop the walk; parse goes on with the next one.
    if (need == 0 || r.size < need) return;
    auto box = [&](std::size_t at) {
        return std::array<double, 4>{double(r.i32(at)), double(r.i32(at + 4)), double(r.i32(at + 8)),
                                     double(r.i32(at + 12))};
    };
    switch (type) {
    case 2:
    case 85:
    case 3:
    case 86:
    case 4:
    case 87:
    case 5:
    case 88:
    case 6:
    case 89: {
        // Types 85 to 91 are the 16-bit forms of the 32-bit poly records.
        const bool wide = type < 80;
        auto pts = poly_points(r, wide);
        if (!pts) return;
        // Folds both forms onto one number: 85 − 83 = 2 and 89 − 83 = 6.
        const std::uint32_t base = wide ? type : type - 83;
        if (base == 2) {
            // The first point starts the curve and the rest are controls and ends; the test guards
            // the access to element 0.
            if (!pts->empty()) cv.bezier((*pts)[0], std::span<const Pt>(*pts).subspan(1));
        } else if (base == 3) {
            cv.poly(*pts, true, true, true);
        } else if (base == 4) {
            cv.poly(*pts, false, false, true);
        } else if (base == 5) {
            // This record and the last branch bring no start point; they carry on from the current
            // position.
            cv.bezier_to(*pts);
        } else {
            cv.line_chain(*pts, false, true);
        }
        return;
    }
    case 7:
    case 90:
    case 8:
    case 91: {
        auto g = poly_groups(r, type < 80);
        if (!g) return;
        // Types 8 and 91 are polygons, closed and filled; 7 and 90 stay open lines.
        const bool polygon = type == 8 || type == 91;
        auto ops = geom::subpaths(g->points, g->counts, polygon);
        cv.shape(ops, polygon, true);
        return;
    }
    case 9:
        cv.mapping.window_ext = {double(r.i32(8)), double(r.i32(12))};
        cv.window_ext_set = true;
        return;
    case 10:
        cv.mapping.window_org = {double(r.i32(8)), double(r.i32(12))};
        return;
    case 11:
        cv.mapping.viewport_ext = {double(r.i32(8)), double(r.i32(12))};
        cv.viewport_ext_set = true;
        return;
    case 12:
        cv.mapping.viewport_org = {double(r.i32(8)), double(r.i32(12))};
        return;
    case 17:
        cv.mapping.mode = static_cast<std::int32_t>(r.u32(8));
        return;
    case 19:
        // 2 is WINDING; any other value, even an undefined one, counts as even-odd.
        cv.even_odd = r.u32(8) != 2;
        return;
    // Text is played: without it a picture loses its words, as a chart's axis titles and
    // numbers vanish from nested_wmf.emf.
    case 22:
        cv.text_align = r.u32(8);
        return;
    case 24:
        cv.text_colour = canvas::opaque(r.u32(8));
        return;
    case 25:
        cv.back_colour = canvas::opaque(r.u32(8));
        return;
    // Clipping is played: without it what a picture draws outside its clip area shows, as a
    // stray line beside the picture in Strict01.docx.
    case 29:
    case 30: {
        auto [l, t, rt, b] = box(8);
        cv.clip_rect(l, t, rt, b, type == 29 ? canvas::ClipMode::exclude : canvas::ClipMode::intersect);
        return;
    }
    case 67:
        select_clip_path(cv, r);
        return;
    case 75:
        select_clip_region(cv, r);
        return;
    case 82:
        create_font(cv, r);
        return;
    case 83:
    case 84:
        ext_text_out(cv, r, type == 84);
        return;
    case 20:
        // 11 is R2_NOP, which leaves the target unchanged; the other mixing modes are not told
        // apart.
        cv.nop = r.u32(8) == 11;
        return;
    case 27:
        cv.move_to(r.i32(8), r.i32(12));
        return;
    case 33:
        cv.save_dc();
        return;
    case 34:
        cv.restore_dc(r.i32(8));
        return;
    case 35:
        // 4 is MWT_SET, which replaces the transform, so this record shares the call of the next
        // one.
        cv.modify_world(xform(r, 8), 4);
        return;
    case 36:
        cv.modify_world(xform(r, 8), r.u32(32));
        return;
    case 37:
        cv.select(r.u32(8));
        return;
    case 38:
        create_pen(cv, r);
        return;
    case 39:
        create_brush(cv, r);
        return;
    case 40:
        cv.delete_object(r.u32(8));
        return;
    case 42: {
        auto [l, t, rt, b] = box(8);
        cv.shape(geom::ellipse(l, t, rt, b), true, true);
        return;
    }
    case 43: {
        auto [l, t, rt, b] = box(8);
        const Op ops[] = {Op::move({l, t}), Op::line({rt, t}), Op::line({rt, b}), Op::line({l, b}), Op::close()};
        cv.shape(ops, true, true);
        return;
    }
    case 44: {
        auto [l, t, rt, b] = box(8);
        cv.shape(geom::round_rect(l, t, rt, b, r.i32(24), r.i32(28)), true, true);
        return;
    }
    case 45:
    case 46:
    case 47: {
        const auto kind = type == 45 ? geom::ArcKind::arc : type == 46 ? geom::ArcKind::chord : geom::ArcKind::pie;
        const Arc a = arc32(r);
        // An open arc is stroked without a fill; chords and pies get both.
        cv.shape(geom::arc_shape(kind, a.box[0], a.box[1], a.box[2], a.box[3], a.start, a.end), type != 45, true);
        return;
    }
    case 54: {
        const Pt p{double(r.i32(8)), double(r.i32(12))};
        cv.line_chain(std::span<const Pt>(&p, 1), false, true);
        return;
    }
    case 59:
        // Leftovers of an earlier path are dropped here. Type 60 ends the recording but leaves the
        // path in place for the painting and clipping records that follow.
        cv.path.clear();
        cv.in_path = true;
        return;
    case 60:
        cv.in_path = false;
        return;
    case 61:
        cv.close_figure();
        return;
    case 62:
        cv.paint_path(true, false);
        // The first flag fills and the second strokes, so type 63 does both.
        return;
    case 63:
        cv.paint_path(true, true);
        return;
    case 64:
        cv.paint_path(false, true);
        return;
    case 76:
        bit_blt(cv, r, false);
        return;
    case 77:
        bit_blt(cv, r, true);
        return;
    case 80:
        set_dibits(cv, r);
        return;
    case 81:
        stretch_dibits(cv, r);
        return;
    case 95:
        create_ext_pen(cv, r);
        return;
    case 114:
        alphablend(cv, r);
        return;
    default:
        return;
    }
}

}  // namespace

std::optional<canvas::Parsed> parse(std::span<const std::uint8_t> data) {
    const Bytes b(data);
    if (b.size() < 44 || *b.u32(0) != 1 || *b.u32(40) != 0x464D4520) return std::nullopt;
    canvas::Parsed out;
    const double bl = *b.i32(8), bt = *b.i32(12), br = *b.i32(16), bb = *b.i32(20);
    bool have_device = false;
    double dev_x = 0, dev_y = 0, mm_x = 0, mm_y = 0;
    // Shorter input has no device size, and sizes of zero or less are refused too, since the scale
    // below divides by the millimetres.
    if (b.size() >= 88) {
        dev_x = *b.i32(72);
        dev_y = *b.i32(76);
        mm_x = *b.i32(80);
        mm_y = *b.i32(84);
        have_device = dev_x > 0 && dev_y > 0 && mm_x > 0 && mm_y > 0;
    }
    const double fl = *b.i32(24), ft = *b.i32(28), fr = *b.i32(32), fb = *b.i32(36);
    if (have_device && fr > fl && fb > ft) {
        // The frame counts hundredths of a millimetre and nx is pixels for each: 1920 pixels over
        // 480 mm give 0.04, so a frame 10000 wide spans 400 pixels.
        const double nx = dev_x / mm_x / 100, ny = dev_y / mm_y / 100;
        out.kind = canvas::FrameKind::Points;
        out.origin = {nx * fl, ny * ft};
        out.extent = {nx * (fr - fl), ny * (fb - ft)};
        // The factor is 72 / 2540, points in 0.01 mm: 10000 become about 283.46 points.
        out.size_points = {(fr - fl) * 0.028346456692913385, (fb - ft) * 0.028346456692913385};
    } else if (bl < br && bt < bb) {
        out.kind = canvas::FrameKind::Device;
        out.origin = {bl, bt};
        out.extent = {br - bl, bb - bt};
    } else {
        out.kind = canvas::FrameKind::Bounds;
    }
    Canvas& cv = out.canvas;
    // Set before the walk so that the scale is there when records use the mapping.
    if (have_device) cv.mapping.px_per_mm = {dev_x / mm_x, dev_y / mm_y};

    const std::uint32_t header_size = *b.u32(4);
    // Records start at 88 at the earliest, even when the header states a smaller size.
    std::size_t pos = header_size >= 89 ? header_size : 88;
    std::size_t played = 0;
    while (true) {
        auto type = b.u32(pos);
        auto size = b.u32(pos + 4);
        // A size of at least 8 makes the position advance on each pass, and the fit test makes the
        // subspan below valid.
        if (!type || !size || *size < 8 || *size % 4 != 0 || !b.fits(pos, *size)) break;
        if (*type == 14) break;
        play(cv, *type, Rec{Bytes(data.subspan(pos, *size)), *size});
        // Skipped types count too, so a file whose records draw nothing still parses; one with no
        // record before the end record (14) does not.
        ++played;
        if (cv.limit_hit) break;
        pos += *size;
    }
    if (played == 0) return std::nullopt;
    return out;
}

}  // namespace quirewell::metafile::emf
