#include "layout/math/math_layout.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/limits.hpp"
#include "fonts/face_registry.hpp"
#include "fonts/math.hpp"

namespace quirewell::layout::math {
namespace {

namespace dm = doc::math;
using para::FaceRef;

// Spacing classes of atoms.
enum class Cls : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

// The space between two atoms in eighteenths of the size, by the right class of the first and
// the left class of the second; a negative value applies in text and display style only.
constexpr std::int8_t kGaps[8][8] = {
    {0, 3, -4, -5, 0, 0, 0, -3},     {3, 3, 0, -5, 0, 0, 0, -3},    {-4, -4, 0, 0, -4, 0, 0, -4},
    {-5, -5, 0, 0, -5, 0, 0, -5},    {0, 0, 0, 0, 0, 0, 0, 0},      {0, 3, -4, -5, 0, 0, 0, -3},
    {-3, -3, 0, -3, -3, -3, -3, -3}, {-3, 3, -4, -5, -3, 0, -3, -3},
};

bool in(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

Cls class_of(char32_t c) {
    switch (c) {
    case U'!': case U')': case U']': case U'}': case 0x2309: case 0x230B: case 0x27E7: case 0x27E9: case 0x3009:
        return Cls::Close;
    case U'(': case U'[': case U'{': case 0x2308: case 0x230A: case 0x27E6: case 0x27E8: case 0x3008:
        return Cls::Open;
    case U',': case U';':
        return Cls::Punct;
    case U'*': case U'+': case U'-': case 0xB1: case 0xB7: case 0xD7: case 0xF7: case 0x2238: case 0x2240:
    case 0x228E: case 0x22CE: case 0x22CF: case 0x22D2: case 0x22D3: case 0x2A3F:
        return Cls::Bin;
    case U':': case U'<': case U'=': case U'>': case 0x2208: case 0x2209: case 0x220B: case 0x220C: case 0x221D:
    case 0x2241: case 0x2259: case 0x225A: case 0x2276: case 0x2277: case 0x22A2: case 0x22A3: case 0x22A5:
    case 0x22B8: case 0x22C8: case 0x22D0: case 0x22D1: case 0x22D8: case 0x22D9: case 0x27FC: case 0x2A7D:
    case 0x2A7E:
        return Cls::Rel;
    case 0x220F: case 0x2210: case 0x2211: case 0x2A00: case 0x2A01: case 0x2A02: case 0x2A04: case 0x2A06:
    case 0x2A0C:
        return Cls::Op;
    default:
        break;
    }
    if (in(c, 0x2212, 0x2214) || in(c, 0x2216, 0x2219) || in(c, 0x2227, 0x222A) || in(c, 0x2293, 0x229B) ||
        in(c, 0x229E, 0x22A1) || in(c, 0x22BB, 0x22BD) || in(c, 0x22C4, 0x22C6) || in(c, 0x22C9, 0x22CC))
        return Cls::Bin;
    if (in(c, 0x222B, 0x2233) || in(c, 0x22C0, 0x22C3)) return Cls::Op;
    if (in(c, 0x2190, 0x21FF) || in(c, 0x2223, 0x2226) || in(c, 0x2234, 0x2237) || in(c, 0x223A, 0x223C) ||
        in(c, 0x2243, 0x2262) || in(c, 0x2264, 0x228B) || in(c, 0x228F, 0x2292) || in(c, 0x22A8, 0x22B5) ||
        in(c, 0x22E0, 0x22ED) || in(c, 0x27F5, 0x27FA))
        return Cls::Rel;
    return Cls::Ord;
}

// The mathematical alphanumeric form of a Latin or Greek letter in bold and/or italic; the
// letter itself when there is none.
char32_t math_alnum(char32_t c, bool bold, bool italic) {
    if (!bold && !italic) return c;
    if (italic && !bold && c == U'h') return 0x210E;
    const int style = bold && italic ? 2 : italic ? 1 : 0;
    static constexpr char32_t latin[3] = {0x1D400, 0x1D434, 0x1D468};
    static constexpr char32_t greek[3] = {0x1D6A8, 0x1D6E2, 0x1D71C};
    if (in(c, U'A', U'Z')) return latin[style] + (c - U'A');
    if (in(c, U'a', U'z')) return latin[style] + 26 + (c - U'a');
    if (in(c, 0x391, 0x3A9) && c != 0x3A2) return greek[style] + (c - 0x391);
    if (in(c, 0x3B1, 0x3C9)) return greek[style] + 26 + (c - 0x3B1);
    return c;
}

bool letter(char32_t c) { return in(c, U'A', U'Z') || in(c, U'a', U'z') || (c > 0xA9 && u_isUAlphabetic(UChar32(c))); }

void shift(MItem& it, float dx, float dy) {
    std::visit(
        [&](auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MGlyphs>) {
                for (auto& g : x.glyphs) g.x += dx, g.y += dy;
            } else if constexpr (std::is_same_v<T, MRect>) {
                x.x += dx, x.y += dy;
            } else {
                x.x0 += dx, x.x1 += dx, x.y0 += dy, x.y1 += dy;
            }
        },
        it);
}

float finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A box under construction: what it draws relative to its origin, its extents and the spacing
// classes seen from either side.
struct Box {
    std::vector<MItem> items;
    float width = 0, ascent = 0, descent = 0;
    Cls left = Cls::Ord, right = Cls::Ord;
    bool transparent = false;  // takes no part in spacing (spaces, alignment marks)

    void put(Box&& child, float dx, float dy) {
        dx = finite(dx), dy = finite(dy);
        ascent = std::max(ascent, finite(child.ascent + dy));
        descent = std::max(descent, finite(child.descent - dy));
        for (auto& it : child.items) {
            shift(it, dx, dy);
            items.push_back(std::move(it));
        }
    }
    void classes(Cls c) { left = right = c; }
};

// Appends a rule or line (kept out of line: building the variant inline upsets the compiler's
// flow analysis).
[[gnu::noinline]] void add(Box& b, MItem item) { b.items.push_back(std::move(item)); }

struct Style {
    bool display = false;
    bool upright = false;
    int level = 0;  // 0 text or display, 1 script, 2 script of script
    Style script() const { return Style{false, upright, std::min(level + 1, 2)}; }
};

// Ink extents of a glyph in font units, y up.
struct Ink {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Ctx {
    FaceRef face;  // the math face
    fonts::math::MathTablePtr table;
    std::string font;  // the run's family, for normal-text runs
    float size = 12;
    Rgb color;
    std::size_t nodes = 0;

    float size_at(const Style& st) const {
        if (st.level == 0) return size;
        float a = table ? table->script_percent_scale_down : 0, b = table ? table->script_script_percent_scale_down : 0;
        a = a >= 30 && a <= 100 ? a : 70;
        b = b >= 20 && b <= 100 ? b : 50;
        return size * (st.level == 1 ? a : b) / 100;
    }
    // A MATH constant in points at a size; `em` (a share of the size) when the font has no table.
    float k(int i, float at, float em) const {
        if (!table || i < 0 || i >= int(table->constants.size())) return em * at;
        return table->constants[std::size_t(i)] * at / float(face.upem);
    }

    std::optional<Ink> ink(const FaceRef& f, std::uint32_t gid) const {
        if (!f.handle) {  // the measuring face: every glyph fills its line
            auto [a, d] = fontsvc::line_metrics(f);
            return Ink{0, float(-d), 500, float(a)};
        }
        auto b = fonts::math::glyph_bounds(fonts::registered_face(f.id), gid);
        if (!b) return std::nullopt;
        return Ink{b->x_min, b->y_min, b->x_max, b->y_max};
    }
    float advance(const FaceRef& f, std::uint32_t gid) const {
        const auto* ff = static_cast<const fonts::FontFace*>(f.handle);
        return ff ? float(ff->advance(gid)) : 500.0f;
    }

    Box shaped(const FaceRef& f, std::u32string_view chars, std::string_view src,
               const std::vector<std::pair<std::size_t, std::size_t>>& ranges, float at, int level, Rgb col,
               bool synth_bold, bool synth_italic) const;
    Box text(std::string_view s, float at, int level, Rgb col, const FaceRef* f = nullptr) const;
    Box glyph(std::uint32_t gid, char32_t stands_for, float at, Rgb col) const;
    Box large(char32_t c, float height, bool vertical, float at, Rgb col) const;
    std::uint32_t gid_of(char32_t c) const;

    Box row(const dm::Row& nodes, const Style& st, int depth, std::vector<float>* carets = nullptr);
    void run(const dm::MRun& r, const Style& st, std::vector<Box>& out) const;
    Box node(const dm::MNode& n, const Style& st, int depth);
    Box compose(std::vector<Box>& atoms, const Style& st, std::vector<float>* xs = nullptr) const;
    Box scripts(Box base, const dm::Row* sub, const dm::Row* sup, const Style& st, int depth, bool pre);
    Box limits(Box base, const dm::Row* sub, const dm::Row* sup, const Style& st, int depth);
    Box centred_on_axis(Box b, const Style& st) const;
};

Box Ctx::shaped(const FaceRef& f, std::u32string_view chars, std::string_view src,
                const std::vector<std::pair<std::size_t, std::size_t>>& ranges, float at, int level, Rgb col,
                bool synth_bold, bool synth_italic) const {
    Box b;
    if (chars.empty()) return b;
    std::string mapped;
    std::vector<std::size_t> starts;  // byte offset of each character in `mapped`
    for (char32_t c : chars) {
        starts.push_back(mapped.size());
        base::utf8::append(mapped, c);
    }
    const fontsvc::Feature ssty{{'s', 's', 't', 'y'}, std::uint32_t(level)};
    auto glyphs = fontsvc::shape(f, mapped, level > 0 ? std::span<const fontsvc::Feature>(&ssty, 1)
                                                       : std::span<const fontsvc::Feature>(),
                                 [](char32_t c) { return c; }, false, "");
    const float scale = at / float(std::max(f.upem, 1.0));
    // The piece's own text as the document spells it, and each character's range in it.
    const std::size_t t0 = ranges.front().first;
    MGlyphs g{f, at, col, synth_bold, synth_italic, {}, std::string(src.substr(t0, ranges.back().second - t0)), {}};
    auto char_at = [&](std::uint32_t cluster) {
        return std::size_t(std::upper_bound(starts.begin(), starts.end(), cluster) - starts.begin()) - 1;
    };
    float pen = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const auto& sg = glyphs[i];
        const float x = pen + sg.x_offset * scale, y = sg.y_offset * scale;
        if (auto ink = this->ink(f, sg.gid)) {
            b.ascent = std::max(b.ascent, finite(ink->y1 * scale + y));
            b.descent = std::max(b.descent, finite(-ink->y0 * scale - y));
        }
        g.glyphs.push_back({sg.gid, x, y});
        std::size_t c0 = char_at(sg.cluster), c1 = chars.size();
        for (std::size_t j = i + 1; j < glyphs.size(); ++j)
            if (glyphs[j].cluster != sg.cluster) {
                c1 = std::max(char_at(glyphs[j].cluster), c0 + 1);
                break;
            }
        c1 = std::clamp(c1, c0 + 1, chars.size());
        g.ranges.emplace_back(ranges[c0].first - t0, ranges[c1 - 1].second - t0);
        pen += sg.x_advance * scale;
    }
    b.width = pen;
    if (!g.glyphs.empty()) b.items.push_back(std::move(g));
    return b;
}

// Plain text shaped as it stands, in the math face (or the given face).
Box Ctx::text(std::string_view s, float at, int level, Rgb col, const FaceRef* f) const {
    std::u32string chars;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < s.size();) {
        auto d = base::utf8::decode(s, i);
        std::size_t n = std::max<std::size_t>(d.len, 1);
        chars.push_back(d.cp);
        ranges.emplace_back(i, i + n);
        i += n;
    }
    return shaped(f ? *f : face, chars, s, ranges, at, level, col, false, false);
}

std::uint32_t Ctx::gid_of(char32_t c) const {
    const auto* ff = static_cast<const fonts::FontFace*>(face.handle);
    return ff ? ff->glyph_for(c) : std::uint32_t(c);
}

// One glyph of the math face by id, standing for a character.
Box Ctx::glyph(std::uint32_t gid, char32_t stands_for, float at, Rgb col) const {
    Box b;
    const float scale = at / float(std::max(face.upem, 1.0));
    std::string t;
    base::utf8::append(t, stands_for);
    b.width = advance(face, gid) * scale;
    if (auto ink = this->ink(face, gid)) b.ascent = ink->y1 * scale, b.descent = -ink->y0 * scale;
    b.ascent = std::max(finite(b.ascent), 0.0f), b.descent = std::max(finite(b.descent), 0.0f);
    b.items.push_back(MGlyphs{face, at, col, false, false, {{gid, 0, 0}}, t, {{0, t.size()}}});
    return b;
}

// A character drawn at least `height` tall (or wide) from the font's larger variants: the first
// that is big enough, else the biggest.
Box Ctx::large(char32_t c, float height, bool vertical, float at, Rgb col) const {
    std::uint32_t gid = gid_of(c);
    if (table) {
        const auto& map = vertical ? table->vertical : table->horizontal;
        if (auto it = map.find(gid); it != map.end() && !it->second.variants.empty()) {
            const float want = height * float(face.upem) / at;
            gid = it->second.variants.back().first;
            for (const auto& [v, adv] : it->second.variants)
                if (adv >= want) {
                    gid = v;
                    break;
                }
        }
    }
    return glyph(gid, c, at, col);
}

// Moves a box up or down so that its middle stands on the math axis.
Box Ctx::centred_on_axis(Box b, const Style& st) const {
    const float axis = k(1, size_at(st), 0.25f), dy = axis - (b.ascent - b.descent) / 2;
    Box out;
    out.width = b.width;
    out.left = b.left, out.right = b.right;
    out.put(std::move(b), 0, dy);
    return out;
}

// The atoms of a math run: letters mapped to their italic forms, each operator an atom of its
// own with its class, runs of ordinary characters of one face shaped together.
void Ctx::run(const dm::MRun& r, const Style& st, std::vector<Box>& out) const {
    const float at = std::clamp(r.size && std::isfinite(*r.size) ? *r.size : size, 1.0f, 1638.0f) *
                     (size_at(st) / std::max(size, 1.0f));
    const Rgb col = r.color.value_or(color);
    const bool bold = r.sty == dm::MSty::bold || r.sty == dm::MSty::boldItalic;
    if (r.nor) {
        std::string family = r.font && !r.font->empty() ? *r.font : font;
        std::string lower;
        for (char ch : family) lower += char(std::tolower(static_cast<unsigned char>(ch)));
        if (lower == "cambria math") family = font;
        auto rf = fontsvc::resolve(family, bold, r.sty == dm::MSty::italic || r.sty == dm::MSty::boldItalic);
        std::u32string chars;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (std::size_t i = 0; i < r.text.size();) {
            auto d = base::utf8::decode(r.text, i);
            std::size_t n = std::max<std::size_t>(d.len, 1);
            chars.push_back(d.cp), ranges.emplace_back(i, i + n);
            i += n;
        }
        out.push_back(shaped(rf.face, chars, r.text, ranges, at, 0, col, rf.synth_bold, rf.synth_italic));
        return;
    }
    struct Piece {
        std::u32string chars;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        FaceRef face;
        bool synth_bold = false, synth_italic = false;
    } pending;
    auto flush = [&] {
        if (pending.chars.empty()) return;
        out.push_back(shaped(pending.face, pending.chars, r.text, pending.ranges, at, st.level, col,
                             pending.synth_bold, pending.synth_italic));
        pending.chars.clear(), pending.ranges.clear();
    };
    for (std::size_t i = 0; i < r.text.size();) {
        auto d = base::utf8::decode(r.text, i);
        const std::size_t n = std::max<std::size_t>(d.len, 1);
        const std::pair<std::size_t, std::size_t> range{i, i + n};
        i += n;
        char32_t c = d.cp;
        if (!r.lit && c == U'&') {  // an alignment mark
            flush();
            Box mark;
            mark.transparent = true;
            out.push_back(std::move(mark));
            continue;
        }
        if (c == 0x20 || c == 0x200B || in(c, 0x2061, 0x2063)) {
            flush();
            Box space;
            space.width = c == 0x20 ? 0.4f * at : 0.0f;
            space.transparent = true;
            out.push_back(std::move(space));
            continue;
        }
        if (!r.lit) c = c == U'\'' ? 0x2032 : c == U'-' ? 0x2212 : c == U'*' ? 0x2217 : c;
        const bool italic = r.sty ? r.sty == dm::MSty::italic || r.sty == dm::MSty::boldItalic
                                  : letter(c) && !in(c, 0x391, 0x3A9) && r.scr == dm::MScr::roman && !r.lit &&
                                        !st.upright;
        bool synth_bold = false, synth_italic = false;
        const char32_t m = r.scr == dm::MScr::roman ? math_alnum(c, bold, italic) : c;
        if (m != c) {
            if (fontsvc::covers(face, m))
                c = m;
            else
                synth_bold = bold, synth_italic = italic;
        }
        FaceRef f = face;
        if (!fontsvc::covers(face, c) && !base::is_white_space(c))
            if (auto fb = fontsvc::fallback_styled(c, face.id, false, false)) f = *fb;
        const Cls cls = r.lit ? Cls::Ord : class_of(c);
        if (cls != Cls::Ord) {
            flush();
            Box b = shaped(f, std::u32string(1, c), r.text, {range}, at, st.level, col, synth_bold, synth_italic);
            b.classes(cls);
            out.push_back(std::move(b));
            continue;
        }
        if (!pending.chars.empty() &&
            (!(pending.face == f) || pending.synth_bold != synth_bold || pending.synth_italic != synth_italic))
            flush();
        if (pending.chars.empty()) pending.face = f, pending.synth_bold = synth_bold, pending.synth_italic = synth_italic;
        pending.chars.push_back(c);
        pending.ranges.push_back(range);
    }
    flush();
}

// Atoms side by side with the space their classes call for.
Box Ctx::compose(std::vector<Box>& atoms, const Style& st, std::vector<float>* xs) const {
    if (xs) xs->clear();
    if (atoms.size() == 1) {
        if (xs) xs->push_back(0);
        return std::move(atoms.front());
    }
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (!atoms[i].transparent) counted.push_back(i);
    std::vector<std::pair<Cls, Cls>> cls;
    for (std::size_t i : counted) cls.emplace_back(atoms[i].left, atoms[i].right);
    // A binary operator with nothing to combine on either side acts as an ordinary atom.
    for (std::size_t j = 0; j < cls.size(); ++j) {
        auto& [l, r] = cls[j];
        const Cls prev = j ? cls[j - 1].second : Cls::Op;  // the row's start counts as an operator
        const Cls next = j + 1 < cls.size() ? cls[j + 1].first : Cls::Close;  // its end as a closing fence
        if (l == Cls::Bin && (prev == Cls::Op || prev == Cls::Bin || prev == Cls::Rel || prev == Cls::Open ||
                              prev == Cls::Punct)) {
            l = Cls::Ord;
            if (r == Cls::Bin) r = Cls::Ord;
        }
        if (r == Cls::Bin && (next == Cls::Rel || next == Cls::Close || next == Cls::Punct)) {
            r = Cls::Ord;
            if (l == Cls::Bin) l = Cls::Ord;
        }
    }
    std::vector<float> gaps(atoms.size(), 0.0f);
    const float mu = size_at(st) / 18;
    for (std::size_t j = 1; j < counted.size(); ++j) {
        const int v = kGaps[int(cls[j - 1].second)][int(cls[j].first)];
        gaps[counted[j]] = st.level == 0 ? float(std::abs(v)) * mu : v > 0 ? float(v) * mu : 0.0f;
    }
    Box out;
    float pen = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        pen += gaps[i];
        if (xs) xs->push_back(pen);
        const float w = atoms[i].width;
        out.put(std::move(atoms[i]), pen, 0);
        pen += w;
    }
    out.width = pen;
    if (!counted.empty()) out.left = atoms[counted.front()].left, out.right = atoms[counted.back()].right;
    return out;
}

// A row of nodes. `carets` receives the x of the caret stop before each node (midway between
// it and the node before) and after the last.
Box Ctx::row(const dm::Row& nodes, const Style& st, int depth, std::vector<float>* carets) {
    std::vector<Box> atoms;
    std::vector<std::size_t> first;  // the first atom of each node
    if (depth <= doc::limits::kMathDepth)
        for (const auto& n : nodes) {
            if (++this->nodes > 200000) break;
            first.push_back(atoms.size());
            if (const auto* r = std::get_if<dm::MRun>(&n.v))
                run(*r, st, atoms);
            else
                atoms.push_back(node(n, st, depth + 1));
        }
    std::vector<float> widths, xs;
    for (const auto& a : atoms) widths.push_back(a.width);
    Box out = atoms.empty() ? Box{} : compose(atoms, st, &xs);
    if (carets) {
        carets->assign(1, 0.0f);
        for (std::size_t i = 1; i < first.size(); ++i) {
            const std::size_t a = first[i], b = first[i - 1];
            float at = carets->back();
            if (a > b && a < xs.size()) at = (xs[a - 1] + widths[a - 1] + xs[a]) / 2;
            carets->push_back(std::max(at, carets->back()));
        }
        if (!nodes.empty()) carets->push_back(std::max(out.width, carets->back()));
    }
    return out;
}

// Scripts beside a base: superscripts raised, subscripts lowered, in the script size.
Box Ctx::scripts(Box base, const dm::Row* sub, const dm::Row* sup, const Style& st, int depth, bool pre) {
    const float at = size_at(st);
    const Style ss = st.script();
    std::optional<Box> up, down;
    if (sup && !sup->empty()) up = row(*sup, ss, depth);
    if (sub && !sub->empty()) down = row(*sub, ss, depth);
    float u = 0, v = 0;
    if (up) {
        u = std::max({k(7, at, 0.413f), base.ascent - k(10, at, 0.386f), k(9, at, 0.108f) + up->descent});
    }
    if (down) {
        v = std::max({k(4, at, 0.15f), base.descent + k(6, at, 0.05f), down->ascent - k(5, at, 0.344f)});
    }
    if (up && down) {
        const float gap = (u - up->descent) - (down->ascent - v), min = k(11, at, 0.264f);
        if (gap < min) v += min - gap;
    }
    const float sw = std::max(up ? up->width : 0.0f, down ? down->width : 0.0f);
    const float after = sw > 0 ? k(13, at, 0.05f) : 0.0f;
    Box out;
    out.left = pre ? Cls::Ord : base.left, out.right = pre ? base.right : Cls::Ord;
    const float bw = base.width;
    const float bx = pre ? sw + after : 0.0f, sx = pre ? 0.0f : bw;
    out.put(std::move(base), bx, 0);
    if (up) {
        const float w = up->width;
        out.put(std::move(*up), pre ? sw - w : sx, u);
    }
    if (down) {
        const float w = down->width;
        out.put(std::move(*down), pre ? sw - w : sx, -v);
    }
    out.width = bw + sw + after;
    return out;
}

// Limits centred above and below a base (large operators in display, lim, group characters).
Box Ctx::limits(Box base, const dm::Row* sub, const dm::Row* sup, const Style& st, int depth) {
    const float at = size_at(st);
    const Style ss = st.script();
    std::optional<Box> up, down;
    if (sup && !sup->empty()) up = row(*sup, ss, depth);
    if (sub && !sub->empty()) down = row(*sub, ss, depth);
    const float w = std::max({base.width, up ? up->width : 0.0f, down ? down->width : 0.0f});
    Box out;
    out.left = base.left, out.right = base.right;
    const float ba = base.ascent, bd = base.descent;
    const float bw = base.width;
    out.put(std::move(base), (w - bw) / 2, 0);
    if (up) {
        const float y = ba + std::max(k(14, at, 0.111f) + up->descent, k(15, at, 0.2f));
        const float uw = up->width;
        out.put(std::move(*up), (w - uw) / 2, y);
    }
    if (down) {
        const float y = bd + std::max(k(16, at, 0.167f) + down->ascent, k(17, at, 0.6f));
        const float dw = down->width;
        out.put(std::move(*down), (w - dw) / 2, -y);
    }
    out.width = w;
    return out;
}

Box Ctx::node(const dm::MNode& n, const Style& st, int depth) {
    const float at = size_at(st);
    return std::visit(
        [&](const auto& x) -> Box {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, dm::MRun>) {
                std::vector<Box> atoms;
                run(x, st, atoms);
                return compose(atoms, st);
            } else if constexpr (std::is_same_v<T, dm::Frac>) {
                if (x.kind == dm::FracKind::linear || x.kind == dm::FracKind::skewed) {
                    std::vector<Box> atoms;
                    atoms.push_back(row(x.num, st, depth));
                    atoms.push_back(text(x.kind == dm::FracKind::skewed ? "\u2044" : "/", at, st.level, color));
                    atoms.push_back(row(x.den, st, depth));
                    return compose(atoms, st);
                }
                // Numerator over denominator, centred, with the rule on the math axis.
                const Style cs = st.display ? Style{false, st.upright, st.level} : st.script();
                Box num = row(x.num, cs, depth), den = row(x.den, cs, depth);
                const float axis = k(1, at, 0.25f);
                const float t = x.kind == dm::FracKind::bar ? k(34, at, 0.05f) : 0.0f;
                const float gn = st.display ? k(33, at, 0.15f) : k(32, at, 0.05f);
                const float gd = st.display ? k(36, at, 0.15f) : k(35, at, 0.05f);
                const float u = std::max(st.display ? k(29, at, 0.677f) : k(28, at, 0.394f),
                                         axis + t / 2 + gn + num.descent);
                const float v = std::max(st.display ? k(31, at, 0.686f) : k(30, at, 0.345f),
                                         gd + den.ascent - (axis - t / 2));
                const float pad = 0.1f * at, w = std::max(num.width, den.width);
                Box out;
                const float nw = num.width, dw = den.width;
                out.put(std::move(num), pad + (w - nw) / 2, u);
                out.put(std::move(den), pad + (w - dw) / 2, -v);
                if (t > 0) {
                    add(out, MRect{pad, axis - t / 2, w, t, color});
                    out.ascent = std::max(out.ascent, axis + t / 2);
                }
                out.width = w + 2 * pad;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Script>) {
                Box base = row(x.base, st, depth);
                const bool sub = x.kind != dm::ScriptKind::sup, sup = x.kind != dm::ScriptKind::sub;
                return scripts(std::move(base), sub ? &x.sub : nullptr, sup ? &x.sup : nullptr, st, depth,
                               x.kind == dm::ScriptKind::pre);
            } else if constexpr (std::is_same_v<T, dm::Rad>) {
                // The radical sign tall enough for its radicand, a rule over the radicand.
                Box e = row(x.e, st, depth);
                const float t = k(47, at, 0.05f), gap = st.display ? k(46, at, 0.15f) : k(45, at, 0.06f);
                const float need = e.ascent + e.descent + gap + t;
                Box sign = large(0x221A, need, true, at, color);
                const float sh = sign.ascent + sign.descent;
                const float top = e.ascent + gap + std::max(0.0f, (sh - need) / 2) + t;
                const float dy = top - sign.ascent;
                Box out;
                float x0 = 0;
                if (!x.deg_hide && !x.deg.empty()) {
                    Box deg = row(x.deg, Style{false, st.upright, 2}, depth);
                    const float before = k(49, at, 0.278f), after = k(50, at, -0.556f);
                    const float pct = table ? table->radical_degree_bottom_raise_percent : 60.0f;
                    const float dw = deg.width;
                    out.put(std::move(deg), std::max(before, 0.0f), dy - sign.descent + sh * pct / 100);
                    x0 = std::max(before + dw + after, 0.0f);
                }
                const float sw = sign.width, ew = e.width;
                out.put(std::move(sign), x0, dy);
                out.put(std::move(e), x0 + sw, 0);
                add(out, MRect{x0 + sw, top - t, ew, t, color});
                out.ascent = std::max(out.ascent, top + k(48, at, 0.05f));
                out.width = x0 + sw + ew;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Nary>) {
                // The operator (larger in display), its limits, then its argument.
                Box op = [&] {
                    if (!st.display) return glyph(gid_of(x.chr), x.chr, at, color);
                    float min = table ? table->display_operator_min_height * at / float(face.upem) : 1.4f * at;
                    return large(x.chr, min, true, at, color);
                }();
                op = centred_on_axis(std::move(op), st);
                const bool integral = in(x.chr, 0x222B, 0x2233);
                const bool under = st.display && x.lim_loc.value_or(integral ? dm::LimLoc::subSup : dm::LimLoc::undOvr) ==
                                                      dm::LimLoc::undOvr;
                const dm::Row* sub = x.sub_hide ? nullptr : &x.sub;
                const dm::Row* sup = x.sup_hide ? nullptr : &x.sup;
                Box withl = under ? limits(std::move(op), sub, sup, st, depth)
                                  : scripts(std::move(op), sub, sup, st, depth, false);
                withl.classes(Cls::Op);
                std::vector<Box> atoms;
                atoms.push_back(std::move(withl));
                if (!x.e.empty()) atoms.push_back(row(x.e, st, depth));
                Box out = compose(atoms, st);
                out.left = Cls::Op;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Delim>) {
                std::vector<Box> inner;
                for (std::size_t i = 0; i < x.elems.size(); ++i) {
                    if (i && x.sep) {
                        std::string s;
                        base::utf8::append(s, *x.sep);
                        inner.push_back(text(s, at, st.level, color));
                    }
                    inner.push_back(row(x.elems[i], st, depth));
                }
                Box content = inner.empty() ? Box{} : compose(inner, st);
                const float axis = k(1, at, 0.25f);
                const float h = 2 * std::max(content.ascent - axis, content.descent + axis);
                auto fence = [&](char32_t c) {
                    Box f = x.grow ? large(c, h * 0.9f, true, at, color) : glyph(gid_of(c), c, at, color);
                    return centred_on_axis(std::move(f), st);
                };
                std::vector<Box> atoms;
                if (x.beg) atoms.push_back(fence(*x.beg));
                atoms.push_back(std::move(content));
                if (x.end) atoms.push_back(fence(*x.end));
                Box out = Box{};
                float pen = 0;
                for (auto& a : atoms) {
                    const float w = a.width;
                    out.put(std::move(a), pen, 0);
                    pen += w;
                }
                out.width = pen;
                out.left = Cls::Open, out.right = Cls::Close;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Func>) {
                Box name = row(x.name, st, depth);
                name.classes(Cls::Op);
                std::vector<Box> atoms;
                atoms.push_back(std::move(name));
                if (!x.e.empty()) atoms.push_back(row(x.e, st, depth));
                return compose(atoms, st);
            } else if constexpr (std::is_same_v<T, dm::Lim>) {
                Box base = row(x.e, st, depth);
                Box out = x.upper ? limits(std::move(base), nullptr, &x.lim, st, depth)
                                  : limits(std::move(base), &x.lim, nullptr, st, depth);
                out.classes(Cls::Op);
                return out;
            } else if constexpr (std::is_same_v<T, dm::Acc>) {
                // The accent over the middle of its base, raised with a tall base.
                Box e = row(x.e, st, depth);
                const std::uint32_t gid = gid_of(x.chr);
                Box acc = glyph(gid, x.chr, at, color);
                const float scale = at / float(std::max(face.upem, 1.0));
                float mid = acc.width / 2;
                if (auto ink = this->ink(face, gid)) mid = (ink->x0 + ink->x1) / 2 * scale;
                const float dy = std::max(0.0f, e.ascent - k(2, at, 0.45f));
                Box out;
                out.left = e.left, out.right = e.right;
                const float ew = e.width;
                out.put(std::move(e), 0, 0);
                out.put(std::move(acc), ew / 2 - mid, dy);
                out.width = ew;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Bar>) {
                Box e = row(x.e, st, depth);
                Box out;
                const float ea = e.ascent, ed = e.descent, ew = e.width;
                out.put(std::move(e), 0, 0);
                if (x.top) {
                    const float t = k(40, at, 0.05f), y = ea + k(39, at, 0.15f);
                    add(out, MRect{0, y, ew, t, color});
                    out.ascent = std::max(out.ascent, y + t + k(41, at, 0.05f));
                } else {
                    const float t = k(43, at, 0.05f), y = -(ed + k(42, at, 0.15f) + t);
                    add(out, MRect{0, y, ew, t, color});
                    out.descent = std::max(out.descent, -y + k(44, at, 0.05f));
                }
                out.width = ew;
                return out;
            } else if constexpr (std::is_same_v<T, dm::BorderBox>) {
                Box e = row(x.e, st, depth);
                const float pad = 0.15f * at, t = k(34, at, 0.05f);
                const float ea = e.ascent + pad, ed = e.descent + pad, w = e.width + 2 * pad;
                Box out;
                out.put(std::move(e), pad, 0);
                auto line = [&](float x0, float y0, float x1, float y1) {
                    add(out, MLine{x0, y0, x1, y1, t, color, false});
                };
                if (!x.hide[0]) line(0, ea, w, ea);
                if (!x.hide[1]) line(0, -ed, w, -ed);
                if (!x.hide[2]) line(0, -ed, 0, ea);
                if (!x.hide[3]) line(w, -ed, w, ea);
                if (x.strike[0]) line(0, (ea - ed) / 2, w, (ea - ed) / 2);
                if (x.strike[1]) line(w / 2, -ed, w / 2, ea);
                if (x.strike[2]) line(0, -ed, w, ea);
                if (x.strike[3]) line(0, ea, w, -ed);
                out.ascent = std::max(out.ascent, ea + t / 2);
                out.descent = std::max(out.descent, ed + t / 2);
                out.width = w;
                return out;
            } else if constexpr (std::is_same_v<T, dm::GroupChr>) {
                Box e = row(x.e, st, depth);
                Box chr = large(x.chr, e.width, false, at, color);
                const float gap = 0.1f * at;
                Box out;
                out.left = e.left, out.right = e.right;
                const float w = std::max(e.width, chr.width), ew = e.width, cw = chr.width;
                const float y = x.top ? e.ascent + gap + chr.descent : -(e.descent + gap + chr.ascent);
                out.put(std::move(e), (w - ew) / 2, 0);
                out.put(std::move(chr), (w - cw) / 2, y);
                out.width = w;
                return out;
            } else if constexpr (std::is_same_v<T, dm::EqArr> || std::is_same_v<T, dm::Matrix>) {
                // Rows stacked (a matrix in columns), the whole centred on the math axis.
                std::vector<std::vector<Box>> cells;
                if constexpr (std::is_same_v<T, dm::EqArr>) {
                    for (const auto& r : x.rows) {
                        cells.emplace_back();
                        cells.back().push_back(row(r, st, depth));
                    }
                } else {
                    for (const auto& r : x.rows) {
                        cells.emplace_back();
                        for (const auto& c : r) cells.back().push_back(row(c, st, depth));
                    }
                }
                std::vector<float> cols;
                for (const auto& r : cells)
                    for (std::size_t j = 0; j < r.size(); ++j) {
                        if (cols.size() <= j) cols.push_back(0);
                        cols[j] = std::max(cols[j], r[j].width);
                    }
                const float colgap = std::is_same_v<T, dm::Matrix> ? 0.8f * at : 0.0f, rowgap = 0.25f * at;
                float total = 0;
                for (float c : cols) total += c;
                total += colgap * float(cols.empty() ? 0 : cols.size() - 1);
                Box stack;
                float y = 0;
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    float a = 0, d = 0;
                    for (const auto& c : cells[i]) a = std::max(a, c.ascent), d = std::max(d, c.descent);
                    if (i) y -= a + rowgap;
                    float x0 = 0;
                    for (std::size_t j = 0; j < cells[i].size(); ++j) {
                        float dx = (cols[j] - cells[i][j].width) / 2;
                        if constexpr (std::is_same_v<T, dm::Matrix>) {
                            const auto jc = j < x.col_jc.size() ? x.col_jc[j] : dm::ColJc::center;
                            if (jc == dm::ColJc::left) dx = 0;
                            if (jc == dm::ColJc::right) dx = cols[j] - cells[i][j].width;
                        }
                        stack.put(std::move(cells[i][j]), x0 + dx, y);
                        x0 += cols[j] + colgap;
                    }
                    y -= d;
                }
                stack.width = total;
                return centred_on_axis(std::move(stack), st);
            } else if constexpr (std::is_same_v<T, dm::Phant>) {
                Box e = row(x.e, st, depth);
                if (!x.show) e.items.clear();
                if (x.zero_wid) e.width = 0;
                if (x.zero_asc) e.ascent = 0;
                if (x.zero_desc) e.descent = 0;
                return e;
            } else {  // a grouping box: its content as it stands
                return row(x.e, st, depth);
            }
        },
        n.v);
}

// The size of the first run of a tree that sets one.
std::optional<float> first_size(const dm::Row& nodes, int depth) {
    if (depth > doc::limits::kMathDepth) return std::nullopt;
    for (const auto& n : nodes) {
        std::optional<float> found;
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                auto rows = [&](std::initializer_list<const dm::Row*> rs) {
                    for (const dm::Row* r : rs)
                        if (!found) found = first_size(*r, depth + 1);
                };
                if constexpr (std::is_same_v<T, dm::MRun>) {
                    if (x.size && std::isfinite(*x.size)) found = *x.size;
                } else if constexpr (std::is_same_v<T, dm::Frac>) {
                    rows({&x.num, &x.den});
                } else if constexpr (std::is_same_v<T, dm::Script>) {
                    rows({&x.base, &x.sub, &x.sup});
                } else if constexpr (std::is_same_v<T, dm::Rad>) {
                    rows({&x.e});
                } else if constexpr (std::is_same_v<T, dm::Nary>) {
                    rows({&x.e, &x.sub, &x.sup});
                } else if constexpr (std::is_same_v<T, dm::Delim>) {
                    for (const auto& e : x.elems) rows({&e});
                } else if constexpr (std::is_same_v<T, dm::Func>) {
                    rows({&x.name, &x.e});
                } else if constexpr (std::is_same_v<T, dm::Lim>) {
                    rows({&x.e});
                } else if constexpr (std::is_same_v<T, dm::EqArr>) {
                    for (const auto& r : x.rows) rows({&r});
                } else if constexpr (std::is_same_v<T, dm::Matrix>) {
                    for (const auto& r : x.rows)
                        for (const auto& c : r) rows({&c});
                } else {
                    rows({&x.e});
                }
            },
            n.v);
        if (found) return found;
    }
    return std::nullopt;
}

// The math face: the one equations name, or the installed face standing in for it.
std::pair<FaceRef, fonts::math::MathTablePtr> math_face() {
    if (fontsvc::measuring_face()) return {fontsvc::resolve("Cambria Math", false, false).face, nullptr};
    auto [f, table] = fonts::math::resolve_math("Cambria Math");
    if (!f) return {fontsvc::resolve("Cambria Math", false, false).face, nullptr};
    return {FaceRef{f->id, f->weight, f->italic, std::max(f->units_per_em, 1.0), f.get()}, table};
}

}  // namespace

std::optional<doc::math_edit::MathPos> MathLayout::hit(float x, float) const {
    doc::math_edit::MathPos pos;
    if (!std::isfinite(x)) return pos;
    if (carets.size() == stops + 1 && stops > 0) {
        for (std::size_t i = 1; i < carets.size(); ++i)
            if (std::abs(carets[i] - x) < std::abs(carets[pos.off] - x)) pos.off = i;
        return pos;
    }
    if (stops > 0 && width > 0) {
        float f = std::clamp(x / width, 0.0f, 1.0f);
        pos.off = std::min(stops, std::size_t(std::lround(f * float(stops))));
    }
    return pos;
}

MathLayout layout_equation(const doc::math::Math& tree, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool display, float, const doc::math::MathProps&, std::uint32_t) {
    Ctx c;
    std::tie(c.face, c.table) = math_face();
    c.font = rc.font;
    float size = std::isfinite(rc.size) ? rc.size : 12.0f;
    if (rc.vertAlign != doc::props::VertAlign::baseline) size *= 0.65f;
    // The size set on the equation's text stands for the whole equation (its fences, rules and
    // large operators) unless the run holding it is raised or lowered.
    if (rc.vertAlign == doc::props::VertAlign::baseline)
        if (auto first = first_size(tree.nodes, 0)) size = *first;
    c.size = std::clamp(size, 1.0f, 1638.0f);
    c.color = rc.color.rgb.value_or(Rgb{0, 0, 0});
    Box b;
    const Style st{display, false, 0};
    MathLayout ml;
    if (!tree.nodes.empty()) {
        b = c.row(tree.nodes, st, 0, &ml.carets);
    } else if (!linear.empty() && !tree.linear) {
        // No tree to set: the linear text as one math run.
        b = c.row({dm::MNode{dm::MRun{std::string(linear)}}}, st, 0);
    }
    ml.items = std::move(b.items);
    ml.width = std::max(finite(b.width), 0.0f);
    ml.ascent = std::max(finite(b.ascent), 0.0f);
    ml.descent = std::max(finite(b.descent), 0.0f);
    ml.stops = tree.nodes.size();
    return ml;
}

}  // namespace quirewell::layout::math
