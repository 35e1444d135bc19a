#pragma once
// The Clipboard pane: the session's clipboard history as cards, newest first. A click on a card
// pastes that item; the pane's buttons paste everything, delete one item or clear the history.
// The pane only reads the history; every change is an editing command.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace clipboard_pane {

// The lines of a one-line text wrapped at spaces to `width` (a word wider than a line is cut
// between characters), at most `max_lines`; when text is left over, the last line ends in "…"
// and still fits. `measure` gives a text's width.
std::vector<std::string> card_lines(std::string_view text, float width, std::size_t max_lines,
                                    const std::function<float(std::string_view)>& measure);

// The pane's body below the frame: header, buttons, hint and cards.
void body(panes::PaneContext& ctx, const theme::Tokens& t);

}  // namespace clipboard_pane
}  // namespace quirewell::interface
