#pragma once
// AutoCorrect of the word just typed, as typing and Enter call it, and the entry list of the
// AutoCorrect options.
#include <expected>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::tools {

// Corrects the word that ends at the caret (`at_para_end`) or just before the one space or
// ",.;:!?" before the caret. Only the replacement entries are applied so far: the word is
// replaced when it equals an entry's text.
std::expected<void, CmdError> autocorrect_zuva(Session& s, bool at_para_end);

// The replacement entries as the AutoCorrect options list them: for each (from, to, built in)
// the object {"builtIn", "from", "to"}, in order.
nlohmann::json autocorrect_entries(std::vector<std::tuple<std::string, std::string, bool>> entries);

}  // namespace quirewell::engine::cmd::tools
