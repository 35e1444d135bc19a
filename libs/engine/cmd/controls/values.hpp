#pragma once
// The value commands of content controls: ticking a check box, choosing a list entry and
// setting a date; and the design-mode switch of the view.
#include <expected>
#include <string>
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::doc {
struct Pos;
}
namespace quirewell::doc::control {
struct ListItem;
struct ControlRange;
}  // namespace quirewell::doc::control
namespace quirewell::doc::props {
struct CharProps;
}

namespace quirewell::engine::cmd::controls {

// The text a list entry shows and puts in its control: its display text, or its value when the
// display text is empty (as an empty value stands for the display text).
const std::string& shown_text(const doc::control::ListItem& item);

// A refusal (also the status message) when the control is locked against editing.
std::expected<void, CmdError> editable(Session& s, const doc::control::ControlRange& r);
// Replaces the control's content by `text`; the position just behind it (the end marker).
std::expected<doc::Pos, CmdError> set_content(Session& s, const doc::control::ControlRange& r, std::string_view text,
                                              const doc::props::CharProps& props);

CmdResult design_mode(Session& s, const Json& args);
CmdResult toggle_check_box(Session& s, const Json& args);
CmdResult choose_item(Session& s, const Json& args);
// {"date": "YYYY-MM-DD"}: the date of a date picker, shown through its display pattern.
CmdResult set_date(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::controls
