#pragma once
// The spelling and grammar findings of the document as the review commands walk them: per
// paragraph (checked afresh at every call), described as JSON, the next one after the
// selection, the one under a position, and the commands that act on the one at the caret.
#include <optional>
#include <vector>

#include "doc/model/position.hpp"
#include "engine/command.hpp"
#include "proof/proof.hpp"

namespace quirewell::engine::cmd::review {

struct Located {
    doc::Pos start, end;
    proof::Issue issue;
};

std::vector<Located> para_issues(const Session& s, const doc::StoryRef& story, const doc::Path& path);
Json issue_json(const Session& s, const Located& found);
std::optional<Located> issue_at(const Session& s, const doc::Pos& pos);

CmdResult all_issues(Session& s, const Json& args);         // review.issues
CmdResult next_issue(Session& s, const Json& args);         // review.spelling
CmdResult suggestions(Session& s, const Json& args);        // review.suggestions
CmdResult add_to_dictionary(Session& s, const Json& args);  // review.addToDictionary
CmdResult ignore_all(Session& s, const Json& args);         // review.ignoreAll
CmdResult apply_suggestion(Session& s, const Json& args);   // review.applySuggestion

}  // namespace quirewell::engine::cmd::review
