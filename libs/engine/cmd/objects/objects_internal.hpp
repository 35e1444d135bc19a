#pragma once
// What the object commands' handlers and guards share beyond the module's interface.
#include <optional>
#include <utility>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine::cmd::objects {

// The first drawing object of the selection (a caret just before or after one counts), or none.
std::optional<std::pair<doc::Pos, doc::para::InlineObject>> first_selected(const Session& s);

// The size of a picture, graphic, shape or group (0 × 0 for anything else), and setting it (a
// drawing canvas's child space follows, so its members keep their sizes).
std::pair<float, float> object_size(const doc::para::InlineObject& o);
void set_object_size(doc::para::InlineObject& o, float w, float h);
// Whether the story is the body or a header or footer part.
bool movable_story(const doc::Document& d, doc::StoryRef story);

// An angle in degrees reduced into [0, 360); not finite gives 0.
float norm_degrees(float deg);

}  // namespace quirewell::engine::cmd::objects
