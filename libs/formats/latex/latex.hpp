#pragma once
// LaTeX: the writer of whole source files over the interchange flow, with its text and link
// escapers.
#include <string>
#include <string_view>

#include "doc/forward.hpp"

namespace quirewell::formats::latex {

std::string export_(const doc::Document& d);
std::string escape_text(std::string_view text);
std::string escape_url(std::string_view text);
// An equation's linear text as LaTeX math.
std::string linear_to_latex_at(std::string_view linear, unsigned depth);

}  // namespace quirewell::formats::latex
