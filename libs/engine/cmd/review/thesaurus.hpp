#pragma once
// The built-in English thesaurus behind "review.thesaurus".
#include <span>
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::review {

// The synonyms of a lower-case head word in their order; empty for a word that is no head word.
std::span<const std::string_view> synonyms_of(std::string_view word);
// {"synonyms", "zuva"}: the word given as "zuva" or the one at the caret, lower-cased.
CmdResult thesaurus(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::review
