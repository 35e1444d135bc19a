#pragma once
// The search under its limits and the markers it looks past. Internal to the engine's find and
// selection commands.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "engine/cmd/edit/search.hpp"

namespace quirewell::engine {
struct FindState;
}  // namespace quirewell::engine

namespace quirewell::engine::cmd::edit {

// Whether the inline object is a marker that shows nothing on the page (a bookmark's, a comment
// range's or an editing permission's start or end): searches look past it.
bool unseen_marker(const doc::para::InlineObject& o);

struct SearchLimits {
    std::size_t max_matches = 100000;
    uint32_t match_limit = 10'000'000;  // PCRE2 steps of one match attempt
    uint32_t depth_limit = 100'000;     // PCRE2 backtracking depth
    // The whole search: each attempt is bounded by the limits above, but a pattern that backtracks
    // up to them at every position of a long story would hold the window for minutes.
    std::chrono::milliseconds budget{3000};
};

// Every match of the find text of `query` under its options in the story, in document order,
// with each match's expanded replacement when `expand` asks for them; "bad parameters" when the
// find text does not compile or the expression engine refuses it ("bad pattern: …").
std::expected<SearchResult, CmdError> search(const Session& s, doc::StoryRef story, const FindState& query, bool expand,
                                             const SearchLimits& limits = {});

}  // namespace quirewell::engine::cmd::edit
