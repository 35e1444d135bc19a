// Fractions, scripts and limits.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// Scripts beside a base: the superscript raised (following the slant of an italic base), the
// subscript lowered, both kept clear of each other.
Bx Ctx::attach(Bx base, std::optional<Bx> sub, std::optional<Bx> sup, const MathStyle& st, bool single) const {
    const float at = size_at(st);
    if (!sub && !sup) {
        // The base keeps its glyph and classes here. Clearing the correction matches the composed
        // box below, whose italic stays 0 because put does not copy it.
        base.italic = 0;
        return base;
    }
    float u = 0, v = 0;
    if (sup) {
        // u is how far the superscript's baseline rises: the font's shift, or more if its bottom
        // would come too near the baseline.
        u = std::max(st.cramped ? k(kSupUpCramped, at, 0.29f) : k(kSupUp, at, 0.36f),
                     sup->descent + k(kSupBottomMin, at, 0.11f));
        // Beside a base that is not single the script follows the top of the box: at 10 pt without
        // a table, an ascent of 20 raises it to at least 17.5.
        if (!single) u = std::max(u, base.ascent - k(kSupDropMax, at, 0.25f));
    }
    if (sub) {
        // v is the subscript's drop, positive downwards, large enough to keep its top under the
        // permitted height.
        v = std::max(k(kSubDown, at, 0.2f), sub->ascent - k(kSubTopMax, at, 0.36f));
        if (!single) v = std::max(v, base.descent + k(kSubDropMin, at, 0.05f));
    }
    if (sub && sup) {
        // A gap too small is widened by raising the superscript first, up to its limit, then
        // lowering the subscript. At 10 pt without a table, u = 3.6, v = 2, a superscript descent
        // of 1 and a subscript ascent of 4 leave 0.6 of the 2 wanted; of the missing 1.4, u takes
        // 1 and v takes 0.4.
        const float gap = (u - sup->descent) - (sub->ascent - v), min = k(kSubSupGap, at, 0.2f);
        if (gap < min) {
            const float need = min - gap, room = k(kSupBottomMaxWithSub, at, 0.36f) - (u - sup->descent);
            const float d = room > 0 ? std::min(room, need) : 0.0f;
            u += d, v += need - d;
        }
    }
    Bx out;
    // put carries over extents, items and slots but not classes, so the base's are copied by hand.
    out.left_class = base.left_class, out.right_class = base.right_class;
    const float bw = base.width, bi = base.italic;
    float right = bw;
    if (sup) right = std::max(right, bw + bi + sup->width);
    if (sub) right = std::max(right, bw + sub->width);
    out.put(std::move(base), 0, 0);
    if (sup) out.put(std::move(*sup), bw + bi, u);
    if (sub) out.put(std::move(*sub), bw, -v);
    // The trailing space is added only when a script reaches past the base.
    out.width = right > bw ? right + k(kSpaceAfterScript, at, 0.05f) : right;
    return out;
}

// Limits centred above and below a base; `kern` (an operator's italic correction) moves the
// upper limit right and the lower one left by half of it.
Bx Ctx::limits(Bx base, std::optional<Bx> lower, std::optional<Bx> upper, const MathStyle& st, float kern,
               bool op) const {
    const float at = size_at(st);
    // The widest part sets the width; the shift by kern is not counted in it.
    const float w = std::max({base.width, upper ? upper->width : 0.0f, lower ? lower->width : 0.0f});
    Bx out;
    const float ba = base.ascent, bd = base.descent, bw = base.width;
    out.put(std::move(base), (w - bw) / 2, 0);
    if (upper) {
        // g runs from the base's top to the upper limit's baseline, so it includes that limit's
        // descent. For an operator the font's baseline distance is a lower bound on it.
        float g = k(kUpperGap, at, 0.1f) + upper->descent;
        if (op) g = std::max(k(kUpperRise, at, 0.2f), g);
        const float uw = upper->width;
        out.put(std::move(*upper), (w - uw) / 2 + kern / 2, ba + g);
    }
    if (lower) {
        // At 10 pt without a table, a lower limit with ascent 4 needs 1 + 4 = 5, which an operator
        // raises to 6.
        float g = k(kLowerGap, at, 0.1f) + lower->ascent;
        if (op) g = std::max(k(kLowerDrop, at, 0.6f), g);
        const float lw = lower->width;
        out.put(std::move(*lower), (w - lw) / 2 - kern / 2, -(bd + g));
    }
    out.width = w;
    return out;
}

// A fraction: stacked over a rule on the math axis, stacked without one, skewed beside a slash,
// or written on the line.
Bx Ctx::frac(const dm::Frac& x, const MathStyle& st, int d) {
    const float at = size_at(st), axis = k(kAxis, at, 0.25f);
    if (x.kind == dm::FracKind::linear) {
        std::vector<Bx> list;
        // Both parts keep the full style of the fraction, and hcat gives the result the outer
        // classes of the numerator and denominator.
        list.push_back(argument(0, x.num, st, d));
        list.push_back(text("/", at, st.level, color));
        list.back().classes(AtomClass::Ord);
        list.push_back(argument(1, x.den, st, d));
        return hcat(list);
    }
    if (x.kind == dm::FracKind::skewed) {
        Bx num = argument(0, x.num, MathStyle{false, st.cramped, st.upright, st.next()}, d);
        Bx den = argument(1, x.den, MathStyle{false, true, st.upright, st.next()}, d);
        Bx slash = text("\u2044", at, 0, color);
        // Half the horizontal gap goes on each side of the slash, and the vertical gap is split
        // between the two parts: at 10 pt without a table the numerator rises 2.5 + 0.5 = 3 and
        // the denominator drops 0.5.
        const float h = k(kSkewH, at, 0.35f) / 2, v = k(kSkewV, at, 0.1f);
        const float nw = num.width, sw = slash.width, dw = den.width;
        Bx out;
        out.put(std::move(num), 0, std::max(0.0f, axis + v / 2));
        out.put(std::move(slash), nw + h, 0);
        out.put(std::move(den), nw + h + sw + h, -v / 2);
        out.width = nw + sw + dw + 2 * h;
        return out;
    }
    Bx num = argument(0, x.num, st.num(), d), den = argument(1, x.den, st.den(), d);
    float up, down;
    if (x.kind == dm::FracKind::bar) {
        const float t = k(kFracRule, at, 0.05f);
        const float shift_up = st.display ? k(kNumDisplayUp, at, 0.68f) : k(kNumUp, at, 0.39f);
        const float shift_down = st.display ? k(kDenDisplayDown, at, 0.69f) : k(kDenDown, at, 0.34f);
        const float num_gap = st.display ? k(kNumDisplayGap, at, 0.12f) : k(kNumGap, at, 0.04f);
        const float den_gap = st.display ? k(kDenDisplayGap, at, 0.12f) : k(kDenGap, at, 0.04f);
        // The font's shifts are minimums; a deep numerator or tall denominator is pushed further
        // so that it clears the rule. In text style at 10 pt without a table, a numerator descent
        // of 2 needs 0.4 + 0.25 + 2.5 + 2 = 5.15, more than the shift of 3.9.
        up = std::max(shift_up, num_gap + t / 2 + axis + num.descent);
        down = std::max(shift_down, den_gap + t / 2 - axis + den.ascent);
    } else {
        up = st.display ? k(kStackTopDisplayUp, at, 0.68f) : k(kStackTopUp, at, 0.44f);
        down = st.display ? k(kStackBottomDisplayDown, at, 0.69f) : k(kStackBottomDown, at, 0.34f);
        const float min = st.display ? k(kStackDisplayGap, at, 0.28f) : k(kStackGap, at, 0.12f);
        const float gap = (up - num.descent) - (den.ascent - down);
        // With no rule the parts need only clear each other, and each moves by half of what is
        // missing: a gap of -1.2 against a minimum of 1.2 moves both by 1.2.
        if (min > gap) up += (min - gap) / 2, down += (min - gap) / 2;
    }
    const float pad = 0.08f * at, w = 2 * pad + std::max(num.width, den.width);
    const float nw = num.width, dw = den.width;
    Bx out;
    out.put(std::move(num), (w - nw) / 2, up);
    out.put(std::move(den), (w - dw) / 2, -down);
    out.width = w;
    if (x.kind == dm::FracKind::bar && w - pad > 0) {
        const float r = rule(k(kFracRule, at, 0.05f));
        // The rule reaches half a pad beyond the wider part on both sides: with a pad of 0.8 and a
        // part 10 wide, the part spans 0.8 to 10.8 and the rule 0.4 to 11.2.
        add(out, Rect{pad / 2, axis - r / 2, w - pad, r, color});
        // add only appends the item, so the rule's extents are taken into the box here.
        out.ascent = std::max(out.ascent, axis + r / 2);
        out.descent = std::max(out.descent, r / 2 - axis);
    }
    return out;
}

}  // namespace quirewell::layout::math::typeset
