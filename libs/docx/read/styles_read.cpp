// The styles part: document defaults, latent styles, styles and table-style parts.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "docx/common/style_names.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"
#include "xml/limits.hpp"
#include "xml/view.hpp"

namespace quirewell::docx::read {

using doc::styles::Style;
using doc::styles::StyleKind;
using doc::styles::StyleSheet;

namespace {

constexpr std::uint32_t kLevelOnly = 4294967295u;

bool one_or_true(std::optional<std::string_view> v) { return v && (is(*v, "1") || is(*v, "true")); }

std::string normalized_name(std::string_view n) {
    // Every name changed begins with a lower-case letter.
    if (n.empty() || n[0] < 'a' || n[0] > 'z') return std::string(n);
    for (auto [a, b] : kBuiltinStyleNames)
        if (n == a) return std::string(b);
    auto digit_form = [&](std::string_view prefix, std::string_view out) -> std::optional<std::string> {
        if (n.size() == prefix.size() + 1 && n.substr(0, prefix.size()) == prefix && n.back() >= '0' && n.back() <= '9')
            return std::string(out) + n.back();
        return std::nullopt;
    };
    if (auto s = digit_form("heading ", "Heading ")) return *s;
    if (auto s = digit_form("toc ", "TOC ")) return *s;
    if (auto s = digit_form("index ", "Index ")) return *s;
    return std::string(n);
}

// Whether a child of a style is read for a table style's formatting: its own paragraph and run
// properties, and everything its conditional parts come from.
bool table_formatting(std::string_view name) {
    return is(name, "w:pPr") || is(name, "w:rPr") || is(name, "w:tblPr") || is(name, "w:trPr") || is(name, "w:tcPr") ||
           is(name, "w:tblStylePr");
}

// Longer formatting is read for each style afresh.
constexpr std::size_t kMaxTableFormatting = 64u << 10;

// The formatting children of a table style as they stand in the text: each one's parse state
// and text, in order. Elements of equal text begun in one state are equal, and the context does
// not change while the sheet is read, so styles of equal formatting read alike.
using TableFormatting = std::vector<std::pair<std::uint64_t, std::string_view>>;

std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9u;
    return h ^ (h >> 31);
}

// The formatting children of `style` into `out`, and a hash of them from their states, lengths
// and a few words of each (equal hashes are compared whole). False when a child has no text to
// be known by or they are too long.
bool table_formatting_of(const El& style, TableFormatting& out, std::uint64_t& hash) {
    out.clear();
    hash = 0x9E3779B97F4A7C15u;
    std::size_t total = 0;
    for (const El* c : style.elements()) {
        if (!table_formatting(c->name)) continue;
        const std::string_view text = c->source;
        total += text.size();
        if (text.empty() || c->source_state == 0 || total > kMaxTableFormatting) return false;
        out.emplace_back(c->source_state, text);
        hash = mix(mix(hash, c->source_state), text.size());
        if (text.size() >= 8) {
            const std::size_t step = (text.size() - 8) / 3;
            for (std::size_t i = 0; i < 4; ++i) {
                std::uint64_t w;
                std::memcpy(&w, text.data() + i * step, 8);
                hash = mix(hash, w);
            }
        }
    }
    return true;
}

// What a table style's formatting children give it, the same for every style of equal
// children: they share its records.
struct TableStyleRead {
    doc::props::ParaProps para;  // with the whole-table region laid over
    CharProps chr;
    doc::Box<doc::styles::TableStyleParts> table;
};

// The children of a style that are read, each the first of its name, found in one walk.
struct StyleChildren {
    enum Slot {
        name,
        based_on,
        next,
        link,
        ui_priority,
        q_format,
        semi_hidden,
        hidden,
        locked,
        ppr,
        rpr,
        tbl_pr,
        count
    };
    std::array<const El*, count> at{};

    explicit StyleChildren(const El& style) {
        for (const El* c : style.elements()) {
            const int i = slot_of(c->name);
            if (i >= 0 && !at[i]) at[i] = c;
        }
    }
    static int slot_of(std::string_view n) {
        switch (n.size()) {
        case 5:
            return is(n, "w:pPr") ? ppr : is(n, "w:rPr") ? rpr : -1;
        case 6:
            return is(n, "w:name") ? name : is(n, "w:next") ? next : is(n, "w:link") ? link : -1;
        case 7:
            return is(n, "w:tblPr") ? tbl_pr : -1;
        case 8:
            return is(n, "w:hidden") ? hidden : is(n, "w:locked") ? locked : -1;
        case 9:
            return is(n, "w:basedOn") ? based_on : is(n, "w:qFormat") ? q_format : -1;
        case 12:
            return is(n, "w:uiPriority") ? ui_priority : is(n, "w:semiHidden") ? semi_hidden : -1;
        default:
            return -1;
        }
    }
    // What the style does not have from the children of `earlier` from its first formatting
    // child on: the rest of a style that repeats the rest of an earlier one.
    void add_rest_of(const El& earlier) {
        bool rest = false;
        for (const El* c : earlier.elements()) {
            rest = rest || table_formatting(c->name);
            const int i = rest ? slot_of(c->name) : -1;
            if (i >= 0 && !at[i]) at[i] = c;
        }
    }
    const El* operator[](Slot s) const { return at[s]; }
    // An on/off child: nothing without one.
    std::optional<bool> flag(Slot s) const { return at[s] ? std::optional<bool>(units::on_off(*at[s])) : std::nullopt; }
};

// ---- repeated formatting, left out before the part is parsed ----------------------------------
//
// A sheet repeats the same formatting over many styles (a thousand table styles of a few dozen
// looks), and parsing each repetition costs more than all else about it. So the text is walked
// once for its tags alone, and where a style's rest (its first formatting child and all after
// it, up to its end tag) stands exactly as the rest of an earlier style, it is left out of the
// text that is parsed: the style takes the earlier one's children from there on. Text of equal
// bytes parses alike where the parse is in the same state, so this holds
// only where that is so and the walk tells elements apart as the parse does: under a root that
// binds the main namespace to "w" and no other prefix to it, with no declaration below the root
// and no comment, processing instruction, CDATA section or document type after the XML
// declaration. Anything else, and the part is parsed whole.

// How many bytes of the rest of a style find the earlier ones it may repeat; a shorter rest is
// parsed again.
constexpr std::size_t kRestHead = 64;

// Where a text left out would make no difference to the parse's limits.
constexpr std::size_t kMaxReducedText = 4 * xml::limits::kMaxElements;

// The first '<', '>', '"' or "'" from `i`, or the text's end.
std::size_t tag_char(std::string_view t, std::size_t i) {
#if defined(__SSE2__)
    while (i + 16 <= t.size()) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
        const __m128i m =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m)))
            return i + static_cast<std::size_t>(__builtin_ctz(bits));
        i += 16;
    }
#endif
    for (; i < t.size(); ++i)
        if (t[i] == '<' || t[i] == '>' || t[i] == '"' || t[i] == '\'') return i;
    return t.size();
}

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the name of a tag from `i` (just past "<" or "</") ends, as the parse ends it: at a
// space, '/' or '>', or the text's end.
std::size_t name_end(std::string_view t, std::size_t i) {
#if defined(__SSE2__)
    while (i + 16 <= t.size()) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
        const auto eq = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(' '), eq('\t')), _mm_or_si128(eq('\n'), eq('\r'))),
                                       _mm_or_si128(eq('/'), eq('>')));
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m)))
            return i + static_cast<std::size_t>(__builtin_ctz(bits));
        i += 16;
    }
#endif
    for (; i < t.size(); ++i)
        if (space(t[i]) || t[i] == '/' || t[i] == '>') return i;
    return t.size();
}

// The '>' that ends a start tag whose attributes begin at `i`, passing over quoted values;
// npos where a '<' comes first or the text ends.
std::size_t tag_end(std::string_view t, std::size_t i) {
    while (true) {
        i = tag_char(t, i);
        if (i == t.size() || t[i] == '<') return std::string_view::npos;
        if (t[i] == '>') return i;
        const char quote = t[i];
        do {
            i = tag_char(t, i + 1);
            if (i == t.size() || t[i] == '<') return std::string_view::npos;
        } while (t[i] != quote);
        ++i;
    }
}

std::string_view tag_name(std::string_view t, std::size_t i) { return t.substr(i, name_end(t, i) - i); }

// The tags of a text from a place where no tag or quoted value is open, in order, found 64
// bytes at a time. It stops (`failed`) where the text holds what it might not tell apart as the
// parse does: '<' or '>' within a value (an end tag ends at its first '>', quoted or not), '<'
// and '>' that do not alternate, a quote outside a tag, "'" outside a value quoted with '"', or
// a namespace declaration ("xmlns" anywhere).
class TagWalk {
public:
    TagWalk(std::string_view t, std::size_t from) : t_(t), at_(from) {}

    // The next tag: where its '<' and its '>' stand. False at the text's end or a failure.
    bool next(std::size_t& lt, std::size_t& gt) {
        while (!events_) {
            if (failed_ || at_ >= t_.size()) return false;
            scan();
        }
        const std::size_t k = block_ + static_cast<std::size_t>(__builtin_ctzll(events_));
        events_ &= events_ - 1;
        if (t_[k] == '<') {
            open_ = k;
            return next(lt, gt);
        }
        lt = open_;
        gt = k;
        return true;
    }
    bool failed() const { return failed_; }

private:
    struct Marks {
        std::uint64_t lt = 0, gt = 0, dq = 0, sq = 0, x = 0, m = 0;
    };
    static std::uint64_t prefix_xor(std::uint64_t v) {
        v ^= v << 1;
        v ^= v << 2;
        v ^= v << 4;
        v ^= v << 8;
        v ^= v << 16;
        v ^= v << 32;
        return v;
    }
    Marks marks(const char* p) const {
        Marks b;
#if defined(__SSE2__)
        for (unsigned k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const auto bits = [&](char c) {
                return static_cast<std::uint64_t>(
                           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))))
                       << (16 * k);
            };
            b.lt |= bits('<');
            b.gt |= bits('>');
            b.dq |= bits('"');
            b.sq |= bits('\'');
            b.x |= bits('x');
            b.m |= bits('m');
        }
#else
        for (unsigned k = 0; k < 64; ++k) {
            const std::uint64_t bit = std::uint64_t(1) << k;
            b.lt |= p[k] == '<' ? bit : 0;
            b.gt |= p[k] == '>' ? bit : 0;
            b.dq |= p[k] == '"' ? bit : 0;
            b.sq |= p[k] == '\'' ? bit : 0;
            b.x |= p[k] == 'x' ? bit : 0;
            b.m |= p[k] == 'm' ? bit : 0;
        }
#endif
        return b;
    }
    void scan() {
        char pad[64];
        const char* p = t_.data() + at_;
        if (t_.size() - at_ < 64) {
            std::memset(pad, 0, sizeof pad);
            std::memcpy(pad, p, t_.size() - at_);
            p = pad;
        }
        const Marks b = marks(p);
        // Within a value quoted with '"' (from the opening quote to before the closing one), and
        // within a tag (from its '<' to before its '>').
        const std::uint64_t quoted = prefix_xor(b.dq) ^ quoted_;
        const std::uint64_t lt = b.lt & ~quoted, gt = b.gt & ~quoted;
        const std::uint64_t in_tag = prefix_xor(lt | gt) ^ in_tag_;
        std::uint64_t xm = ((b.x << 1) | x_) & b.m;
        for (; xm; xm &= xm - 1) {
            const std::size_t k = at_ + static_cast<std::size_t>(__builtin_ctzll(xm)) - 1;
            if (t_.substr(k, 5) == "xmlns") failed_ = true;
        }
        if ((b.lt & quoted) || (b.gt & quoted) || (lt & ~in_tag) || (gt & in_tag) || (b.dq & ~in_tag) ||
            (b.sq & ~quoted))
            failed_ = true;
        if (failed_) return;
        quoted_ = quoted >> 63 ? ~std::uint64_t(0) : 0;
        in_tag_ = in_tag >> 63 ? ~std::uint64_t(0) : 0;
        x_ = b.x >> 63;
        events_ = lt | gt;
        block_ = at_;
        at_ += 64;
    }

    std::string_view t_;
    std::size_t at_;                                 // where the next block begins
    std::size_t block_ = 0;                          // where the block of `events_` begins
    std::uint64_t events_ = 0;                       // the block's '<' and '>' of tags not yet given
    std::size_t open_ = 0;                           // the '<' of the tag being read
    std::uint64_t quoted_ = 0, in_tag_ = 0, x_ = 0;  // what carries over from the block before
    bool failed_ = false;
};

// Whether the root's start tag `tag` (from its name to before its '>') binds the main namespace
// to "w" and to no other prefix, writing every declaration plainly.
bool plain_root(std::string_view tag) {
    std::size_t i = tag_name(tag, 0).size();
    bool main = false;
    while (true) {
        while (i < tag.size() && space(tag[i])) ++i;
        if (i == tag.size() || (tag[i] == '/' && i + 1 == tag.size())) return main;
        const std::size_t begin = i;
        while (i < tag.size() && !space(tag[i]) && tag[i] != '=' && tag[i] != '"' && tag[i] != '\'' && tag[i] != '/')
            ++i;
        const std::string_view name = tag.substr(begin, i - begin);
        if (name.empty()) return false;
        while (i < tag.size() && space(tag[i])) ++i;
        if (i == tag.size() || tag[i] != '=') return false;
        ++i;
        while (i < tag.size() && space(tag[i])) ++i;
        if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
        const std::size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view value = tag.substr(i + 1, close - i - 1);
        i = close + 1;
        if (!name.starts_with("xmlns")) continue;
        if (value.find('&') != std::string_view::npos) return false;
        const bool is_main = xml::requirement_prefix(value) == "w";
        if (is_main != (name == "xmlns:w")) return false;
        main |= is_main;
    }
}

constexpr std::uint32_t kNotLater = 4294967295u;

struct ReducedStyles {
    std::string text;
    // For each "w:style" child of the root, in order: the one whose formatting it takes (itself
    // when its own was kept).
    std::vector<std::uint32_t> formatting_of;
    // For each "w:style" child of the root, in order: which of `later` is its formatting, or
    // kNotLater.
    std::vector<std::uint32_t> later_of;
    // The formatting of table styles left out to be read when first asked for: the rest of each
    // from its first formatting child to its end tag, as it stands in the text.
    std::vector<std::string_view> later;
    std::string_view head;       // the text up to the root's start tag, and that tag
    std::string_view root_name;  // the root's name
};

// Whether a text holds ASCII alone and no reference: its parse cannot fault on its characters.
bool plain_ascii(std::string_view t) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= t.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
        if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')))) != 0) return false;
    }
#endif
    for (; i < t.size(); ++i)
        if (static_cast<unsigned char>(t[i]) >= 0x80 || t[i] == '&') return false;
    return true;
}

// Whether the start tag of a style (from its '<' to its '>') gives it the type "table" as the
// parse reads it: written plainly, prefixed, as the attribute read first.
bool table_style_tag(std::string_view tag) {
    constexpr std::string_view type = "w:type=\"table\"";
    const std::size_t at = tag.find(type);
    return at != std::string_view::npos && at > 0 && space(tag[at - 1]);
}

// The text without the formatting children of each style that repeats an earlier style's
// formatting exactly and of each table style whose formatting can be read alone
// later: every child that is not formatting comes before it, it names no list (for which the
// sheet's styles are looked through once they are read), and its parse cannot fault where the
// whole part's does not (it holds ASCII alone, no reference, no tag without a name and no
// deeper nesting than the parse allows; the walk rules out the rest). Nothing when none is left
// out or the text is not one this can be told for.
std::optional<ReducedStyles> without_repeated_formatting(std::string_view t) {
    if (t.size() >= kMaxReducedText) return std::nullopt;
    std::size_t i = t.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (t.substr(i).starts_with("<?xml")) {
        const std::size_t end = t.find("?>", i);
        if (end == std::string_view::npos) return std::nullopt;
        i = end + 2;
    }
    while (i < t.size() && space(t[i])) ++i;
    if (i + 1 >= t.size() || t[i] != '<' || t[i + 1] == '!' || t[i + 1] == '?') return std::nullopt;
    const std::size_t root_lt = i;
    const std::size_t root_end = tag_end(t, name_end(t, i + 1));
    if (root_end == std::string_view::npos || t[root_end - 1] == '/') return std::nullopt;
    const std::string_view root_tag = t.substr(i + 1, root_end - i - 1);
    if (!plain_root(root_tag)) return std::nullopt;

    // The rest of a style from its first formatting child, as it stands before the style's end
    // tag: known by a hash of its first bytes, it is compared whole.
    struct Rest {
        std::string_view text;
        std::uint32_t ordinal;
        bool later;  // left out to be read later
    };
    std::vector<Rest> rests;
    std::unordered_multimap<std::uint64_t, std::size_t> rests_by_head;
    auto head = [&](std::size_t at) {
        std::uint64_t h = 0x9E3779B97F4A7C15u;
        for (std::size_t k = 0; k < kRestHead; k += 8) {
            std::uint64_t w;
            std::memcpy(&w, t.data() + at + k, 8);
            h = mix(h, w);
        }
        return h;
    };
    constexpr std::string_view style_end = "</w:style>";
    std::vector<std::pair<std::size_t, std::size_t>> cuts;  // left out: [begin, end)
    ReducedStyles out;
    std::size_t depth = 1;  // elements open: the root and those within it
    bool in_style = false;
    std::size_t rest_at = std::string_view::npos;  // where the rest of the style open begins
    // Whether the style open is a table style whose rest may be read later, as far as seen.
    bool table = false, may_wait = false;
    TagWalk walk(t, root_end + 1);
    std::size_t at = 0, e = 0;
    while (true) {
        if (!walk.next(at, e)) return std::nullopt;
        if (t[at + 1] == '!' || t[at + 1] == '?') return std::nullopt;
        i = e + 1;
        if (t[at + 1] == '/') {
            if (--depth == 0) break;
            if (depth == 1 && in_style) {
                in_style = false;
                if (rest_at != std::string_view::npos && t.substr(at, i - at) == style_end) {
                    const bool waits = table && may_wait && plain_ascii(t.substr(rest_at, at - rest_at));
                    if (waits) {
                        cuts.emplace_back(rest_at, at);
                        out.later_of.back() = static_cast<std::uint32_t>(out.later.size());
                        out.later.push_back(t.substr(rest_at, at - rest_at));
                    }
                    if (at - rest_at >= kRestHead) {
                        rests_by_head.emplace(head(rest_at), rests.size());
                        rests.push_back({t.substr(rest_at, at - rest_at), out.formatting_of.back(), waits});
                    }
                }
            }
            continue;
        }
        const bool empty = t[e - 1] == '/';
        if (depth == 1) {
            if (is(tag_name(t, at + 1), "w:style")) {
                in_style = !empty;
                rest_at = std::string_view::npos;
                table = table_style_tag(t.substr(at, e - at));
                may_wait = table;
                out.formatting_of.push_back(static_cast<std::uint32_t>(out.formatting_of.size()));
                out.later_of.push_back(kNotLater);
            }
        } else if (depth == 2 && in_style && rest_at == std::string_view::npos &&
                   table_formatting(tag_name(t, at + 1))) {
            rest_at = at;
            // The rest of an earlier style, and the style's end tag: the rest is left out, and
            // the walk goes on after the end tag. A rest read later is taken by table styles alone.
            const Rest* same = nullptr;
            if (t.size() - at >= kRestHead) {
                int tried = 0;
                for (auto [it, end] = rests_by_head.equal_range(head(at)); it != end && !same && tried < 32;
                     ++it, ++tried) {
                    const Rest& r = rests[it->second];
                    if ((!r.later || table) && t.size() - at >= r.text.size() + style_end.size() &&
                        std::memcmp(t.data() + at, r.text.data(), r.text.size()) == 0 &&
                        t.substr(at + r.text.size(), style_end.size()) == style_end)
                        same = &r;
                }
            }
            if (same) {
                cuts.emplace_back(at, at + same->text.size());
                out.formatting_of.back() = same->ordinal;
                out.later_of.back() = out.later_of[same->ordinal];
                in_style = false;
                depth = 1;
                walk = TagWalk(t, at + same->text.size() + style_end.size());
                continue;
            }
        } else if (in_style && may_wait && rest_at != std::string_view::npos) {
            // What the parse would fault on (a tag without a name, nesting too deep) is left in
            // the text it parses; a child that is not formatting, or a list, is read now.
            const char first = t[at + 1];
            if (space(first) || first == '>' || depth + 2 >= xml::limits::kMaxOpenElements) {
                may_wait = false;
            } else if (depth == 2) {
                const int slot = StyleChildren::slot_of(tag_name(t, at + 1));
                may_wait = slot < 0 || slot == StyleChildren::ppr || slot == StyleChildren::rpr ||
                           slot == StyleChildren::tbl_pr;
            } else if (t.compare(at + 1, 7, "w:numPr") == 0 && name_end(t, at + 1) == at + 8) {
                may_wait = false;
            }
        }
        if (!empty) ++depth;
    }
    // Only white space may follow the root.
    for (; i < t.size(); ++i)
        if (!space(t[i])) return std::nullopt;
    if (cuts.empty()) return std::nullopt;
    std::size_t left_out = 0;
    for (auto [b, e] : cuts) left_out += e - b;
    out.text.reserve(t.size() - left_out);
    std::size_t from = 0;
    for (auto [b, e] : cuts) {
        out.text.append(t.substr(from, b - from));
        from = e;
    }
    out.text.append(t.substr(from));
    out.head = t.substr(0, root_end + 1);
    out.root_name = tag_name(t, root_lt + 1);
    return out;
}

// The attributes of a style element that are read, found in one walk as `El::attr` finds
// each: the first of the whole name, else the first of the name after its prefix.
struct StyleAttrs {
    enum Slot { id, type, default_, custom, count };
    std::array<std::optional<std::string_view>, count> at{};

    explicit StyleAttrs(const El& style) {
        std::array<std::optional<std::string_view>, count> bare{};
        for (const auto& [k, v] : style.attrs) {
            const bool prefixed = k.starts_with("w:");
            const int i = slot_of(prefixed ? k.substr(2) : k);
            if (i < 0) continue;
            auto& slot = prefixed ? at[i] : bare[i];
            if (!slot) slot = v;
        }
        for (std::size_t i = 0; i < count; ++i)
            if (!at[i]) at[i] = bare[i];
    }
    static int slot_of(std::string_view n) {
        return is(n, "styleId")       ? id
               : is(n, "type")        ? type
               : is(n, "default")     ? default_
               : is(n, "customStyle") ? custom
                                      : -1;
    }
    std::optional<std::string_view> operator[](Slot s) const { return at[s]; }
};

// Reads table styles' formatting: their own properties and their conditional regions.
struct TableStyleReader {
    using CharPool = doc::SharePool<doc::Cow<CharProps>>;
    using ParaPool = doc::SharePool<doc::Cow<doc::props::ParaProps>>;
    const props::PropCtx& pc;
    props::PropMemo& memo;

    // The formatting of style `s`, whose children `kids` are.
    TableStyleRead read(const El& s, const StyleChildren& kids) {
        using C = StyleChildren;
        TableStyleRead r;
        if (const El* ppr = kids[C::ppr]) r.para = *memo.ppr(pc, *ppr).first;
        if (const El* rpr = kids[C::rpr]) r.chr = *memo.rpr_shared(pc, *rpr);
        doc::styles::TableStyleParts parts;
        if (const El* tp = kids[C::tbl_pr]) {
            if (const El* b = tp->child("w:tblBorders")) parts.borders = memo.borders(pc, *b);
            if (const El* shd = tp->child("w:shd")) parts.fill = pc.shd_fill(*shd);
            if (const El* m = tp->child("w:tblCellMar")) parts.cellMargins = props::margins(*m);
            if (const El* bs = tp->child("w:tblStyleRowBandSize"))
                if (auto v = units::int_(bs->attr("w:val").value_or("")); v && *v > 0)
                    parts.bandSize = static_cast<std::uint32_t>(std::min<std::int64_t>(*v, 1000));
        }
        int count = 0;
        for (const El* part : s.children("w:tblStylePr")) {
            if (++count > 64) break;
            const El* tcpr = part->child("w:tcPr");
            std::optional<doc::props::Rgb> fill;
            std::optional<doc::props::Borders> borders;
            if (tcpr) {
                if (const El* shd = tcpr->child("w:shd")) fill = pc.shd_fill(*shd);
                if (const El* b = tcpr->child("w:tcBorders")) borders = memo.borders(pc, *b);
            }
            doc::Cow<CharProps> chr;
            if (const El* rpr = part->child("w:rPr")) chr = memo.rpr_shared(pc, *rpr);
            auto type_v = part->attr("w:type").value_or("");
            if (is(type_v, "firstRow"))
                parts.headerFill = fill, parts.headerChr = chr, parts.headerBorders = borders;
            else if (is(type_v, "lastRow")) {
                parts.totalFill = fill;
                parts.totalChr = chr;
                parts.totalBorderTop = borders ? borders->top : std::nullopt;
                if (borders) borders->top.reset();
                parts.totalBorders = borders && !(*borders == doc::props::Borders{}) ? borders : std::nullopt;
            } else if (is(type_v, "firstCol"))
                parts.firstColFill = fill, parts.firstColChr = chr, parts.firstColBorders = borders;
            else if (is(type_v, "lastCol"))
                parts.lastColFill = fill, parts.lastColChr = chr, parts.lastColBorders = borders;
            else if (is(type_v, "band1Horz"))
                parts.bandFill = fill, parts.bandChr = chr, parts.bandBorders = borders;
            else if (is(type_v, "band1Vert"))
                parts.colBandFill = fill, parts.colBandChr = chr, parts.colBandBorders = borders;
            else if (is(type_v, "wholeTable")) {
                if (fill) parts.fill = fill;
                r.chr.overlay(chr);
                if (const El* tp = part->child("w:tblPr"))
                    if (const El* b = tp->child("w:tblBorders")) parts.borders = memo.borders(pc, *b);
                if (const El* ppr = part->child("w:pPr")) r.para.overlay(memo.ppr(pc, *ppr).first);
            }
        }
        if (!(parts == doc::styles::TableStyleParts{})) r.table = std::move(parts);
        return r;
    }
};

// The formatting of a sheet's table styles left out of its parsed text, each read alone when
// first asked for: within the head and root of the part it came from, in the property context
// of the sheet's read (the colours of the theme and the style ids are settled before any style
// is read, and do not change after).
class LaterTableStyles final : public doc::styles::LaterFormatting {
public:
    LaterTableStyles(const ReducedStyles& reduced, const props::PropCtx& pc)
        : LaterFormatting(reduced.later_of.size()), head_(reduced.head), text_of_(reduced.later_of), pc_(pc) {
        tail_ = "</w:style></";
        tail_ += reduced.root_name;
        tail_ += '>';
        std::size_t size = 0;
        for (std::string_view t : reduced.later) size += t.size();
        texts_.reserve(size);
        spans_.reserve(reduced.later.size());
        for (std::string_view t : reduced.later) {
            spans_.emplace_back(texts_.size(), t.size());
            texts_ += t;
        }
    }

protected:
    // Style `index` of the sheet (in the order of the part) takes its formatting from the text
    // it was given: one that repeats another's takes the same text, and is read on its own.
    void read(Style& st, std::uint32_t index) const override {
        if (text_of_[index] >= spans_.size()) return;
        const auto [at, size] = spans_[text_of_[index]];
        std::string text;
        text.reserve(head_.size() + size + tail_.size() + 16);
        text += head_;
        text += "<w:style>";
        text.append(texts_, at, size);
        text += tail_;
        // It parsed as part of the whole part, within the same elements.
        auto tree = xml::Tree::parse(text);
        if (!tree) return;
        const El* style = tree->child("w:style");
        if (!style) return;
        TableStyleReader::CharPool chars;
        TableStyleReader::ParaPool paras;
        props::PropMemo memo(&chars, &paras);
        TableStyleReader reader{pc_, memo};
        TableStyleRead r = reader.read(*style, StyleChildren(*style));
        st.para = std::move(r.para);
        st.chr = std::move(r.chr);
        st.table = std::move(r.table);
    }

private:
    std::string head_, tail_, texts_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;  // each one's place in texts_
    std::vector<std::uint32_t> text_of_;                      // each style's text, or kNotLater
    props::PropCtx pc_;
};

// A sheet's styles at most (the rest are left out).
constexpr std::size_t kMaxStyles = 10000;

}  // namespace

DocxResult<void> Reader::read_styles(std::string_view part_name) {
    const std::string* bytes = pkg.get(part_name);
    if (!bytes) return {};
    // A sheet with no style of the id "Normal" has its default paragraph style named so, which
    // changes how the styles that refer to it are read.
    // A sheet that repeats its formatting is parsed without the repetitions, where each style
    // that gave them up takes an earlier one's (see without_repeated_formatting): on this thread,
    // as what is left parses sooner than the whole. When that does
    // not parse, the part is read as it is, so that what it holds and any fault are its own.
    // Table styles' formatting is left to be read when first asked for. Parsed whole, the styles
    // of python-docx's template take the read of a 10-page document from 2.1 ms to 4.4 ms
    // (bug65649.docx: 26.6 ms to 30.6 ms); with its table styles read at once, to 4.6 ms at a
    // peak 2.4 MiB higher.
    std::optional<ReducedStyles> reduced = without_repeated_formatting(*bytes);
    std::optional<xml::Tree> reduced_tree;
    if (reduced)
        if (auto t = xml::Tree::parse(reduced->text)) reduced_tree = std::move(*t);
    if (!reduced_tree) reduced.reset();
    using A = StyleAttrs;
    std::optional<xml::Tree> tree;
    const El* root = nullptr;
    std::vector<const El*> style_els;
    std::vector<StyleAttrs> style_attrs;
    if (reduced_tree) {
        root = &*reduced_tree;
    } else {
        auto parsed = pkg.tree(part_name);
        if (!parsed) return std::unexpected(parsed.error());
        if (!*parsed) return {};
        tree = std::move(**parsed);
        root = &*tree;
    }
    style_els = root->children("w:style");
    style_attrs.reserve(style_els.size());
    for (const El* s : style_els) style_attrs.emplace_back(*s);
    // The default paragraph style is looked for among all styles, also those past the ones read.
    bool has_normal = std::any_of(style_attrs.begin(), style_attrs.end(), [](const StyleAttrs& a) {
        return a[A::id] == std::optional<std::string_view>("Normal");
    });
    if (!has_normal)
        for (const StyleAttrs& a : style_attrs)
            if (a[A::type] == std::optional<std::string_view>("paragraph") && one_or_true(a[A::default_])) {
                if (auto id = a[A::id]) pc.style_ids[std::string(*id)] = "Normal";
                break;
            }
    if (style_els.size() > kMaxStyles) {
        style_els.resize(kMaxStyles);
        style_attrs.erase(style_attrs.begin() + kMaxStyles, style_attrs.end());
    }

    // The style ids are settled, so the context no longer changes: a sheet repeats the same
    // few property elements and border sets over its styles, and each is read once.
    memo.clear();
    StyleSheet sheet = StyleSheet::empty();
    auto read_defaults = [&](const El& defaults) {
        sheet.defaultParaPresent = defaults.child("w:pPrDefault") != nullptr;
        if (const El* rd = defaults.child("w:rPrDefault"))
            if (const El* rpr = rd->child("w:rPr")) sheet.defaultChr = memo.rpr(pc, *rpr);
        if (const El* pd = defaults.child("w:pPrDefault"))
            if (const El* ppr = pd->child("w:pPr")) sheet.defaultPara = memo.ppr(pc, *ppr).first;
    };
    auto keep_latent = [&](const El& latent) {
        std::string xml = latent.to_xml();
        if (xml.size() <= 1048576) sheet.latentStyles = std::move(xml);
    };

    // Style records are large (each has room for a table style's conditional parts): a sheet
    // of a few thousand styles must not sit in a vector grown by doubling. The room left over
    // takes the built-in gallery styles that a file without any gets below.
    sheet.styles.reserve(sheet.styles.size() + style_els.size() + 64);
    // Each style is built where it stays.
    std::vector<Style>& list = sheet.styles.mut();
    // The ids taken, as views of the styles' own (remade should the list outgrow its room).
    std::unordered_set<std::string_view> seen;
    seen.reserve(list.capacity());
    // A sheet repeats the same table formatting over many table styles: each is read once. Read
    // anew for every style, bug65649.docx reads in 32.8 ms instead of 28.1 ms at a peak of
    // 42.3 MiB instead of 37.2 MiB.
    struct KnownTable {
        TableFormatting formatting;
        TableStyleRead read;
    };
    std::vector<KnownTable> tables;
    std::unordered_multimap<std::uint64_t, std::size_t> tables_by_hash;
    TableFormatting formatting;
    TableStyleReader table_reader{pc, memo};
    // The formatting of table styles left out of the parsed text, read when first asked for.
    std::shared_ptr<const LaterTableStyles> later;
    const std::size_t first_read = list.size();
    using C = StyleChildren;
    auto convert = [&](const El* s, const StyleAttrs& attrs, const El& f, std::uint32_t later_index) {
        auto raw_id = attrs[A::id];
        if (!raw_id || raw_id->empty()) return;
        std::string id = pc.style_id(*raw_id);
        if (seen.contains(id)) return;
        if (list.size() == list.capacity()) {
            list.reserve(list.capacity() * 2);
            seen.clear();
            for (std::size_t i = first_read; i < list.size(); ++i) seen.insert(list[i].id);
        }
        Style& st = list.emplace_back();
        st.id = std::move(id);
        seen.insert(st.id);
        auto type = attrs[A::type].value_or("paragraph");
        st.kind = is(type, "character")   ? StyleKind::character
                  : is(type, "table")     ? StyleKind::table
                  : is(type, "numbering") ? StyleKind::numbering
                                          : StyleKind::paragraph;
        StyleChildren kids(*s);
        if (&f != s) kids.add_rest_of(f);
        auto child_val = [&](C::Slot n) -> std::optional<std::string> {
            const El* c = kids[n];
            if (!c) return std::nullopt;
            auto v = c->attr("w:val");
            if (!v || v->empty()) return std::nullopt;
            return pc.style_id(*v);
        };
        const El* name_el = kids[C::name];
        auto name_val = name_el ? name_el->attr("w:val") : std::nullopt;
        st.name = name_val ? normalized_name(*name_val) : st.id;
        st.basedOn = child_val(C::based_on);
        if (st.basedOn == st.id) st.basedOn.reset();
        st.next = child_val(C::next);
        st.linked = child_val(C::link);
        if (const El* p = kids[C::ui_priority])
            if (auto v = units::int_(p->attr("w:val").value_or("")))
                st.priority = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 4294967295));
        st.quick = kids.flag(C::q_format).value_or(false);
        st.hidden = kids.flag(C::semi_hidden).value_or(false) || kids.flag(C::hidden).value_or(false);
        st.builtin = !one_or_true(attrs[A::custom]);
        st.locked = kids.flag(C::locked).value_or(false);
        static constexpr std::string_view standard[] = {"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};
        st.default_ = one_or_true(attrs[A::default_]) && st.id != standard[static_cast<int>(st.kind)];
        if (st.kind != StyleKind::table) {
            if (const El* ppr = kids[C::ppr]) st.para = *memo.ppr(pc, *ppr).first;
            if (const El* rpr = kids[C::rpr]) st.chr = *memo.rpr_shared(pc, *rpr);
            return;
        }
        if (later_index != kNotLater) {
            if (!later) later = std::make_shared<const LaterTableStyles>(*reduced, pc);
            st.later = {later, later_index};
            return;
        }
        const TableStyleRead* read = nullptr;
        std::optional<TableStyleRead> fresh;
        std::uint64_t hash = 0;
        const bool known_by_text = table_formatting_of(f, formatting, hash);
        if (known_by_text)
            for (auto [it, end] = tables_by_hash.equal_range(hash); it != end && !read; ++it)
                if (tables[it->second].formatting == formatting) read = &tables[it->second].read;
        if (!read) {
            fresh = table_reader.read(f, kids);
            if (known_by_text) {
                tables_by_hash.emplace(hash, tables.size());
                read = &tables.emplace_back(KnownTable{formatting, std::move(*fresh)}).read;
            } else {
                read = &*fresh;
            }
        }
        st.para = read->para;
        st.chr = read->chr;
        st.table = read->table;
    };
    if (const El* defaults = root->child("w:docDefaults")) read_defaults(*defaults);
    if (const El* latent = root->child("w:latentStyles")) keep_latent(*latent);
    for (std::size_t n = 0; n < style_els.size(); ++n) {
        // The style whose formatting and all after it the style takes: itself, or the
        // earlier one it repeats.
        const bool known = reduced && n < reduced->formatting_of.size();
        const std::size_t from = known ? reduced->formatting_of[n] : n;
        // Formatting left for later is known by the style's place.
        const bool waits = known && reduced->later_of[n] != kNotLater;
        convert(style_els[n], style_attrs[n], *style_els[from], waits ? static_cast<std::uint32_t>(n) : kNotLater);
    }
    if (!sheet.defaultChr.size) sheet.defaultChr.size = 10.0f;

    // Level-only list references take the list of the nearest base that has one.
    std::vector<std::optional<doc::props::NumRef>> fixes(sheet.styles.size());
    std::vector<bool> fix(sheet.styles.size(), false);
    for (std::size_t i = 0; i < sheet.styles.size(); ++i) {
        const Style& st = sheet.styles[i];
        if (!st.para.numbering || st.para.numbering->num != kLevelOnly) continue;
        fix[i] = true;
        if (!st.basedOn) continue;
        auto chain = sheet.chain(*st.basedOn);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->para.numbering && (*it)->para.numbering->num != kLevelOnly) {
                fixes[i] = doc::props::NumRef{(*it)->para.numbering->num, st.para.numbering->level};
                break;
            }
    }
    for (std::size_t i = 0; i < sheet.styles.size(); ++i)
        if (fix[i]) sheet.styles.mut()[i].para.numbering = fixes[i];
    if (sheet.defaultPara.numbering && sheet.defaultPara.numbering->num == kLevelOnly)
        sheet.defaultPara.numbering.reset();

    // A file that marks no style for the gallery gets the built-in gallery.
    if (std::none_of(sheet.styles.begin(), sheet.styles.end(), [](const Style& st) { return st.quick; }))
        sheet.add_default_gallery();

    // Made again from its styles, the list knows that some have their formatting to read.
    if (later) sheet.styles = doc::styles::StyleList(std::move(sheet.styles.mut()));
    doc.styles = std::move(sheet);
    return {};
}

}  // namespace quirewell::docx::read
