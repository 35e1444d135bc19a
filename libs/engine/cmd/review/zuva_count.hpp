#pragma once
// The word count dialog's figures: pages, words, characters, paragraphs and lines of the
// selected text or of the document's counted stories.
#include <nlohmann/json.hpp>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::review {

// `review.zuvaCount`: "includeTextBoxes" given as a boolean is remembered first; gives
// {"pages", "words", "characters", "charactersWithSpaces", "paragraphs", "lines",
// "includeTextBoxes"}. Never fails.
CmdResult zuva_count(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::review
