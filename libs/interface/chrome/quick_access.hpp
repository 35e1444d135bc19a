#pragma once
// The small icon button the Quick Access Toolbar module lends the status bar.
#include <string>
#include <string_view>

namespace quirewell::interface::chrome {

// An 18 by 18 icon button at the layout's place: the `hover` fill (corner radius 3) while
// hovered, the named icon 3 points in from each side in `icon` and `accent` ink, and the hover
// text. True when it was clicked with the primary button.
bool small_icon(std::string_view icon, const std::string& hover_text);

}  // namespace quirewell::interface::chrome
