#pragma once
// The objects inside the selection: what the object commands, the ribbon's object tabs and the
// side panes look at.
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine::cmd::objects {

// Every object (inline or floating) whose placeholder lies inside the selection, with the
// placeholder's position, in document order; at most `limit` of them. A caret selects none.
std::vector<std::pair<doc::Pos, doc::para::InlineObject>> selected_all(
    const Session& s, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace quirewell::engine::cmd::objects
