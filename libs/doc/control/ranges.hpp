#pragma once
// Content-control boundaries: events of a block list, their pairing like brackets, the ranges
// of marker-delimited controls and the unmatched boundaries (orphans).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/control/content_control.hpp"
#include "doc/function_ref.hpp"
#include "doc/model/block.hpp"
#include "doc/model/position.hpp"

namespace quirewell::doc::control {

// One content control found between a controlStart and a controlEnd marker.
struct ControlRange {
    ContentControl control;
    Pos start;  // the controlStart marker
    Pos end;    // the controlEnd marker
    std::size_t depth = 0;

    // Just after the start marker.
    Pos content_start() const { return Pos{start.story, start.path, start.off + 3}; }
    bool operator==(const ControlRange&) const = default;
};

// One boundary in one block list: at a table's wrapper, or at an inline marker's offset.
struct ControlEvent {
    bool start = true;
    bool wrapper = false;
    std::size_t offset = 0;                   // inline markers only
    const ContentControl* control = nullptr;  // start events
    std::size_t block = 0;
};

struct Pairing {
    std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> pairs;  // (open, close, depth)
    std::vector<std::size_t> unpaired;                                     // ascending
};

// The boundaries of the block list in order: each table's own wrapper (its openings, then at
// most 10,000 closings) and the markers of each paragraph in text order.
std::vector<ControlEvent> control_events(const Blocks& blocks);
// Pairs the events like brackets; any start pairs with any end.
Pairing pair_events(const std::vector<ControlEvent>& events);

// Appends the range of every inline pair of the block list and of its tables' cells (lists
// nested deeper than 16 are not looked at).
void scan(StoryRef story, const Blocks& blocks, const Path& prefix, std::size_t depth, std::vector<ControlRange>& out);

using MarkOrphans = std::vector<std::pair<Path, std::size_t>>;
using WrapOrphans = std::vector<std::tuple<Path, std::size_t, bool>>;
// Appends the unmatched inline markers and table wrapper entries, recursively.
void orphans(const Blocks& blocks, const Path& prefix, std::size_t depth, MarkOrphans& marks, WrapOrphans& wraps);
// Removes every unmatched boundary from free-standing blocks.
void balance_blocks(std::vector<Block>& blocks);
// Calls `fn` on every control record of the block list (wrappers and start markers).
void walk_controls(const Blocks& blocks, FunctionRef<void(const ContentControl&)> fn, std::size_t depth = 0);

}  // namespace quirewell::doc::control
