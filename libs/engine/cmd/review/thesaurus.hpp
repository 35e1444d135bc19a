#pragma once
// The built-in English thesaurus behind "review.thesaurus".
#include <span>
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::review {

// {"synonyms", "zuva"}: the word given as "zuva" or the one at the caret, lower-cased.
CmdResult thesaurus(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::review
