#pragma once
// The legacy EQ field's overstrikes and the enclosed characters written with them
// ("eq \o\ac(" symbol "," text ")"): reading, writing back, and the names and symbols of the
// enclosing shapes. Plain functions over text; none keeps state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::doc::eq {

enum class EncloseShape : std::uint8_t { circle, square, triangle, diamond };
enum class EncloseStyle : std::uint8_t { shrink, enlarge };
enum class OverAlign : std::uint8_t { left, center, right };

// The shape a one-character text (white space around it ignored) stands for.
std::optional<EncloseShape> enclose_shape_from_symbol(std::string_view text);
// "circle", "square", "triangle", "diamond" in any letter case, white space trimmed.
std::optional<EncloseShape> enclose_shape_parse(std::string_view name);
// "shrink", "enlarge" in any ASCII letter case, white space trimmed.
std::optional<EncloseStyle> enclose_style_parse(std::string_view name);

struct Overstrike {
    std::vector<std::string> chars;  // display texts, at most 16
    OverAlign align = OverAlign::center;
    bool operator==(const Overstrike&) const = default;
};

// An "eq \o" instruction with its argument list; none for any other instruction.
std::optional<Overstrike> parse_overstrike(std::string_view instruction);
// The display text of one raw overstrike argument: parentheses and switches left out, escaped
// characters unescaped.
std::string arg_text(std::string_view raw);

struct Enclosure {
    std::string text;  // as read, not trimmed
    EncloseStyle style = EncloseStyle::shrink;
    EncloseShape shape = EncloseShape::circle;

    // An overstrike of exactly an enclosing symbol and a text that is not blank.
    static std::optional<Enclosure> parse(std::string_view instruction);
    // "eq \o\ac(", the shape's symbol, ",", the escaped text and ")"; the style is the caller's
    // to append.
    std::string zuva_instr() const;

    bool operator==(const Enclosure&) const = default;
};

// Whether the text can be drawn as one enclosed character: one character, or two that are not
// wide; no object marks or control characters.
bool fits_enclosure(std::string_view text);

}  // namespace quirewell::doc::eq
