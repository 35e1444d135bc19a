#pragma once
// The steps the review and protection commands share beside the change listing: the rows whose
// tracked insertion or deletion takes in their text's marks, the change list's JSON, the moved
// text of tracked moves, the order of editable regions and the stories the document shows.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/document.hpp"
#include "engine/cmd/review/change_list.hpp"

namespace quirewell::engine::cmd {

namespace review {

// The outermost table row around the paragraph at `path` (the path of its table with the row's
// index after it) whose tracked insertion (`inserted`) or deletion takes in a run's or paragraph
// mark's mark `mark` as part of its own change: a mark of the same revision, or of one by the
// same author, that is not a move. Nothing when no row does.
std::optional<std::vector<uint32_t>> covering_row(const doc::Document& d, doc::StoryRef story, const doc::Path& path,
                                                  bool inserted, const std::optional<uint32_t>& mark);
// Whether a row's insertion or deletion `row` and a mark `mark` of the same kind inside it make
// one change (the rule of `covering_row`).
bool same_change(const doc::Document& d, const std::optional<uint32_t>& row, const std::optional<uint32_t>& mark);

// Describes the diff items of a formatting change ("Formatted" and the changes).
using Describe = std::string (*)(const std::vector<Json>& props);

Json change_list(const doc::Document& d, const std::vector<Change>& changes, Describe describe);

// The stories the document shows: the body first, then, by ascending part id, the headers and
// footers the sections show, the comments, and the notes and text boxes these hold. A part
// nothing refers to any more (the story of a note whose mark was deleted) is not among them.
std::vector<doc::StoryRef> listed_stories(const doc::Document& d);

}  // namespace review

namespace moves {
// A run of a paragraph that belongs to one of the moves being resolved.
struct MovedText {
    std::size_t start = 0, end = 0;
    bool inserted = false;
    bool deleted = false;
    friend bool operator==(const MovedText&, const MovedText&) = default;
};
std::vector<MovedText> moved_text(const doc::para::Paragraph& p, const std::set<std::string>& names,
                                  const std::vector<doc::Revision>& revisions);
}  // namespace moves

namespace protect {
// Sorts regions by their start alone, keeping the order of equal starts.
void sort_regions(std::vector<Region>& regions);
}  // namespace protect

}  // namespace quirewell::engine::cmd
