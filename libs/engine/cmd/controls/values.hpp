#pragma once
// The value commands of content controls: ticking a check box and choosing a list entry; and
// the design-mode switch of the view.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::controls {

CmdResult design_mode(Session& s, const Json& args);
CmdResult toggle_check_box(Session& s, const Json& args);
CmdResult choose_item(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::controls
