#pragma once
// Base64 with the standard alphabet of RFC 4648.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::xml::base64 {

// With "=" padding, no line breaks.
std::string encode(std::string_view bytes);

// Strict decoding: only the standard alphabet, "=" padding exactly where RFC 4648 puts it (the
// length a multiple of 4), the unused low bits of the last character zero, no white space.
std::optional<std::string> decode(std::string_view text);

// Decoding of text without any "=" (callers strip trailing ones first): a length of 1 modulo 4
// and any character outside the alphabet are refused, and so are non-zero unused low bits in the
// last character unless `ignore_unused_bits` is set.
std::optional<std::string> decode_unpadded(std::string_view text, bool ignore_unused_bits = false);

}  // namespace quirewell::xml::base64
