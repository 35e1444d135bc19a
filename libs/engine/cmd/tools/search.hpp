#pragma once
// Command search by words, and selecting the text formatted like the selection's start.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::tools {

// tools.search {"query"}: the first 50 commands, in registry order, whose title, location and
// id hold every word of the query. Without a query it opens the search box.
CmdResult search_commands(Session& s, const Json& args);
// select.similar: selects from the first to the last run whose character formatting equals
// that at the selection's start, in the start's story; {"runs": how many matched}.
CmdResult select_similar(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
