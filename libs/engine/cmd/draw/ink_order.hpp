#pragma once
// The drawing order of ink strokes: the number a new stroke receives, the order of replay and
// the entries of the replay listing.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing/freeform.hpp"
#include "doc/model/position.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine::cmd::draw {

// The largest order number of the body's ink strokes plus one (1 without any), saturating.
uint32_t next_order(const Session& s);

// A stroke placed on a page, as the replay sees it.
struct PlacedStroke {
    std::size_t page = 0;
    doc::Pos pos;
    std::optional<uint32_t> order;
    std::optional<doc::freeform::InkTool> tool;
    std::size_t points = 0;  // over all paths
};
// {"order", "page", "points", "pos", "tool"}
nlohmann::json replay_entry(const PlacedStroke& stroke);

}  // namespace quirewell::engine::cmd::draw
