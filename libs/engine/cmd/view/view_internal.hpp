#pragma once
// The handlers of the view commands that the command records name and nothing else calls.
// Internal to the engine's view commands.
#include "engine/cmd/view/view.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::view {

// Flips (or sets from a Boolean "value") one switch of the view state; {"value": the new state}.
CmdResult marks(Session& s, const Json& args);
CmdResult hide_white_space(Session& s, const Json& args);
CmdResult focus(Session& s, const Json& args);
CmdResult ruler(Session& s, const Json& args);
CmdResult gridlines(Session& s, const Json& args);
CmdResult table_gridlines(Session& s, const Json& args);
CmdResult navigation_pane(Session& s, const Json& args);
CmdResult dark_mode(Session& s, const Json& args);
CmdResult styles_pane(Session& s, const Json& args);
CmdResult comments_pane(Session& s, const Json& args);
CmdResult accessibility_pane(Session& s, const Json& args);
CmdResult alt_text_pane(Session& s, const Json& args);
CmdResult full_screen(Session& s, const Json& args);

// The layout modes: {"mode", "readMode"}.
CmdResult print_layout(Session& s, const Json& args);
CmdResult web_layout(Session& s, const Json& args);
CmdResult draft(Session& s, const Json& args);
CmdResult outline(Session& s, const Json& args);
CmdResult read_mode(Session& s, const Json& args);

CmdResult zoom100(Session& s, const Json& args);
CmdResult zoom_in(Session& s, const Json& args);
CmdResult zoom_out(Session& s, const Json& args);
CmdResult one_page(Session& s, const Json& args);
CmdResult multiple_pages(Session& s, const Json& args);
CmdResult page_width(Session& s, const Json& args);

// The whole view state in its JSON form.
CmdResult state(Session& s, const Json& args);

// Window requests for the interface (a new window, the split view); the selection result.
CmdResult new_window(Session& s, const Json& args);
CmdResult split(Session& s, const Json& args);

// Sets the digit shapes from a name in any case, or only reports them; {"value": the mode}.
CmdResult numeral(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::view
