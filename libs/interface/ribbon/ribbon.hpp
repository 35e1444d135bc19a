#pragma once
// The ribbon bar under the title bar: the tab row and the body of the chosen tab, or the reading
// toolbar in Read Mode. The tab list comes from the user's ribbon layout and the contextual tabs
// of the selection; each tab's groups are drawn by its tab function (tabs.hpp).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/forward.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"

namespace quirewell::interface {

namespace ribbon {

inline constexpr float kTabStripHeight = 30;
inline constexpr float kBodyHeight = 94;
inline constexpr float kReadingToolbarHeight = 46;
inline constexpr float kCueWidth = 18;
inline constexpr float kCueStep = 160;

// A large button's label in two lines: from 11 characters on, broken at the space nearest to the
// middle (the earlier of two as near), the second line without leading white space.
std::string two_lines(std::string_view label);
// One edge cue of a clipped body over `rect` (window points): "‹" or "›" centred, `hover_text` its
// tooltip; whether it was clicked in this frame.
bool edge_cue(const ScreenRect& rect, const char* glyph, const std::string& hover_text, const theme::Tokens& tokens);

// The contextual tabs that apply now, in their order: Table Design and Table Layout (the caret in
// a table), Picture Format, Shape Format, SmartArt Design, Chart Design, Equation (an equation
// being edited) and Outlining (the Outline view).
std::vector<std::string> contextual_tabs(const engine::Session& s);
// Whether the first selected object is a picture; a shape or a drawing canvas.
bool has_picture_selected(const engine::Session& s);
bool has_shape_selected(const engine::Session& s);

// Draws the bar from `top` across `width`; returns the height it took.
float show(ribbon::RibbonContext& ctx, const theme::Tokens& t, float top, float width);

// Fills an open menu with the proofing languages (the selection's one ticked), "Do Not Check
// Spelling or Grammar", "Set Proofing Language…" and "Language Preferences…".
void language_menu(ribbon::RibbonContext& ctx);

}  // namespace ribbon
}  // namespace quirewell::interface
