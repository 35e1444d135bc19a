#pragma once
// Phonetic guides (ruby): a guide text over a run of base text, kept in the paragraph as one
// ruby object in place of the base. Sets, changes and removes the guide at the selection, and
// gives the Phonetic Guide dialog its starting values.
#include <optional>

#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::phonetic {

// {"ruby"?, "align"?, "size"?, "offset"?}: sets, changes or (with an empty guide) removes the
// guide at the selection; without "ruby" asks the interface for the dialog. The guide state.
CmdResult phonetic(Session& s, const Json& args);

// The guide state of the selection: {"align", "base", "existing", "offset", "ruby", "size"}.
Json state(const Session& s);

// Where the ruby object the selection designates stands: a caret just before or after it, or a
// selection of exactly its placeholder.
std::optional<doc::Pos> ruby_at(const Session& s);

// The resolved font size (pt, 1–1584) of the text at the position; 10.5 without a paragraph.
float base_size(const Session& s, const doc::Pos& at);

}  // namespace quirewell::engine::cmd::phonetic
