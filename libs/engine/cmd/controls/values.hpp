#pragma once
// The value commands of content controls: ticking a check box, choosing a list entry and
// setting a date; and the design-mode switch of the view.
#include <string>

#include "engine/command.hpp"

namespace quirewell::doc::control {
struct ListItem;
}

namespace quirewell::engine::cmd::controls {

// The text a list entry shows and puts in its control: its display text, or its value when the
// display text is empty (as an empty value stands for the display text).
const std::string& shown_text(const doc::control::ListItem& item);

CmdResult design_mode(Session& s, const Json& args);
CmdResult toggle_check_box(Session& s, const Json& args);
CmdResult choose_item(Session& s, const Json& args);
// {"date": "YYYY-MM-DD"}: the date of a date picker, shown through its display pattern.
CmdResult set_date(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::controls
