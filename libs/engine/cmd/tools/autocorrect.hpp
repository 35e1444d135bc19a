#pragma once
// AutoCorrect of the word just typed, as typing and Enter call it.
#include <expected>

#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::tools {

// Corrects the word that ends at the caret (`at_para_end`) or just before the one space or
// ",.;:!?" before the caret. Only the replacement entries are applied so far: the word is
// replaced when it equals an entry's text.
std::expected<void, CmdError> autocorrect_zuva(Session& s, bool at_para_end);

}  // namespace quirewell::engine::cmd::tools
