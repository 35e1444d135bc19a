#pragma once
// Connectors follow the shapes they are glued to: Session::run routes them again after a
// arrange, shape, picture, draw and shape-inserting command; `shape.connect` glues, drags or frees the
// ends of the selected connector.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing/connector.hpp"
#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::connectors {

// Writes the frame into the connector at `at`, shown at (placed_x, placed_y) with its offsets
// counted from (ox, oy); false when nothing needed to change.
bool place(Session& s, const doc::Pos& at, const doc::connector::Frame& frame, float placed_x, float placed_y, float ox,
           float oy);
// Whether connectors are routed again after the command: the arrange, shape, picture and draw
// families and `insert.shape`.
bool reroutes_after(std::string_view id);
// Routes every glued connector again; true when one changed.
bool reroute(Session& s);
// {"start"?, "end"?}: each null (unglue), {"path", "off", "site"?} (glue) or {"x", "y"?, "page"?} (drag).
CmdResult connect(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::connectors
