#pragma once
// Steps the panes share among themselves and with the rest of the interface: how a pane body
// starts, framed boxes and rows, what a pane records of its items, and comment cards' dates and
// drafts.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/forward.hpp"
#include "interface/panes/panes.hpp"

namespace quirewell::interface::panes {

// How every pane body starts: the header and 4 points of space. When the close button was
// clicked, runs `close_command` with {"value": false} and gives false: the body draws nothing
// more in this frame.
bool body_start(panes::PaneContext& ctx, const theme::Tokens& t, const char* title, const char* close_command);
// A box as wide as the space left, with 8 points of inner margin on every side, filled with the
// card token and outlined in the separator token, around what `content` draws (its items get the
// inner width and wrap at the inner edge). Gives the box's rectangle as [x, y, w, h].
nlohmann::json framed_box(const theme::Tokens& t, float rounding, const std::function<void()>& content);
// A screen x as the toolkit's window-local x (text wrap positions are window-local).
float local_x(float screen_x);
// Keeps the next button of a row on the same line when `width` still fits beside the last item,
// else lets it start a new line.
void same_line_if_fits(float width);
// The rectangle of the toolkit's last item as [x, y, w, h], for what a pane records.
nlohmann::json item_rect();
// The panes as last drawn, for inspection: [{"id", "rect": [x, y, w, h]}] with the members the
// pane body recorded in `Memory::drawn`.
nlohmann::json placed_json(const panes::PaneContext& ctx);

// The lines of a list of {"prop", "value"} entries (an inspector level's direct formatting, a
// formatting change's properties), the first 64 of it: an entry without a text "prop" is
// described with an empty name, one without "value" as null.
std::vector<std::string> describe_props(std::span<const nlohmann::json> entries);

// How a comment's date shows on its card: the first 16 characters with each "T" a space, so a
// timestamp reads as its day, a space, and the hours and minutes.
std::string date_stamp(std::string_view date);
// Forgets a comment's entries (text draft, reply box).
void forget_boxes(Memory& panes, uint32_t id);

}  // namespace quirewell::interface::panes
