#pragma once
// Full case mappings of whole texts, with the context rules of the Unicode standard (final sigma).
#include <string>
#include <string_view>

namespace quirewell::engine::unicode {

// Full Unicode case mappings (not case folding), language-neutral; malformed bytes read as U+FFFD.
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);

}  // namespace quirewell::engine::unicode
