#pragma once
// Steps the drawing canvas commands share that are no part of their interface: the frame's
// limits and the size of a member.
#include <optional>
#include <utility>

#include "doc/model/inline_object.hpp"

namespace quirewell::engine::cmd::canvas {

// A canvas frame's sides stay within these (points).
constexpr float kMinFrame = 9;
constexpr float kMaxFrame = 4000;

// The size members of a member that has a size: a picture, graphic, shape or group.
std::optional<std::pair<float*, float*>> member_size(doc::para::InlineObject& o);
std::optional<std::pair<float, float>> member_size(const doc::para::InlineObject& o);
// The frame held to 9–4,000 pt on each side, with its child space equal to it.
void keep_limits(doc::para::obj::Group& canvas);

}  // namespace quirewell::engine::cmd::canvas
