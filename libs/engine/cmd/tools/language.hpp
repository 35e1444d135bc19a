#pragma once
// `review.language`: the proofing language and no-proofing flag of the selection, the
// automatic language detection preference and the document's default language.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::tools {

CmdResult language(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
