#pragma once
// Small controls of the side panes' rows: the Style Inspector's clear button and the kind mark
// after a style's name.
#include <string_view>

#include "interface/forward.hpp"

namespace quirewell::interface {

namespace pane_controls {

// A 22 × 20 icon button that shows its tooltip always and reports a click only when enabled.
bool clear_button(const char* id, bool enabled, const theme::Tokens& t, std::string_view tooltip);
// "a" for a character style, "¶" for any other.
std::string_view style_kind_text(bool character_style);

}  // namespace pane_controls
}  // namespace quirewell::interface
