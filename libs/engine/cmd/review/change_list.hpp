#pragma once
// The tracked-change listing, the moved-text test of tracked moves, and the region and marker
// rules of document protection.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"

namespace quirewell::engine::cmd {

using Json = nlohmann::json;

namespace review {

// One tracked change in document order.
struct Change {
    doc::Pos start;
    doc::Pos end;
    std::vector<Json> props;           // the diff items of a formatting change
    std::optional<uint32_t> revision;  // index of its revision in the document's list
    std::string kind;                  // "insert", "delete", "moveFrom", "moveTo" or "format"
};

// A tracked formatting change as its margin balloon shows it.
struct FormatBalloon {
    doc::Pos start;
    std::string author;  // empty when the change names no revision the document has
    std::vector<Json> props;
};
// The formatting changes (kind "format") of a change list, in its order.
std::vector<FormatBalloon> format_changes(const doc::Document& d, std::vector<Change> changes);

// A tracked deletion as its margin balloon shows it.
struct DeletionBalloon {
    doc::Pos pos;  // where the deleted text stood
    std::string author;
    std::string text;  // the deleted text
    friend bool operator==(const DeletionBalloon&, const DeletionBalloon&) = default;
};
// A deletion balloon being gathered, with the position where its deletion ends so far and the
// number of characters its text has taken.
using DeletionEntry = std::tuple<DeletionBalloon, doc::Pos, uint32_t>;
// Adds a deleted piece: it joins the last entry when that one ends at `start` and has the same
// author, and is dropped when 500 entries are listed. The text shows at most 200 characters and
// then "…"; tabs, line and page breaks become spaces, object marks and control characters go.
void push_deletion(std::vector<DeletionEntry>& entries, const doc::Pos& start, const doc::Pos& end,
                   std::string_view author, std::string_view text);
// The balloons of the tracked deletions of the body (moves are not deletions here), a deleted
// paragraph mark shown as "¶".
std::vector<DeletionBalloon> deletion_balloons(const doc::Document& d);

// The first change of a tracked move on one side, as its margin balloon shows it.
struct MoveEntry {
    doc::Pos start;
    std::string name;    // the move's name, empty when its revision names none
    std::string author;  // empty when the change names no revision the document has
    bool from = false;   // the side the text moved away from
    friend bool operator==(const MoveEntry&, const MoveEntry&) = default;
};

// Whether the body holds a tracked deletion that is not a move, or a tracked formatting change:
// what the margin needs room for (with `moves::has_moves`).
bool has_deletions(const doc::Document& d);
bool has_format_changes(const doc::Document& d);
// The same three questions (formatting changes, moves, deletions) asked of one body block, its
// tables' cells included: the body holds such a change when one of its blocks does (formatting
// changes also when the last section's properties carry one). The answers for moves and
// deletions depend on the document's revisions as well.
struct MarginChanges {
    bool formatting = false, moves = false, deletions = false;
    friend bool operator==(const MarginChanges&, const MarginChanges&) = default;
};
MarginChanges margin_changes(const doc::Document& d, const doc::Block& block);

}  // namespace review

namespace protect {
using Region = std::pair<doc::Pos, doc::Pos>;
// The (path, offset) places of the start and end markers of the ranges.
std::set<std::pair<doc::Path, uint64_t>> paired_control_markers(const std::vector<doc::control::ControlRange>& ranges);
}  // namespace protect

}  // namespace quirewell::engine::cmd
