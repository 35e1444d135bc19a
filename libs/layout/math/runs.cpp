// Math text runs: characters mapped to their math forms and styles, faces chosen, and the
// atoms of a run split by spacing class.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// The atoms of a math run: letters mapped to their italic forms, each operator an atom of its
// own with its class, runs of ordinary characters of one face shaped together.
std::vector<RunPart> Ctx::run_atoms(const dm::MRun& r, const MathStyle& st, std::size_t base, const Path& path) const {
    std::vector<RunPart> out;
    const float at = std::clamp(r.size && std::isfinite(*r.size) ? *r.size : size, 1.0f, 1638.0f) *
                     (size_at(st) / std::max(size, 1.0f));
    const Rgb col = r.color.value_or(color);
    const bool bold = r.sty == dm::MSty::bold || r.sty == dm::MSty::boldItalic;
    if (r.nor) {
        std::string family = r.font ? *r.font : font;
        if (base::ascii_iequal(family, "cambria math")) family = font;
        auto rf = fontsvc::resolve(family, bold, r.sty == dm::MSty::italic || r.sty == dm::MSty::boldItalic);
        out.push_back({RunPart::Kind::atom, text_atom(face, math.get(), rf.face, r.text, at, 0, col, rf.synth_bold,
                                                      rf.synth_italic, path, base)});
        return out;
    }
    struct Piece {
        std::string text;
        FaceRef face;
        bool synth_italic = false;
        std::size_t off = 0;
    } pending;
    auto flush = [&] {
        if (pending.text.empty()) return;
        out.push_back({RunPart::Kind::atom, text_atom(face, math.get(), pending.face, pending.text, at, st.level, col,
                                                      false, pending.synth_italic, path, pending.off)});
        pending.text.clear();
    };
    std::size_t index = 0;  // of the character in the run
    for (std::size_t i = 0; i < r.text.size(); ++index) {
        auto d = base::utf8::decode(r.text, i);
        const std::size_t n = std::max<std::size_t>(d.len, 1);
        i += n;
        char32_t c = d.cp;
        const std::size_t off = base + index;
        if (!r.lit && c == U'&') {  // an alignment mark
            flush();
            Bx mark;
            mark.transparent = true;
            mark.slots = {Slot{path, off, 0, 0, 0, 0}, Slot{path, off + 1, 0, 0, 0, 0}};
            out.push_back({RunPart::Kind::mark, std::move(mark)});
            continue;
        }
        if (c == 0x20 || c == 0x200B || in(c, 0x2061, 0x2063)) {
            flush();
            Bx space;
            space.width = c == 0x20 ? 0.4f * at : 0.0f;
            space.transparent = true;
            space.slots = {Slot{path, off, 0, 0, 0, 0}, Slot{path, off + 1, space.width, 0, 0, 0}};
            out.push_back({RunPart::Kind::atom, std::move(space)});
            continue;
        }
        if (!r.lit) c = c == U'\'' ? 0x2032 : c == U'-' ? 0x2212 : c == U'*' ? 0x2217 : c;
        const bool italic =
            r.sty ? r.sty == dm::MSty::italic || r.sty == dm::MSty::boldItalic
                  : letter(c) && !in(c, 0x391, 0x3A9) && r.scr == dm::MScr::roman && !r.lit && !st.upright;
        // Math text is never made bold synthetically; a letter whose styled form the face lacks
        // is slanted when it is italic.
        bool synth_italic = false;
        const char32_t m = dm::math_alnum(c, bold, italic, r.scr);
        if (m != c) {
            if (fontsvc::covers(face, m))
                c = m;
            else
                synth_italic = italic;
        }
        FaceRef f = face;
        if (!fontsvc::covers(face, c) && !base::is_white_space(c))
            if (auto fb = fontsvc::fallback_styled(c, face.id, false, false)) f = *fb;
        const AtomClass cls = r.lit ? AtomClass::Ord : class_of(c);
        if (cls != AtomClass::Ord) {
            flush();
            std::string one;
            base::utf8::append(one, c);
            Bx b = text_atom(face, math.get(), f, one, at, st.level, col, false, synth_italic, path, off);
            b.classes(cls);
            out.push_back({RunPart::Kind::atom, std::move(b)});
            continue;
        }
        if (!pending.text.empty() && (!(pending.face == f) || pending.synth_italic != synth_italic)) flush();
        if (pending.text.empty()) pending.face = f, pending.synth_italic = synth_italic, pending.off = off;
        base::utf8::append(pending.text, c);
    }
    flush();
    return out;
}

}  // namespace quirewell::layout::math::typeset
