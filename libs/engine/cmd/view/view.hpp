#pragma once
// The view commands: switches of the view state, the layout modes, the zoom and its steps, and
// the report of the view state. None changes the document.
#include <cstdint>
#include <optional>

#include "doc/model/document.hpp"
#include "engine/command.hpp"
#include "engine/session/view_mode.hpp"

namespace quirewell::engine::cmd::view {

// The shared body of the five layout commands: the view mode and whether the read-mode view is
// shown; entering read mode starts the reading settings afresh. {"mode", "readMode"}.
CmdResult mode(Session& s, ViewMode view_mode, bool read);

// {"value": percent | fit name}; without a value the Zoom dialog is asked for. {"fit", "zoom"}.
CmdResult zoom(Session& s, const Json& args);

// The reading settings: column width by name ({"width": points | null}), text size in percent
// ({"percent"}) and line spacing as a multiple or "document" ({"spacing": multiple | null}).
CmdResult read_column_width(Session& s, const Json& args);
CmdResult read_text_size(Session& s, const Json& args);
CmdResult read_line_spacing(Session& s, const Json& args);

// Puts back the zoom a document was saved with: the percentage within 10–500 and its fit mode.
void restore_zoom(Session& s, std::uint32_t percent, std::optional<doc::ZoomFit> fit);
// The same, to a view's settings alone: a long document's first page is drawn while the rest is
// still being read, before any session holds it, and must show at the zoom the file was saved with.
void restore_zoom(session::ViewState& view, std::uint32_t percent, std::optional<doc::ZoomFit> fit);

}  // namespace quirewell::engine::cmd::view
