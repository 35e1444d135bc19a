#pragma once
// The description of a content control, its properties, and its removal.
#include "engine/command.hpp"

namespace quirewell::doc::control {
struct ControlRange;
}

namespace quirewell::engine::cmd::controls {

// The control as JSON: kind, names, locks, placeholder, shown text, markers and kind settings.
Json describe(const Session& s, const doc::control::ControlRange& range);

CmdResult control_at_selection(Session& s, const Json& args);
CmdResult properties(Session& s, const Json& args);
// Takes the control's markers out and keeps its content (its placeholder text goes with it).
CmdResult remove_control(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::controls
