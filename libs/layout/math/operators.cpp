// Delimiters, large operators and operator glyphs: what grows with its content.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// A fence character: as it is, or (growing) tall enough to cover the content on both sides of
// the math axis (`match`: exactly the content's height, centred on it).
Bx Ctx::delimiter(char32_t c, const MathStyle& st, bool grow, bool match, float a, float d) const {
    const float at = size_at(st), axis = k(kAxis, at, 0.25f);
    std::string s;
    base::utf8::append(s, c);
    Bx natural = text(s, at, 0, color);
    if (!grow) return natural;
    const float target = match ? a + d : 2 * std::max(a - axis, d + axis);
    if (natural.ascent + natural.descent >= target - 0.02f * at) return natural;
    const std::uint32_t gid = gid_of(c);
    if (gid == 0 || !math) return natural;
    auto it = math->vertical.find(gid);
    if (it == math->vertical.end()) return natural;
    auto grown = stretch(it->second, true, math->min_connector_overlap, target, at, c);
    if (!grown) return natural;
    const float mid = match ? (a - d) / 2 : axis, dy = mid - (grown->ascent - grown->descent) / 2;
    Bx out;
    out.width = grown->width;
    out.put(std::move(*grown), 0, dy);
    return out;
}

// The atoms of an n-ary node, [operator with its limits or scripts, operand], or of a function
// application, [name, operand]; none for any other node. `depth` is the arguments' depth.
std::vector<Bx> Ctx::op_atoms(const dm::MNode& n, const MathStyle& st, int depth) {
    std::vector<Bx> out;
    if (const auto* x = std::get_if<dm::Nary>(&n.v)) {
        out = nary(*x, st, depth);
    } else if (const auto* f = std::get_if<dm::Func>(&n.v)) {
        Bx name = argument(0, f->name, MathStyle{st.display, st.cramped, true, st.level}, depth);
        name.classes(AtomClass::Op);
        out.push_back(std::move(name));
        out.push_back(argument(1, f->e, MathStyle{st.display, st.cramped, false, st.level}, depth));
    }
    return out;
}

// A large operator with its limits (display, over and under) or scripts, then its operand.
std::vector<Bx> Ctx::nary(const dm::Nary& x, const MathStyle& st, int depth) {
    const float h = size_at(st);
    Bx operand = argument(2, x.e, st, depth);
    std::optional<Bx> sub, sup;
    if (!x.sub_hide) sub = argument(0, x.sub, MathStyle{false, true, st.upright, st.next()}, depth);
    if (!x.sup_hide) sup = argument(1, x.sup, MathStyle{false, st.cramped, st.upright, st.next()}, depth);
    const bool integral = in(x.chr, 0x222B, 0x2233) || x.chr == 0x2A0C;
    const bool under =
        st.display && x.lim_loc.value_or(integral ? dm::LimLoc::subSup : dm::LimLoc::undOvr) == dm::LimLoc::undOvr;
    const std::uint32_t g = gid_of(x.chr);
    const float dmin = !st.display ? 0.0f : math ? math->display_operator_min_height * h / upem : 1.5f * h;
    const fonts::math::Construction* con = nullptr;
    if (math)
        if (auto it = math->vertical.find(g); it != math->vertical.end()) con = &it->second;
    std::optional<Bx> op;
    if (x.grow && math) {
        const float m = std::max(dmin, operand.ascent + operand.descent);
        if (m > 0) {
            if (con) op = stretch(*con, true, math->min_connector_overlap, m, h, x.chr);
            if (!op) op = glyph_id(face, math.get(), g, color, h, x.chr);
        }
    } else if (st.display && math && dmin > 0) {
        if (con && !con->variants.empty()) {
            const float t = std::min(dmin, 1.2f * h) * upem / h;
            const auto* best = &con->variants.front();
            for (const auto& v : con->variants)
                if (std::abs(v.second - t) < std::abs(best->second - t)) best = &v;
            float b = best->second > 0 ? std::clamp(t / best->second, 0.6f, 1.5f) : 1.0f;
            if (b >= 0.9f && b <= 1.1f) b = 1;
            op = glyph_id(face, math.get(), best->first, color, h * b, x.chr);
        } else {
            op = glyph_id(face, math.get(), g, color, h, x.chr);
        }
    }
    if (!op) {
        if (g != 0) {
            op = glyph_id(face, math.get(), g, color, h, x.chr);
        } else {
            std::string s;
            base::utf8::append(s, x.chr);
            op = text(s, st.display ? 1.4f * h : h, 0, color);
        }
    }
    const float kern = op->italic;
    Bx centred = on_axis(std::move(*op), st);
    Bx withl;
    if (under) {
        withl = limits(std::move(centred), std::move(sub), std::move(sup), st, kern, true);
    } else {
        const float opw = centred.width, opd = centred.descent;
        withl = attach(std::move(centred), std::nullopt, std::move(sup), st, false);
        if (sub) {
            const float v =
                std::max({k(kSubDown, h, 0.2f), sub->ascent - k(kSubTopMax, h, 0.36f), opd + k(kSubDropMin, h, 0.05f)});
            const float sx = std::max(opw - kern, 0.0f), sw = sub->width;
            withl.put(std::move(*sub), sx, -v);
            withl.width = std::max(withl.width, sx + sw + k(kSpaceAfterScript, h, 0.05f));
        }
    }
    withl.classes(AtomClass::Op);
    std::vector<Bx> parts;
    parts.push_back(std::move(withl));
    parts.push_back(std::move(operand));
    return parts;
}

// An operator character in the face, size and colour of a box's first glyphs (the math face
// when that face lacks it), classed as the box is; none when the box has no glyphs.
std::optional<Bx> Ctx::op_glyph(const Bx& ref, char32_t c, const MathStyle& st) const {
    const Glyphs* g = nullptr;
    for (const auto& it : ref.items)
        if ((g = std::get_if<Glyphs>(&it))) break;
    if (!g) return std::nullopt;
    const FaceRef f = fontsvc::covers(g->face, c) ? g->face : face;
    std::string s;
    base::utf8::append(s, c);
    Bx b = glyphs(face, math.get(), f, s, g->size, st.level, g->color, g->synth_bold, g->synth_italic);
    b.carets.clear();
    b.classes(ref.left_class);
    return b;
}

}  // namespace quirewell::layout::math::typeset
