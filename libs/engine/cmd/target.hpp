#pragma once
// What a command acts on and the result most commands give: the story named by its arguments,
// the paragraphs of the selection, and the selection as {"anchor", "focus"}.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd {

using Json = nlohmann::json;

// {"anchor": Pos, "focus": Pos} of the session's selection as it stands.
Json sel_result(const Session& s);
// The story named by the member "story", else the story of the selection's focus.
doc::StoryRef story_param(const Session& s, const Json& args);
// The paragraphs a paragraph-level command acts on, in the focus's story.
std::vector<doc::Path> selected_paths(const Session& s);

}  // namespace quirewell::engine::cmd
