#pragma once
// Envelopes and label sheets, from given text or from the recipients.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::mailings {

CmdResult envelopes(Session& s, const Json& args);
CmdResult labels(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::mailings
