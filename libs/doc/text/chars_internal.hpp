#pragma once
// Counting inline objects in text, which the paragraph model shares with the character helpers.
// Internal to the library.
#include <cstddef>
#include <string_view>

#include "doc/text/chars.hpp"

namespace quirewell::doc::chars {

// The number of U+FFFC characters in the text (whole, boundary-aligned sequences only).
std::size_t count_objects(std::string_view s);

}  // namespace quirewell::doc::chars
