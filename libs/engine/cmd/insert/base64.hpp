#pragma once
// Base64 for command arguments and results. Decoding is lenient: the standard and the URL-safe
// alphabets, white space and "=" skipped wherever they stand, leftover bits at the end dropped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::engine::cmd::insert {

// The bytes of the text, or none when it holds a character outside both alphabets.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// The standard alphabet with "=" padding and no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace quirewell::engine::cmd::insert
