#pragma once
// AutoCorrect: the built-in lists, the effective lists of the user's settings, the correction of
// the word just typed, as typing and Enter call it, and the AutoCorrect options command.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd_error.hpp"
#include "engine/command.hpp"

namespace quirewell::engine {
class Session;
}  // namespace quirewell::engine

namespace quirewell::engine::cmd::tools {

// Whether a sentence starts at a word after the text `before`.
bool starts_sentence(std::string_view before, const std::vector<std::string>& exceptions);
// Whether a word starting a sentence is capitalised, given the character after it.
bool should_capitalize(std::string_view word, char32_t next);
// Whether the word is a number with its English ordinal suffix, like 21st.
bool ordinal_suffix(std::string_view word);

// Corrects the word that ends at the caret (`at_para_end`) or just before the one space or
// ",.;:!?" before the caret: case fixes, replacements, ordinals, links and capitals.
std::expected<void, CmdError> autocorrect_zuva(Session& s, bool at_para_end);

// tools.autocorrect: sets switches, edits entries and exceptions; returns the state.
CmdResult autocorrect_options(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
