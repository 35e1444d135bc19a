#pragma once
// The compact text the layout's fingerprint hashes: written by the JSON form's own compact writer,
// read by the layout library alone.
#include <string>

#include "doc/forward.hpp"

namespace quirewell::docjson {

// The compact text of what paragraph layout takes from the document besides the paragraphs,
// [sheet, numbering, tab, format]: the style sheet and the list definitions as the compact form
// writes them, the default tab stop (null when it is not finite) and the footnote number format,
// no white space. Empty when the sheet or the lists cannot be written. What the layout's
// fingerprint hashes to tell when laid-out paragraphs must be laid out again.
std::string layout_style_text(const doc::Document& doc);

}  // namespace quirewell::docjson
