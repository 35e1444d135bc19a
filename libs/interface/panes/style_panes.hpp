#pragma once
// The Styles pane and the Style Inspector. The Styles pane names the caret paragraph's style,
// lists the document's styles alphabetically (a click applies one, a right click offers Modify,
// Update to Match Selection and Delete) and has buttons to create, update, clear and manage
// styles. The Style Inspector shows the paragraph's and the characters' style and direct
// formatting as readable lines, each level with a button that clears it.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/forward.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace panes {

// A number with at most two decimals: rounded to two digits after the point (an exact tie goes
// to the even digit), then trailing zeros and a trailing point dropped. Not finite reads as 0.
std::string trim_num(double x);
// One direct-formatting property as a readable line ("Size: 12 pt", "Bold", "Not Italic",
// "Font color: #FF0010") from its name in the document's JSON form and its value.
std::string describe(std::string_view prop, const nlohmann::json& value);
// A card: the caption over a framed body holding what `rows` draws.
void section(const theme::Tokens& t, const char* caption, const std::function<void()>& rows);
// One row of a card: the caption, the value (dimmed when `dim`) and a clear button with `button`
// as its hover text; true when the button was clicked while enabled. `button_rect`, when given,
// receives the button's rectangle as [x, y, w, h].
bool level_row(const theme::Tokens& t, const char* caption, const std::string& value, bool dim, const char* button,
               bool disabled, nlohmann::json* button_rect = nullptr);

}  // namespace panes

namespace styles_pane {

// The Styles pane's body.
void body(panes::PaneContext& ctx, const theme::Tokens& t);
// The Style Inspector's body.
void inspector(panes::PaneContext& ctx, const theme::Tokens& t);

}  // namespace styles_pane
}  // namespace quirewell::interface
