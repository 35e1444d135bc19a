/*
 * Turns runs of paragraph text with resolved character properties into glyphs and clusters.
 * `shape_with` cuts a text into segments of one face, size class and direction, gets a style index
 * for each from `style`, shapes it, and appends clusters that carry paragraph offsets.
 * `shape_atomic` calls it and folds the new clusters into a single one; `shape_overstruck` folds
 * several such clusters over one another. They share `styles`, `glyphs`, `clusters` and `shown`,
 * which refer to each other by index: the folding methods cut back just the tail they added to
 * `clusters` and `shown`, and leave the glyphs where they are. `bidi_levels` must be filled before
 * a call that asks for directions.
 */
#include "layout/para/builder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>

#include <unicode/uchar.h>

#include "base/ascii.hpp"
#include "base/control_char.hpp"
#include "base/siphash.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/cluster.hpp"
#include "doc/text/code_ranges.hpp"
#include "doc/text/symbol_fonts.hpp"
#include "doc/text/unicode.hpp"
#include "layout/kinsoku/kinsoku_internal.hpp"
#include "layout/para/chars.hpp"
#include "layout/para/face_internal.hpp"

namespace quirewell::layout::para {
namespace {

using doc::resolve::ResolvedChar;

// Characters that take the run's complex-script properties, the record `complex()` gives: Hebrew,
// Arabic and their neighbours, the Indic scripts, Thai and Lao, the presentation forms, and the
// right-to-left blocks of the supplementary plane.
constexpr doc::CodeRange kComplex[] = {{0x0590, 0x08FF}, {0x0900, 0x0EFF},   {0xFB1D, 0xFDFF},
                                       {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}};
// Kept apart from `is_ea`: Hangul is tested for the run's East Asian face, but the list for the
// shared East Asian fallback is gathered with `is_ea` alone.
constexpr doc::CodeRange kHangul[] = {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xAC00, 0xD7AF}};

// The first comparison spares Latin, Greek and Cyrillic text the range search.
bool is_complex(char32_t c) { return c >= 0x0590 && doc::in_ranges(c, kComplex); }
// Asked for every character: the characters below the East Asian blocks are told here.
bool is_ea(char32_t c) { return c >= 0x2E80 && kinsoku::is_east_asian(c); }
bool is_hangul(char32_t c) { return c >= 0x1100 && doc::in_ranges(c, kHangul); }
bool is_digit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669); }
// Characters that leave the digit context as it is: digits of three sets, the Arabic decimal and
// thousands separators, tab and space. U+06F0 to U+06F9 count here but not in `is_digit`, so they
// are passed over and not converted.
bool is_digit_neutral(char32_t c) {
    return is_digit(c) || (c >= 0x6F0 && c <= 0x6F9) || c == 0x66B || c == 0x66C || c == 0x09 || c == 0x20;
}
using base::is_control;
// A non-spacing mark or boundary-neutral character other than a control: it keeps the face of
// the character before it. Below U+0300 only the soft hyphen is one.
bool is_mark_like(char32_t c) {
    if (c < 0x300) return c == 0xAD;
    // In these blocks U+0483 to U+0489 are the marks, so ordinary Greek and Cyrillic letters need
    // no ICU lookup.
    if (c >= 0x370 && c < 0x530) return c >= 0x483 && c <= 0x489;  // Greek, Cyrillic
    auto bc = u_charDirection(static_cast<UChar32>(c));
    return bc == U_DIR_NON_SPACING_MARK || bc == U_BOUNDARY_NEUTRAL;
}
bool is_lowercase_letter(char32_t c) {
    if (c >= 'a' && c <= 'z') return true;
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

// Arabic-Indic digits lie 0x630 above the ASCII ones: '3' (0x33) becomes U+0663. It works both
// ways: unless Hindi digits apply, U+0663 in the text comes back as '3', also in context mode
// outside an Arabic context.
char32_t numeral(char32_t c, NumeralMode mode, bool arabic_context) {
    bool hindi = mode == NumeralMode::hindi || (mode == NumeralMode::context && arabic_context);
    if (hindi && c >= '0' && c <= '9') return c + 0x630;
    if (!hindi && c >= 0x660 && c <= 0x669) return c - 0x630;
    return c;
}

// Full capitals win over small capitals; small capitals change lowercase letters alone, so a real
// capital keeps its full size.
bool capitalised(const ResolvedChar& rc, char32_t c) {
    if (rc.caps) return true;
    return rc.smallCaps && is_lowercase_letter(c);
}

// One character for one. Where the upper case has several characters, as "SS" for "ß", the rest is
// lost here, so `shape_with` first rewrites such text with `append_upper`.
char32_t first_upper(char32_t c) {
    std::string u;
    doc::unicode::append_upper(u, c);
    if (u.empty()) return c;
    return base::utf8::decode(u, 0).cp;
}

// More than 1 means that a character-for-character map cannot show the capitals.
std::size_t upper_len_chars(char32_t c) {
    std::string u;
    doc::unicode::append_upper(u, c);
    return base::utf8::count_chars(u);
}

// 0xFF occurs in no UTF-8 text, so it marks the string's end: "ab" then "c" does not hash as "a"
// then "bc".
void hash_str(base::SipHasher13& h, std::string_view s) {
    h.write(s);
    unsigned char ff = 0xFF;
    h.write(&ff, 1);
}
// Hashes the raw bytes, so T must have no padding and equal values must have equal bytes.
template <class T>
void hash_pod(base::SipHasher13& h, const T& v) {
    h.write(&v, sizeof v);
}
// The leading byte keeps an absent value apart from a present zero.
template <class T>
void hash_opt(base::SipHasher13& h, const std::optional<T>& v) {
    unsigned char has = v ? 1 : 0;
    h.write(&has, 1);
    if (v) hash_pod(h, *v);
}

// What neighbouring characters must share to be shaped together. An empty `face` means the own
// face of the properties in use, the complex ones when `complex` is set. `rtl` is 0 or 1 once set;
// 2 stands for not yet set.
struct SegKey {
    std::optional<FaceRef> face;
    bool small = false;
    bool complex = false;
    std::uint8_t rtl = 2;
    bool same_face(const std::optional<FaceRef>& o) const { return (!face && !o) || (face && o && face->id == o->id); }
};

// Byte offsets within the text given to `shape_with`, not within the paragraph; `end` is
// exclusive.
struct Segment {
    std::size_t start = 0;
    std::size_t end = 0;
    SegKey key;
};

}  // namespace

namespace {

// The shift binds tighter than `^`: the first draw fills the upper 32 bits, the second the lower.
std::uint64_t random_seed() {
    std::random_device device;
    return std::uint64_t(device()) << 32 ^ device();
}

// Drawn once per process, so hash values differ from run to run and nothing may depend on them or
// on an order that follows from them.
const std::uint64_t kStyleKeySeed = random_seed();

}  // namespace

std::size_t Builder::KeyHash::operator()(std::uint64_t key) const noexcept {
    // The finaliser of SplitMix64 over the seeded key.
    std::uint64_t x = key ^ kStyleKeySeed;
    // Each of these steps can be undone, so two different keys do not mix to the same 64-bit
    // value.
    x = (x ^ x >> 30) * 0xBF58476D1CE4E5B9u;
    x = (x ^ x >> 27) * 0x94D049BB133111EBu;
    return static_cast<std::size_t>(x ^ x >> 31);
}

// The character to draw for `c` in a symbol font: first what the font's own face covers, then the
// font's table of Unicode equivalents, and `c` itself when neither has an answer.
char32_t SymbolRun::show(char32_t c) const {
    if (own) {
        if (fontsvc::covers(face, c)) return c;
        // Symbol fonts often keep their glyphs in the private area from U+F000: 'A' (0x41) is then
        // found at U+F041.
        if (c >= 0x20 && c <= 0xFF && fontsvc::covers(face, c + 0xF000)) return c + 0xF000;
    }
    const auto* table = doc::symbol_fonts::table(font);
    if (!table) return c;
    char32_t code;
    if (c >= 0xF020 && c <= 0xF0FF)
        code = c - 0xF000;
    else if (c >= 0x20 && c <= 0xFF && c != 0xAD)
        code = c;
    else
        return c;
    // The table starts at code 0x20, so both 'A' and U+F041 read entry 0x21. It needs 224 entries,
    // as codes run up to 0xFF.
    char32_t entry = (*table)[code - 0x20];
    if (entry == 0 || entry > 0x10FFFF || (entry >= 0xD800 && entry <= 0xDFFF)) return c;
    // These three shapes have a more common look-alike. It is taken only if neither this face nor
    // a fallback has the exact one; if the look-alike cannot be shown either, the exact one is
    // returned.
    char32_t similar = entry == 0x25FC ? 0x25A0 : entry == 0x26AB ? 0x25CF : entry == 0x2B9A ? 0x27A2 : 0;
    if (!similar) return entry;
    auto shown = [&](char32_t ch) {
        return fontsvc::covers(face, ch) || fontsvc::fallback_styled(ch, face.id, false, false).has_value();
    };
    if (shown(entry)) return entry;
    if (shown(similar)) return similar;
    return entry;
}

char32_t caps_char(const ResolvedChar& rc, char32_t c) { return capitalised(rc, c) ? first_upper(c) : c; }

// Unlike `caps_char`, this keeps the whole upper case, so one character may append several.
void push_caps(const ResolvedChar& rc, char32_t c, std::string& out) {
    if (capitalised(rc, c))
        doc::unicode::append_upper(out, c);
    else
        base::utf8::append(out, c);
}

// Names outside the document's roman list pass through unchanged; the comparison ignores ASCII
// case. The tests run from the exact family to looser matches, and Cambria is the last resort.
std::string lookup_family(std::span<const std::string> roman_fonts, std::string_view name) {
    bool roman = std::any_of(roman_fonts.begin(), roman_fonts.end(),
                             [&](const std::string& f) { return base::ascii_iequal(f, name); });
    if (!roman) return std::string(name);
    if (fontsvc::has_family(name)) return std::string(name);
    // An installed base family is reason enough to keep the name, but the full name is returned
    // and turning it into a face is left to the resolver.
    if (fontsvc::has_family(fontsvc::charset_base_family(name))) return std::string(name);
    // Font selection already shows a missing Times New Roman or Garamond in a serif of its own
    // class (metric-compatible where one is installed); only names it would hand to the sans
    // list become Cambria. Turned into Cambria, a Times New Roman document takes Cambria's
    // wider metrics throughout (bug65649.docx: 209 pages where the writer's count is 180).
    if (fontsvc::has_class_stand_in(name)) return std::string(name);
    return "Cambria";
}

// The run's main and complex fonts pass through the roman substitution here; the East Asian font
// is resolved directly in `shape_with`.
fontsvc::Resolved Builder::font_face(std::string_view font, bool bold, bool italic) {
    return fontsvc::resolve(lookup_family(env.doc->settings.romanFonts, font), bold, italic);
}

// Finds or adds the style for these properties and returns its index in `styles`. An empty `face`
// means the face the font resolves to. The hash merely narrows the search: a match also needs the
// same `small`, the same face id and an equal record, so properties left out of the hash, such as
// `position`, are left to that comparison.
std::uint32_t Builder::style(const RcRef& rc, std::optional<FaceRef> face, bool small) {
    const ResolvedChar& r = *rc;
    auto resolved = font_face(r.font, r.bold, r.italic);
    FaceRef f = face ? *face : resolved.face;
    base::SipHasher13 h;
    hash_pod(h, f.id);
    hash_pod(h, small);
    hash_str(h, r.font);
    hash_pod(h, std::bit_cast<std::uint32_t>(r.size));
    hash_pod(h, r.bold);
    hash_pod(h, r.italic);
    hash_opt(h, r.color.rgb);
    hash_opt(h, r.highlight);
    hash_opt(h, r.shading);
    hash_opt(h, r.underlineColor);
    hash_pod(h, r.strike);
    hash_pod(h, r.doubleStrike);
    hash_str(h, r.link.value_or(""));
    hash_opt(h, r.ins);
    hash_opt(h, r.del);
    hash_pod(h, r.hidden);
    std::uint64_t key = h.finish();
    auto& list = style_index[key];
    std::size_t looked = 0;
    // Newest first, since neighbouring text tends to repeat a style, and at most 64 entries so
    // that a crowded bucket stays cheap. Past that limit an equal style is added again, so
    // different indices do not prove different looks.
    for (auto it = list.rbegin(); it != list.rend() && looked < 64; ++it, ++looked) {
        auto [idx, sm] = *it;
        if (sm != small || idx >= styles.size()) continue;
        const StyleRun& s = styles[idx];
        if (s.face.id != f.id) continue;
        if (base::Shared<ResolvedChar>::ptr_eq(s.rc, rc) || *s.rc == r) return idx;
    }
    // Made with its record: a style made without one would make a default record first.
    StyleRun run{.face = f, .rc = rc};
    // The reductions multiply: a superscript small capital at size 10 is drawn at 10 * 0.65 * 0.8
    // = 5.2.
    float size = r.size;
    if (r.vertAlign != doc::props::VertAlign::baseline) size *= 0.65f;
    if (small) size *= 0.8f;
    run.size = size;
    auto [asc, desc] = fontsvc::line_metrics(f);
    // Font units to text size; the lower bound of 1 keeps a face with `upem` 0 from dividing by
    // zero.
    double k = static_cast<double>(size) / std::max(f.upem, 1.0);
    run.ascent = static_cast<float>(asc * k);
    run.descent = static_cast<float>(desc * k);
    // A face handed in was not resolved from this font, so whether bold or italic must be imitated
    // is judged from the face itself.
    if (face) {
        run.synth_bold = r.bold && f.weight < 600;
        run.synth_italic = r.italic && !f.italic;
    } else {
        run.synth_bold = resolved.synth_bold;
        run.synth_italic = resolved.synth_italic;
    }
    // Positive is up. The offsets use the full size, not the reduced one: at size 10 a superscript
    // rises by 3.3 and a subscript sinks by 1.4.
    run.shift = r.position;
    if (r.vertAlign == doc::props::VertAlign::superscript) run.shift += 0.33f * r.size;
    if (r.vertAlign == doc::props::VertAlign::subscript) run.shift -= 0.14f * r.size;
    auto idx = static_cast<std::uint32_t>(styles.size());
    styles.push_back(std::move(run));
    list.emplace_back(idx, small);
    return idx;
}

// Shapes `text`, whose first byte lies at paragraph offset `offset`, and appends its glyphs and
// clusters. It collects the characters, picks the candidate faces, cuts the text into segments,
// then shapes each segment. With `bidi` false the levels are not read. Empty text adds nothing.
void Builder::shape_with(std::string_view text, std::size_t offset, const RcRef& rc, bool bidi) {
    if (text.empty()) return;
    const ResolvedChar& r = *rc;

    // Characters with their byte offsets (the lists of this thread's last segment, for their
    // room: nothing this function calls shapes again).
    struct Ch {
        std::size_t at;
        char32_t cp;
    };
    thread_local std::vector<Ch> chars;
    chars.clear();
    chars.reserve(text.size());
    bool has_complex = false, has_ea = false;
    for (std::size_t i = 0; i < text.size();) {
        auto d = next_char(text, i);
        chars.push_back({i, d.cp});
        // 0x590 is where the complex ranges begin and lies below all East Asian ones, so most
        // European text skips these tests.
        if (d.cp >= 0x590) {
            has_complex = has_complex || is_complex(d.cp);
            has_ea = has_ea || is_ea(d.cp) || is_hangul(d.cp);
        }
        // At least one byte, so that a decode of length 0 cannot stall the loop.
        i += std::max<std::size_t>(d.len, 1);
    }

    std::optional<RcRef> complex_props;
    if (r.rtl || r.cs || has_complex) complex_props = RcRef(r.complex());
    auto base = font_face(r.font, r.bold, r.italic);
    std::optional<SymbolRun> symbol;
    if (doc::symbol_fonts::table(r.font)) symbol = SymbolRun{r.font, base.face, !base.substitute};
    std::optional<FaceRef> complex_face;
    if (complex_props) {
        const ResolvedChar& c = **complex_props;
        complex_face = font_face(c.font, c.bold, c.italic).face;
    }
    std::optional<FaceRef> ea_face;
    if (r.fontEa && !base::ascii_iequal(*r.fontEa, r.font) && has_ea) {
        auto e = fontsvc::resolve(*r.fontEa, r.bold, r.italic);
        if (!e.substitute) ea_face = e.face;
    }
    std::optional<FaceRef> ea_fallback;
    {
        std::vector<char32_t> need;
        for (const Ch& c : chars)
            if (is_ea(c.cp) && !fontsvc::covers(base.face, c.cp) && !base::is_white_space(c.cp) && !is_control(c.cp) &&
                c.cp != 0xAD)
                need.push_back(c.cp);
        // Once set it stays set for later calls, and it is set even if no fallback face is found.
        ea_fallback_used = ea_fallback_used || !need.empty();
        // The stand-in for a missing Gothic (sans) face is a Gothic one: the first face with the
        // characters is as often a Mincho (serif) one, which shows a sans-serif text as serif
        // in other metrics (foreignElementSplit.odt: 3 pages where the writer's count is 2).
        if (!need.empty())
            ea_fallback = fontsvc::fallback_for_east_asian(need, base.face.id, r.bold, r.italic,
                                                           fontsvc::gothic_design(r.fontEa ? *r.fontEa : r.font));
    }
    const bool directions = bidi && !bidi_levels.empty();
    // Levels are kept per paragraph byte, hence the added `offset`. An odd level is right to left;
    // bytes past the end count as left to right.
    auto dir_at = [&](std::size_t i) -> std::uint8_t {
        if (!directions) return 0;
        std::size_t p = offset + i;
        return p < bidi_levels.size() ? (bidi_levels[p] & 1) : 0;
    };
    // A digit stands in an Arabic context if its own level is odd or the nearest character before
    // or after it that is not neutral has an odd level. The neighbours matter because digits after
    // right-to-left letters usually get an even level.
    std::vector<bool> digit_ctx;
    if (directions && env.numerals == NumeralMode::context) {
        digit_ctx.assign(text.size(), false);
        bool run = false;
        for (const Ch& c : chars) {
            bool odd = dir_at(c.at) == 1;
            if (is_digit_neutral(c.cp)) {
                if (is_digit(c.cp) && (odd || run)) digit_ctx[c.at] = true;
            } else {
                run = odd;
            }
        }
        // The backward pass catches digits that come first: in "12 " followed by Arabic letters
        // the forward pass marks neither digit, this one both. `run` starts false each way, so
        // text outside this call has no say.
        run = false;
        for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
            bool odd = dir_at(it->at) == 1;
            if (is_digit_neutral(it->cp)) {
                if (is_digit(it->cp) && run) digit_ctx[it->at] = true;
            } else {
                run = odd;
            }
        }
    }
    // Outside context mode, or without levels, `digit_ctx` is empty and the direction decides
    // alone.
    auto arabic_ctx = [&](std::size_t i, std::uint8_t d) {
        if (!digit_ctx.empty()) return i < digit_ctx.size() && digit_ctx[i];
        return d == 1;
    };

    // Which ASCII characters the base face covers, looked up once each (-1: not yet).
    std::array<std::int8_t, 128> base_ascii;
    base_ascii.fill(-1);
    auto base_covers = [&](char32_t x) {
        if (x >= 0x80) return fontsvc::covers(base.face, x);
        std::int8_t& k = base_ascii[x];
        if (k < 0) k = fontsvc::covers(base.face, x) ? 1 : 0;
        return k != 0;
    };

    // Faces and segments.
    thread_local std::vector<Segment> segs;
    segs.clear();
    for (const Ch& ch : chars) {
        char32_t c = symbol ? symbol->show(ch.cp) : ch.cp;
        std::uint8_t d = dir_at(ch.at);
        // The face must cover the digit that will be drawn, not the one in the text, so the choice
        // below tests `x`.
        char32_t x = is_digit(c) ? numeral(c, env.numerals, arabic_ctx(ch.at, d)) : c;
        SegKey key;
        key.rtl = d;
        bool mark = is_mark_like(c);
        // A mark must be shaped together with its base letter, so it takes over that face without
        // a coverage test. Its direction can still start a new segment. A mark that opens the text
        // is handled like other characters.
        if (mark && !segs.empty()) {
            key.face = segs.back().key.face;
            key.complex = segs.back().key.complex;
        } else {
            std::optional<FaceRef> candidate;
            bool decided = false, base_candidate = false;
            if (complex_props && (r.rtl || r.cs || is_complex(x))) {
                key.complex = true;
                candidate = complex_face;
            } else if ((is_ea(c) || is_hangul(c)) && ea_face && fontsvc::covers(*ea_face, c)) {
                key.face = ea_face;
                decided = true;
            } else {
                candidate = base.face;
                base_candidate = true;
            }
            if (!decided && candidate && !(base_candidate ? base_covers(x) : fontsvc::covers(*candidate, x))) {
                // A blank the face lacks stays in that face: a fallback for it would split the
                // text and change the line height for nothing visible.
                bool blank = (x >= 0x09 && x <= 0x0D) || base::is_white_space(x) || is_control(x) || x == 0xAD;
                if (!blank) {
                    // The face of the segment before comes first, as it keeps the text in one
                    // piece. If no fallback has the character, `key.face` stays empty and the
                    // run's own face is used.
                    if (!segs.empty() && segs.back().key.face && fontsvc::covers(*segs.back().key.face, x))
                        key.face = segs.back().key.face;
                    else if (!key.complex && ea_fallback && is_ea(c))
                        key.face = ea_fallback;
                    else {
                        bool b = key.complex ? r.boldCs : r.bold, it = key.complex ? r.italicCs : r.italic;
                        key.face = fontsvc::fallback_styled(x, candidate->id, b, it);
                    }
                }
            }
        }
        // Small capitals split words by size: "Abc" gives "A" at full size and "bc" as a reduced
        // segment.
        key.small = r.smallCaps && !r.caps && is_lowercase_letter(c);
        if (!segs.empty() && segs.back().key.same_face(key.face) && segs.back().key.small == key.small &&
            segs.back().key.complex == key.complex && segs.back().key.rtl == key.rtl)
            continue;
        // A segment ends where the next one starts, so the segments cover the text without gaps.
        if (!segs.empty()) segs.back().end = ch.at;
        segs.push_back({ch.at, text.size(), key});
    }
    if (!segs.empty()) segs.back().end = text.size();

    for (const Segment& seg : segs) {
        const RcRef& P = seg.key.complex && complex_props ? *complex_props : rc;
        std::uint32_t si = style(P, seg.key.face, seg.key.small);
        // A reference into `styles`, which the next call of `style` may move: it must not be used
        // past such a call.
        const StyleRun& R = styles[si];
        const FaceRef face = R.face;
        const float size = R.size;
        const bool cap = seg.key.small || P->caps;
        std::string_view stext = text.substr(seg.start, seg.end - seg.start);

        // The text is rewritten only if a capital needs more characters or a digit changes;
        // otherwise the shaper's character map does the work and offsets stay as they are.
        bool expand = false, digits = false;
        for (std::size_t i = 0; i < stext.size();) {
            auto d = next_char(stext, i);
            if (!symbol && cap && upper_len_chars(d.cp) > 1) expand = true;
            if (is_digit(d.cp)) {
                std::uint8_t dd = seg.key.rtl == 1 ? 1 : 0;
                if (numeral(d.cp, env.numerals, arabic_ctx(seg.start + i, dd)) != d.cp) digits = true;
            }
            i += std::max<std::size_t>(d.len, 1);
        }
        std::string mapped;
        // Rewriting shifts offsets: "a1" shown with a Hindi digit has 3 bytes, and the pairs are
        // (0,0), (1,1) and the closing (3,2).
        std::vector<std::pair<std::size_t, std::size_t>> offs;  // (mapped offset, segment offset)
        if (expand || digits) {
            for (std::size_t i = 0; i < stext.size();) {
                auto d = next_char(stext, i);
                offs.emplace_back(mapped.size(), i);
                char32_t c = d.cp;
                if (is_digit(c)) c = numeral(c, env.numerals, arabic_ctx(seg.start + i, seg.key.rtl == 1 ? 1 : 0));
                if (expand)
                    doc::unicode::append_upper(mapped, c);
                else
                    base::utf8::append(mapped, c);
                i += std::max<std::size_t>(d.len, 1);
            }
            offs.emplace_back(mapped.size(), stext.size());
        }
        const bool is_mapped = expand || digits;
        std::string_view shaped = is_mapped ? std::string_view(mapped) : stext;

        fontsvc::Feature kern_off{{'k', 'e', 'r', 'n'}, 0};
        std::span<const fontsvc::Feature> features;
        // `kern` is the smallest size that is kerned, and 0 turns kerning off. The feature list
        // can only switch it off; an empty list leaves the shaper's default.
        if (!(P->kern > 0 && P->size >= P->kern)) features = std::span(&kern_off, 1);
        auto map = [&](char32_t c) -> char32_t {
            // A character the symbol font shows as another is shown so, never capitalised; one it
            // leaves as it is takes capitals like any other text.
            if (symbol) {
                char32_t s = symbol->show(c);
                if (s != c) return s;
            }
            if (cap) return first_upper(c);
            return c;
        };
        // Text is shaped in its run's language (the East Asian one in the East Asian face): a
        // text shaped without one takes the shaper's default, the language of the machine's
        // locale, and so shows another language's forms of its letters (Serbian italic, Turkish
        // dotted i, Japanese and Chinese forms of one ideograph) that change from one machine
        // to another.
        std::string_view lang = P->lang ? std::string_view(*P->lang) : std::string_view();
        const bool in_ea_face =
            seg.key.face && !seg.key.complex &&
            ((ea_face && seg.key.face->id == ea_face->id) || (ea_fallback && seg.key.face->id == ea_fallback->id));
        if (in_ea_face && P->langEa) lang = *P->langEa;
        // Tells the shaper which character map is in force. A symbol run's map depends on its font
        // and face, so it cannot share a key with the plain or the upper-case map.
        const std::uint8_t map_key = symbol ? fontsvc::kUncachedMap : cap ? fontsvc::kUpperMap : fontsvc::kNoMap;
        // Without levels a paragraph whose text was looked at has no right-to-left character.
        std::optional<bool> rtl;
        // Left empty when `bidi` is false, as from `shape_atomic`: that text need not be the
        // paragraph's own, so the paragraph's levels say nothing about it.
        if (directions)
            rtl = seg.key.rtl == 1;
        else if (bidi)
            rtl = false;
        fontsvc::shape_words(face, shaped, features, map, map_key, rtl, lang, shaped_);
        const auto& sg = shaped_.glyphs;
        auto& starts = shaped_.starts;
        // `k` turns font units into text size, `hs` is the horizontal scale and leaves heights
        // alone. An advance of 500 at size 12, `upem` 1000 and scale 150 gives 500 * 0.012 * 1.5 =
        // 9.
        const float k = static_cast<float>(size / std::max(face.upem, 1.0));
        const float hs = P->scale / 100.0f;

        if (expand) {
            // Drops starts that fall inside one source character: "ß" shaped as "SS" has starts 0
            // and 1, but 1 is no mapped offset in `offs`, so both letters form one cluster.
            std::erase_if(starts, [&](std::size_t s) {
                return !std::binary_search(offs.begin(), offs.end(), std::pair<std::size_t, std::size_t>(s, 0),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
            });
        }
        // An offset between two mapped characters goes up to the next one's source offset.
        auto to_seg = [&](std::size_t m) -> std::size_t {
            auto it =
                std::lower_bound(offs.begin(), offs.end(), m, [](const auto& e, std::size_t v) { return e.first < v; });
            return it == offs.end() ? stext.size() : it->second;
        };
        // `gi` runs through the glyphs once and does not go back, so they must come in the order
        // of `starts`.
        std::size_t gi = 0;
        for (std::size_t ci = 0; ci < starts.size(); ++ci) {
            std::size_t s = starts[ci];
            std::size_t n = ci + 1 < starts.size() ? starts[ci + 1] : shaped.size();
            auto g0 = static_cast<std::uint32_t>(glyphs.size());
            float pen = 0;
            while (gi < sg.size() && sg[gi].cluster < n) {
                const auto& g = sg[gi++];
                // Glyph positions count from the left edge of their own cluster, which is why
                // `shape_atomic` has to move them when it joins clusters.
                glyphs.push_back(
                    {g.glyph_id, pen + static_cast<float>(g.x_offset) * k * hs, static_cast<float>(g.y_offset) * k});
                pen += static_cast<float>(g.x_advance) * k * hs;
            }
            char32_t first = next_char(shaped, s).cp;
            Cluster& cl = clusters.emplace_back();  // built in place: a copy of 48 bytes stalls
            cl.kind = first == 0x20 || first == 0x3000 ? ClKind::Space : first == 0xAD ? ClKind::Marker : ClKind::Text;
            // Letter spacing is added once per cluster, however many glyphs it has.
            cl.adv = pen + P->spacing;
            cl.g0 = g0;
            cl.g1 = static_cast<std::uint32_t>(glyphs.size());
            // A soft hyphen takes no room and shows nothing: its glyphs stay in `glyphs`, but its
            // range is empty.
            if (cl.kind == ClKind::Marker) {
                cl.adv = 0;
                cl.g1 = g0;
            }
            std::string_view ct = shaped.substr(s, n - s);
            cl.dot = ct == "." || ct == ",";
            std::size_t a = s, b = n;
            if (is_mapped) {
                a = to_seg(s);
                b = to_seg(n);
                if (a > b) std::swap(a, b);
            }
            // Three offsets add up: that of the text in the paragraph, the segment in the text,
            // and the cluster in the segment.
            cl.start = offset + seg.start + a;
            cl.end = offset + seg.start + b;
            cl.style = si;
        }
    }
    // The room a long text needed is not kept for the next.
    constexpr std::size_t kKept = std::size_t{1} << 16;
    if (chars.capacity() > kKept) chars = {};
    if (segs.capacity() > kKept) segs = {};
}

// Shows `text` as one unbreakable cluster that stands for paragraph bytes `start` to `end`. The
// two lengths may differ, so the text itself is kept in `shown`, with ranges counted from its own
// start.
void Builder::shape_atomic(std::string_view text, std::size_t start, std::size_t end, const RcRef& rc, bool own_face) {
    const std::size_t n0 = clusters.size();
    shape_with(text, start, rc, false);
    std::vector<Cluster> taken(clusters.begin() + static_cast<std::ptrdiff_t>(n0), clusters.end());
    clusters.resize(n0);
    Cluster out;
    out.start = start;
    out.end = end;
    // Empty text still leaves a cluster of no width, so that `start` to `end` is represented and
    // has a style.
    if (taken.empty()) {
        out.kind = ClKind::Marker;
        out.style = style(rc, std::nullopt, false);
        out.g0 = out.g1 = static_cast<std::uint32_t>(glyphs.size());
        clusters.push_back(out);
        return;
    }
    float sum = 0;
    std::vector<ByteRange> ranges;
    std::vector<std::uint32_t> glyph_styles;
    bool mixed = false;
    for (const Cluster& c : taken) {
        if (c.g1 > c.g0) {
            mixed = mixed || c.style != taken.front().style;
            glyph_styles.insert(glyph_styles.end(), c.g1 - c.g0, c.style);
        }
        // Moves the glyphs from their own cluster's edge to the joint one: after clusters of width
        // 5 and 6, a third one's glyphs move by 11.
        for (std::uint32_t g = c.g0; g < c.g1 && g < glyphs.size(); ++g) glyphs[g].dx += sum;
        std::size_t s = c.start > start ? c.start - start : 0;
        std::size_t e = c.end > start ? c.end - start : 0;
        // A cluster without glyphs has no range of its own, so its bytes go to the glyphs of the
        // cluster before it: each range with that same start is stretched.
        if (c.g0 == c.g1 && !ranges.empty()) {
            std::size_t last = ranges.back().first;
            for (auto it = ranges.rbegin(); it != ranges.rend() && it->first == last; ++it) it->second = e;
        }
        for (std::uint32_t g = c.g0; g < c.g1; ++g) ranges.emplace_back(s, e);
        sum += c.adv;
    }
    out.style = taken.front().style;
    if (own_face) {
        // The cluster takes the line metrics of the run's own face; glyphs another face gives
        // are drawn in it all the same.
        out.style = style(rc, std::nullopt, false);
        // Asked again, since the styles are now compared with the run's own and not with the first
        // cluster's.
        mixed =
            std::any_of(glyph_styles.begin(), glyph_styles.end(), [&](std::uint32_t gs) { return gs != out.style; });
    } else {
        // Glyphs from other faces (fallback for characters the first face lacks) make the line
        // as tall as they need: counted at 0, a field result or note mark in a taller face
        // would reach into the line above.
        for (std::uint32_t gs : glyph_styles)
            if (gs < styles.size()) {
                out.obj_h = std::max(out.obj_h, styles[gs].ascent);
                out.obj_d = std::max(out.obj_d, styles[gs].descent);
            }
    }
    // Each glyph keeps the style it was shaped in where faces mix: a glyph id is a face's own,
    // and drawn in the first face a fallback face's glyph shows another character.
    if (!mixed) glyph_styles.clear();
    // The entry names the cluster by the index it is about to get, so this must come before the
    // cluster is appended.
    shown.push_back({clusters.size(), std::string(text), std::move(ranges), std::move(glyph_styles)});
    out.kind = ClKind::Text;
    out.adv = sum;
    out.g0 = taken.front().g0;
    out.g1 = taken.back().g1;
    clusters.push_back(out);
}

// Draws the texts on top of each other in one cluster and returns its index. The width is that of
// the widest text, at least `min_width`. `align` 0 sets the texts left, 1 in the middle, any other
// value right; `shift` is added to every glyph's height.
std::size_t Builder::shape_overstruck(std::span<const std::string> texts, std::size_t start, std::size_t end,
                                      const RcRef& rc, float min_width, float shift, int align) {
    const std::size_t n0 = clusters.size(), m0 = shown.size();
    for (const std::string& t : texts) shape_atomic(t, start, end, rc);
    std::vector<Cluster> taken(clusters.begin() + static_cast<std::ptrdiff_t>(n0), clusters.end());
    std::vector<Shown> parts(shown.begin() + static_cast<std::ptrdiff_t>(m0), shown.end());
    clusters.resize(n0);
    shown.resize(m0);
    float W = std::max(min_width, 0.0f);
    // `std::max` hands back a NaN given as its first argument, so the line above does not catch
    // it.
    if (std::isnan(W)) W = 0;
    for (const Cluster& c : taken)
        if (c.kind == ClKind::Text && !std::isnan(c.adv)) W = std::max(W, c.adv);
    std::string text;
    std::vector<ByteRange> ranges;
    std::vector<std::uint32_t> glyph_styles;
    auto g0 = static_cast<std::uint32_t>(glyphs.size()), g1 = g0;
    bool used = false;
    for (const Shown& e : parts) {
        if (e.cluster < n0 || e.cluster - n0 >= taken.size()) continue;
        const Cluster& c = taken[e.cluster - n0];
        // With W = 10 and a text 6 wide, `dx` is 0, 2 or 4.
        float dx = align == 0 ? 0 : align == 1 ? (W - c.adv) * 0.5f : W - c.adv;
        for (std::uint32_t g = c.g0; g < c.g1 && g < glyphs.size(); ++g) {
            glyphs[g].dx += dx;
            glyphs[g].dy += shift;
        }
        // The texts are joined into one string, so each part's ranges move by the length joined so
        // far.
        for (auto [a, b] : e.ranges) ranges.emplace_back(a + text.size(), b + text.size());
        // An empty list means that all glyphs have the cluster's style; it is written out here
        // because other parts may differ.
        if (e.styles.empty())
            glyph_styles.insert(glyph_styles.end(), c.g1 - c.g0, c.style);
        else
            glyph_styles.insert(glyph_styles.end(), e.styles.begin(), e.styles.end());
        text += e.text;
        // The first part replaces the empty starting range, later ones widen it.
        if (!used) {
            g0 = c.g0;
            g1 = c.g1;
            used = true;
        } else {
            g0 = std::min(g0, c.g0);
            g1 = std::max(g1, c.g1);
        }
    }
    std::uint32_t st = 0;
    auto first_text = std::find_if(taken.begin(), taken.end(), [](const Cluster& c) { return c.kind == ClKind::Text; });
    st = first_text != taken.end() ? first_text->style : style(rc, std::nullopt, false);
    std::size_t idx = clusters.size();
    // The list is kept only where styles differ, as in `shape_atomic`: empty stands for the
    // cluster's style throughout.
    if (std::all_of(glyph_styles.begin(), glyph_styles.end(), [&](std::uint32_t g) { return g == st; }))
        glyph_styles.clear();
    // If all texts were empty nothing is recorded, but the cluster is still added with its width.
    if (!text.empty()) shown.push_back({idx, std::move(text), std::move(ranges), std::move(glyph_styles)});
    Cluster out;
    out.start = start;
    out.end = end;
    out.adv = W;
    out.kind = ClKind::Text;
    out.style = st;
    out.g0 = g0;
    out.g1 = g1;
    clusters.push_back(out);
    return idx;
}

}  // namespace quirewell::layout::para
