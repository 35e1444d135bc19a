#pragma once
// Internal: the lexical forms of PDF objects (numbers, names, strings, text strings), XML
// escaping for the XMP packet and Flate compression.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quirewell::pdf::writer::syntax {

// A real number with at most four decimals and no trailing zeros; 0 for a value that is not
// finite; "-0" never appears.
void num(std::string& out, double v);
std::string num(double v);
// "/Name" with every byte outside ! to ~ and every delimiter written as #xx.
std::string name(std::string_view n);
// A literal string "(…)" of the bytes, with ( ) \ escaped and bytes outside space to ~ as \ooo.
std::string literal(std::string_view bytes);
// A text string: literal when every character is printable ASCII, otherwise UTF-16BE with a
// byte-order mark in hex; malformed UTF-8 becomes U+FFFD.
std::string text(std::string_view utf8);
// UTF-16BE code units of UTF-8 text, as upper-case hex digits (no brackets).
std::string utf16_hex(std::string_view utf8);
// XML character data: & < > " ' escaped, characters XML 1.0 does not allow left out,
// malformed UTF-8 made U+FFFD.
std::string xml(std::string_view utf8);
// A URI as the 7-bit string a URI action holds: bytes outside ! to ~ percent-encoded.
std::string uri(std::string_view utf8);
// zlib (Flate) compression of the bytes.
std::string deflate(std::span<const uint8_t> bytes);
inline std::string deflate(std::string_view s) {
    return deflate(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}
// The calling thread's compressor, made at its first compression and kept for the next, goes
// (a thread that is done compressing for a while; another compression makes it again).
void let_go_compressor();

}  // namespace quirewell::pdf::writer::syntax
