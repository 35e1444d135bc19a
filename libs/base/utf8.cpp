/*
 * Decodes, encodes, checks and measures UTF-8 held in byte strings. seq_len decides what counts as
 * a well-formed sequence; valid and decode rest on it, and sanitize and debug_quoted step through
 * text with decode, so they agree on which bytes are malformed. append goes the other way, from a
 * code point to bytes. prev_boundary, count_chars and first_chars look just at the top two bits of
 * each byte, so on malformed text their idea of a character can differ from decode's.
 */
#include "base/utf8.hpp"

#include <fmt/format.h>

namespace quirewell::base::utf8 {
namespace {

// Length of the well-formed sequence at `i`, or 0 when malformed.
std::size_t seq_len(std::string_view s, std::size_t i, char32_t* out) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t n = s.size() - i;
    if (c < 0x80) {
        *out = c;
        return 1;
    }
    auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2. For
    // example, C3 A9 gives (3 << 6) | 0x29 = U+00E9.
    if (c >= 0xC2 && c <= 0xDF) {
        if (n < 2 || !cont(i + 1)) return 0;
        *out = (char32_t(c & 0x1F) << 6) | (b(i + 1) & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !cont(i + 1) || !cont(i + 2)) return 0;
        unsigned char c1 = b(i + 1);
        if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
        if (c == 0xED && c1 > 0x9F) return 0;  // surrogate
        *out = (char32_t(c & 0x0F) << 12) | (char32_t(c1 & 0x3F) << 6) | (b(i + 2) & 0x3F);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        unsigned char c1 = b(i + 1);
        if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
        if (c == 0xF4 && c1 > 0x8F) return 0;  // past U+10FFFF
        *out = (char32_t(c & 0x07) << 18) | (char32_t(c1 & 0x3F) << 12) | (char32_t(b(i + 2) & 0x3F) << 6) |
               (b(i + 3) & 0x3F);
        return 4;
    }
    // Stray continuation bytes end up here, as do the leads C0, C1 and F5 to FF.
    return 0;
}

}  // namespace

bool valid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = seq_len(s, i, &cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

Decoded decode(std::string_view s, std::size_t offset) {
    char32_t cp = 0xFFFD;
    std::size_t n = seq_len(s, offset, &cp);
    // Stepping over a single byte keeps callers' loops moving and lets them pick up again at the
    // next good lead: the cut-off pair E2 82 decodes as two U+FFFD.
    if (n == 0) return {0xFFFD, 1};
    return {cp, n};
}

std::size_t prev_boundary(std::string_view s, std::size_t offset) {
    if (offset == 0) return 0;
    // Goes back at most four bytes, the longest sequence, so a long run of continuation bytes
    // can't pull it further.
    std::size_t i = offset - 1;
    while (i > 0 && offset - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

void append(std::string& out, char32_t cp) {
    // Must come before the branches: the three-byte form would otherwise encode surrogates, and
    // the four-byte form values that seq_len refuses.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t count_chars(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string_view first_chars(std::string_view s, std::size_t n) {
    // Counts lead bytes, and the one that finds n already seen marks the cut. With n = 2, "añb" is
    // cut at offset 3, before the b.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) return s.substr(0, i);
    return s;
}

std::string sanitize(std::string_view s) {
    std::string out;
    // A starting size, not a bound: a malformed byte grows into the three bytes of U+FFFD.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto d = decode(s, i);
        append(out, d.cp);
        i += d.len;
    }
    return out;
}

namespace {

bool shown_as_is(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c == 0xAD || c == 0x061C || c == 0x180E || c == 0xFEFF) return false;
    // Zero-width characters, direction controls and separators could hide or reorder the text
    // around them in a log line.
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F)) return false;
    if ((c >= 0xFFF9 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF) return false;
    return true;
}

}  // namespace

std::string debug_quoted(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = decode(s, i);
        i += d.len;
        switch (d.cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case 0:
            out += "\\0";
            break;
        default:
            if (shown_as_is(d.cp))
                append(out, d.cp);
            else
                out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(d.cp));
        }
    }
    out += "\"";
    return out;
}

}  // namespace quirewell::base::utf8
