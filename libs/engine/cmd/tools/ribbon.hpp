#pragma once
// The ribbon customisation command: the one entry through which the Customize Ribbon dialog, the
// toolbar's menus and scripts change the session's ribbon layout.
#include "engine/command.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine::cmd::tools {

// tools.customizeRibbon: runs the given steps in a fixed order (layout, reset, hide, show,
// newTab, newGroup, add, remove, rename, move, qatAdd, qatRemove, qatMove); the first refusal
// ends the command and earlier steps stay. Returns {tabs, qat} and what the steps report; when
// no step acted it asks the interface to open the Customize Ribbon dialog.
CmdResult customize_ribbon(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
