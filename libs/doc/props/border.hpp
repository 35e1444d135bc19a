#pragma once
// One border line and its line type.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "doc/keywords.hpp"
#include "doc/props/color.hpp"

namespace quirewell::doc::props {

enum class BorderStyle : std::uint8_t { none, single, double_, dotted, dashed, thick, triple, dotDash, wave };

// Reads an OOXML border keyword; unknown keywords (including "single") give `single`.
BorderStyle border_style_from_ooxml(std::string_view keyword);

struct Border {
    BorderStyle style = BorderStyle::none;
    float width = 0;           // pt
    std::optional<Rgb> color;  // absent: automatic colour
    float space = 0;           // pt between the line and the text
    // The file's own line keyword where `style` only approximates it ("outset", "inset",
    // "thinThickSmallGap", art borders…): written back while it still reads as `style`. Without
    // it bib-chernigovka_17459.docx re-saves with single lines for its raised cell borders and
    // a plain frame for its picture page border, and the office suite draws it a page shorter.
    std::string line{};
    bool operator==(const Border&) const = default;
};

}  // namespace quirewell::doc::props

namespace quirewell::doc {
template <>
struct Keywords<props::BorderStyle> {
    static constexpr std::array<std::string_view, 9> names{"none",  "single", "double",  "dotted", "dashed",
                                                           "thick", "triple", "dotDash", "wave"};
};
}  // namespace quirewell::doc
