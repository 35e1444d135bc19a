#pragma once
// The format painter: the formatting at the selection's start picked up and applied elsewhere,
// once or until the painter is switched off.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::edit {

// Picks the character properties at the selection's start and its paragraph's properties.
void painter_pick(Session& s);
CmdResult painter(Session& s, const Json& args);
CmdResult copy_format(Session& s, const Json& args);
CmdResult paste_format(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::edit
