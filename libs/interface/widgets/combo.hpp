#pragma once
// The editable combo box of the font-name and font-size boxes: a text field to type a value in,
// a drop-down button beside it with the whole list and, for font names, a list under the field of
// the names that match what is typed. The combo runs no command: it gives its caller, in the
// frame it happens, the value the user committed.
//
//   if (auto v = widgets::combo_impl("mini_font", current, 187, names, &painter, true)) apply(*v);
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::interface::widgets {

// What `combo_impl` gives when "Add Font…" was chosen: U+0001 and "font.add".
inline constexpr std::string_view kAddFontMarker{
    "\x01"
    "font.add",
    9};

// Draws the row of `name` in the rectangle `x`, `y`, `w` × `h` (screen px) in its own look, e.g.
// a family name in its typeface; true when the row was clicked.
using RowPainter = std::function<bool(float x, float y, float w, float h, const std::string& name)>;

// The indices of the names matching `query` once both are lower-cased (the query also trimmed of
// white space): the names equal to it, then those starting with it, then those containing it,
// each group in the names' order. A blank query matches every name in order.
std::vector<std::size_t> font_matches(std::string_view query, const std::vector<std::string>& names);

// One vertically scrolling list of `count` rows of a fixed pitch, of which only the visible rows
// are built; at most 420 px high, at least `width` + 60 wide. `row` names the row at an index
// (a row without a name is skipped). With `highlighted` and a scroll hint (the last frame's
// offset and visible height) the list scrolls the least that shows the highlighted row.
struct ListScroll {
    float offset = 0;
    float height = 0;
};
struct ListChoice {
    std::optional<std::string> chosen;  // the row clicked this frame
    ListScroll scroll;                  // the list's offset and visible height after this frame
};
ListChoice list_rows(const std::string& current, std::size_t count,
                     const std::function<std::optional<std::string>(std::size_t)>& row, float width,
                     std::optional<std::size_t> highlighted, std::optional<ListScroll> hint, const RowPainter* painter);
// The drop-down's list: every name, the one equal to `current` shown selected (without a painter).
ListChoice combo_list(const std::string& current, const std::vector<std::string>& names, float width,
                      const RowPainter* painter);

// The filter list's state of one font-name combo, kept between frames.
struct ComboSearch {
    std::string query;           // the field text `matches` was made for
    std::size_t item_count = 0;  // the number of names then
    std::shared_ptr<const std::vector<std::size_t>> matches = std::make_shared<const std::vector<std::size_t>>();
    std::size_t cursor = 0;                         // the highlighted entry of `matches`
    std::optional<std::array<float, 4>> list_rect;  // where the list stood in the last frame shown
    float scroll_offset = 0, view_height = 0;
    bool open = false;
};

// The combo box `id` (unique among its siblings) `width` px wide showing `current`; the value the
// user committed this frame: a name chosen from a list, the typed text on Enter (for font names
// the highlighted match, unless the text is blank or nothing matches), or `kAddFontMarker`.
// `fonts` turns on the filter list and "Add Font…". Screen readers know the box as an editable
// box whose value is the text shown and whose one child is its text field; it is called by the
// label drawn before it (`a11y::label_next`).
std::optional<std::string> combo_impl(const char* id, const std::string& current, float width,
                                      const std::vector<std::string>& names, const RowPainter* painter, bool fonts);

}  // namespace quirewell::interface::widgets
