#pragma once
// Steps the object tool's own files share (objects.cpp, object_drags.cpp, crop.cpp): the story the
// pointer reaches, the pointer shape of a frame handle, the painting of a drag, and what an
// object at a position is.
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "interface/canvas/frame.hpp"
#include "interface/canvas/objects.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::objects {

// The story whose objects the pointer reaches: the one holding the caret's text box, else the caret's.
doc::StoryRef context_story(const canvas::CanvasContext& ctx, const layout::DocLayout& laid);
// The resize pointer shape of a frame handle.
Cursor handle_cursor(frame::Handle h);

// The drag in progress; true when it painted (nothing else is then framed).
bool paint_drag(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
                const std::vector<ScreenRect>& pages, float scale);

// What an object at a position is.
const doc::para::InlineObject* object_at(const doc::Document& d, const doc::Pos& pos);
bool is_text_box(const doc::para::InlineObject& o);
bool is_connector(const doc::para::InlineObject& o);
// The body, a header or a footer: the stories whose objects the tool moves.
bool object_story(const doc::Document& d, doc::StoryRef story);
}  // namespace quirewell::interface::objects
