#pragma once
// Character filters for text the interface stores or exposes: caption labels typed in the New
// Label dialog and list labels shown in the accessibility tree.
#include <string>
#include <string_view>

namespace quirewell::interface {

// Drops quotation marks, backslashes and control characters and keeps at most 40 characters;
// white space stays (the caller trims).
std::string clean_new_label(std::string_view text);
// Every private-use character of the Basic Multilingual Plane becomes a bullet "•".
std::string clean_marker_text(std::string_view text);

}  // namespace quirewell::interface
