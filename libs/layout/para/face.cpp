/*
 * Answers font questions for layout, from the choice of a face to its metrics, coverage, fallbacks
 * and shaped glyphs, using either the font library or a built-in measuring face that needs no
 * fonts. A process-wide switch decides which of the two a lookup such as resolve uses. After that
 * the reference itself decides: a null handle leads to the built-in measurements, whatever the
 * switch says by then. Lookups that recur often go through a per-thread memo.
 */
#include "layout/para/face.hpp"

#include <algorithm>
#include <atomic>

#include <unicode/uchar.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fonts/face.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"
#include "layout/para/face_internal.hpp"

namespace quirewell::layout::fontsvc {
namespace {

// Relaxed order is enough for this flag, as no other data is published through it.
std::atomic<bool> g_measuring{false};

// ---- the measuring face ----

constexpr std::uint32_t kMeasureFace = 1;

// Advances count in thousandths of an em, to match the 1000 units in the measuring face's
// reference: two Latin letters, a space and a Han character make 500 + 500 + 250 + 1000 = 2250.
std::int32_t advance_of(char32_t c) {
    if (c == U' ') return 250;
    auto gc = u_charType(static_cast<UChar32>(c));
    // Has to come before the width test: U+3099, a combining mark, is also East Asian wide and
    // would otherwise advance by 1000.
    if (gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK || gc == U_FORMAT_CHAR || gc == U_CONTROL_CHAR) return 0;
    auto w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    if (w == U_EA_WIDE || w == U_EA_FULLWIDTH) return 1000;
    return 500;
}

// Makes one glyph per code point, with the mapped character as its glyph id. A combining mark
// shares the cluster of the character before it, so "e", U+0301, "x" get the clusters 0, 0 and 3,
// which are byte offsets.
std::vector<ShapedGlyph> measure(std::string_view text, doc::FunctionRef<char32_t(char32_t)> map) {
    std::vector<ShapedGlyph> out;
    std::uint32_t cluster = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        char32_t c = map(d.cp);
        // Clusters follow the category of the source character, while the advance follows the
        // mapped one, so the mapping cannot change how marks are grouped.
        auto gc = u_charType(static_cast<UChar32>(d.cp));
        bool mark = gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK;
        if (!mark || out.empty()) cluster = static_cast<std::uint32_t>(i);
        out.push_back(ShapedGlyph{cluster, static_cast<std::uint32_t>(c), advance_of(c), 0, 0});
        // Moves on by at least one byte, so a decoded length of zero cannot loop forever.
        i += std::max<std::size_t>(d.len, 1);
    }
    return out;
}

// ---- the font library ----

FaceRef ref_of(const fonts::FaceRef& f) {
    // A missing face becomes a reference with a null handle, which later calls measure with the
    // built-in advances.
    if (!f) return FaceRef{1000, nullptr, 0, 400, false};
    // The units are kept at 1 or more, so dividing by them is possible. The handle is a plain
    // pointer that owns nothing and relies on the face staying alive.
    return FaceRef{std::max(f->units_per_em, 1.0), f.get(), f->id, f->weight, f->italic};
}

// Here a missing face gives no reference at all, so a failed fallback is not mistaken for the
// measuring face.
std::optional<FaceRef> ref_of(const fonts::FacePtr& p) {
    if (!p) return std::nullopt;
    return ref_of(fonts::FaceRef::of(p));
}

const fonts::FontFace* face_of(const FaceRef& f) { return static_cast<const fonts::FontFace*>(f.handle); }

// Answers by name asked for every style run: remembered per thread (at most 256) until the font
// database changes; faces live as long as the process.
template <class V, class F>
V remembered(std::string key, F compute) {
    // The type of the lambda is part of the instantiation, so each call site has a memo of its
    // own, and equal keys from different lookups do not meet.
    struct Memo {
        std::uint64_t generation = ~std::uint64_t{0};
        std::vector<std::pair<std::string, V>> found;
    };
    thread_local Memo memo;
    // Read before the computation: if the database changes meanwhile, the answer is stored under
    // the old generation and dropped by the next call.
    std::uint64_t gen = fonts::FontDb::global().generation();
    if (gen != memo.generation) {
        memo.found.clear();
        memo.generation = gen;
    }
    for (const auto& [k, v] : memo.found)
        if (k == key) return v;
    V v = compute();
    // Nothing is evicted when the memo is full; further answers are computed on each call until a
    // new generation clears it.
    if (memo.found.size() < 256) memo.found.emplace_back(std::move(key), v);
    return v;
}

}  // namespace

namespace detail {

// Lays out with the built-in measuring face instead of the font database (tests).
void use_measuring_face(bool on) { g_measuring.store(on, std::memory_order_relaxed); }

}  // namespace detail

using detail::use_measuring_face;
bool measuring_face() { return g_measuring.load(std::memory_order_relaxed); }

Resolved resolve(std::string_view name, bool bold, bool italic) {
    // The measuring face is upright with weight 400, so any bold or italic asked for is reported
    // as synthetic.
    if (measuring_face()) return Resolved{FaceRef{1000, nullptr, kMeasureFace, 400, false}, bold, italic, false};
    // The two style flags are always the key's last two bytes, so a name cannot run into them: "A"
    // in bold is "A", 1, 0.
    std::string key(name);
    key += bold ? '\1' : '\0';
    key += italic ? '\1' : '\0';
    return remembered<Resolved>(std::move(key), [&] {
        auto r = fonts::word::resolve(name, bold, italic);
        return Resolved{ref_of(r.face), r.synthetic_bold, r.synthetic_italic, r.substituted};
    });
}

std::string charset_base_family(std::string_view name) { return std::string(fonts::word::charset_base_family(name)); }

std::pair<double, double> line_metrics(const FaceRef& face) {
    if (const auto* f = face_of(face)) return fonts::word::line_metrics(*f);
    return {750.0, 250.0};
}

bool covers(const FaceRef& face, char32_t c) {
    if (const auto* f = face_of(face)) return f->covers(c);
    // The measuring face claims every character except U+FFFD, the replacement character.
    return c != 0xFFFD;
}

bool has_family(std::string_view name) {
    if (measuring_face()) return true;
    return remembered<bool>(std::string(name), [&] { return fonts::FontDb::global().has_family(name); });
}

bool has_class_stand_in(std::string_view name) {
    if (measuring_face()) return true;
    return remembered<bool>("\2" + std::string(name), [&] { return fonts::word::has_class_stand_in(name); });
}

std::optional<FaceRef> fallback_styled(char32_t c, std::uint32_t lacking, bool bold, bool italic) {
    if (measuring_face()) return std::nullopt;
    return ref_of(fonts::FontDb::global().fallback_styled(c, lacking, bold, italic));
}

// Judges by the family name alone: one of the words anywhere in it is enough, with ASCII case
// ignored.
bool gothic_design(std::string_view family) {
    const std::string lower = base::ascii_lower(family);
    for (std::string_view word : {"gothic", "sans", "hei", "meiryo", "dotum", "gulim", "\u30B4\u30B7\u30C3\u30AF",
                                  "\u9ED1", "\u9ED2", "\uACE0\uB515", "\uB3CB\uC6C0", "\uAD74\uB9BC"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::optional<FaceRef> fallback_for_east_asian(std::span<const char32_t> chars, std::uint32_t lacking, bool bold,
                                               bool italic, bool gothic) {
    if (measuring_face()) return std::nullopt;
    auto& db = fonts::FontDb::global();
    fonts::FacePtr found = db.fallback_for_east_asian(chars, lacking, bold, italic);
    // The database's choice stands when no Gothic design was asked for, when it is Gothic already,
    // or when nothing was found, which returns no face.
    if (!gothic || !found || gothic_design(found->family)) return ref_of(found);
    // A Gothic face name the machine lacks: the first loaded face of a Gothic design that has
    // every character, in the asked style when that face has it too.
    std::u32string set(chars.begin(), chars.end());
    // Sorting and removing repeats makes the key independent of order and count: B, A, B asks the
    // same question as A, B. Sorting comes first because unique drops only neighbouring
    // duplicates.
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    std::string key = "\3";
    key += bold ? '\1' : '\0';
    key += italic ? '\1' : '\0';
    key += std::to_string(lacking);
    for (char32_t c : set) base::utf8::append(key, c);
    return remembered<std::optional<FaceRef>>(std::move(key), [&]() -> std::optional<FaceRef> {
        // The null test is for the styled lookup below, which may find nothing. The id test keeps
        // the face that lacks the characters from being offered again.
        auto covers_all = [&](const fonts::FacePtr& f) {
            return f && f->id != lacking &&
                   std::all_of(set.begin(), set.end(), [&](char32_t c) { return f->covers(c); });
        };
        for (const auto& f : db.faces()) {
            if (!gothic_design(f->family) || !covers_all(f)) continue;
            if (bold || italic) {
                // The styled face is checked for itself, as it may cover fewer characters than the
                // family's first face; if it fails, that first face is used without the style.
                auto styled = db.find(f->family, bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic");
                if (covers_all(styled)) return ref_of(styled);
            }
            return ref_of(f);
        }
        // No Gothic face has every character, so the database's choice is used despite its design.
        return ref_of(found);
    });
}

std::vector<ShapedGlyph> shape(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                               doc::FunctionRef<char32_t(char32_t)> map, std::optional<bool> rtl,
                               std::string_view lang) {
    return shape_in(face, text, features, map, rtl, std::nullopt, lang);
}

namespace {

// Holds the features in the font library's form, without allocating for up to eight. The span
// points into the object's own storage, so the object must outlive every use of it, and a copy's
// span would still point into the original.
struct FontFeatures {
    fonts::Feature stack[8];
    std::vector<fonts::Feature> heap;
    std::span<const fonts::Feature> span;

    explicit FontFeatures(std::span<const Feature> features) {
        fonts::Feature* feats = stack;
        if (features.size() > std::size(stack)) {
            heap.resize(features.size());
            feats = heap.data();
        }
        for (std::size_t i = 0; i < features.size(); ++i) {
            // A tag is exactly four bytes, with no terminator.
            std::copy(features[i].tag, features[i].tag + 4, feats[i].tag.begin());
            feats[i].value = features[i].value;
        }
        span = std::span<const fonts::Feature>(feats, features.size());
    }
};

}  // namespace

std::vector<ShapedGlyph> shape_in(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                                  doc::FunctionRef<char32_t(char32_t)> map, std::optional<bool> rtl,
                                  std::optional<std::uint32_t> script, std::string_view lang) {
    const auto* f = face_of(face);
    if (!f) return measure(text, map);
    const FontFeatures fs(features);
    // The more the caller has fixed, the narrower the call: a given script wins, with left to
    // right assumed if no direction came with it; a direction alone is next; with neither, the
    // library gets only the text.
    if (script) return fonts::shape_in_script(*f, text, fs.span, map, rtl.value_or(false), *script, lang);
    if (rtl) return fonts::shape_run(*f, text, fs.span, map, *rtl, lang);
    return fonts::shape(*f, text, fs.span, map, lang);
}

// The measuring face always allows pieces, since its advances depend on single characters and
// never on neighbours or kerning.
bool shapes_in_pieces(const FaceRef& face, bool kerning) {
    const auto* f = face_of(face);
    return !f || fonts::shapes_in_pieces(*f, kerning);
}

ShapedPiece shape_piece(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                        doc::FunctionRef<char32_t(char32_t)> map, bool rtl, std::uint32_t script, std::string_view lang,
                        bool before, bool after) {
    const auto* f = face_of(face);
    // Measured text does not interact across its edges, so both sides are reported as not open,
    // whatever before and after say.
    if (!f) return ShapedPiece{measure(text, map), false, false};
    const FontFeatures fs(features);
    auto piece = fonts::shape_piece(*f, text, fs.span, map, rtl, script, lang, before, after);
    return ShapedPiece{std::move(piece.glyphs), piece.open_before, piece.open_after};
}

}  // namespace quirewell::layout::fontsvc
