#pragma once
// The read-aloud commands: start, pause, move, stop, speed and citation skipping, a status
// query, and the caret move past a citation.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::speech {

CmdResult read_aloud(Session& s, const Json& args);
CmdResult play_pause(Session& s, const Json& args);
CmdResult next(Session& s, const Json& args);
CmdResult previous(Session& s, const Json& args);
CmdResult stop(Session& s, const Json& args);
CmdResult speed(Session& s, const Json& args);
CmdResult skip_citations(Session& s, const Json& args);
CmdResult status(Session& s, const Json& args);
CmdResult past_citation(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::speech
