// Caret stops, words and sentences of a paragraph's text.
#include <climits>
#include <memory>
#include <optional>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "base/utf8.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/bidi.hpp"
#include "doc/text/cluster.hpp"
#include "doc/text/cluster_internal.hpp"

namespace quirewell::doc::para {
namespace {

namespace utf8 = base::utf8;

// The offset limited to the text and moved back to the start of its character.
std::size_t start_of(std::string_view text, std::size_t pos) {
    std::size_t p = std::min(pos, text.size());
    while (p > 0 && p < text.size() && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
    return p;
}

char32_t char_at(std::string_view text, std::size_t p) { return utf8::decode(text, p).cp; }
char32_t char_before(std::string_view text, std::size_t p) { return char_at(text, utf8::prev_boundary(text, p)); }
std::size_t next_char(std::string_view text, std::size_t p) { return p + utf8::decode(text, p).len; }

bool is_ascii(std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// A grapheme boundary (UAX #29) that also keeps stacked consonants and their dependent signs
// together: for an offset that the grapheme step gave, what `cluster::is_cluster_boundary` says.
// That function segments the whole text on every call; the caret's step looks only at the
// characters it passes, so a move in a long paragraph costs no more than one in a short one.
bool caret_stop(std::string_view text, std::size_t p) {
    if (p == 0 || p >= text.size()) return true;
    return !cluster::is_stacker(char_before(text, p)) && !cluster::is_dependent_sign(char_at(text, p));
}

// The extended grapheme cluster boundary after or before an offset, read from the text around
// it only.
enum class Dir { after, before };

std::optional<std::size_t> grapheme_step(std::string_view text, std::size_t p, Dir dir) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    thread_local std::unique_ptr<icu::BreakIterator> iter = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    if (!iter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    iter->setText(ut, status);
    std::optional<std::size_t> out;
    if (U_SUCCESS(status)) {
        const int32_t b =
            dir == Dir::after ? iter->following(static_cast<int32_t>(p)) : iter->preceding(static_cast<int32_t>(p));
        out = b == icu::BreakIterator::DONE ? (dir == Dir::after ? text.size() : 0) : static_cast<std::size_t>(b);
    }
    utext_close(ut);
    return out;
}

std::size_t grapheme_after(std::string_view text, std::size_t p) {
    // Two ASCII characters are separate graphemes unless they are CR LF.
    if (p + 1 < text.size() && is_ascii(text, p, p + 2)) return text[p] == '\r' && text[p + 1] == '\n' ? p + 2 : p + 1;
    if (p + 1 == text.size() && is_ascii(text, p, p + 1)) return p + 1;
    if (auto b = grapheme_step(text, p, Dir::after)) return std::max(*b, p + 1);
    return next_char(text, p);
}

std::size_t grapheme_before(std::string_view text, std::size_t p) {
    const std::size_t from = p >= 2 ? p - 2 : 0;
    if (is_ascii(text, from, p)) return p >= 2 && text[p - 2] == '\r' && text[p - 1] == '\n' ? p - 2 : p - 1;
    if (auto b = grapheme_step(text, p, Dir::before)) return std::min(*b, p - 1);
    return utf8::prev_boundary(text, p);
}

bool is_word(char32_t c) { return bidi::is_zuva_char(c); }
bool is_terminator(char32_t c) { return c == '.' || c == '!' || c == '?'; }

// Scripts whose backspace removes one code point rather than a whole cluster.
bool backspaces_code_points(char32_t c) {
    return (c >= 0x0900 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) || (c >= 0x1A20 && c <= 0x1AAF) ||
           (c >= 0x1B00 && c <= 0x1B7F) || (c >= 0xA980 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

// The sentence scan: a terminator sets the flag, a space leaves it, any other character starts
// a sentence while the flag is set and clears it.
struct SentenceScan {
    bool flag = false;
    // Whether the character starts a sentence.
    bool step(char32_t c) {
        if (c == ' ') return false;
        const bool starts = flag && !is_terminator(c);
        flag = is_terminator(c);
        return starts;
    }
};

}  // namespace

std::size_t Paragraph::next_boundary(std::size_t pos) const {
    std::size_t p = start_of(text, pos);
    while (p < text.size()) {
        p = grapheme_after(text, p);
        if (caret_stop(text, p)) break;
    }
    return p;
}

std::size_t Paragraph::prev_boundary(std::size_t pos) const {
    std::size_t p = start_of(text, pos);
    while (p > 0) {
        p = grapheme_before(text, p);
        if (caret_stop(text, p)) break;
    }
    return p;
}

std::size_t Paragraph::backspace_from(std::size_t pos) const {
    const std::size_t p = start_of(text, pos);
    if (p == 0) return 0;
    const std::size_t q = utf8::prev_boundary(text, p);
    if (backspaces_code_points(char_at(text, q))) return q;
    return prev_boundary(p);
}

std::size_t Paragraph::zuva_start(std::size_t pos) const {
    std::size_t i = start_of(text, pos);
    while (i > 0 && !is_word(char_before(text, i))) i = utf8::prev_boundary(text, i);
    while (i > 0 && is_word(char_before(text, i))) i = utf8::prev_boundary(text, i);
    return i;
}

std::size_t Paragraph::zuva_end(std::size_t pos) const {
    if (pos >= text.size()) return text.size();
    const std::size_t p = start_of(text, pos);
    auto is_space = [](char32_t c) { return c == 0x20 || c == 0xA0; };
    auto skip_spaces = [&](std::size_t i) {
        while (i < text.size() && is_space(char_at(text, i))) i = next_char(text, i);
        return i;
    };
    const char32_t c = char_at(text, p);
    if (is_word(c) && c != '\'') {
        std::size_t i = p;
        while (i < text.size() && is_word(char_at(text, i))) i = next_char(text, i);
        return skip_spaces(i);
    }
    if (is_space(c)) return skip_spaces(p);
    return skip_spaces(next_char(text, p));
}

ByteRange Paragraph::zuva_at(std::size_t pos) const {
    const std::size_t p = start_of(text, pos);
    std::size_t start = p, end = p;
    while (start > 0 && is_word(char_before(text, start))) start = utf8::prev_boundary(text, start);
    while (end < text.size() && is_word(char_at(text, end))) end = next_char(text, end);
    if (start == p && end == p && p < text.size()) end = next_char(text, p);
    while (end < text.size() && text[end] == ' ') ++end;
    return {start, end};
}

ByteRange Paragraph::sentence_at(std::size_t pos) const {
    const std::size_t p = start_of(text, pos);
    std::size_t start = 0;
    SentenceScan back;
    for (std::size_t i = 0; i < text.size() && i <= p; i = next_char(text, i))
        if (back.step(char_at(text, i))) start = i;
    std::size_t end = text.size();
    SentenceScan fwd;
    for (std::size_t i = p; i < text.size(); i = next_char(text, i)) {
        if (fwd.step(char_at(text, i))) {
            end = i;
            break;
        }
    }
    return {start, end};
}

}  // namespace quirewell::doc::para
