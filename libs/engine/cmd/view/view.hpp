#pragma once
// The view commands: switches of the view state, the layout modes, the zoom and its steps, and
// the report of the view state. None changes the document.
#include <cstdint>
#include <optional>

#include "doc/model/document.hpp"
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

// {"value": percent | fit name}; without a value the Zoom dialog is asked for. {"fit", "zoom"}.
CmdResult zoom(Session& s, const Json& args);
CmdResult zoom100(Session& s, const Json& args);
CmdResult zoom_in(Session& s, const Json& args);
CmdResult zoom_out(Session& s, const Json& args);
CmdResult one_page(Session& s, const Json& args);
CmdResult multiple_pages(Session& s, const Json& args);
CmdResult page_width(Session& s, const Json& args);

// The whole view state in its JSON form.
CmdResult state(Session& s, const Json& args);

// The reading settings: column width by name ({"width": points | null}), text size in percent
// ({"percent"}) and line spacing as a multiple or "document" ({"spacing": multiple | null}).
CmdResult read_column_width(Session& s, const Json& args);
CmdResult read_text_size(Session& s, const Json& args);
CmdResult read_line_spacing(Session& s, const Json& args);

// Window requests for the interface (a new window, the split view); the selection result.
CmdResult new_window(Session& s, const Json& args);
CmdResult split(Session& s, const Json& args);

// Sets the digit shapes from a name in any case, or only reports them; {"value": the mode}.
CmdResult numeral(Session& s, const Json& args);

// Puts back the zoom a document was saved with: the percentage within 10–500 and its fit mode.
void restore_zoom(Session& s, std::uint32_t percent, std::optional<doc::ZoomFit> fit);
// The same, to a view's settings alone: a long document's first page is drawn while the rest is
// still being read, before any session holds it, and must show at the zoom the file was saved with.
void restore_zoom(session::ViewState& view, std::uint32_t percent, std::optional<doc::ZoomFit> fit);

}  // namespace quirewell::engine::cmd::view
