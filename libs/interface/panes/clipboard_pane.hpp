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

// The pane's body below the frame: header, buttons, hint and cards.
void body(panes::PaneContext& ctx, const theme::Tokens& t);

}  // namespace clipboard_pane
}  // namespace quirewell::interface
