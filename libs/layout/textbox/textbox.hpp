#pragma once
// Text boxes: the story a box shows (the first box of its chain), a story laid out in a box's
// direction, and a box's content placed in its page rectangle — alone, clipped unless it fits
// automatically, or as one part of a linked chain's flow.
#include <cstdint>
#include <vector>

#include "layout/page/pass.hpp"

namespace quirewell::layout::textbox {

std::uint32_t shown_story(Ctx& ctx, std::uint32_t id);
// The story's blocks laid out at a width in the box's direction, in box coordinates.
std::vector<Placed> lay(Ctx& ctx, std::uint32_t id, const doc::Blocks& blocks, doc::TextVert vert, std::size_t depth,
                        float width);
// The content of the box `id` placed in its page rectangle.
std::vector<Placed> box_items(Ctx& ctx, std::uint32_t id, const Rect& rect, std::size_t depth);

}  // namespace quirewell::layout::textbox
