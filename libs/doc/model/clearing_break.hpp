#pragma once
// Line breaks that clear floating objects: the text after one goes on below the objects on the
// side it names, beside the line it ends. They stand in the text as an opaque object of the
// "docx" format holding their "w:br" element, with a line break as its text.
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/model/inline_object.hpp"

namespace quirewell::doc::para {

enum class BreakClear : std::uint8_t { left, right, all };

// From the OOXML keyword of "w:clear"; "none", unknown or absent ones give nothing (a plain
// line break).
std::optional<BreakClear> break_clear_from_ooxml(std::optional<std::string_view> keyword);
// The object that stands for the break in a paragraph.
obj::Opaque clearing_break_object(BreakClear clear);
// The side a clearing break clears, or nothing when the object is not one.
std::optional<BreakClear> clearing_break_of(const obj::Opaque& o);

}  // namespace quirewell::doc::para
