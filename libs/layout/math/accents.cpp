// Accents over their base.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// An accent over its base: on the base's accent attachment point, lowered onto a short base; a
// wide accent stretched to the base's width; an overline as a rule.
Bx Ctx::accent(const dm::Acc& x, const MathStyle& st, int d) {
    const float at = size_at(st);
    Bx base = argument(0, x.e, st.cramp(), d);
    // These macron and overline characters are drawn as a rule, which fits any base width exactly.
    if (x.chr == 0x0304 || x.chr == 0x0305 || x.chr == 0x00AF || x.chr == 0x203E) {
        Bx out;
        out.left_class = base.left_class, out.right_class = base.right_class;
        // Read before the base is moved into the result on the next line.
        const float bw = base.width, ba = base.ascent;
        out.put(std::move(base), 0, 0);
        const float gap = k(kOverGap, at, 0.15f), t = rule(k(kOverRule, at, 0.05f));
        // A base without width gets no rule and keeps its ascent. With ascent 7, gap 1.5 and
        // thickness 0.5, the rule starts at 8.5 and the ascent becomes 9.
        if (bw > 0) {
            add(out, Rect{0, ba + gap, bw, t, color});
            out.ascent = std::max(out.ascent, ba + gap + t);
        }
        out.width = bw;
        return out;
    }
    const bool wide = (x.chr >= 0x23B4 && x.chr <= 0x23B5) || (x.chr >= 0x23DC && x.chr <= 0x23DF) || x.chr == 0x20D0 ||
                      x.chr == 0x20D1 || x.chr == 0x20D6 || x.chr == 0x20D7 || x.chr == 0x20E1 || x.chr == 0x2190 ||
                      x.chr == 0x2192 || x.chr == 0x2194;
    const std::uint32_t gid = gid_of(x.chr);
    // The accent's own glyph, unstretched.
    auto natural = [this, gid, at, col = color, chr = x.chr] { return glyph_id(face, math.get(), gid, col, at, chr); };
    Bx acc;
    if (gid != 0) {
        float w = 0;
        // Stretching waits until the base is wider than 1.2 times the accent's ink: ink 5 wide
        // serves a base up to 6.
        if (auto ink = Ctx::ink(face, gid)) w = (ink->x1 - ink->x0) * units(at) * 1.2f;
        std::optional<Bx> grown;
        if (wide && w < base.width) grown = stretch_h(gid, base.width, at, x.chr);
        acc = grown ? std::move(*grown) : natural();
    } else {
        // Glyph 0 means the face lacks the accent, so the character is set as text instead.
        std::string s;
        base::utf8::append(s, x.chr);
        acc = text(s, at, 0, color);
    }
    acc.glyph.reset();
    // The base's attachment point b and the accent's a are laid over each other; without such data
    // each falls back to a middle.
    const float b = base.glyph ? base.glyph->attach : base.width / 2;
    float a = acc.width / 2;
    if (!acc.items.empty())
        if (const auto* g = std::get_if<Glyphs>(&acc.items.front()); g && g->glyphs.size() == 1) {
            const std::uint32_t id = g->glyphs[0].id;
            // The default iterator is never compared, because the test below checks math first.
            const auto top =
                math ? math->top_accents.find(id) : std::unordered_map<std::uint32_t, float>::const_iterator{};
            if (math && top != math->top_accents.end())
                a = top->second * units(at);
            else if (auto ink = Ctx::ink(face, id))
                a = (ink->x0 + ink->x1) / 2 * units(at);
        }
    float ax = b - a;
    // An accent wider than its base is centred if it would stick out on the left: 10 over 4 gives
    // -3.
    if (acc.width > base.width && ax < 0) ax = (base.width - acc.width) / 2;
    const float ay = std::max(0.0f, base.ascent - k(kAccentBase, at, 0.45f));
    Bx out;
    out.left_class = base.left_class, out.right_class = base.right_class, out.italic = base.italic;
    const float bw = base.width;
    out.put(std::move(base), 0, 0);
    out.put(std::move(acc), ax, ay);
    // The width stays the base's, so an overhanging accent does not push its neighbours away.
    out.width = bw;
    return out;
}

}  // namespace quirewell::layout::math::typeset
