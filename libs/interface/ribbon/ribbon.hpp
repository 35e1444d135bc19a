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

struct TabItem {
    std::string name;
    bool custom = false;
    friend bool operator==(const TabItem&, const TabItem&) = default;
};

// "File", then every shown entry of the layout in its order, then the contextual tabs that apply
// ("Outlining" right after "File", the others at the end unless already listed).
std::vector<TabItem> tab_list(const std::vector<engine::TabEntry>& entries, const std::vector<std::string>& contextual);
// The tab to show: `current` when listed, else "Home" when listed, else the first tab after
// "File", else "Home".
std::string chosen_tab(const std::vector<TabItem>& list, const std::string& current);
// A tab header's width in the row (its label's width, 18 and the 2 of spacing), and whether it
// stays when the row is too narrow: "File", the current tab and the built-in contextual tabs.
struct TabWidth {
    float width = 0;
    bool stays = false;
    friend bool operator==(const TabWidth&, const TabWidth&) = default;
};
// The tabs' widths for their shown labels, measured in the tab font by `measure`.
std::vector<TabWidth> tab_widths(const std::vector<TabItem>& list, const std::vector<std::string>& labels,
                                 const std::string& current, const std::function<float(const std::string&)>& measure);
// Which tabs a row of `available` width hides: from the last to the first, every tab that need
// not stay, until the rest and the overflow button (26) fit.
std::vector<bool> hidden_tabs(const std::vector<TabWidth>& widths, float available);
// A large button's label in two lines: from 11 characters on, broken at the space nearest to the
// middle (the earlier of two as near), the second line without leading white space.
std::string two_lines(std::string_view label);
// One edge cue of a clipped body over `rect` (window points): "‹" or "›" centred, `hover_text` its
// tooltip; whether it was clicked in this frame.
bool edge_cue(const ScreenRect& rect, const char* glyph, const std::string& hover_text, const theme::Tokens& tokens);
// The body's scroll offset after a click on an edge cue (direction -1 left, +1 right).
float cue_offset(float offset, float content, float view, int direction);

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
