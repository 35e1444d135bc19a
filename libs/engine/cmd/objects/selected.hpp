#pragma once
// The objects inside the selection: what the object commands, the ribbon's object tabs and the
// side panes look at.
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "doc/function_ref.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine::cmd::objects {

// Visits every object (inline or floating) whose placeholder lies inside the selection, in
// document order, until the visitor answers false. A caret visits none.
void each_selected(const Session& s, doc::FunctionRef<bool(const doc::Pos&, const doc::para::InlineObject&)> visit);

// A picture, graphic, shape or group (the objects the object commands address).
bool is_drawing(const doc::para::InlineObject& o);

// Every drawing object (inline or floating) whose placeholder lies inside the selection, with
// the placeholder's position, in document order; at most `limit` of them. A caret addresses the
// drawing object just before it, else the one just after it.
std::vector<std::pair<doc::Pos, doc::para::InlineObject>> selected_all(
    const Session& s, std::size_t limit = std::numeric_limits<std::size_t>::max());

// The positions of the shapes among the objects, in their order: what the shape effects apply to.
std::vector<doc::Pos> shape_positions(std::vector<std::pair<doc::Pos, doc::para::InlineObject>> objects);
// The positions after the first, in their order: when a group is ungrouped, its first member
// becomes the selection and these the added picks.
std::vector<doc::Pos> after_first(std::vector<doc::Pos> positions);

}  // namespace quirewell::engine::cmd::objects
