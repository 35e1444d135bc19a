#include "layout/para/bidi.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "base/utf16.hpp"
#include "base/utf8.hpp"
#include "layout/para/bidi_internal.hpp"

namespace quirewell::layout::para {

bool is_strong_rtl(char32_t c) {
    auto d = u_charDirection(static_cast<UChar32>(c));
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

namespace {

// Whether a character of class R or AL is in the text.
bool has_strong_rtl(std::string_view text) {
    // Classes R and AL start at U+0590, whose lead byte is 0xD6; continuation bytes are
    // below that, so every byte from 0xD6 up starts a character worth decoding.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0xD6 && is_strong_rtl(base::utf8::decode(text, i).cp)) return true;
    return false;
}

// The resolved levels of every byte of the text.
std::vector<std::uint8_t> resolved_levels(std::string_view text, bool rtl) {
    std::vector<std::uint8_t> out(text.size(), rtl ? 1 : 0);
    if (text.empty()) return out;
    std::u16string units;
    units.reserve(text.size());
    base::utf16::for_each_unit(text, [&](char16_t u) { units.push_back(u); });
    if (units.size() > static_cast<std::size_t>(INT32_MAX)) return out;
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(static_cast<int32_t>(units.size()), 0, &err),
                                                        &ubidi_close);
    if (U_FAILURE(err)) return out;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                  rtl ? 1 : 0, nullptr, &err);
    if (U_FAILURE(err)) return out;
    const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &err);
    if (U_FAILURE(err) || !levels) return out;
    // Walk the characters: each takes the level of its first UTF-16 unit.
    std::size_t u = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        std::size_t len = std::max<std::size_t>(d.len, 1);
        std::uint8_t lv = u < units.size() ? levels[u] : (rtl ? 1 : 0);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(i),
                  out.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), i + len)), lv);
        u += d.cp >= 0x10000 ? 2 : 1;
        i += len;
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl) {
    if (!rtl && !has_strong_rtl(text)) return {};
    return resolved_levels(text, rtl);
}

namespace {

// How far from the edit the strong characters that bound the stretch resolved again are looked for.
constexpr std::size_t kStrongReach = 4096;

// A paired bracket: where it stands, the opening bracket of its pair (U+2329 and U+232A taken
// as their canonical equivalents U+3008 and U+3009) and whether it opens. A paragraph separator,
// where brackets stop pairing, is kept as a closing one paired with 0.
struct Bracket {
    std::size_t at;
    char32_t pair;
    bool open;
};

char32_t canonical_bracket(char32_t c) { return c == 0x2329 ? 0x3008 : c == 0x232A ? 0x3009 : c; }

// The paired brackets and paragraph separators of the text in order, or none when the text holds
// a control that opens or closes an embedding, override or isolate.
std::optional<std::vector<Bracket>> brackets_of(std::string_view t) {
    std::vector<Bracket> out;
    // Notes what starts at byte `i`; false when a control does.
    auto one = [&](std::size_t i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c < 0x80) {
            if (c == '(' || c == '[' || c == '{') out.push_back({i, c, true});
            if (c == ')') out.push_back({i, '(', false});
            if (c == ']' || c == '}') out.push_back({i, char32_t(c - 2), false});
            if (c == '\n' || c == '\r' || (c >= 0x1C && c <= 0x1E)) out.push_back({i, 0, false});
            return true;
        }
        if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x85) out.push_back({i, 0, false});
        // The controls and the other paired brackets lie from U+0F3A up (lead bytes from 0xE0).
        if (c < 0xE0) return true;
        const char32_t cp = base::utf8::decode(t, i).cp;
        switch (u_charDirection(static_cast<UChar32>(cp))) {
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE:
            return false;
        case U_BLOCK_SEPARATOR:
            out.push_back({i, 0, false});
            return true;
        default:
            break;
        }
        const auto type = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_BIDI_PAIRED_BRACKET_TYPE);
        if (type == U_BPT_OPEN) out.push_back({i, canonical_bracket(cp), true});
        if (type == U_BPT_CLOSE)
            out.push_back(
                {i, canonical_bracket(static_cast<char32_t>(u_getBidiPairedBracket(static_cast<UChar32>(cp)))), false});
        return true;
    };
    // Sixteen bytes at a time, looked at one by one only when one of them may start one.
    using Bytes = unsigned char __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + 16 <= t.size(); i += 16) {
        Bytes v;
        std::memcpy(&v, t.data() + i, sizeof v);
        const auto hit =
            (v < 0x20) | ((v & 0xFE) == 0x28) | ((v & 0xDF) == 0x5B) | ((v & 0xDF) == 0x5D) | (v == 0xC2) | (v >= 0xE0);
        std::uint64_t h[2];
        std::memcpy(h, &hit, sizeof h);
        if ((h[0] | h[1]) == 0) continue;
        for (std::size_t j = i; j < i + 16; ++j)
            if (!one(j)) return std::nullopt;
    }
    for (; i < t.size(); ++i)
        if (!one(i)) return std::nullopt;
    return out;
}

// Whether a bracket pair of the text (matched as the algorithm matches them, rule BD16) has one
// bracket before `cut` and the other at or after it, for either cut. The matching needs more than
// this many open brackets at once (where the algorithm stops matching) also counts.
bool pair_crosses(const std::vector<Bracket>& brackets, std::size_t cut1, std::size_t cut2) {
    constexpr std::size_t kDepth = 60;
    std::vector<const Bracket*> open;
    for (const Bracket& br : brackets) {
        if (br.pair == 0) {
            open.clear();
            continue;
        }
        if (br.open) {
            if (open.size() >= kDepth) return true;
            open.push_back(&br);
            continue;
        }
        for (std::size_t k = open.size(); k-- > 0;) {
            if (open[k]->pair != br.pair) continue;
            const std::size_t p = open[k]->at, q = br.at;
            if ((p < cut1 && q >= cut1) || (p < cut2 && q >= cut2)) return true;
            open.resize(k);
            break;
        }
    }
    return false;
}

bool is_strong(char32_t c) {
    auto d = u_charDirection(static_cast<UChar32>(c));
    return d == U_LEFT_TO_RIGHT || d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool is_boundary_neutral_at(std::string_view t, std::size_t i) {
    return i < t.size() && u_charDirection(static_cast<UChar32>(base::utf8::decode(t, i).cp)) == U_BOUNDARY_NEUTRAL;
}

}  // namespace

std::vector<std::uint8_t> bidi_levels_edited(std::string_view old_text, std::span<const std::uint8_t> old_levels,
                                             std::string_view text, std::size_t at, std::size_t tail, bool rtl) {
    // Without controls the whole paragraph is one isolating run sequence at the paragraph's
    // level, and every rule that resolves a weak or neutral character looks no further than the
    // nearest strong character (L, R or AL) on either side; a strong character's own level is
    // its class on the paragraph's level. So the levels outside the two strong characters nearest
    // the edit, both in unchanged text, are what they were, and the stretch from the one to the
    // other resolves alone as it does in the whole text (both ends being strong, the start and
    // end of the sequence do not reach into it).
    // Paired brackets resolve by what they enclose and what precedes them, however far: the
    // edit may add or remove none, and no pair may reach over either end of the stretch.
    const std::size_t shorter = std::min(old_text.size(), text.size());
    if (old_levels.size() != old_text.size() || old_text.empty() || at > shorter || tail > shorter - at ||
        !base::utf8::is_boundary(text, at) || !base::utf8::is_boundary(text, text.size() - tail))
        return bidi_levels(text, rtl);
    const auto removed = brackets_of(old_text.substr(at, old_text.size() - tail - at));
    if (!removed || !removed->empty()) return bidi_levels(text, rtl);
    const auto brackets = brackets_of(text);
    if (!brackets) return bidi_levels(text, rtl);
    const std::size_t new_end = text.size() - tail;
    if (std::any_of(brackets->begin(), brackets->end(),
                    [&](const Bracket& br) { return br.at >= at && br.at < new_end; }))
        return bidi_levels(text, rtl);
    // The stretch [a, b): a strong character starts at `a` and one ends at `b`, each wholly in
    // the unchanged text (or `a` is the text's start, `b` its end); a character that takes the
    // level of its neighbour (class BN) must not stand just outside either.
    std::size_t a = at;
    bool strong_a = false, strong_b = false;
    while (a > 0 && !strong_a) {
        if (at - a > kStrongReach) return bidi_levels(text, rtl);
        a = base::utf8::prev_boundary(text, a);
        strong_a = is_strong(base::utf8::decode(text, a).cp) &&
                   (a == 0 || !is_boundary_neutral_at(text, base::utf8::prev_boundary(text, a)));
    }
    std::size_t b = text.size() - tail;
    while (b < text.size() && !strong_b) {
        if (b - (text.size() - tail) > kStrongReach) return bidi_levels(text, rtl);
        const auto d = base::utf8::decode(text, b);
        b += std::max<std::size_t>(d.len, 1);
        strong_b = is_strong(d.cp) && !is_boundary_neutral_at(text, b);
    }
    b = std::min(b, text.size());
    if (pair_crosses(*brackets, a, b)) return bidi_levels(text, rtl);
    const std::size_t after = text.size() - b;
    const std::string_view stretch = text.substr(a, b - a);
    // A left-to-right paragraph gets no levels when no R or AL is left in it: when the old
    // stretch had one and the new one has none, the text is looked through.
    if (!rtl && !has_strong_rtl(stretch) && has_strong_rtl(old_text.substr(a, old_text.size() - after - a)) &&
        !has_strong_rtl(text))
        return {};
    // A text without R or AL may be taken as wholly left to right, its Arabic digits (class
    // AN) kept at level 0, where the whole paragraph has them at 2: the stretch is resolved with
    // an R before its first strong character or after its last one, which the characters
    // beyond that one do not see. (A stretch bounded by neither is the whole text.)
    const std::string_view alef = "\xD7\x90";
    const bool lead = !rtl && strong_a, trail = !rtl && !strong_a && strong_b;
    std::vector<std::uint8_t> mid = lead    ? resolved_levels(std::string(alef) + std::string(stretch), rtl)
                                    : trail ? resolved_levels(std::string(stretch) + std::string(alef), rtl)
                                            : resolved_levels(stretch, rtl);
    if (lead) mid.erase(mid.begin(), mid.begin() + std::ptrdiff_t(alef.size()));
    if (trail) mid.resize(stretch.size());
    std::vector<std::uint8_t> out(text.size());
    std::copy(old_levels.begin(), old_levels.begin() + std::ptrdiff_t(a), out.begin());
    std::copy(mid.begin(), mid.end(), out.begin() + std::ptrdiff_t(a));
    std::copy(old_levels.end() - std::ptrdiff_t(after), old_levels.end(), out.begin() + std::ptrdiff_t(b));
    return out;
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels) {
    std::vector<std::size_t> order(levels.size());
    std::iota(order.begin(), order.end(), 0);
    std::uint8_t low = 0xFF, high = 0;
    for (std::uint8_t l : levels) {
        if (l & 1) low = std::min(low, l);
        high = std::max(high, l);
    }
    if (low == 0xFF) return order;
    for (int v = high; v >= low; --v) {
        std::size_t i = 0;
        while (i < order.size()) {
            if (levels[order[i]] >= v) {
                std::size_t j = i;
                while (j < order.size() && levels[order[j]] >= v) ++j;
                std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                             order.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            } else {
                ++i;
            }
        }
    }
    return order;
}

}  // namespace quirewell::layout::para
