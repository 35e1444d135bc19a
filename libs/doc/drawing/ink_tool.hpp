#pragma once
// The ink tools a stroke is drawn with. Apart from the free-form record (freeform.hpp) so that
// the view state, which only remembers the tool picked, does not depend on that record.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/keywords.hpp"

namespace quirewell::doc::freeform {

enum class InkTool : std::uint8_t { pen, pencil, highlighter };

// "pen", "pencil" or "highlighter" in any ASCII letter case; anything else gives nothing.
std::optional<InkTool> ink_tool_parse(std::string_view text);

}  // namespace quirewell::doc::freeform

namespace quirewell::doc {
template <>
struct Keywords<freeform::InkTool> {
    static constexpr std::array<std::string_view, 3> names{"pen", "pencil", "highlighter"};
};
}  // namespace quirewell::doc
