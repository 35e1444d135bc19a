#include "doc/text/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "base/utf8.hpp"

namespace quirewell::doc::unicode {

namespace {

using MapFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

void append_mapped(std::string& out, char32_t c, MapFn map) {
    if (c < 0x80) {
        // ASCII letters map to ASCII in every direction; skip the library call.
        char a = static_cast<char>(c);
        if (map == u_strToUpper && a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (map == u_strToLower && a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        out.push_back(a);
        return;
    }
    UChar src[2];
    int32_t len = 0;
    UBool error = false;
    U16_APPEND(src, len, 2, static_cast<UChar32>(c), error);
    if (error) {
        base::utf8::append(out, c);
        return;
    }
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = map(dst, 8, src, len, "", &status);
    if (U_FAILURE(status) || n > 8) {
        base::utf8::append(out, c);
        return;
    }
    for (int32_t i = 0; i < n;) {
        UChar32 m;
        U16_NEXT(dst, i, n, m);
        base::utf8::append(out, static_cast<char32_t>(m));
    }
}

std::string map_text(std::string_view text, MapFn map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        append_mapped(out, d.cp, map);
        i += d.len;
    }
    return out;
}

}  // namespace

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_upper(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_UPPERCASE_LETTER; }

bool is_numeric(char32_t c) {
    const auto cat = u_charType(static_cast<UChar32>(c));
    return cat == U_DECIMAL_DIGIT_NUMBER || cat == U_LETTER_NUMBER || cat == U_OTHER_NUMBER;
}

void append_upper(std::string& out, char32_t c) { append_mapped(out, c, u_strToUpper); }
void append_lower(std::string& out, char32_t c) { append_mapped(out, c, u_strToLower); }

std::string to_upper(std::string_view text) { return map_text(text, u_strToUpper); }
std::string to_lower(std::string_view text) { return map_text(text, u_strToLower); }

}  // namespace quirewell::doc::unicode
