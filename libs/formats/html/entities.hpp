#pragma once
// Character references of HTML: one reference name (the characters between "&" and ";")
// decoded, numeric or named.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::formats::html {

std::optional<std::string> decode_entity(std::string_view name);

}  // namespace quirewell::formats::html
