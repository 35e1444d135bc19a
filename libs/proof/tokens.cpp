// The word tokenizer of every spelling and grammar check, and the option-based exemptions.
#include "base/utf8.hpp"
#include "proof/chars.hpp"
#include "proof/proof.hpp"
#include "proof/tokens_internal.hpp"

namespace quirewell::proof {

namespace {
bool trims_token(char32_t c) { return c == U'\'' || c == U'-' || c == U'\u2019'; }
}  // namespace

std::vector<Token> words(std::string_view text) {
    std::vector<Token> raw;
    bool open = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        const std::size_t len = d.len ? d.len : 1;
        if (chars::is_word_char(d.cp) || d.cp == U'-') {
            if (!open) {
                open = true;
                start = i;
            }
        } else if (open) {
            raw.push_back({start, i});
            open = false;
        }
        i += len;
    }
    if (open) raw.push_back({start, text.size()});
    std::vector<Token> out;
    out.reserve(raw.size());
    for (Token t : raw) {
        while (t.start < t.end) {
            auto d = base::utf8::decode(text, t.start);
            if (!trims_token(d.cp)) break;
            t.start += d.len;
        }
        while (t.end > t.start) {
            std::size_t p = base::utf8::prev_boundary(text, t.end);
            if (!trims_token(base::utf8::decode(text, p).cp)) break;
            t.end = p;
        }
        if (t.start < t.end) out.push_back(t);
    }
    return out;
}

// Strips characters that are neither letters, digits nor U+0027 from both ends, then U+0027.
std::string_view trim_for_options(std::string_view w) {
    auto keep = [](char32_t c) { return chars::is_alnum(c) || c == U'\''; };
    for (int pass = 0; pass < 2; ++pass) {
        auto drop = [&](char32_t c) { return pass == 0 ? !keep(c) : c == U'\''; };
        while (!w.empty()) {
            auto d = base::utf8::decode(w, 0);
            if (!drop(d.cp)) break;
            w.remove_prefix(d.len ? d.len : 1);
        }
        while (!w.empty()) {
            std::size_t p = base::utf8::prev_boundary(w, w.size());
            if (!drop(base::utf8::decode(w, p).cp)) break;
            w.remove_suffix(w.size() - p);
        }
    }
    return w;
}

bool accepted_by_options(std::string_view word, bool ignore_uppercase, bool ignore_numbers) {
    std::string_view w = trim_for_options(word);
    const std::u32string cs = chars::decode(w);
    if (cs.size() < 2) return true;
    bool letter = false, digit = false, lower = false;
    for (char32_t c : cs) {
        letter = letter || chars::is_alphabetic(c);
        digit = digit || (c >= '0' && c <= '9');
        lower = lower || chars::is_lower(c);
    }
    if (!letter) return true;
    if (ignore_numbers && digit) return true;
    if (ignore_uppercase && !lower) return true;
    return false;
}

}  // namespace quirewell::proof
