#pragma once
// Lenient Base64 for command arguments: the standard and the URL-safe alphabets, white space
// and "=" skipped wherever they stand, leftover bits at the end dropped.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quirewell::engine::cmd::insert {

// The bytes of the text, or none when it holds a character outside both alphabets.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace quirewell::engine::cmd::insert
