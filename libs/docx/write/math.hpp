#pragma once
// The equation writer: equation trees as Office Math markup ("m:oMath", "m:oMathPara"), the
// numbers of numbered display equation arrays, and the document's equation settings
// ("m:mathPr"). Internal to the writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/eq/math.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/props/char_props.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::write::math {

// The markup inside a "w:x" element that declares the namespaces of the story parts, so that a
// fragment using their prefixes can be parsed on its own.
std::string wrap_ns(std::string_view markup);

// Puts the numbers into the marked rows of a display equation that is one equation array,
// advancing `counter` once per marked row. A new equation when at least one row got a number.
std::optional<doc::math::Math> resolve_numbers(const doc::math::Math& math, bool display, std::uint32_t& counter);

// One equation: "m:oMath", inside "m:oMathPara" when `display`. Markup kept from reading is
// written back as it was while its colour still matches `run_color`.
void write_equation(W& w, std::string_view linear, bool display, const doc::math::Math& math,
                    const std::optional<doc::props::Rgb>& run_color);

// The nodes of an argument; nothing below nesting depth 64.
void arg_inner(W& w, const doc::math::Row& nodes, std::size_t depth);

// The empty element `name` with "m:val" = the character, or an empty "m:val" for none.
void char_prop(W& w, std::string_view name, std::optional<char32_t> chr);

// The document's equation settings as "m:mathPr".
void math_pr(W& w, const doc::math::MathProps& props);

// An equation object of a paragraph, run through the numbering and written with the colour of
// the run that holds it.
void write_object(W& w, const doc::para::obj::Equation& eq, const doc::props::CharProps& props,
                  std::uint32_t& equation_numbers);

}  // namespace quirewell::docx::write::math
