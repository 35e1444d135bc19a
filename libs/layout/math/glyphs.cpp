// Math glyphs: shaping text in a face, single glyphs, and stretchy glyphs built from the face's
// variants and assemblies.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

Bx Ctx::glyphs(const FaceRef& math_face, const fonts::math::MathTable* math, const FaceRef& f, std::string_view text,
               float at, int level, Rgb col, bool synth_bold, bool synth_italic) {
    Bx b;
    // Empty text still yields one caret at 0, which gives text_atom a slot to place.
    b.carets.assign(1, 0.0f);
    if (text.empty()) return b;
    const fontsvc::Feature ssty{{'s', 's', 't', 'y'}, std::uint32_t(level)};
    // The alternates feature is passed only for script levels, with the level as its value; text
    // at level 0 is shaped without it.
    auto shaped = fontsvc::shape(
        f, text, level > 0 ? std::span<const fontsvc::Feature>(&ssty, 1) : std::span<const fontsvc::Feature>(),
        [](char32_t c) { return c; }, false, "");
    const float scale = at / float(std::max(f.upem, 1.0));
    Glyphs g{f, at, col, synth_bold, synth_italic, {}, std::string(text)};
    float pen = 0;
    for (const auto& sg : shaped) {
        const float x = pen + sg.x_offset * scale, y = sg.y_offset * scale;
        if (auto ink = Ctx::ink(f, sg.glyph_id)) {
            // Extents start at 0 and only grow, so a mark wholly above the baseline leaves the
            // descent at 0, unlike in glyph_id. Values that are not finite are skipped.
            if (const float a = ink->y1 * scale + y; std::isfinite(a)) b.ascent = std::max(b.ascent, a);
            if (const float d = -ink->y0 * scale - y; std::isfinite(d)) b.descent = std::max(b.descent, d);
        }
        g.glyphs.push_back({sg.glyph_id, x, y});
        pen += sg.x_advance * scale;
    }
    b.width = pen;
    // A character's caret stands before the first glyph of a cluster at or after it.
    b.carets.clear();
    std::size_t gi = 0;
    float x = 0;
    // o and the clusters are byte offsets, while one caret is pushed per character. If one glyph
    // covers two one-byte characters and another follows, the clusters are 0 and 2: the caret
    // before the second character already stands after the first glyph.
    for (std::size_t o = 0; o < text.size();) {
        while (gi < shaped.size() && shaped[gi].cluster < o) x += shaped[gi++].x_advance * scale;
        // Characters past the last cluster get the end of the text.
        b.carets.push_back(gi < shaped.size() ? x : pen);
        // A step of at least one byte keeps the loop moving even if the decoder reports length 0.
        o += std::max<std::size_t>(base::utf8::decode(text, o).len, 1);
    }
    b.carets.push_back(pen);
    // Table entries are keyed by glyph id, which means something only in the face the table
    // belongs to.
    const bool in_math = math && f.id == math_face.id;
    if (!shaped.empty() && in_math) b.italic = italic_of(math, shaped.back().glyph_id, scale);
    if (shaped.size() == 1) {
        const std::uint32_t gid = shaped[0].glyph_id;
        float attach = pen / 2;
        const auto top =
            in_math ? math->top_accents.find(gid) : std::unordered_map<std::uint32_t, float>::const_iterator{};
        // The attachment comes from the table, else from the middle of the ink, else from half the
        // advance. in_math is tested first, so the empty iterator is never compared.
        if (in_math && top != math->top_accents.end())
            attach = top->second * scale;
        else if (auto ink = Ctx::ink(f, gid))
            attach = (ink->x0 + ink->x1) / 2 * scale;
        b.glyph = One{f, gid, attach};
    }
    if (!g.glyphs.empty()) b.items.push_back(std::move(g));
    return b;
}

// A piece of text with a caret slot before each character and one after the last.
Bx Ctx::text_atom(const FaceRef& math_face, const fonts::math::MathTable* math, const FaceRef& f, std::string_view text,
                  float at, int level, Rgb col, bool synth_bold, bool synth_italic, const Path& path, std::size_t off) {
    Bx b = glyphs(math_face, math, f, text, at, level, col, synth_bold, synth_italic);
    const std::vector<float> xs = std::move(b.carets);
    b.carets.clear();
    // Offsets count characters, not bytes. The zero heights mark the slots as unset, which is how
    // fill finds them and gives them the height of their row.
    for (std::size_t k = 0; k < xs.size(); ++k) b.slots.push_back(Slot{path, off + k, xs[k], 0, 0, 0});
    return b;
}

Bx Ctx::text(std::string_view s, float at, int level, Rgb col) const {
    return glyphs(face, math.get(), face, s, at, level, col, false, false);
}

std::uint32_t Ctx::gid_of(char32_t c) const {
    const auto* ff = static_cast<const fonts::FontFace*>(face.handle);
    return ff ? ff->glyph_for(c) : std::uint32_t(c);
}

Bx Ctx::glyph_id(const FaceRef& f, const fonts::math::MathTable* math, std::uint32_t gid, Rgb col, float at,
                 char32_t stands_for) {
    // Neither carets nor the glyph field is filled in here, so the result carries no accent
    // attachment.
    Bx b;
    const float scale = at / float(std::max(f.upem, 1.0));
    std::string t;
    base::utf8::append(t, stands_for);
    b.width = advance(f, gid) * scale;
    // The ink as it lies: a mark wholly above (below) the baseline has a negative descent (ascent).
    if (auto ink = Ctx::ink(f, gid))
        b.ascent = finite_or_zero(ink->y1 * scale), b.descent = finite_or_zero(-ink->y0 * scale);
    b.italic = italic_of(math, gid, scale);
    b.items.push_back(Glyphs{f, at, col, false, false, {{gid, 0, 0}}, t});
    return b;
}

// A glyph grown to a length along one direction from the font's construction for it: the first
// size variant long enough, else an assembly of its parts (extenders repeated, joints overlapped
// so that it comes as near the length as the connectors allow). A vertical result stands on the
// baseline.
std::optional<Bx> Ctx::stretch(const fonts::math::Construction& con, bool vertical, float overlap, float target,
                               float at, char32_t stands_for) const {
    const float scale = units(at);
    // Lengths are compared in font units: 24 pt at a size of 12 with 1000 units per em is 2000,
    // and a variant of 1999 still passes. The first match wins, so the list order decides which
    // variant is used.
    const float t = target / scale;
    for (const auto& [gid, adv] : con.variants)
        if (adv >= t - 1) return glyph_id(face, math.get(), gid, color, at, stands_for);
    if (con.parts.empty()) {
        if (con.variants.empty()) return std::nullopt;
        // With no parts to assemble, the last variant is used even though it is too short.
        return glyph_id(face, math.get(), con.variants.back().first, color, at, stands_for);
    }
    float fixed = 0, ext = 0;
    int a = 0, b = 0;
    // Lengths and counts are summed apart for the fixed parts (fixed, a) and the extenders (ext,
    // b).
    for (const auto& p : con.parts) (p.extender ? ext : fixed) += p.full_advance, ++(p.extender ? b : a);
    int r = 0;
    if (b > 0) {
        r = 100;
        // Finds the fewest repeats that reach the target with every joint at its minimum overlap,
        // stopping at 100. Two fixed parts totalling 1000, one extender of 500, an overlap of 100
        // and a target of 2000 give 900, 1300, 1700, then 2100, so r is 3.
        for (int n = 0; n < 100; ++n)
            if (fixed + float(n) * ext - float(std::max(a + n * b - 1, 0)) * overlap >= t) {
                r = n;
                break;
            }
    }
    std::vector<const fonts::math::GlyphPart*> seq;
    for (const auto& p : con.parts)
        for (int n = 0; n < (p.extender ? r : 1); ++n) seq.push_back(&p);
    // Happens when there are only extenders and zero repeats already meet the target.
    if (seq.empty()) return std::nullopt;
    float total = 0;
    for (const auto* p : seq) total += p->full_advance;
    const std::size_t n = seq.size();
    // The excess is shared among the joints: in the example above 2100 - 2000 = 100 over 4 joints
    // adds 25 to each overlap. A lone part has no joint to divide by.
    const float extra = n == 1 ? 0.0f : std::max(total - overlap * float(n - 1) - t, 0.0f) / float(n - 1);
    const float want = overlap + extra;
    std::string s;
    base::utf8::append(s, stands_for);
    Glyphs g{face, at, color, false, false, {}, s};
    Bx out;
    float pen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = *seq[i];
        const auto ink = Ctx::ink(face, p.glyph);
        if (vertical) {
            // Subtracting the bottom of the ink puts each part's lower edge at the pen, wherever
            // the glyph lies in its own coordinates.
            g.glyphs.push_back({p.glyph, 0, (pen - (ink ? ink->y0 : 0.0f)) * scale});
            out.width = std::max(out.width, advance(face, p.glyph) * scale);
        } else {
            g.glyphs.push_back({p.glyph, pen * scale, 0});
            if (ink) {
                out.ascent = std::max(out.ascent, finite_or_zero(ink->y1 * scale));
                out.descent = std::max(out.descent, finite_or_zero(-ink->y0 * scale));
            }
        }
        pen += p.full_advance;
        // An overlap cannot exceed the shorter of the two connectors that meet, but never falls
        // below the minimum: wanting 125 with connectors of 80 and 300 and a minimum of 100 gives
        // 100.
        if (i + 1 < n) pen -= std::min(want, std::max(std::min(p.end_connector, seq[i + 1]->start_connector), overlap));
    }
    if (vertical)
        out.ascent = pen * scale, out.descent = 0;
    else
        out.width = pen * scale;
    out.items.push_back(std::move(g));
    return out;
}

std::optional<Bx> Ctx::stretch_h(std::uint32_t gid, float target, float at, char32_t stands_for) const {
    // No table or no construction for the glyph gives an empty result, which the caller has to
    // handle.
    if (!math) return std::nullopt;
    auto it = math->horizontal.find(gid);
    if (it == math->horizontal.end()) return std::nullopt;
    return stretch(it->second, false, math->min_connector_overlap, target, at, stands_for);
}

std::vector<MItem> Ctx::hint(std::vector<MItem> items) {
    // The wrapper takes over the old item before the assignment replaces it, so each item keeps
    // its place in the list.
    for (auto& it : items) it = ScreenOnly(std::move(it));
    return items;
}

}  // namespace quirewell::layout::math::typeset
