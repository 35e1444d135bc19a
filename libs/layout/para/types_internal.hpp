#pragma once
// The room a paragraph's border line takes, which paragraph layout and page flow share.
// Internal to layout.
#include "layout/para/types.hpp"

namespace quirewell::layout::para {

// The room a paragraph's line above (`top`) or below takes: its width and its distance from the
// text, 0 without a line. The laid-out paragraph's spacing holds it; it is not shared with the
// spacing of the paragraphs around. Given no room of its own, the line would be drawn across the
// text of the paragraph above or below.
float line_room(const doc::resolve::ResolvedPara& rp, bool top);

}  // namespace quirewell::layout::para
