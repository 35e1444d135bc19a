#pragma once
// Small UTF-8 helpers over byte strings. Text in the system is UTF-8; offsets are byte
// offsets that must fall on character boundaries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirewell::base::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool valid(std::string_view s);

// Whether `offset` is 0, the length, or the start of a character.
inline bool is_boundary(std::string_view s, std::size_t offset) {
    if (offset == 0 || offset == s.size()) return true;
    if (offset > s.size()) return false;
    return (static_cast<unsigned char>(s[offset]) & 0xC0) != 0x80;
}

struct Decoded {
    char32_t cp;      // U+FFFD for a malformed sequence
    std::size_t len;  // bytes consumed, at least 1 unless at the end
};

// Decodes the character at `offset` (which must be < s.size()).
Decoded decode(std::string_view s, std::size_t offset);

// The offset of the character before `offset` (0 stays 0).
std::size_t prev_boundary(std::string_view s, std::size_t offset);

// Appends the encoding of `cp` (U+FFFD for surrogates and values past U+10FFFF).
void append(std::string& out, char32_t cp);
inline std::string encode(char32_t cp) {
    std::string s;
    append(s, cp);
    return s;
}

// Number of characters (code points) in valid UTF-8.
std::size_t count_chars(std::string_view s);

// The start of `s` that holds at most `n` characters, cut between characters.
std::string_view first_chars(std::string_view s, std::size_t n);

// Replaces malformed sequences with U+FFFD.
std::string sanitize(std::string_view s);

// The text in double quotes in the debug form used for names in messages and the log: quotes,
// backslashes, tab, CR, LF and NUL as backslash escapes, other control and invisible characters
// (C0, DEL, C1, format and separator characters) as \u{hex}; malformed bytes show as U+FFFD.
std::string debug_quoted(std::string_view s);

}  // namespace quirewell::base::utf8
