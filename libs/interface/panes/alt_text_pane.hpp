#pragma once
// The Alt Text pane: describes the selected picture, shape, chart or group (or marks it
// decorative), else gives the table around the caret a title and a description. What is typed
// stays a draft while its box has the keyboard and is applied as one command when it lets go.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/position.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace a11y_pane {

// A text box over `current` with its draft kept in the toolkit's memory under the pair (key,
// path); gives the text to commit.
std::optional<std::string> draft_box(panes::PaneContext& ctx, const char* key, const doc::Path& path,
                                     const std::string& current, bool multi_line);

// The pane's body below the frame.
void alt_text(panes::PaneContext& ctx, const theme::Tokens& t);

}  // namespace a11y_pane
}  // namespace quirewell::interface
