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

namespace quirewell::layout::math {
namespace {

namespace dm = doc::math;
using para::FaceRef;

// Spacing classes of atoms.
enum class Cls : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

// The space between two atoms in eighteenths of the size, by the right class of the first and
// the left class of the second; a negative value applies in text and display style only.
constexpr std::int8_t kGaps[8][8] = {
    {0, 3, -4, -5, 0, 0, 0, -3},     {3, 3, 0, -5, 0, 0, 0, -3},     {-4, -4, 0, 0, -4, 0, 0, -4},
    {-5, -5, 0, 0, -5, 0, 0, -5},    {0, 0, 0, 0, 0, 0, 0, 0},       {0, 3, -4, -5, 0, 0, 0, -3},
    {-3, -3, 0, -3, -3, -3, -3, -3}, {-3, 3, -4, -5, -3, 0, -3, -3},
};

bool in(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

Cls class_of(char32_t c) {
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
        return Cls::Close;
    case U'(':
    case U'[':
    case U'{':
    case 0x2308:
    case 0x230A:
    case 0x27E6:
    case 0x27E8:
    case 0x3008:
        return Cls::Open;
    case U',':
    case U';':
        return Cls::Punct;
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
        return Cls::Bin;
    case U':':
    case U'<':
    case U'=':
    case U'>':
        return Cls::Rel;
    case 0x220F:
    case 0x2210:
    case 0x2211:
    case 0x2A00:
    case 0x2A01:
    case 0x2A02:
    case 0x2A04:
    case 0x2A06:
    case 0x2A0C:
        return Cls::Op;
    default:
        break;
    }
    if (in(c, 0x2212, 0x2214) || in(c, 0x2216, 0x2219) || in(c, 0x2227, 0x222A) || in(c, 0x2293, 0x229B) ||
        in(c, 0x229E, 0x22A1) || in(c, 0x22BB, 0x22BD) || in(c, 0x22C4, 0x22C6) || in(c, 0x22C9, 0x22CC))
        return Cls::Bin;
    if (in(c, 0x222B, 0x2233) || in(c, 0x22C0, 0x22C3)) return Cls::Op;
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
        if (in(c, a, b)) return Cls::Rel;
    return Cls::Ord;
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

using base::finite_or_zero;

// The one glyph a box consists of, with its top-accent attachment x in points.
struct One {
    FaceRef face;
    std::uint32_t gid = 0;
    float attach = 0;
};

// A box under construction: what it draws relative to its origin, its extents and the spacing
// classes seen from either side.
struct Box {
    std::vector<MItem> items;
    std::vector<Slot> slots;
    std::vector<float> carets;  // a text atom's caret positions, one a character and one at its end
    float width = 0, ascent = 0, descent = 0;
    float italic = 0;          // italic correction of the last glyph
    std::optional<One> glyph;  // present when the box is exactly one shaped glyph
    Cls left = Cls::Ord, right = Cls::Ord;
    bool transparent = false;         // takes no part in spacing (spaces, alignment marks)
    bool mark = false;                // an alignment mark ("&")
    std::optional<std::uint8_t> brk;  // a manual line break before the atom, with its alignment
    int group = 0;                    // alignment column (equation arrays)

    void put(Box&& child, float dx, float dy) {
        dx = finite_or_zero(dx), dy = finite_or_zero(dy);
        if (const float a = child.ascent + dy; std::isfinite(a)) ascent = std::max(ascent, a);
        if (const float d = child.descent - dy; std::isfinite(d)) descent = std::max(descent, d);
        for (auto& it : child.items) {
            shift(it, dx, dy);
            items.push_back(std::move(it));
        }
        for (auto& sl : child.slots) {
            sl.x += dx, sl.y += dy;
            slots.push_back(std::move(sl));
        }
    }
    void classes(Cls c) { left = right = c; }
};

// Appends a rule or line (kept out of line: building the variant inline upsets the compiler's
// flow analysis).
[[gnu::noinline]] void add(Box& b, MItem item) { b.items.push_back(std::move(item)); }

// Side by side without spacing.
Box hcat(std::vector<Box>& boxes) {
    Box out;
    float pen = 0;
    for (auto& b : boxes) {
        const float w = b.width;
        out.put(std::move(b), pen, 0);
        pen += w;
    }
    out.width = pen;
    if (!boxes.empty()) out.left = boxes.front().left, out.right = boxes.back().right;
    return out;
}

struct Style {
    bool display = false;
    bool cramped = false;  // superscripts lowered
    bool upright = false;  // letters without automatic italic
    int level = 0;         // 0 text or display, 1 script, 2 script of script

    int next() const { return std::min(level + 1, 2); }
    Style cramp() const { return Style{display, true, upright, level}; }
    Style num() const { return Style{false, cramped, upright, display ? level : next()}; }
    Style den() const { return Style{false, true, upright, display ? level : next()}; }
    Style sup() const { return Style{false, cramped, upright, next()}; }
    Style sub() const { return Style{false, true, upright, next()}; }
    Style upper() const { return Style{false, cramped, false, next()}; }
    Style lower() const { return Style{false, true, false, next()}; }
    Style degree() const { return Style{false, true, upright, 2}; }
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

// Gives the caret slots of a row that have no height yet the height of the row's box, at least
// that of its size's text.
void fill(Box& b, const Path& path, float s) {
    const float A = std::max(b.ascent, 0.72f * s), D = std::max(b.descent, 0.22f * s);
    for (auto& sl : b.slots)
        if (sl.a <= 0 && sl.d <= 0 && sl.path == path) sl.a = A - sl.y, sl.d = sl.y + D;
}

struct Ctx {
    Path path;                       // the argument row being laid out
    std::vector<std::size_t> index;  // the node index of each structure open, innermost last
    FaceRef face;                    // the math face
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
        if (!table) return em * at;
        if (i < 0 || i >= int(table->constants.size())) return 0;
        return table->constants[std::size_t(i)] * at / float(std::max(face.upem, 1.0));
    }
    // A rule's thickness: never thinner than 0.4 pt.
    static float rule(float t) { return std::max(t, 0.4f); }
    float units(float at) const { return at / float(std::max(face.upem, 1.0)); }
    bool is_math(const FaceRef& f) const { return f.id == face.id; }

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
    float italic_of(std::uint32_t gid, float at) const {
        if (!table) return 0;
        auto it = table->italics.find(gid);
        return it == table->italics.end() ? 0.0f : it->second * units(at);
    }

    Box shaped(const FaceRef& f, std::u32string_view chars, std::string_view src,
               const std::vector<std::pair<std::size_t, std::size_t>>& ranges, float at, int level, Rgb col,
               bool synth_bold, bool synth_italic, std::vector<float>* carets = nullptr) const;
    Box text(std::string_view s, float at, int level, Rgb col, const FaceRef* f = nullptr) const;
    Box glyph(std::uint32_t gid, char32_t stands_for, float at, Rgb col) const;
    std::optional<Box> stretch(const fonts::math::Construction& con, bool vertical, float target, float at,
                               char32_t stands_for) const;
    std::optional<Box> stretch_h(char32_t c, float target, float at) const;
    std::uint32_t gid_of(char32_t c) const;

    std::vector<Box> atoms(const dm::Row& nodes, const Style& st, int depth, std::size_t off);
    Box text_atom(const FaceRef& f, std::u32string_view chars, std::string_view src,
                  const std::vector<std::pair<std::size_t, std::size_t>>& ranges, float at, int level, Rgb col,
                  bool synth_bold, bool synth_italic, std::size_t off) const;
    Box row(const dm::Row& nodes, const Style& st, int depth);
    Box arg(std::size_t k, const dm::Row& nodes, const Style& st, int depth);
    Box placeholder(const Style& st) const;
    void run(const dm::MRun& r, const Style& st, std::size_t base, std::vector<Box>& out) const;
    Box node(const dm::MNode& n, const Style& st, int depth);
    std::vector<float> gaps(const std::vector<Box>& atoms, const Style& st) const;
    Box compose(std::vector<Box>& atoms, const Style& st, std::vector<float>* xs = nullptr) const;
    Box attach(Box base, std::optional<Box> sub, std::optional<Box> sup, const Style& st, bool single) const;
    Box limits(Box base, std::optional<Box> lower, std::optional<Box> upper, const Style& st, float kern,
               bool op) const;
    Box on_axis(Box b, const Style& st) const;
    Box delimiter(char32_t c, const Style& st, bool grow, bool match, float a, float d) const;
    Box nary(const dm::Nary& x, const Style& st, int depth);
    Box frac(const dm::Frac& x, const Style& st, int d);
    Box rad(const dm::Rad& x, const Style& st, int d);
    Box accent(const dm::Acc& x, const Style& st, int d);
    Box stack(std::vector<std::pair<Box, float>> rows, const Style& st, float gap, float min_pitch,
              std::vector<float>* baselines = nullptr) const;
    Box eq_rows(const std::vector<dm::Row>& rows, const Style& st, int depth, std::vector<float>* baselines = nullptr);
    std::optional<Box> op_glyph(const Box& ref, char32_t c, const Style& st) const;
    Box wrapped(std::vector<Box> atoms, const Style& st, float width, const dm::MathProps& props,
                bool split_wide = false) const;
    Box numbered(const dm::EqArr& arr, float width, std::uint32_t counter);
};

Box Ctx::shaped(const FaceRef& f, std::u32string_view chars, std::string_view src,
                const std::vector<std::pair<std::size_t, std::size_t>>& ranges, float at, int level, Rgb col,
                bool synth_bold, bool synth_italic, std::vector<float>* carets) const {
    Box b;
    if (carets) carets->assign(1, 0.0f);
    if (chars.empty()) return b;
    std::string mapped;
    std::vector<std::size_t> starts;  // byte offset of each character in `mapped`
    for (char32_t c : chars) {
        starts.push_back(mapped.size());
        base::utf8::append(mapped, c);
    }
    const fontsvc::Feature ssty{{'s', 's', 't', 'y'}, std::uint32_t(level)};
    auto glyphs = fontsvc::shape(
        f, mapped, level > 0 ? std::span<const fontsvc::Feature>(&ssty, 1) : std::span<const fontsvc::Feature>(),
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
            if (const float a = ink->y1 * scale + y; std::isfinite(a)) b.ascent = std::max(b.ascent, a);
            if (const float d = -ink->y0 * scale - y; std::isfinite(d)) b.descent = std::max(b.descent, d);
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
    if (carets) {
        // A character's caret stands before the first glyph of a cluster at or after it.
        carets->clear();
        std::size_t gi = 0;
        float x = 0;
        for (std::size_t c = 0; c < chars.size(); ++c) {
            while (gi < glyphs.size() && glyphs[gi].cluster < starts[c]) x += glyphs[gi++].x_advance * scale;
            carets->push_back(gi < glyphs.size() ? x : pen);
        }
        carets->push_back(pen);
    }
    const bool math = table && is_math(f);
    if (!glyphs.empty() && math) b.italic = italic_of(glyphs.back().gid, at);
    if (glyphs.size() == 1) {
        const std::uint32_t gid = glyphs[0].gid;
        float attach = pen / 2;
        const auto top =
            math ? table->top_accents.find(gid) : std::unordered_map<std::uint32_t, float>::const_iterator{};
        if (math && top != table->top_accents.end())
            attach = top->second * scale;
        else if (auto ink = this->ink(f, gid))
            attach = (ink->x0 + ink->x1) / 2 * scale;
        b.glyph = One{f, gid, attach};
    }
    if (!g.glyphs.empty()) b.items.push_back(std::move(g));
    return b;
}

// A piece of text with a caret slot before each character and one after the last.
Box Ctx::text_atom(const FaceRef& f, std::u32string_view chars, std::string_view src,
                   const std::vector<std::pair<std::size_t, std::size_t>>& ranges, float at, int level, Rgb col,
                   bool synth_bold, bool synth_italic, std::size_t off) const {
    std::vector<float> xs;
    Box b = shaped(f, chars, src, ranges, at, level, col, synth_bold, synth_italic, &xs);
    for (std::size_t k = 0; k < xs.size(); ++k) b.slots.push_back(Slot{path, off + k, xs[k], 0, 0, 0});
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
    const float scale = units(at);
    std::string t;
    base::utf8::append(t, stands_for);
    b.width = advance(face, gid) * scale;
    if (auto ink = this->ink(face, gid)) b.ascent = ink->y1 * scale, b.descent = -ink->y0 * scale;
    b.ascent = std::max(finite_or_zero(b.ascent), 0.0f), b.descent = std::max(finite_or_zero(b.descent), 0.0f);
    b.italic = italic_of(gid, at);
    b.items.push_back(MGlyphs{face, at, col, false, false, {{gid, 0, 0}}, t, {{0, t.size()}}});
    return b;
}

// A glyph grown to a length along one direction from the font's construction for it: the first
// size variant long enough, else an assembly of its parts (extenders repeated, joints overlapped
// so that it comes as near the length as the connectors allow). A vertical result stands on the
// baseline.
std::optional<Box> Ctx::stretch(const fonts::math::Construction& con, bool vertical, float target, float at,
                                char32_t stands_for) const {
    const float scale = units(at);
    const float t = target / scale;
    for (const auto& [gid, adv] : con.variants)
        if (adv >= t - 1) return glyph(gid, stands_for, at, color);
    if (con.parts.empty()) {
        if (con.variants.empty()) return std::nullopt;
        return glyph(con.variants.back().first, stands_for, at, color);
    }
    const float overlap = table ? table->min_connector_overlap : 0;
    float fixed = 0, ext = 0;
    int a = 0, b = 0;
    for (const auto& p : con.parts) (p.extender ? ext : fixed) += p.full_advance, ++(p.extender ? b : a);
    int r = 0;
    if (b > 0) {
        r = 100;
        for (int n = 0; n < 100; ++n)
            if (fixed + float(n) * ext - float(std::max(a + n * b - 1, 0)) * overlap >= t) {
                r = n;
                break;
            }
    }
    std::vector<const fonts::math::GlyphPart*> seq;
    for (const auto& p : con.parts)
        for (int n = 0; n < (p.extender ? r : 1); ++n) seq.push_back(&p);
    if (seq.empty()) return std::nullopt;
    float total = 0;
    for (const auto* p : seq) total += p->full_advance;
    const std::size_t n = seq.size();
    const float extra = n == 1 ? 0.0f : std::max(total - overlap * float(n - 1) - t, 0.0f) / float(n - 1);
    const float want = overlap + extra;
    std::string s;
    base::utf8::append(s, stands_for);
    MGlyphs g{face, at, color, false, false, {}, s, {}};
    Box out;
    float pen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = *seq[i];
        const auto ink = this->ink(face, p.glyph);
        if (vertical) {
            g.glyphs.push_back({p.glyph, 0, (pen - (ink ? ink->y0 : 0.0f)) * scale});
            out.width = std::max(out.width, advance(face, p.glyph) * scale);
        } else {
            g.glyphs.push_back({p.glyph, pen * scale, 0});
            if (ink) {
                out.ascent = std::max(out.ascent, finite_or_zero(ink->y1 * scale));
                out.descent = std::max(out.descent, finite_or_zero(-ink->y0 * scale));
            }
        }
        g.ranges.emplace_back(0, s.size());
        pen += p.full_advance;
        if (i + 1 < n) pen -= std::min(want, std::max(std::min(p.end_connector, seq[i + 1]->start_connector), overlap));
    }
    if (vertical)
        out.ascent = pen * scale, out.descent = 0;
    else
        out.width = pen * scale;
    out.items.push_back(std::move(g));
    return out;
}

std::optional<Box> Ctx::stretch_h(char32_t c, float target, float at) const {
    if (!table) return std::nullopt;
    auto it = table->horizontal.find(gid_of(c));
    if (it == table->horizontal.end()) return std::nullopt;
    return stretch(it->second, false, target, at, c);
}

// Moves a box up or down so that its middle stands on the math axis.
Box Ctx::on_axis(Box b, const Style& st) const {
    const float axis = k(kAxis, size_at(st), 0.25f), dy = axis - (b.ascent - b.descent) / 2;
    Box out;
    out.width = b.width;
    out.left = b.left, out.right = b.right;
    out.put(std::move(b), 0, dy);
    return out;
}

// The dotted square an empty argument shows while it is edited (it does not print).
Box Ctx::placeholder(const Style& st) const {
    const float s = size_at(st);
    Box b;
    b.width = 0.66f * s, b.ascent = 0.7f * s, b.descent = 0.06f * s;
    const float x0 = 0.05f * s, x1 = 0.61f * s, y0 = -0.06f * s, y1 = 0.7f * s;
    const float w = std::max(0.035f * s, 0.4f);
    const Rgb grey{96, 96, 96};
    for (auto [a, c, d, e] : {std::array{x0, y0, x1, y0}, std::array{x1, y0, x1, y1}, std::array{x1, y1, x0, y1},
                              std::array{x0, y1, x0, y0}})
        add(b, MLine{a, c, d, e, w, grey, true, true});
    b.slots.push_back(Slot{path, 0, x0, 0, 0, 0});
    fill(b, path, s);
    return b;
}

// Argument `k` of the structure being laid out: its nodes as one spaced row, or the placeholder
// when it has none, with the caret slots of its row.
Box Ctx::arg(std::size_t k, const dm::Row& nodes, const Style& st, int depth) {
    path.emplace_back(index.empty() ? 0 : index.back(), k);
    Box b = nodes.empty() ? placeholder(st) : row(nodes, st, depth);
    path.pop_back();
    return b;
}

// The atoms of a math run: letters mapped to their italic forms, each operator an atom of its
// own with its class, runs of ordinary characters of one face shaped together.
void Ctx::run(const dm::MRun& r, const Style& st, std::size_t base, std::vector<Box>& out) const {
    const float at = std::clamp(r.size && std::isfinite(*r.size) ? *r.size : size, 1.0f, 1638.0f) *
                     (size_at(st) / std::max(size, 1.0f));
    const Rgb col = r.color.value_or(color);
    const bool bold = r.sty == dm::MSty::bold || r.sty == dm::MSty::boldItalic;
    if (r.nor) {
        std::string family = r.font && !r.font->empty() ? *r.font : font;
        if (base::ascii_iequal(family, "cambria math")) family = font;
        auto rf = fontsvc::resolve(family, bold, r.sty == dm::MSty::italic || r.sty == dm::MSty::boldItalic);
        std::u32string chars;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (std::size_t i = 0; i < r.text.size();) {
            auto d = base::utf8::decode(r.text, i);
            std::size_t n = std::max<std::size_t>(d.len, 1);
            chars.push_back(d.cp), ranges.emplace_back(i, i + n);
            i += n;
        }
        out.push_back(text_atom(rf.face, chars, r.text, ranges, at, 0, col, rf.synth_bold, rf.synth_italic, base));
        return;
    }
    struct Piece {
        std::u32string chars;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        FaceRef face;
        bool synth_bold = false, synth_italic = false;
        std::size_t off = 0;
    } pending;
    auto flush = [&] {
        if (pending.chars.empty()) return;
        out.push_back(text_atom(pending.face, pending.chars, r.text, pending.ranges, at, st.level, col,
                                pending.synth_bold, pending.synth_italic, pending.off));
        pending.chars.clear(), pending.ranges.clear();
    };
    std::size_t index = 0;  // of the character in the run
    for (std::size_t i = 0; i < r.text.size(); ++index) {
        auto d = base::utf8::decode(r.text, i);
        const std::size_t n = std::max<std::size_t>(d.len, 1);
        const std::pair<std::size_t, std::size_t> range{i, i + n};
        i += n;
        char32_t c = d.cp;
        const std::size_t off = base + index;
        if (!r.lit && c == U'&') {  // an alignment mark
            flush();
            Box mark;
            mark.transparent = mark.mark = true;
            mark.slots = {Slot{path, off, 0, 0, 0, 0}, Slot{path, off + 1, 0, 0, 0, 0}};
            out.push_back(std::move(mark));
            continue;
        }
        if (c == 0x20 || c == 0x200B || in(c, 0x2061, 0x2063)) {
            flush();
            Box space;
            space.width = c == 0x20 ? 0.4f * at : 0.0f;
            space.transparent = true;
            space.slots = {Slot{path, off, 0, 0, 0, 0}, Slot{path, off + 1, space.width, 0, 0, 0}};
            out.push_back(std::move(space));
            continue;
        }
        if (!r.lit) c = c == U'\'' ? 0x2032 : c == U'-' ? 0x2212 : c == U'*' ? 0x2217 : c;
        const bool italic =
            r.sty ? r.sty == dm::MSty::italic || r.sty == dm::MSty::boldItalic
                  : letter(c) && !in(c, 0x391, 0x3A9) && r.scr == dm::MScr::roman && !r.lit && !st.upright;
        bool synth_bold = false, synth_italic = false;
        const char32_t m = r.lit ? c : dm::math_alnum(c, bold, italic, r.scr);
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
            Box b =
                text_atom(f, std::u32string(1, c), r.text, {range}, at, st.level, col, synth_bold, synth_italic, off);
            b.classes(cls);
            out.push_back(std::move(b));
            continue;
        }
        if (!pending.chars.empty() &&
            (!(pending.face == f) || pending.synth_bold != synth_bold || pending.synth_italic != synth_italic))
            flush();
        if (pending.chars.empty())
            pending.face = f, pending.synth_bold = synth_bold, pending.synth_italic = synth_italic, pending.off = off;
        pending.chars.push_back(c);
        pending.ranges.push_back(range);
    }
    flush();
}

// The space before each atom that its class and its neighbours' call for. A binary operator
// with nothing to combine on either side acts as an ordinary atom.
std::vector<std::pair<Cls, Cls>> classes(const std::vector<Box>& atoms) {
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (!atoms[i].transparent) counted.push_back(i);
    std::vector<std::pair<Cls, Cls>> cls;
    for (std::size_t i : counted) cls.emplace_back(atoms[i].left, atoms[i].right);
    for (std::size_t j = 0; j < cls.size(); ++j) {
        auto& [l, r] = cls[j];
        const std::optional<Cls> next = j + 1 < cls.size() ? std::optional(cls[j + 1].first) : std::nullopt;
        const bool ends = !next || *next == Cls::Rel || *next == Cls::Close || *next == Cls::Punct;
        if (j == 0) {
            if (l == Cls::Bin) {
                l = Cls::Ord;
                if (r == Cls::Bin) r = Cls::Ord;
            } else if (r == Cls::Bin && ends) {
                r = Cls::Ord;
            }
            continue;
        }
        const Cls prev = cls[j - 1].second;
        bool kept = false;
        if (l == Cls::Bin) {
            if (prev == Cls::Op || prev == Cls::Bin || prev == Cls::Rel || prev == Cls::Open || prev == Cls::Punct) {
                l = Cls::Ord;
                if (r == Cls::Bin) r = Cls::Ord;
            } else {
                kept = true;
            }
        }
        if (r == Cls::Bin && ends) {
            r = Cls::Ord;
            if (kept) l = Cls::Ord;
        }
    }
    std::vector<std::pair<Cls, Cls>> all;
    for (const auto& a : atoms) all.emplace_back(a.left, a.right);
    for (std::size_t j = 0; j < counted.size(); ++j) all[counted[j]] = cls[j];
    return all;
}

std::vector<float> Ctx::gaps(const std::vector<Box>& atoms, const Style& st) const {
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (!atoms[i].transparent) counted.push_back(i);
    std::vector<std::pair<Cls, Cls>> cls;
    {
        auto all = classes(atoms);
        for (std::size_t i : counted) cls.push_back(all[i]);
    }
    std::vector<float> out(atoms.size(), 0.0f);
    const float mu = size_at(st) / 18;
    for (std::size_t j = 1; j < counted.size(); ++j) {
        const int v = kGaps[int(cls[j - 1].second)][int(cls[j].first)];
        out[counted[j]] = st.level == 0 ? float(std::abs(v)) * mu : v > 0 ? float(v) * mu : 0.0f;
    }
    return out;
}

// Atoms side by side with the space their classes call for.
Box Ctx::compose(std::vector<Box>& atoms, const Style& st, std::vector<float>* xs) const {
    if (xs) xs->clear();
    if (atoms.size() == 1) {
        if (xs) xs->push_back(0);
        return std::move(atoms.front());
    }
    const std::vector<float> gap = gaps(atoms, st);
    Box out;
    float pen = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        pen += gap[i];
        if (xs) xs->push_back(pen);
        const float w = atoms[i].width;
        out.put(std::move(atoms[i]), pen, 0);
        pen += w;
    }
    out.width = pen;
    if (!atoms.empty()) out.italic = atoms.back().italic;
    for (const auto& a : atoms)
        if (!a.transparent) {
            out.left = a.left;
            break;
        }
    for (auto it = atoms.rbegin(); it != atoms.rend(); ++it)
        if (!it->transparent) {
            out.right = it->right;
            break;
        }
    return out;
}

// The atoms of a row of nodes, each with its alignment column (raised at every "&"), with a
// caret slot before and after every structure; `off` is the caret stop of the first node.
std::vector<Box> Ctx::atoms(const dm::Row& nodes, const Style& st, int depth, std::size_t off) {
    std::vector<Box> out;
    if (depth > doc::limits::kMathDepth) return out;
    const Path here = path;
    int group = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const auto& n = nodes[k];
        if (++this->nodes > 200000) break;
        const std::size_t from = out.size();
        if (const auto* r = std::get_if<dm::MRun>(&n.v)) {
            run(*r, st, off, out);
            if (r->brk && out.size() > from) out[from].brk = r->brk;
            off += base::utf8::count_chars(r->text);
        } else {
            index.push_back(k);
            Box b = depth >= doc::limits::kMathDepth ? Box{} : node(n, st, depth);
            index.pop_back();
            b.slots.push_back(Slot{here, off, 0, 0, 0, 0});
            b.slots.push_back(Slot{here, off + 1, b.width, 0, 0, 0});
            out.push_back(std::move(b));
            off += 1;
        }
        for (std::size_t i = from; i < out.size(); ++i) out[i].group = group += out[i].mark ? 1 : 0;
    }
    return out;
}

// A row of nodes as one box, its caret slots as tall as the row.
Box Ctx::row(const dm::Row& nodes, const Style& st, int depth) {
    std::vector<Box> list = atoms(nodes, st, depth, 0);
    Box out = list.empty() ? Box{} : compose(list, st);
    fill(out, path, size_at(st));
    return out;
}

// Scripts beside a base: the superscript raised (following the slant of an italic base), the
// subscript lowered, both kept clear of each other.
Box Ctx::attach(Box base, std::optional<Box> sub, std::optional<Box> sup, const Style& st, bool single) const {
    const float at = size_at(st);
    if (!sub && !sup) {
        base.italic = 0;
        return base;
    }
    float u = 0, v = 0;
    if (sup) {
        u = std::max(st.cramped ? k(kSupUpCramped, at, 0.29f) : k(kSupUp, at, 0.36f),
                     sup->descent + k(kSupBottomMin, at, 0.11f));
        if (!single) u = std::max(u, base.ascent - k(kSupDropMax, at, 0.25f));
    }
    if (sub) {
        v = std::max(k(kSubDown, at, 0.2f), sub->ascent - k(kSubTopMax, at, 0.36f));
        if (!single) v = std::max(v, base.descent + k(kSubDropMin, at, 0.05f));
    }
    if (sub && sup) {
        const float gap = (u - sup->descent) - (sub->ascent - v), min = k(kSubSupGap, at, 0.2f);
        if (gap < min) {
            const float need = min - gap, room = k(kSupBottomMaxWithSub, at, 0.36f) - (u - sup->descent);
            const float d = room > 0 ? std::min(room, need) : 0.0f;
            u += d, v += need - d;
        }
    }
    Box out;
    out.left = base.left, out.right = base.right;
    const float bw = base.width, bi = base.italic;
    float right = bw;
    if (sup) right = std::max(right, bw + bi + sup->width);
    if (sub) right = std::max(right, bw + sub->width);
    out.put(std::move(base), 0, 0);
    if (sup) out.put(std::move(*sup), bw + bi, u);
    if (sub) out.put(std::move(*sub), bw, -v);
    out.width = right > bw ? right + k(kSpaceAfterScript, at, 0.05f) : right;
    return out;
}

// Limits centred above and below a base; `kern` (an operator's italic correction) moves the
// upper limit right and the lower one left by half of it.
Box Ctx::limits(Box base, std::optional<Box> lower, std::optional<Box> upper, const Style& st, float kern,
                bool op) const {
    const float at = size_at(st);
    const float w = std::max({base.width, upper ? upper->width : 0.0f, lower ? lower->width : 0.0f});
    Box out;
    const float ba = base.ascent, bd = base.descent, bw = base.width;
    out.put(std::move(base), (w - bw) / 2, 0);
    if (upper) {
        float g = k(kUpperGap, at, 0.1f) + upper->descent;
        if (op) g = std::max(k(kUpperRise, at, 0.2f), g);
        const float uw = upper->width;
        out.put(std::move(*upper), (w - uw) / 2 + kern / 2, ba + g);
    }
    if (lower) {
        float g = k(kLowerGap, at, 0.1f) + lower->ascent;
        if (op) g = std::max(k(kLowerDrop, at, 0.6f), g);
        const float lw = lower->width;
        out.put(std::move(*lower), (w - lw) / 2 - kern / 2, -(bd + g));
    }
    out.width = w;
    return out;
}

// A fence character: as it is, or (growing) tall enough to cover the content on both sides of
// the math axis (`match`: exactly the content's height, centred on it).
Box Ctx::delimiter(char32_t c, const Style& st, bool grow, bool match, float a, float d) const {
    const float at = size_at(st), axis = k(kAxis, at, 0.25f);
    std::string s;
    base::utf8::append(s, c);
    Box natural = text(s, at, 0, color);
    if (!grow) return natural;
    const float target = match ? a + d : 2 * std::max(a - axis, d + axis);
    if (natural.ascent + natural.descent >= target - 0.02f * at) return natural;
    const std::uint32_t gid = gid_of(c);
    if (gid == 0 || !table) return natural;
    auto it = table->vertical.find(gid);
    if (it == table->vertical.end()) return natural;
    auto grown = stretch(it->second, true, target, at, c);
    if (!grown) return natural;
    const float mid = match ? (a - d) / 2 : axis, dy = mid - (grown->ascent - grown->descent) / 2;
    Box out;
    out.width = grown->width;
    out.put(std::move(*grown), 0, dy);
    return out;
}

// A large operator with its limits (display, over and under) or scripts, then its operand.
Box Ctx::nary(const dm::Nary& x, const Style& st, int depth) {
    const float h = size_at(st);
    Box operand = arg(2, x.e, st, depth + 2);
    std::optional<Box> sub, sup;
    if (!x.sub_hide) sub = arg(0, x.sub, Style{false, true, st.upright, st.next()}, depth + 2);
    if (!x.sup_hide) sup = arg(1, x.sup, Style{false, st.cramped, st.upright, st.next()}, depth + 2);
    const bool integral = in(x.chr, 0x222B, 0x2233) || x.chr == 0x2A0C;
    const bool under =
        st.display && x.lim_loc.value_or(integral ? dm::LimLoc::subSup : dm::LimLoc::undOvr) == dm::LimLoc::undOvr;
    const std::uint32_t g = gid_of(x.chr);
    const float upem = float(std::max(face.upem, 1.0));
    const float dmin = !st.display ? 0.0f : table ? table->display_operator_min_height * h / upem : 1.5f * h;
    const fonts::math::Construction* con = nullptr;
    if (table)
        if (auto it = table->vertical.find(g); it != table->vertical.end()) con = &it->second;
    std::optional<Box> op;
    if (x.grow && table) {
        const float m = std::max(dmin, operand.ascent + operand.descent);
        if (m > 0) {
            if (con) op = stretch(*con, true, m, h, x.chr);
            if (!op) op = glyph(g, x.chr, h, color);
        }
    } else if (st.display && table && dmin > 0) {
        if (con && !con->variants.empty()) {
            const float t = std::min(dmin, 1.2f * h) * upem / h;
            const auto* best = &con->variants.front();
            for (const auto& v : con->variants)
                if (std::abs(v.second - t) < std::abs(best->second - t)) best = &v;
            float b = best->second > 0 ? std::clamp(t / best->second, 0.6f, 1.5f) : 1.0f;
            if (b >= 0.9f && b <= 1.1f) b = 1;
            op = glyph(best->first, x.chr, h * b, color);
        } else {
            op = glyph(g, x.chr, h, color);
        }
    }
    if (!op) {
        if (g != 0) {
            op = glyph(g, x.chr, h, color);
        } else {
            std::string s;
            base::utf8::append(s, x.chr);
            op = text(s, st.display ? 1.4f * h : h, 0, color);
        }
    }
    const float kern = op->italic;
    Box centred = on_axis(std::move(*op), st);
    Box withl;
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
    withl.classes(Cls::Op);
    std::vector<Box> parts;
    parts.push_back(std::move(withl));
    parts.push_back(std::move(operand));
    Box out = compose(parts, st);
    out.left = Cls::Op;
    return out;
}

// Rows one under the other, their baselines spaced by `gap` between one row's descent and the
// next one's ascent (at least `min_pitch` apart), the whole centred on the math axis.
Box Ctx::stack(std::vector<std::pair<Box, float>> rows, const Style& st, float gap, float min_pitch,
               std::vector<float>* baselines) const {
    std::vector<float> ys;
    float y = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) {
            const float p = rows[i - 1].first.descent + gap + rows[i].first.ascent;
            y -= std::isnan(min_pitch) ? p : std::max(p, min_pitch);
        }
        ys.push_back(y);
    }
    const float axis = k(kAxis, size_at(st), 0.25f);
    const float shift =
        rows.empty() ? axis : (rows.back().first.descent - ys.back() - rows.front().first.ascent) * 0.5f + axis;
    Box out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float w = rows[i].first.width, x = rows[i].second;
        out.put(std::move(rows[i].first), x, ys[i] + shift);
        out.width = std::max(out.width, x + w);
        if (baselines) baselines->push_back(ys[i] + shift);
    }
    return out;
}

// The rows of an equation array, aligned on their "&" marks: the columns between marks are
// right- and left-aligned in turn (one column alone is centred).
Box Ctx::eq_rows(const std::vector<dm::Row>& rows, const Style& st, int depth, std::vector<float>* baselines) {
    const float s = size_at(st);
    std::vector<std::vector<Box>> cells;
    std::vector<Path> paths;
    for (std::size_t i = 0; i < rows.size() && i < 1000; ++i) {
        path.emplace_back(index.empty() ? 0 : index.back(), i);
        paths.push_back(path);
        std::vector<Box> list;
        if (rows[i].empty())
            list.push_back(placeholder(st));
        else
            list = atoms(rows[i], st, depth, 0);
        path.pop_back();
        int cols = 1;
        for (const auto& a : list) cols = std::max(cols, std::min(a.group + 1, 64));
        const std::vector<float> gap = gaps(list, st);
        std::vector<std::vector<Box>> parts(static_cast<std::size_t>(cols));
        for (std::size_t j = 0; j < list.size(); ++j) {
            Box a = std::move(list[j]);
            const int g = a.group;
            if (gap[j] > 0) {
                Box padded;
                padded.left = a.left, padded.right = a.right;
                const float w = a.width;
                padded.put(std::move(a), gap[j], 0);
                padded.width = w + gap[j];
                a = std::move(padded);
            }
            parts[std::size_t(std::min(g, cols - 1))].push_back(std::move(a));
        }
        cells.emplace_back();
        for (auto& p : parts) cells.back().push_back(hcat(p));
    }
    std::size_t n = 0;
    for (const auto& r : cells) n = std::max(n, r.size());
    std::vector<float> colw(n, 0.0f);
    for (const auto& r : cells)
        for (std::size_t j = 0; j < r.size(); ++j) colw[j] = std::max(colw[j], r[j].width);
    float total = 0;
    for (float w : colw) total += w;
    std::vector<std::pair<Box, float>> stacked;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto& r = cells[i];
        Box line;
        float pen = 0;
        for (std::size_t j = 0; j < r.size(); ++j) {
            const float shift = n > 1 && j % 2 == 0 ? colw[j] - r[j].width : 0.0f;
            const float w = r[j].width;
            line.put(std::move(r[j]), pen + shift, 0);
            pen += colw[j];
            line.width = std::max(line.width, n == 1 ? w : pen);  // one column: as wide as its text
        }
        const float x = n == 1 ? std::max((total - line.width) * 0.5f, 0.0f) : 0.0f;
        fill(line, paths[i], s);
        stacked.emplace_back(std::move(line), x);
    }
    Box out = stack(std::move(stacked), st, 0.1f * s, 1.1f * s, baselines);
    out.width = std::max(out.width, total);
    return out;
}

// An operator character in the face, size and colour of a box's first glyphs (the math face
// when that face lacks it), classed as the box is; none when the box has no glyphs.
std::optional<Box> Ctx::op_glyph(const Box& ref, char32_t c, const Style& st) const {
    const MGlyphs* g = nullptr;
    for (const auto& it : ref.items)
        if ((g = std::get_if<MGlyphs>(&it))) break;
    if (!g) return std::nullopt;
    const FaceRef f = fontsvc::covers(g->face, c) ? g->face : face;
    std::string s;
    base::utf8::append(s, c);
    const std::u32string chars(1, c);
    Box b = shaped(f, chars, s, {{0, s.size()}}, g->size, st.level, g->color, g->synth_bold, g->synth_italic);
    b.carets.clear();
    b.classes(ref.left);
    return b;
}

// A display equation too wide for its line (or with manual breaks) as lines broken before or
// after its binary operators and relations, as the document's math settings say: the operator
// at the end of the broken line, at the start of the next or on both; continuation lines
// indented, right-aligned or aligned on the first line's operators at a manual break. With
// `split_wide`, a stretch between operators that is wider than the line on its own is broken
// between its atoms too, where the line is full.
Box Ctx::wrapped(std::vector<Box> atoms, const Style& st, float W, const dm::MathProps& props, bool split_wide) const {
    const std::size_t n = atoms.size();
    const float s = size;
    const std::vector<float> gap = gaps(atoms, st);
    const auto cls = classes(atoms);
    auto candidate = [&](std::size_t i) {
        const auto [l, r] = cls[i];
        return atoms[i].glyph && !atoms[i].transparent &&
               ((l == Cls::Bin && r == Cls::Bin) || (l == Cls::Rel && r == Cls::Rel));
    };
    struct Entry {
        std::optional<std::uint8_t> manual;
        std::optional<std::size_t> repeated;
    };
    std::map<std::size_t, Entry> breaks;  // by the atom a break comes before
    for (std::size_t i = 1; i < n; ++i) {
        const bool c = candidate(i);
        if (atoms[i].brk) breaks[i].manual = *atoms[i].brk;  // a manual break comes before its atom
        if (!c) continue;
        const std::size_t p = props.brkBin == dm::BrkBin::before ? i : i + 1;
        if (p >= n) continue;
        auto& e = breaks[p];
        if (props.brkBin == dm::BrkBin::repeat) e.repeated = i;
    }
    // The operator a line ends with and the one the next starts with, for repeated operators.
    struct Repeat {
        std::optional<Box> end;
        Box start;
    };
    std::map<std::size_t, Repeat> repeats;
    for (const auto& [p, e] : breaks) {
        if (!e.repeated) continue;
        const std::size_t i = *e.repeated;
        const MGlyphs* g = nullptr;
        for (const auto& it : atoms[i].items)
            if (const auto* x = std::get_if<MGlyphs>(&it); x && !x->text.empty()) {
                g = x;
                break;
            }
        if (!g) continue;
        const char32_t c = base::utf8::decode(g->text, 0).cp;
        char32_t end = c, start = c;
        if (c == 0x2212 || c == U'-') {
            end = props.brkBinSub == dm::BrkBinSub::plusMinus ? U'+' : 0x2212;
            start = props.brkBinSub == dm::BrkBinSub::minusPlus ? U'+' : 0x2212;
        }
        const Style ds{true, false, false, 0};
        auto first = op_glyph(atoms[i], start, ds);
        if (!first) continue;
        repeats[i] = Repeat{end == c ? std::nullopt : op_glyph(atoms[i], end, ds), std::move(*first)};
    }
    float indent = std::isfinite(props.wrapIndent) ? std::clamp(props.wrapIndent, 0.0f, 1584.0f) : 0.0f;
    indent = std::min(indent, 0.5f * W);
    if (split_wide) {
        // Breaks where a stretch fills the line: the first line has the whole width, every
        // other line the width less the indent.
        std::vector<std::size_t> at;
        float pen = 0;
        bool first_line = true;
        for (std::size_t i = 0; i < n; ++i) {
            const bool starts = i == 0 || breaks.count(i);
            if (starts) {
                if (i) first_line = false;
                pen = atoms[i].width;
                continue;
            }
            const float room = first_line ? W : W - (props.wrapRight ? 0.0f : indent);
            if (pen + gap[i] + atoms[i].width > room + 0.01f) {
                at.push_back(i);
                first_line = false;
                pen = atoms[i].width;
            } else {
                pen += gap[i] + atoms[i].width;
            }
        }
        for (std::size_t i : at) breaks.try_emplace(i);
    }

    std::vector<std::size_t> bounds{0};
    for (const auto& [p, e] : breaks) bounds.push_back(p);
    bounds.push_back(n);
    const std::size_t segs = bounds.size() - 1;
    auto entry = [&](std::size_t at) -> const Entry* {
        auto it = breaks.find(at);
        return it == breaks.end() ? nullptr : &it->second;
    };
    auto start_width = [&](const Entry* e) -> float {
        if (!e || !e->repeated) return 0;
        auto it = repeats.find(*e->repeated);
        return it == repeats.end() ? 0.0f : it->second.start.width;
    };
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // first segment, end segment
    std::vector<float> line_w;
    bool wrapped_auto = false;
    for (std::size_t j = 0; j < segs; ++j) {
        const std::size_t f = bounds[j], l = bounds[j + 1];
        float w = 0;
        for (std::size_t a = f; a < l; ++a) w += atoms[a].width + (a == f ? 0.0f : gap[a]);
        const float b = gap[f];
        const Entry* e = j ? entry(f) : nullptr;
        const float rep = e && e->repeated && repeats.count(*e->repeated) ? start_width(e) + b : 0.0f;
        if (lines.empty() || !e || e->manual) {
            lines.emplace_back(j, j + 1), line_w.push_back(w + rep);
            continue;
        }
        const float r = lines.size() >= 2 && !props.wrapRight ? indent : 0.0f;
        if (line_w.back() + b + w <= W - r + 0.01f) {
            lines.back().second = j + 1, line_w.back() += b + w;
        } else {
            lines.emplace_back(j, j + 1), line_w.push_back(w + rep);
            wrapped_auto = true;
        }
    }
    std::vector<Box> boxes;
    std::vector<std::optional<std::uint8_t>> manual;
    std::vector<float> align;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t a = bounds[lines[k].first], z = bounds[lines[k].second];
        const Entry* e = k ? entry(a) : nullptr;
        Box line;
        float pen = 0;
        bool repeat_start = false;
        if (e && e->repeated)
            if (auto it = repeats.find(*e->repeated); it != repeats.end()) {
                Box copy = it->second.start;
                pen = copy.width;
                line.put(std::move(copy), 0, 0);
                repeat_start = true;
            }
        // The operator repeated at the next line's start may end this one in another form.
        std::optional<std::size_t> replaced;
        const Box* end_box = nullptr;
        if (k + 1 < lines.size())
            if (const Entry* ne = entry(bounds[lines[k + 1].first]); ne && ne->repeated)
                if (auto it = repeats.find(*ne->repeated); it != repeats.end() && it->second.end)
                    replaced = *ne->repeated, end_box = &*it->second.end;
        for (std::size_t i = a; i < z; ++i) {
            if (!(i == a && !repeat_start)) pen += gap[i];
            if (k == 0 && candidate(i)) align.push_back(pen);
            Box atom = std::move(atoms[i]);
            if (replaced == i && end_box) {
                Box swap = *end_box;
                const float f = atom.width > 0 ? swap.width / atom.width : 1.0f;
                for (auto& sl : atom.slots) sl.x *= f;
                swap.slots = std::move(atom.slots);
                atom = std::move(swap);
            }
            const float w = atom.width;
            line.put(std::move(atom), pen, 0);
            pen += w;
        }
        line.width = pen;
        fill(line, {}, s);
        boxes.push_back(std::move(line));
        manual.push_back(e ? e->manual : std::nullopt);
    }
    float maxw = 0;
    for (const auto& b : boxes) maxw = std::max(maxw, b.width);
    if (wrapped_auto) maxw = std::max(W, maxw);
    Box out;
    float y = 0, right = maxw;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        float x = 0;
        if (k) {
            if (manual[k] && *manual[k] >= 1 && align.size() >= *manual[k])
                x = align[*manual[k] - 1];
            else
                x = props.wrapRight ? std::max(maxw - boxes[k].width, 0.0f) : indent;
            y -= std::max(boxes[k - 1].descent + 0.2f * s + boxes[k].ascent, 1.25f * s);
        }
        right = std::max(right, x + boxes[k].width);
        out.put(std::move(boxes[k]), x, y);
    }
    out.width = std::max(right, 0.0f);
    return out;
}

// A display equation of one equation array whose rows carry number marks: the array centred in
// the line, each row's number flush right on the row's baseline (the document's running number
// in parentheses for a mark with nothing after it).
Box Ctx::numbered(const dm::EqArr& arr, float W, std::uint32_t counter) {
    const float s = size;
    const Style ds{true, false, false, 0};
    std::vector<dm::Row> bodies;
    std::vector<std::optional<std::pair<dm::Row, std::size_t>>> numbers;
    for (std::size_t i = 0; i < arr.rows.size() && i < 1000; ++i) {
        if (auto sp = split_number(arr.rows[i])) {
            bodies.push_back(std::move(sp->body));
            numbers.emplace_back(std::pair(std::move(sp->number), sp->mark));
        } else {
            bodies.push_back(arr.rows[i]);
            numbers.emplace_back();
        }
    }
    index.push_back(0);
    std::vector<float> baselines;
    Box e = eq_rows(bodies, ds, 1, &baselines);
    std::vector<std::optional<Box>> boxes(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (!numbers[i]) continue;
        path.emplace_back(0, i);
        if (counter < 0xFFFFFFFFu) ++counter;
        const std::size_t mark = numbers[i]->second;
        Box b;
        if (!numbers[i]->first.empty()) {
            std::vector<Box> list = atoms(numbers[i]->first, ds, 2, mark + 1);
            b = list.empty() ? Box{} : compose(list, ds);
        } else {
            dm::MRun r{"(" + std::to_string(counter) + ")"};
            r.sty = dm::MSty::plain;
            std::vector<Box> list;
            run(r, Style{true, false, true, 0}, 0, list);
            b = list.empty() ? Box{} : compose(list, ds);
            b.slots.clear();  // no caret stops inside the automatic number
        }
        b.slots.push_back(Slot{path, mark + 1, 0, 0, 0, 0});
        fill(b, path, s);
        path.pop_back();
        boxes[i] = std::move(b);
    }
    index.pop_back();
    float widest = 0;
    for (const auto& b : boxes)
        if (b) widest = std::max(widest, b->width);
    const float ew = e.width;
    float x0 = std::max((W - ew) * 0.5f, 0.0f);
    if (ew + x0 + s + widest > W) x0 = std::max(W - widest - s - ew, 0.0f);
    const float total = ew + x0 + s + widest;
    const float width = std::isnan(total) ? W : std::max(W, total);
    Box out;
    out.put(std::move(e), x0, 0);
    for (std::size_t i = 0; i < boxes.size() && i < baselines.size(); ++i)
        if (boxes[i]) {
            const float bw = boxes[i]->width;
            out.put(std::move(*boxes[i]), width - bw, baselines[i]);
        }
    out.width = width;
    return out;
}

// One structure node as one box.
Box Ctx::node(const dm::MNode& n, const Style& st, int depth) {
    const float at = size_at(st);
    const int d = depth + 2;  // the depth of the node's arguments
    return std::visit(
        [&](const auto& x) -> Box {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, dm::MRun>) {
                std::vector<Box> list;
                run(x, st, 0, list);
                return compose(list, st);
            } else if constexpr (std::is_same_v<T, dm::Frac>) {
                return frac(x, st, d);
            } else if constexpr (std::is_same_v<T, dm::Script>) {
                Box base = arg(0, x.base, st, d);
                std::optional<Box> sub, sup;
                if (x.kind != dm::ScriptKind::sup) sub = arg(1, x.sub, st.sub(), d);
                if (x.kind != dm::ScriptKind::sub) sup = arg(2, x.sup, st.sup(), d);
                if (x.kind != dm::ScriptKind::pre) {
                    const bool single = base.glyph.has_value();
                    return attach(std::move(base), std::move(sub), std::move(sup), st, single);
                }
                Box out = attach(Box{}, std::move(sub), std::move(sup), st, false);
                const float w = out.width, bw = base.width;
                out.left = base.left, out.right = base.right;
                out.put(std::move(base), w, 0);
                out.width = w + bw;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Rad>) {
                return rad(x, st, d);
            } else if constexpr (std::is_same_v<T, dm::Nary>) {
                return nary(x, st, depth);
            } else if constexpr (std::is_same_v<T, dm::Delim>) {
                std::vector<Box> elems;
                float a = 0, dd = 0;
                for (const auto& e : x.elems) {
                    elems.push_back(arg(elems.size(), e, st, d));
                    a = std::max(a, elems.back().ascent), dd = std::max(dd, elems.back().descent);
                }
                std::vector<Box> list;
                if (x.beg) list.push_back(delimiter(*x.beg, st, x.grow, x.shp_match, a, dd));
                for (std::size_t i = 0; i < elems.size(); ++i) {
                    if (i && x.sep) list.push_back(delimiter(*x.sep, st, x.grow, x.shp_match, a, dd));
                    list.push_back(std::move(elems[i]));
                }
                if (x.end) list.push_back(delimiter(*x.end, st, x.grow, x.shp_match, a, dd));
                Box out = hcat(list);
                out.left = x.beg ? Cls::Open : Cls::Inner;
                out.right = x.end ? Cls::Close : Cls::Inner;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Func>) {
                Box name = arg(0, x.name, Style{st.display, st.cramped, true, st.level}, d);
                name.classes(Cls::Op);
                std::vector<Box> list;
                list.push_back(std::move(name));
                list.push_back(arg(1, x.e, Style{st.display, st.cramped, false, st.level}, d));
                return compose(list, st);
            } else if constexpr (std::is_same_v<T, dm::Lim>) {
                Box base = arg(0, x.e, st, d);
                const Cls l = base.left, r = base.right;
                Box lim = arg(1, x.lim, x.upper ? st.upper() : st.lower(), d);
                Box out = x.upper ? limits(std::move(base), std::nullopt, std::move(lim), st, 0, false)
                                  : limits(std::move(base), std::move(lim), std::nullopt, st, 0, false);
                out.left = l, out.right = r;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Acc>) {
                return accent(x, st, d);
            } else if constexpr (std::is_same_v<T, dm::Bar>) {
                Box e = arg(0, x.e, st, d);
                Box out;
                const float ea = e.ascent, ed = e.descent, ew = e.width;
                out.put(std::move(e), 0, 0);
                if (x.top) {
                    const float t = rule(k(kOverRule, at, 0.05f)), y = ea + k(kOverGap, at, 0.15f);
                    if (ew > 0) add(out, MRect{0, y, ew, t, color});
                    out.ascent = std::max(out.ascent, y + t + k(kOverExtra, at, 0.05f));
                } else {
                    const float t = rule(k(kUnderRule, at, 0.05f)), y = -(ed + k(kUnderGap, at, 0.15f) + t);
                    if (ew > 0) add(out, MRect{0, y, ew, t, color});
                    out.descent = std::max(out.descent, -y + k(kUnderExtra, at, 0.05f));
                }
                out.width = ew;
                return out;
            } else if constexpr (std::is_same_v<T, dm::BorderBox>) {
                Box e = arg(0, x.e, st, d);
                const float t = rule(k(kFracRule, at, 0.05f)), pad = 0.12f * at;
                const float top = e.ascent + pad, bottom = e.descent + pad, w = 2 * pad + e.width + 2 * t;
                Box out;
                out.put(std::move(e), t + pad, 0);
                const float y1 = top + t, y0 = -(bottom + t), h = y1 - y0;
                if (!x.hide[0] && w > 0) add(out, MRect{0, top, w, t, color});
                if (!x.hide[1] && w > 0) add(out, MRect{0, y0, w, t, color});
                if (!x.hide[2] && h > 0) add(out, MRect{0, y0, t, h, color});
                if (!x.hide[3] && h > 0) add(out, MRect{w - t, y0, t, h, color});
                auto line = [&](float x0, float ya, float x1, float yb) {
                    add(out, MLine{x0, ya, x1, yb, t, color, false});
                };
                if (x.strike[0]) line(0, (top - bottom) / 2, w, (top - bottom) / 2);
                if (x.strike[1]) line(w / 2, y0, w / 2, y1);
                if (x.strike[2]) line(0, y0, w, y1);
                if (x.strike[3]) line(0, y1, w, y0);
                out.ascent = std::max(out.ascent, y1);
                out.descent = std::max(out.descent, -y0);
                out.width = w;
                return out;
            } else if constexpr (std::is_same_v<T, dm::GroupChr>) {
                Box e = arg(0, x.e, st, d);
                std::optional<Box> chr = stretch_h(x.chr, e.width, at);
                if (!chr) {
                    std::string s;
                    base::utf8::append(s, x.chr);
                    chr = text(s, at, 0, color);
                }
                const float w = std::max(e.width, chr->width), ew = e.width, cw = chr->width;
                const float y = x.top ? k(kStretchGapAbove, at, 0.1f) + e.ascent + chr->descent
                                      : -(k(kStretchGapBelow, at, 0.1f) + e.descent + chr->ascent);
                Box out;
                out.put(std::move(e), (w - ew) / 2, 0);
                out.put(std::move(*chr), (w - cw) / 2, y);
                out.width = w;
                return out;
            } else if constexpr (std::is_same_v<T, dm::EqArr>) {
                return eq_rows(x.rows, st, d);
            } else if constexpr (std::is_same_v<T, dm::Matrix>) {
                // Cells in columns as wide as their widest cell, the rows stacked on the axis.
                std::vector<std::vector<Box>> cells;
                std::size_t index = 0;  // the argument index of a row's first cell
                for (std::size_t i = 0; i < x.rows.size() && i < 1000; ++i) {
                    cells.emplace_back();
                    for (std::size_t j = 0; j < x.rows[i].size() && j < 64; ++j)
                        cells.back().push_back(arg(index + j, x.rows[i][j], st, d));
                    index += x.rows[i].size();
                }
                std::vector<float> cols;
                for (const auto& r : cells)
                    for (std::size_t j = 0; j < r.size(); ++j) {
                        if (cols.size() <= j) cols.push_back(0);
                        cols[j] = std::max(cols[j], r[j].width);
                    }
                const float gap = 0.8f * at;
                std::vector<std::pair<Box, float>> rows;
                for (auto& r : cells) {
                    Box line;
                    float x0 = 0;
                    for (std::size_t j = 0; j < r.size(); ++j) {
                        const auto jc = j < x.col_jc.size() ? x.col_jc[j] : dm::ColJc::center;
                        const float o = jc == dm::ColJc::left    ? 0.0f
                                        : jc == dm::ColJc::right ? cols[j] - r[j].width
                                                                 : (cols[j] - r[j].width) / 2;
                        line.put(std::move(r[j]), x0 + o, 0);
                        x0 += cols[j] + gap;
                    }
                    line.width = std::max(0.0f, x0 - gap);
                    rows.emplace_back(std::move(line), 0.0f);
                }
                Box out = stack(std::move(rows), st, 0.25f * at, 1.2f * at);
                float total = 0;
                for (float c : cols) total += c;
                out.width = cols.empty() ? 0.0f : total + float(cols.size() - 1) * gap;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Phant>) {
                Box e = arg(0, x.e, st, d);
                if (!x.show) e.items.clear();
                if (x.zero_wid) e.width = 0;
                if (x.zero_asc) e.ascent = 0;
                if (x.zero_desc) e.descent = 0;
                e.glyph.reset();
                return e;
            } else {  // a grouping box: its content as it stands
                return arg(0, x.e, st, d);
            }
        },
        n.v);
}

// A fraction: stacked over a rule on the math axis, stacked without one, skewed beside a slash,
// or written on the line.
Box Ctx::frac(const dm::Frac& x, const Style& st, int d) {
    const float at = size_at(st), axis = k(kAxis, at, 0.25f);
    if (x.kind == dm::FracKind::linear) {
        std::vector<Box> list;
        list.push_back(arg(0, x.num, st, d));
        list.push_back(text("/", at, st.level, color));
        list.back().classes(Cls::Ord);
        list.push_back(arg(1, x.den, st, d));
        return hcat(list);
    }
    if (x.kind == dm::FracKind::skewed) {
        Box num = arg(0, x.num, Style{false, st.cramped, st.upright, st.next()}, d);
        Box den = arg(1, x.den, Style{false, true, st.upright, st.next()}, d);
        Box slash = text("\u2044", at, 0, color);
        const float h = k(kSkewH, at, 0.35f) / 2, v = k(kSkewV, at, 0.1f);
        const float nw = num.width, sw = slash.width, dw = den.width;
        Box out;
        out.put(std::move(num), 0, std::max(0.0f, axis + v / 2));
        out.put(std::move(slash), nw + h, 0);
        out.put(std::move(den), nw + h + sw + h, -v / 2);
        out.width = nw + sw + dw + 2 * h;
        return out;
    }
    Box num = arg(0, x.num, st.num(), d), den = arg(1, x.den, st.den(), d);
    float up, down;
    if (x.kind == dm::FracKind::bar) {
        const float t = k(kFracRule, at, 0.05f);
        const float shift_up = st.display ? k(kNumDisplayUp, at, 0.68f) : k(kNumUp, at, 0.39f);
        const float shift_down = st.display ? k(kDenDisplayDown, at, 0.69f) : k(kDenDown, at, 0.34f);
        const float num_gap = st.display ? k(kNumDisplayGap, at, 0.12f) : k(kNumGap, at, 0.04f);
        const float den_gap = st.display ? k(kDenDisplayGap, at, 0.12f) : k(kDenGap, at, 0.04f);
        up = std::max(shift_up, num_gap + t / 2 + axis + num.descent);
        down = std::max(shift_down, den_gap + t / 2 - axis + den.ascent);
    } else {
        up = st.display ? k(kStackTopDisplayUp, at, 0.68f) : k(kStackTopUp, at, 0.44f);
        down = st.display ? k(kStackBottomDisplayDown, at, 0.69f) : k(kStackBottomDown, at, 0.34f);
        const float min = st.display ? k(kStackDisplayGap, at, 0.28f) : k(kStackGap, at, 0.12f);
        const float gap = (up - num.descent) - (den.ascent - down);
        if (min > gap) up += (min - gap) / 2, down += (min - gap) / 2;
    }
    const float pad = 0.08f * at, w = 2 * pad + std::max(num.width, den.width);
    const float nw = num.width, dw = den.width;
    Box out;
    out.put(std::move(num), (w - nw) / 2, up);
    out.put(std::move(den), (w - dw) / 2, -down);
    out.width = w;
    if (x.kind == dm::FracKind::bar && w - pad > 0) {
        const float r = rule(k(kFracRule, at, 0.05f));
        add(out, MRect{pad / 2, axis - r / 2, w - pad, r, color});
        out.ascent = std::max(out.ascent, axis + r / 2);
        out.descent = std::max(out.descent, r / 2 - axis);
    }
    return out;
}

// A radical: the sign tall enough for its radicand, a rule over the radicand, the degree in the
// sign's crook.
Box Ctx::rad(const dm::Rad& x, const Style& st, int d) {
    const float at = size_at(st);
    Box e = arg(1, x.e, st.cramp(), d);
    const float r = rule(k(kRadRule, at, 0.05f));
    const float gap = st.display ? k(kRadDisplayGap, at, 0.15f) : k(kRadGap, at, 0.05f);
    const float need = e.ascent + e.descent + gap + r;
    std::optional<Box> sign;
    if (table)
        if (auto it = table->vertical.find(gid_of(0x221A)); it != table->vertical.end())
            sign = stretch(it->second, true, need, at, 0x221A);
    if (!sign) {
        sign = text("\u221A", at, 0, color);
        sign->glyph.reset();
    }
    const float sh = sign->ascent + sign->descent;
    const float top = e.ascent + r + gap + std::max(sh - need, 0.0f) / 2;
    const float dy = top - sign->ascent;
    Box out;
    float s = 0;
    if (!x.deg_hide) {
        Box deg = arg(0, x.deg, st.degree(), d);
        const float before = k(kRadKernBefore, at, 0.28f), after = k(kRadKernAfter, at, -0.55f);
        const float pct = table ? table->radical_degree_bottom_raise_percent : 60.0f;
        const float dw = deg.width;
        out.put(std::move(deg), before, pct / 100 * sh + dy - sign->descent);
        s = std::max(0.0f, before + dw + after);
    }
    const float sw = sign->width, ew = e.width, x0 = s + sw;
    out.put(std::move(*sign), s, dy);
    if (ew > 0) {
        add(out, MRect{x0, top - r, ew, r, color});
        out.ascent = std::max(out.ascent, top);
    }
    out.put(std::move(e), x0, 0);
    out.width = x0 + ew;
    out.ascent = std::max(out.ascent, top + k(kRadExtra, at, 0.05f));
    return out;
}

// An accent over its base: on the base's accent attachment point, lowered onto a short base; a
// wide accent stretched to the base's width; an overline as a rule.
Box Ctx::accent(const dm::Acc& x, const Style& st, int d) {
    const float at = size_at(st);
    Box base = arg(0, x.e, st.cramp(), d);
    if (x.chr == 0x0304 || x.chr == 0x0305 || x.chr == 0x00AF || x.chr == 0x203E) {
        Box out;
        out.left = base.left, out.right = base.right;
        const float bw = base.width, ba = base.ascent;
        out.put(std::move(base), 0, 0);
        const float gap = k(kOverGap, at, 0.15f), t = rule(k(kOverRule, at, 0.05f));
        if (bw > 0) {
            add(out, MRect{0, ba + gap, bw, t, color});
            out.ascent = std::max(out.ascent, ba + gap + t);
        }
        out.width = bw;
        return out;
    }
    const bool wide = (x.chr >= 0x23B4 && x.chr <= 0x23B5) || (x.chr >= 0x23DC && x.chr <= 0x23DF) || x.chr == 0x20D0 ||
                      x.chr == 0x20D1 || x.chr == 0x20D6 || x.chr == 0x20D7 || x.chr == 0x20E1 || x.chr == 0x2190 ||
                      x.chr == 0x2192 || x.chr == 0x2194;
    const std::uint32_t gid = gid_of(x.chr);
    Box acc;
    if (gid != 0) {
        float w = 0;
        if (auto ink = this->ink(face, gid)) w = (ink->x1 - ink->x0) * units(at) * 1.2f;
        std::optional<Box> grown;
        if (wide && w < base.width) grown = stretch_h(x.chr, base.width, at);
        acc = grown ? std::move(*grown) : glyph(gid, x.chr, at, color);
    } else {
        std::string s;
        base::utf8::append(s, x.chr);
        acc = text(s, at, 0, color);
    }
    acc.glyph.reset();
    const float b = base.glyph ? base.glyph->attach : base.width / 2;
    float a = acc.width / 2;
    if (!acc.items.empty())
        if (const auto* g = std::get_if<MGlyphs>(&acc.items.front()); g && g->glyphs.size() == 1) {
            const std::uint32_t id = g->glyphs[0].id;
            const auto top =
                table ? table->top_accents.find(id) : std::unordered_map<std::uint32_t, float>::const_iterator{};
            if (table && top != table->top_accents.end())
                a = top->second * units(at);
            else if (auto ink = this->ink(face, id))
                a = (ink->x0 + ink->x1) / 2 * units(at);
        }
    float ax = b - a;
    if (acc.width > base.width && ax < 0) ax = (base.width - acc.width) / 2;
    const float ay = std::max(0.0f, base.ascent - k(kAccentBase, at, 0.45f));
    Box out;
    out.left = base.left, out.right = base.right, out.italic = base.italic;
    const float bw = base.width;
    out.put(std::move(base), 0, 0);
    out.put(std::move(acc), ax, ay);
    out.width = bw;
    return out;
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

std::optional<NumberSplit> split_number(const dm::Row& nodes) {
    std::size_t off = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const auto* r = std::get_if<dm::MRun>(&nodes[k].v);
        if (!r) {
            ++off;
            continue;
        }
        const std::size_t at = r->lit ? std::string::npos : r->text.find('#');
        if (at == std::string::npos) {
            off += base::utf8::count_chars(r->text);
            continue;
        }
        auto part = [&](std::string text) {
            dm::MRun p = *r;
            p.text = std::move(text);
            p.lit = false;
            return dm::MNode{std::move(p)};
        };
        NumberSplit out;
        out.body.assign(nodes.begin(), nodes.begin() + std::ptrdiff_t(k));
        if (at > 0) out.body.push_back(part(r->text.substr(0, at)));
        if (at + 1 < r->text.size()) out.number.push_back(part(r->text.substr(at + 1)));
        out.number.insert(out.number.end(), nodes.begin() + std::ptrdiff_t(k) + 1, nodes.end());
        out.mark = off + base::utf8::count_chars(std::string_view(r->text).substr(0, at));
        return out;
    }
    return std::nullopt;
}

std::optional<doc::math_edit::MathPos> MathLayout::hit(float x, float y) const {
    if (slots.empty()) return std::nullopt;
    const Slot* best = &slots.front();
    if (slots.size() > 1) {
        float best_score = 0;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            const float top = s.y + s.a, bottom = s.y - s.d;
            const float dv = y > top ? y - top : y < bottom ? bottom - y : 0.0f;
            const float tolerance = dv == 0 ? 0.05f * std::max(s.a + s.d, 0.1f) : 0.0f;
            float score = 3 * dv + std::abs(s.x - x) + tolerance;
            if (std::isnan(score)) score = std::numeric_limits<float>::infinity();
            if (i == 0 || score < best_score) best = &s, best_score = score;
        }
    }
    return doc::math_edit::MathPos{best->path, best->off};
}

const Slot* MathLayout::slot(const std::vector<std::pair<std::size_t, std::size_t>>& path, std::size_t off) const {
    const Slot* near = nullptr;
    std::size_t distance = 0;
    for (const Slot& s : slots) {
        if (s.path != path) continue;
        if (s.off == off) return &s;
        const std::size_t dd = s.off > off ? s.off - off : off - s.off;
        if (!near || dd < distance) near = &s, distance = dd;
    }
    return near;
}

MathLayout layout_equation(const doc::math::Math& tree, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool display, float width, const doc::math::MathProps& props, std::uint32_t eq_base) {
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
    const Style st{display, false, false, 0};
    dm::Row nodes = tree.nodes;
    if (nodes.empty() && !linear.empty() && !tree.linear)  // no tree: the one the linear text spells
        nodes = doc::math_linear::parse(linear);
    const float W = std::isfinite(width) ? std::clamp(width, 0.0f, 100000.0f) : 0.0f;
    const auto* arr = nodes.size() == 1 ? std::get_if<dm::EqArr>(&nodes.front().v) : nullptr;
    const bool numbers = display && arr &&
                         std::any_of(arr->rows.begin(),
                                     arr->rows.begin() + std::ptrdiff_t(std::min<std::size_t>(arr->rows.size(), 1000)),
                                     [](const dm::Row& r) { return split_number(r).has_value(); });
    if (numbers) {
        b = c.numbered(*arr, W, eq_base);
    } else if (!nodes.empty()) {
        std::vector<Box> list = c.atoms(nodes, st, 0, 0);
        bool wrap = false;
        float total = 0;
        if (list.size() >= 2) {
            const std::vector<float> gap = c.gaps(list, st);
            for (std::size_t i = 0; i < list.size(); ++i) total += list[i].width + gap[i];
        }
        if (display && list.size() >= 2)
            wrap = total > W + 0.01f || std::any_of(list.begin() + 1, list.end(), [](const Box& a) { return a.brk; });
        if (!display && list.size() >= 2 && total > W + 0.01f) {
            // An inline equation wider than a whole line would run past the margin: it is set
            // as lines, broken at its operators and, where a stretch alone is too wide, between
            // its atoms, each line starting at the left.
            dm::MathProps inline_props = props;
            inline_props.wrapIndent = 0;
            inline_props.wrapRight = false;
            b = c.wrapped(std::move(list), st, W, inline_props, true);
        } else if (wrap) {
            b = c.wrapped(std::move(list), st, W, props);
        } else {
            b = list.empty() ? Box{} : c.compose(list, st);
            fill(b, {}, c.size);
        }
    } else {
        // An empty equation shows a grey hint in the run's font while it is edited.
        auto face = fontsvc::resolve(rc.font, false, false);
        const std::string_view hint = "Type an equation";
        std::u32string chars(hint.begin(), hint.end());
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (std::size_t i = 0; i < hint.size(); ++i) ranges.emplace_back(i, i + 1);
        b = c.shaped(face.face, chars, hint, ranges, c.size, 0, Rgb{128, 128, 128}, face.synth_bold, face.synth_italic);
        for (auto& it : b.items) std::visit([](auto& i) { i.screen_only = true; }, it);
        b.slots = {Slot{{}, 0, 0, 0, 0, 0}};
        fill(b, {}, c.size);
    }
    // A slot no builder gave a height gets that of the text.
    for (auto& sl : b.slots)
        if (sl.a <= 0 && sl.d <= 0) sl.a = 0.75f * c.size, sl.d = 0.25f * c.size;
    MathLayout ml;
    ml.slots = std::move(b.slots);
    ml.items = std::move(b.items);
    ml.width = std::max(finite_or_zero(b.width), 0.0f);
    ml.ascent = std::max(finite_or_zero(b.ascent), 0.0f);
    ml.descent = std::max(finite_or_zero(b.descent), 0.0f);
    return ml;
}

}  // namespace quirewell::layout::math
