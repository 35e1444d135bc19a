#pragma once
// The search of the find and replace commands and of the find pane's highlighting: every match
// of the session's query in one story, with PCRE2 under match, depth and time limits.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "engine/cmd_error.hpp"
#include "engine/match_list.hpp"

namespace quirewell::engine {
class Session;
}  // namespace quirewell::engine

namespace quirewell::engine::cmd::edit {

struct SearchResult {
    MatchList found;
    std::vector<std::optional<std::string>> with;  // each match's expanded replacement, when asked for
    bool capped = false;                           // stopped at `max_matches`
};

// Every match of the session's find text under its options in the story, in document order,
// with each match's expanded replacement when `expand` asks for them; "bad parameters" when the
// find text does not compile or the expression engine refuses it ("bad pattern: …").
std::expected<SearchResult, CmdError> search_full(const Session& s, doc::StoryRef story, bool expand);

}  // namespace quirewell::engine::cmd::edit
