#pragma once
// The boxes equation layout builds, the styles they are set in, the MATH constants they use,
// and the context of one equation's layout with its builders. Shared by the files that build
// each kind of structure; not for use outside equation layout.
#include "layout/math/math_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include <unicode/uchar.h>

#include "base/ascii.hpp"
#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/limits.hpp"
#include "fonts/face_registry.hpp"
#include "fonts/math.hpp"
#include "layout/para/face.hpp"

namespace quirewell::layout::math::typeset {

namespace dm = doc::math;
using para::FaceRef;

// Spacing classes of atoms.
enum class AtomClass : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

// The space between two atoms in eighteenths of the size, by the right class of the first and
// the left class of the second; a negative value applies in text and display style only.
constexpr std::int8_t kGaps[8][8] = {
    {0, 3, -4, -5, 0, 0, 0, -3},     {3, 3, 0, -5, 0, 0, 0, -3},     {-4, -4, 0, 0, -4, 0, 0, -4},
    {-5, -5, 0, 0, -5, 0, 0, -5},    {0, 0, 0, 0, 0, 0, 0, 0},       {0, 3, -4, -5, 0, 0, 0, -3},
    {-3, -3, 0, -3, -3, -3, -3, -3}, {-3, 3, -4, -5, -3, 0, -3, -3},
};

inline bool in(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

inline AtomClass class_of(char32_t c) {
    switch (c) {
    case U'!':
    case U')':
    case U']':
    case U'}':
    case 0x2309:
    case 0x230B:
    case 0x27E7:
    case 0x27E9:
    case 0x3009:
        return AtomClass::Close;
    case U'(':
    case U'[':
    case U'{':
    case 0x2308:
    case 0x230A:
    case 0x27E6:
    case 0x27E8:
    case 0x3008:
        return AtomClass::Open;
    case U',':
    case U';':
        return AtomClass::Punct;
    case U'*':
    case U'+':
    case U'-':
    case 0xB1:
    case 0xB7:
    case 0xD7:
    case 0xF7:
    case 0x2238:
    case 0x2240:
    case 0x228E:
    case 0x22CE:
    case 0x22CF:
    case 0x22D2:
    case 0x22D3:
    case 0x2A3F:
        return AtomClass::Bin;
    case U':':
    case U'<':
    case U'=':
    case U'>':
        return AtomClass::Rel;
    case 0x220F:
    case 0x2210:
    case 0x2211:
    case 0x2A00:
    case 0x2A01:
    case 0x2A02:
    case 0x2A04:
    case 0x2A06:
    case 0x2A0C:
        return AtomClass::Op;
    default:
        break;
    }
    if (in(c, 0x2212, 0x2214) || in(c, 0x2216, 0x2219) || in(c, 0x2227, 0x222A) || in(c, 0x2293, 0x229B) ||
        in(c, 0x229E, 0x22A1) || in(c, 0x22BB, 0x22BD) || in(c, 0x22C4, 0x22C6) || in(c, 0x22C9, 0x22CC))
        return AtomClass::Bin;
    if (in(c, 0x222B, 0x2233) || in(c, 0x22C0, 0x22C3)) return AtomClass::Op;
    // Relations: arrows, set membership, equivalences, orderings and the like.
    static constexpr std::pair<char32_t, char32_t> rel[] = {
        {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD},
        {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB},
        {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x221D, 0x221D}, {0x2223, 0x2226}, {0x2234, 0x2237},
        {0x223A, 0x223C}, {0x2241, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A},
        {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B},
        {0x228F, 0x2292}, {0x22A2, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5},
        {0x22B8, 0x22B8}, {0x22C8, 0x22C8}, {0x22D0, 0x22D1}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED},
        {0x27F5, 0x27FA}, {0x27FC, 0x27FC}, {0x2A7D, 0x2A7E},
    };
    for (const auto& [a, b] : rel)
        if (in(c, a, b)) return AtomClass::Rel;
    return AtomClass::Ord;
}

inline bool letter(char32_t c) {
    return in(c, U'A', U'Z') || in(c, U'a', U'z') || (c > 0xA9 && u_isUAlphabetic(UChar32(c)));
}

inline void shift(MItem& it, float dx, float dy) {
    std::visit(
        [&](auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Glyphs>) {
                for (auto& g : x.glyphs) g.x += dx, g.y += dy;
            } else if constexpr (std::is_same_v<T, Rect>) {
                x.x += dx, x.y += dy;
            } else if constexpr (std::is_same_v<T, ScreenOnly>) {
                if (x.item) shift(*x.item, dx, dy);
            } else {
                x.x0 += dx, x.x1 += dx, x.y0 += dy, x.y1 += dy;
            }
        },
        it);
}

using base::finite_or_zero;

// The one glyph a box consists of, with its top-accent attachment x in points.
struct One {
    FaceRef face;
    std::uint32_t gid = 0;
    float attach = 0;
};

// A box under construction: what it draws relative to its origin, its extents and the spacing
// classes seen from either side.
struct Bx {
    std::vector<MItem> items;
    std::vector<Slot> slots;
    std::vector<float> carets;  // a text atom's caret positions, one a character and one at its end
    float width = 0, ascent = 0, descent = 0;
    float italic = 0;          // italic correction of the last glyph
    std::optional<One> glyph;  // present when the box is exactly one shaped glyph
    AtomClass left_class = AtomClass::Ord, right_class = AtomClass::Ord;
    bool transparent = false;         // takes no part in spacing (spaces, alignment marks)
    std::optional<std::uint8_t> brk;  // a manual line break before the atom, with its alignment

    void put(Bx&& child, float dx, float dy) {
        // An offset that is not a finite number would put NaN into the position of every item
        // and slot moved, which the drawing and the PDF writer would then carry: it counts as 0.
        dx = finite_or_zero(dx), dy = finite_or_zero(dy);
        if (const float a = child.ascent + dy; !std::isnan(a)) ascent = std::max(ascent, a);
        if (const float d = child.descent - dy; !std::isnan(d)) descent = std::max(descent, d);
        for (auto& it : child.items) {
            shift(it, dx, dy);
            items.push_back(std::move(it));
        }
        for (auto& sl : child.slots) {
            sl.x += dx, sl.y += dy;
            slots.push_back(std::move(sl));
        }
    }
    void classes(AtomClass c) { left_class = right_class = c; }
};

// Appends a rule or line (kept out of line: building the variant inline upsets the compiler's
// flow analysis).
[[gnu::noinline]] inline void add(Bx& b, MItem item) { b.items.push_back(std::move(item)); }

// Side by side without spacing.
inline Bx hcat(std::vector<Bx>& boxes) {
    Bx out;
    float pen = 0;
    for (auto& b : boxes) {
        const float w = b.width;
        out.put(std::move(b), pen, 0);
        pen += w;
    }
    out.width = pen;
    if (!boxes.empty()) out.left_class = boxes.front().left_class, out.right_class = boxes.back().right_class;
    return out;
}

struct MathStyle {
    bool display = false;
    bool cramped = false;    // superscripts lowered
    bool upright = false;    // letters without automatic italic
    std::uint8_t level = 0;  // 0 text or display, 1 script, 2 script of script

    std::uint8_t next() const { return std::uint8_t(std::min(level + 1, 2)); }
    MathStyle cramp() const { return MathStyle{display, true, upright, level}; }
    MathStyle num() const { return MathStyle{false, cramped, upright, display ? level : next()}; }
    MathStyle den() const { return MathStyle{false, true, upright, display ? level : next()}; }
    MathStyle sup() const { return MathStyle{false, cramped, upright, next()}; }
    MathStyle sub() const { return MathStyle{false, true, upright, next()}; }
    MathStyle upper() const { return MathStyle{false, cramped, false, next()}; }
    MathStyle lower() const { return MathStyle{false, true, false, next()}; }
    MathStyle degree() const { return MathStyle{false, true, upright, 2}; }
};

// Ink extents of a glyph in font units, y up.
struct Ink {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// MATH constants by their place in the table.
enum K : int {
    kAxis = 1,
    kAccentBase = 2,
    kSubDown = 4,
    kSubTopMax = 5,
    kSubDropMin = 6,
    kSupUp = 7,
    kSupUpCramped = 8,
    kSupBottomMin = 9,
    kSupDropMax = 10,
    kSubSupGap = 11,
    kSupBottomMaxWithSub = 12,
    kSpaceAfterScript = 13,
    kUpperGap = 14,
    kUpperRise = 15,
    kLowerGap = 16,
    kLowerDrop = 17,
    kStackTopUp = 18,
    kStackTopDisplayUp = 19,
    kStackBottomDown = 20,
    kStackBottomDisplayDown = 21,
    kStackGap = 22,
    kStackDisplayGap = 23,
    kStretchGapAbove = 24,
    kStretchGapBelow = 25,
    kNumUp = 28,
    kNumDisplayUp = 29,
    kDenDown = 30,
    kDenDisplayDown = 31,
    kNumGap = 32,
    kNumDisplayGap = 33,
    kFracRule = 34,
    kDenGap = 35,
    kDenDisplayGap = 36,
    kSkewH = 37,
    kSkewV = 38,
    kOverGap = 39,
    kOverRule = 40,
    kOverExtra = 41,
    kUnderGap = 42,
    kUnderRule = 43,
    kUnderExtra = 44,
    kRadGap = 45,
    kRadDisplayGap = 46,
    kRadRule = 47,
    kRadExtra = 48,
    kRadKernBefore = 49,
    kRadKernAfter = 50,
};

using Path = std::vector<std::pair<std::size_t, std::size_t>>;

// What a math run makes: an ordinary atom, or an alignment mark ("&").
struct RunPart {
    enum class Kind : std::uint8_t { atom, mark };
    Kind kind = Kind::atom;
    Bx box;
};

// Gives the caret slots of a row that have no height yet the height of the row's box, at least
// that of its size's text. An extent that is not a number leaves the text's.
inline void fill(Bx& b, const Path& path, float s) {
    const float A = std::fmax(b.ascent, 0.72f * s), D = std::fmax(b.descent, 0.22f * s);
    for (auto& sl : b.slots)
        if (sl.a <= 0 && sl.d <= 0 && sl.path == path) sl.a = A - sl.y, sl.d = sl.y + D;
}

struct Ctx {
    Path path;                       // the argument row being laid out
    std::vector<std::size_t> index;  // the node index of each structure open, innermost last
    FaceRef face;                    // the math face
    fonts::math::MathTablePtr math;  // the math face's MATH table, when it has one
    std::string font;                // the run's family, for normal-text runs
    float upem = 1000;               // units per em of the math face, at least 1
    float size = 12;
    Rgb color;
    std::size_t nodes = 0;

    float size_at(const MathStyle& st) const {
        if (st.level == 0) return size;
        float a = math ? math->script_percent_scale_down : 0, b = math ? math->script_script_percent_scale_down : 0;
        a = a >= 30 && a <= 100 ? a : 70;
        b = b >= 20 && b <= 100 ? b : 50;
        return size * (st.level == 1 ? a : b) / 100;
    }
    // A MATH constant in points at a size; `em` (a share of the size) when the font has no table.
    float k(int i, float at, float em) const {
        if (!math) return em * at;
        if (i < 0 || i >= int(math->constants.size())) return 0;
        return math->constants[std::size_t(i)] * at / upem;
    }
    // A rule's thickness: never thinner than 0.4 pt.
    static float rule(float t) { return std::max(t, 0.4f); }
    float units(float at) const { return at / upem; }

    static std::optional<Ink> ink(const FaceRef& f, std::uint32_t gid) {
        if (!f.handle) {  // the measuring face: every glyph fills its line
            auto [a, d] = fontsvc::line_metrics(f);
            return Ink{0, float(-d), 500, float(a)};
        }
        auto b = fonts::math::glyph_bounds(fonts::registered_face(f.id), gid);
        if (!b) return std::nullopt;
        return Ink{b->x_min, b->y_min, b->x_max, b->y_max};
    }
    static float advance(const FaceRef& f, std::uint32_t gid) {
        const auto* ff = static_cast<const fonts::FontFace*>(f.handle);
        return ff ? float(ff->advance(gid)) : 500.0f;
    }
    // The italic correction of a glyph of the math face in points; 0 without an entry.
    static float italic_of(const fonts::math::MathTable* math, std::uint32_t gid, float scale) {
        if (!math) return 0;
        auto it = math->italics.find(gid);
        return it == math->italics.end() ? 0.0f : it->second * scale;
    }

    // The text shaped in face `f`, with the script-style alternates of `level`; `math_face` and
    // its MATH table `math` give the italic correction and the accent attachment of its glyphs.
    static Bx glyphs(const FaceRef& math_face, const fonts::math::MathTable* math, const FaceRef& f,
                     std::string_view text, float at, int level, Rgb col, bool synth_bold, bool synth_italic);
    // The text shaped in the context's math face.
    Bx text(std::string_view s, float at, int level, Rgb col) const;
    // One glyph of face `f` by id. Its item's text (and a stretched glyph's) is the character
    // the glyph stands for, which the PDF export writes as the glyph's text: with an empty text,
    // text copied from the PDF would lose its sums, roots and fences.
    static Bx glyph_id(const FaceRef& f, const fonts::math::MathTable* math, std::uint32_t gid, Rgb col, float at,
                       char32_t stands_for);
    std::optional<Bx> stretch(const fonts::math::Construction& con, bool vertical, float overlap, float target,
                              float at, char32_t stands_for) const;
    std::optional<Bx> stretch_h(std::uint32_t gid, float target, float at, char32_t stands_for) const;
    // The items, in order, each wrapped to be shown on the screen only.
    static std::vector<MItem> hint(std::vector<MItem> items);
    std::uint32_t gid_of(char32_t c) const;

    std::vector<std::pair<Bx, int>> row(const dm::Row& nodes, const MathStyle& st, int depth, std::size_t off);
    static Bx text_atom(const FaceRef& math_face, const fonts::math::MathTable* math, const FaceRef& f,
                        std::string_view text, float at, int level, Rgb col, bool synth_bold, bool synth_italic,
                        const Path& path, std::size_t off);
    // A non-empty argument list laid out as one composed box, its carets as tall as the box.
    Bx arg(const dm::Row& nodes, const MathStyle& st, int depth);
    Bx placeholder(const MathStyle& st) const;
    std::vector<RunPart> run_atoms(const dm::MRun& r, const MathStyle& st, std::size_t base, const Path& path) const;
    Bx node(const dm::MNode& n, const MathStyle& st, int depth);
    Bx attach(Bx base, std::optional<Bx> sub, std::optional<Bx> sup, const MathStyle& st, bool single) const;
    Bx limits(Bx base, std::optional<Bx> lower, std::optional<Bx> upper, const MathStyle& st, float kern,
              bool op) const;
    Bx on_axis(Bx b, const MathStyle& st) const;
    Bx delimiter(char32_t c, const MathStyle& st, bool grow, bool match, float a, float d) const;
    std::vector<Bx> op_atoms(const dm::MNode& n, const MathStyle& st, int depth);
    std::vector<Bx> nary(const dm::Nary& x, const MathStyle& st, int depth);
    Bx frac(const dm::Frac& x, const MathStyle& st, int d);
    Bx rad(const dm::Rad& x, const MathStyle& st, int d);
    Bx accent(const dm::Acc& x, const MathStyle& st, int d);
    // A stack and an equation array, with the baseline of each row in the box, in row order.
    std::pair<Bx, std::vector<float>> stack_rows(std::vector<std::pair<Bx, float>> rows, const MathStyle& st, float gap,
                                                 float min_pitch) const;
    std::pair<Bx, std::vector<float>> eq_rows(const std::vector<dm::Row>& rows, const MathStyle& st, int depth);
    std::optional<Bx> op_glyph(const Bx& ref, char32_t c, const MathStyle& st) const;
    Bx wrapped(std::vector<Bx> atoms, const MathStyle& st, float width, const dm::MathProps& props,
               bool split_wide = false) const;
    Bx numbered(const dm::EqArr& arr, float width, std::uint32_t& counter);

private:
    // Every structure's argument `k`: its path pair pushed, the list laid out by `arg` (or a
    // placeholder when it is empty), the pair popped.
    Bx argument(std::size_t k, const dm::Row& nodes, const MathStyle& st, int depth);
};

// The atoms of a row without their alignment groups.
inline std::vector<Bx> ungrouped(std::vector<std::pair<Bx, int>> row) {
    std::vector<Bx> out;
    out.reserve(row.size());
    for (auto& [b, g] : row) out.push_back(std::move(b));
    return out;
}

// The spacing classes of the atoms that take part in spacing, a binary operator with nothing
// to combine on either side acting as an ordinary atom.
std::vector<std::pair<AtomClass, AtomClass>> classes(const std::vector<Bx>& atoms);

// The space before each atom of a row in `style` whose size is `size` points (1 mu = size / 18).
std::vector<float> gaps_between(const std::vector<Bx>& atoms, const MathStyle& style, float size);
// The atoms side by side with those spaces; a single atom is handed back as it is.
Bx compose(std::vector<Bx>& atoms, const MathStyle& style, float size);

}  // namespace quirewell::layout::math::typeset
