#pragma once
// ZuvaArt text effects: fill, outline, shadow, glow and reflection of runs, the preset art
// styles, and the ribbon's style, fill and outline commands.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::wordart {

CmdResult text_effects(Session& s, const Json& a);
CmdResult style(Session& s, const Json& a);
CmdResult text_fill(Session& s, const Json& a);
CmdResult text_outline(Session& s, const Json& a);

}  // namespace quirewell::engine::cmd::wordart
