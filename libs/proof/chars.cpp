/*
 * Classifies single characters and converts between UTF-8 text and code points. The predicates
 * settle ASCII with range tests and ask for Unicode properties only from 0x80 up, so ASCII input
 * never reaches the ICU lookup. Nothing here keeps state between calls.
 */
#include "proof/chars.hpp"

#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::proof::chars {

bool is_alphabetic(char32_t c) {
    // Setting bit 0x20 folds A-Z onto a-z, so one range test serves both cases: 'A' 0x41 becomes
    // 0x61, while '[' 0x5B becomes 0x7B, just past 'z'.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_upper(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lower(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool is_alnum(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    return is_alphabetic(c) || doc::unicode::is_numeric(c);
}

char32_t lower_first(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    std::string s;
    doc::unicode::append_lower(s, c);
    if (s.empty()) return c;
    // The mapping may give several characters and only the first is kept: U+0130 lowers to i and a
    // combining dot above, so the result is i.
    return base::utf8::decode(s, 0).cp;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const auto b = static_cast<unsigned char>(text[i]); b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        auto d = base::utf8::decode(text, i);
        out.push_back(d.cp);
        // A decoded length of 0 still advances one byte, or the loop would never end.
        i += d.len ? d.len : 1;
    }
    return out;
}

std::string encode(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) base::utf8::append(out, c);
    return out;
}

std::string lower(std::string_view text) { return doc::unicode::to_lower(text); }
std::string upper(std::string_view text) { return doc::unicode::to_upper(text); }

}  // namespace quirewell::proof::chars
