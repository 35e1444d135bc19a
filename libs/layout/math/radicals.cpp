// Radicals.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// A radical: the sign tall enough for its radicand, a rule over the radicand, the degree in the
// sign's crook.
Bx Ctx::rad(const dm::Rad& x, const MathStyle& st, int d) {
    const float at = size_at(st);
    Bx e = argument(1, x.e, st.cramp(), d);
    const float r = rule(k(kRadRule, at, 0.05f));
    const float gap = st.display ? k(kRadDisplayGap, at, 0.15f) : k(kRadGap, at, 0.05f);
    const float need = e.ascent + e.descent + gap + r;
    std::optional<Bx> sign;
    if (math)
        if (auto it = math->vertical.find(gid_of(0x221A)); it != math->vertical.end())
            sign = stretch(it->second, true, math->min_connector_overlap, need, at, 0x221A);
    if (!sign) {
        sign = text("\u221A", at, 0, color);
        sign->glyph.reset();
    }
    const float sh = sign->ascent + sign->descent;
    // Half of the sign's surplus height goes above the radicand and half below. With ascent 8,
    // descent 2, gap 1 and rule 0.5, 11.5 is needed; a sign 13.5 high puts the top at 10.5 and its
    // foot at -3.
    const float top = e.ascent + r + gap + std::max(sh - need, 0.0f) / 2;
    const float dy = top - sign->ascent;
    Bx out;
    float s = 0;
    if (!x.deg_hide) {
        Bx deg = argument(0, x.deg, st.degree(), d);
        const float before = k(kRadKernBefore, at, 0.28f), after = k(kRadKernAfter, at, -0.55f);
        const float pct = math ? math->radical_degree_bottom_raise_percent : 60.0f;
        const float dw = deg.width;
        // The degree's baseline is raised from the sign's foot by a percentage of the sign's
        // height.
        out.put(std::move(deg), before, pct / 100 * sh + dy - sign->descent);
        // A negative `after` tucks the sign under the degree; the floor at 0 keeps a narrow degree
        // from pulling the sign left of the origin.
        s = std::max(0.0f, before + dw + after);
    }
    const float sw = sign->width, ew = e.width, x0 = s + sw;
    out.put(std::move(*sign), s, dy);
    if (ew > 0) {
        add(out, Rect{x0, top - r, ew, r, color});
        out.ascent = std::max(out.ascent, top);
    }
    out.put(std::move(e), x0, 0);
    out.width = x0 + ew;
    // Clear space above the rule, added to the ascent only; nothing is drawn in it.
    out.ascent = std::max(out.ascent, top + k(kRadExtra, at, 0.05f));
    return out;
}

}  // namespace quirewell::layout::math::typeset
