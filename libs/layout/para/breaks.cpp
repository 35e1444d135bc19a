#include "layout/para/breaks.hpp"

#include <algorithm>
#include <memory>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "doc/text/cluster.hpp"
#include "layout/kinsoku/kinsoku.hpp"
#include "layout/para/bidi.hpp"
#include "layout/para/bidi_internal.hpp"
#include "layout/para/chars.hpp"

namespace quirewell::layout::para {
namespace {

// The paragraph text without its left-out ranges, with the way back to paragraph offsets.
class ShownText {
public:
    ShownText(std::string_view text, std::span<const ByteRange> left_out);
    std::string_view text() const { return mapped_ ? std::string_view(own_) : text_; }
    // The paragraph offset of a shown offset; none when the shown offset ends no kept character.
    std::optional<std::size_t> to_para(std::size_t shown) const;

private:
    std::string_view text_;
    std::string own_;
    bool mapped_ = false;
    std::vector<std::pair<std::size_t, std::size_t>> map_;  // (shown end, paragraph end) per kept character
};

// One line-break iterator per thread, reset for every text.
UBreakIterator* line_iterator() {
    struct Closer {
        void operator()(UBreakIterator* b) const { ubrk_close(b); }
    };
    thread_local std::unique_ptr<UBreakIterator, Closer> it = [] {
        UErrorCode err = U_ZERO_ERROR;
        UBreakIterator* b = ubrk_open(UBRK_LINE, "", nullptr, 0, &err);
        return std::unique_ptr<UBreakIterator, Closer>(U_FAILURE(err) ? nullptr : b);
    }();
    return it.get();
}

}  // namespace

namespace detail {

// Whether a character after "/" keeps the slash's word together: an ASCII letter or digit, an
// alphabetic character from U+00AA on, or a numeric one from U+00B2 on.
bool joins_after_slash(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    auto u = static_cast<UChar32>(c);
    if (c >= 0xAA && u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
    if (c >= 0xB2) {
        auto gc = u_charType(u);
        return gc == U_DECIMAL_DIGIT_NUMBER || gc == U_LETTER_NUMBER || gc == U_OTHER_NUMBER;
    }
    return false;
}

}  // namespace detail

using detail::joins_after_slash;

namespace {

bool is_myanmar(char32_t c) {
    return (c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

bool is_word_char(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
    if (c == 0x2019) return true;
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

int line_class(char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK); }

// Positions of opening brackets after a quotation mark that is not an initial quote and one
// or more spaces: Unicode 15.1 lets the line break before such a bracket ('" (', "' ["), where
// the older rule kept quote, spaces and bracket together.
void add_breaks_after_quote_spaces(std::string_view text, std::vector<std::size_t>& out) {
    bool added = false;
    for (std::size_t sp = text.find(' '); sp != std::string_view::npos && sp > 0; sp = text.find(' ', sp)) {
        std::size_t after = text.find_first_not_of(' ', sp);
        if (after == std::string_view::npos) break;
        std::size_t before = base::utf8::prev_boundary(text, sp);
        char32_t quote = base::utf8::decode(text, before).cp;
        char32_t bracket = base::utf8::decode(text, after).cp;
        sp = after;
        // ASCII first: only '"' and '\'' are quotation marks, only "([{" open.
        if (quote < 0x80 ? (quote != '"' && quote != '\'') : line_class(quote) != U_LB_QUOTATION) continue;
        if (bracket < 0x80 ? (bracket != '(' && bracket != '[' && bracket != '{')
                           : line_class(bracket) != U_LB_OPEN_PUNCTUATION)
            continue;
        if (u_charType(static_cast<UChar32>(quote)) == U_INITIAL_PUNCTUATION) continue;
        if (std::binary_search(out.begin(), out.end(), after)) continue;
        out.push_back(after);
        added = true;
    }
    if (added) std::sort(out.begin(), out.end());
}

bool is_upper_letter(char32_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    return c >= 0xC0 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

}  // namespace

ShownText::ShownText(std::string_view text, std::span<const ByteRange> left_out) : text_(text) {
    if (left_out.empty()) return;
    mapped_ = true;
    own_.reserve(text.size());
    std::size_t r = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = std::max<std::size_t>(base::utf8::decode(text, i).len, 1);
        while (r < left_out.size() && left_out[r].second <= i) ++r;
        bool out = r < left_out.size() && left_out[r].first <= i && i < left_out[r].second;
        if (!out) {
            own_.append(text, i, len);
            map_.emplace_back(own_.size(), std::min(text.size(), i + len));
        }
        i += len;
    }
}

std::optional<std::size_t> ShownText::to_para(std::size_t shown) const {
    if (!mapped_) return shown;
    auto it =
        std::lower_bound(map_.begin(), map_.end(), shown, [](const auto& e, std::size_t v) { return e.first < v; });
    if (it == map_.end() || it->first != shown) return std::nullopt;
    return it->second;
}

namespace {

// Letters, digits, spaces and the infix marks "." "," ":" ";", no mark right after a space:
// such text breaks before each letter or digit that follows a space and nowhere else.
bool breaks_only_after_spaces(std::string_view text) {
    char before = 'a';
    for (char ch : text) {
        const bool mark = ch == '.' || ch == ',' || ch == ':' || ch == ';';
        if (mark ? before == ' '
                 : !((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' '))
            return false;
        before = ch;
    }
    return true;
}

}  // namespace

namespace detail {

// UAX #14 opportunities of a text as layout keeps them: allowed breaks, and mandatory breaks
// before the end; an opportunity between "/" and a letter or digit is dropped. A quotation mark
// that is not an opening one (such as '"'), spaces and an opening bracket break before the
// bracket, as Unicode 15.1 changed the rule (ICU 72 still keeps them together).
std::vector<std::size_t> uax14_breaks(std::string_view text) {
    std::vector<std::size_t> out;
    if (breaks_only_after_spaces(text)) {
        for (std::size_t i = 1; i < text.size(); ++i)
            if (text[i - 1] == ' ' && text[i] != ' ') out.push_back(i);
        return out;
    }
    UBreakIterator* bi = line_iterator();
    if (!bi || text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return out;
    // The iterator walks UTF-16 much faster than UTF-8: hand it the text as UTF-16 units with
    // the byte offset where each unit's character starts.
    thread_local std::u16string units;
    thread_local std::vector<std::uint32_t> byte_at;
    units.clear();
    byte_at.clear();
    for (std::size_t i = 0; i < text.size();) {
        auto d = next_char(text, i);
        if (d.cp >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD7C0 + (d.cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 | (d.cp & 0x3FF)));
            byte_at.push_back(static_cast<std::uint32_t>(i));
        } else {
            units.push_back(static_cast<char16_t>(d.cp));
        }
        byte_at.push_back(static_cast<std::uint32_t>(i));
        i += std::max<std::size_t>(d.len, 1);
    }
    byte_at.push_back(static_cast<std::uint32_t>(text.size()));
    UErrorCode err = U_ZERO_ERROR;
    ubrk_setText(bi, units.data(), static_cast<int32_t>(units.size()), &err);
    if (U_SUCCESS(err)) {
        for (int32_t p = ubrk_next(bi); p != UBRK_DONE; p = ubrk_next(bi)) {
            auto pos = static_cast<std::size_t>(byte_at[static_cast<std::size_t>(p)]);
            // The end of the text is the mandatory break of the paragraph's end: not a position.
            if (pos >= text.size()) continue;
            if (pos > 0 && text[pos - 1] == '/' && joins_after_slash(base::utf8::decode(text, pos).cp)) continue;
            out.push_back(pos);
        }
    }
    // Leave the iterator over no text so it does not point into memory that changes.
    UErrorCode reset = U_ZERO_ERROR;
    ubrk_setText(bi, u"", 0, &reset);
    add_breaks_after_quote_spaces(text, out);
    return out;
}

}  // namespace detail

using detail::uax14_breaks;

namespace {

// The break list of shown text: `uax14_breaks`, Myanmar syllable breaks, East Asian rules.
std::vector<std::size_t> break_positions(std::string_view shown, bool kinsoku, bool zuva_wrap) {
    std::vector<std::size_t> breaks = uax14_breaks(shown);
    // Myanmar characters are encoded with lead byte 0xE1 or 0xEA; only those are decoded.
    bool myanmar = false;
    for (std::size_t i = 0; i < shown.size() && !myanmar; ++i) {
        auto lead = static_cast<unsigned char>(shown[i]);
        if (lead == 0xE1 || lead == 0xEA) myanmar = is_myanmar(base::utf8::decode(shown, i).cp);
    }
    if (myanmar) {
        auto m = doc::cluster::myanmar_breaks(shown);
        breaks.insert(breaks.end(), m.begin(), m.end());
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    }
    kinsoku::apply(shown, breaks, kinsoku, zuva_wrap);
    return breaks;
}

}  // namespace

void set_break_flags(std::span<Cluster> clusters, std::span<const ByteRange> left_out, std::string_view text,
                     bool kinsoku, bool zuva_wrap) {
    ShownText shown(text, left_out);
    std::vector<std::size_t> set;
    for (std::size_t b : break_positions(shown.text(), kinsoku, zuva_wrap))
        if (auto p = shown.to_para(b)) set.push_back(*p);
    std::sort(set.begin(), set.end());
    // Clusters come in text order but an atomic cluster can reach back: step forward through
    // the set, and search it only when a cluster ends before the last one did.
    std::size_t k = 0, last_end = 0;
    for (Cluster& c : clusters) {
        if (c.end < last_end) k = 0;
        last_end = c.end;
        while (k < set.size() && set[k] < c.end) ++k;
        c.break_after = (k < set.size() && set[k] == c.end) || c.kind == ClKind::Tab || c.kind == ClKind::Object;
    }
}

std::vector<std::uint32_t> hyphenation_points(std::span<Cluster> clusters, std::span<const ByteRange> left_out,
                                              std::string_view text, std::span<const ProofRun> runs, bool automatic,
                                              bool hyphenate_caps) {
    ShownText shown(text, left_out);
    std::string_view s = shown.text();
    std::vector<std::size_t> points;
    // After each soft hyphen (C2 AD: 0xC2 only ever leads a character).
    for (std::size_t i = s.find("\xC2\xAD"); i != std::string_view::npos; i = s.find("\xC2\xAD", i + 2))
        points.push_back(i + 2);
    if (automatic) {
        proof::HyphenLimits settings{5, 2, 2, true};
        std::size_t i = 0;
        while (i < s.size()) {
            auto d = base::utf8::decode(s, i);
            if (!is_word_char(d.cp)) {
                i += std::max<std::size_t>(d.len, 1);
                continue;
            }
            std::size_t w0 = i;
            std::vector<std::size_t> starts;  // shown offset of each character
            bool rtl = false, all_upper = true;
            while (i < s.size()) {
                auto e = base::utf8::decode(s, i);
                if (!is_word_char(e.cp)) break;
                starts.push_back(i);
                rtl = rtl || is_strong_rtl(e.cp);
                if (e.cp != '\'' && e.cp != 0x2019 && !is_upper_letter(e.cp)) all_upper = false;
                i += std::max<std::size_t>(e.len, 1);
            }
            if (starts.size() < 5 || rtl || (!hyphenate_caps && all_upper)) continue;
            std::size_t first_end = starts.size() > 1 ? starts[1] : i;
            auto lang = proof::ProofLang::English;
            if (auto p = shown.to_para(first_end)) {
                for (const auto& r : runs)
                    if (r.start < *p && *p <= r.end) {
                        lang = r.lang;
                        break;
                    }
            }
            for (std::size_t k : proof::hyphen_points_in(s.substr(w0, i - w0), settings, lang))
                if (k > 0 && k < starts.size()) points.push_back(starts[k]);
        }
    }
    std::vector<std::size_t> mapped;
    for (std::size_t p : points)
        if (auto q = shown.to_para(p)) mapped.push_back(*q);
    std::sort(mapped.begin(), mapped.end());
    std::vector<std::uint32_t> after;
    if (mapped.empty()) return after;
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        Cluster& c = clusters[k];
        if ((c.kind == ClKind::Text || c.kind == ClKind::Marker) &&
            std::binary_search(mapped.begin(), mapped.end(), c.end)) {
            after.push_back(static_cast<std::uint32_t>(k));
            c.break_after = true;
        }
    }
    return after;
}

}  // namespace quirewell::layout::para
