#pragma once
// The list of function names, which build-up searches the text for before it reads it. Internal
// to the library.
#include <span>
#include <string_view>

#include "doc/eq/math_symbols.hpp"

namespace quirewell::doc::math_symbols {

// The function names in their order.
std::span<const std::string_view> function_names();

}  // namespace quirewell::doc::math_symbols
