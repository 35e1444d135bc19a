#pragma once
// The layout of a ribbon tab's body: groups left to right, each a 66-point content row over an
// 18-point title band with an optional dialog launcher and a separator after it; inside a group,
// controls 1 apart, stacks (columns whose controls touch vertically) and rows inside stacks.
// Controls are placed at a cursor that every drawn control moves on; the tab functions call the
// control functions below in drawing order. Every control is also noted for the window's
// inspection (its group, kind, command, label, rectangle and state).
#include <functional>
#include <optional>

#include <imgui.h>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "geom/units.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/number_field.hpp"

namespace quirewell::interface::ribbon {
class Flow;
}

namespace quirewell::interface::widgets {

// What draws a group's controls, given the group's content row (the flow, placed in the group's
// own frame 66 high, controls left to right from its top) and the ribbon's context. The toolkit
// keeps no area objects to hand on: the flow is the group's content area, and the context holds
// the interface root the controls run their commands through.
using GroupContent = std::function<void(ribbon::Flow& row, ribbon::RibbonContext& ctx)>;
// One ribbon group whose title is shown unchanged: `id` names it among its tab's groups (and the
// launcher's identity), `launcher` is a command id or empty; `content` draws its controls.
void group_titled(ribbon::Flow& ui, std::string_view id, std::string_view title, std::string_view launcher,
                  const GroupContent& content);
// A built-in group: the same with the title key translated.
void group(ribbon::Flow& ui, std::string_view title, std::string_view launcher, const GroupContent& content);

}  // namespace quirewell::interface::widgets

namespace quirewell::interface::ribbon {

using MenuFn = std::function<void(ribbon::RibbonContext&)>;

class Flow {
public:
    Flow(ribbon::RibbonContext& ctx, float left, float top);

    // The item spacing of the ribbon's row, and the room after each group there: that spacing,
    // 5 px, the separator line and 6 px; the last group needs none.
    static constexpr float kRowSpacing = 2;
    static constexpr float kRoomAfter = kRowSpacing + 11;

    ribbon::RibbonContext& ctx;
    std::string tab;  // the tab being drawn (English)

    // A column of controls touching vertically.
    void stack(const std::function<void()>& body);
    // A row of controls inside a stack, at least `least` high, `gap` below it.
    void row(const std::function<void()>& body, float gap = 0, float least = 22);
    // A grid of `columns` columns (the toolkit's table `id`, each column as wide as its widest
    // cell): `across` between its columns and `down` between its rows, each row at least `least`
    // high. `body` draws the cells row by row, left to right, each begun with `cell`; the
    // controls drawn in a cell stand at its top left corner, one after the other.
    void grid(const char* id, int columns, float across, float down, float least, const std::function<void()>& body);
    // Moves to the grid's next cell, the first of a new row after the last column.
    void cell();
    // Empty room in the current row or column (in a grid's cell: room to the right).
    void gap(float size);

    // The large button (`label` may hold a line feed); `tip` when its name differs from the label.
    void large(std::string_view icon, std::string_view label, std::string_view id,
               const nlohmann::json& args = nlohmann::json::object(), bool checked = false);
    // The large and the small menu buttons; an empty `id` is always enabled. Without `menu` the
    // button offers the commands that live under its name in the group.
    void large_menu(std::string_view icon, std::string_view label, std::string_view tip, std::string_view id,
                    MenuFn menu = {});
    void small_menu(std::string_view icon, std::optional<std::string_view> label, std::string_view tip,
                    std::string_view id, MenuFn menu = {});
    // The small button: icon only without `label`; `tip` is its name and tooltip. True when a
    // click ran its command in this frame.
    bool small(std::string_view icon, std::optional<std::string_view> label, std::string_view tip, std::string_view id,
               const nlohmann::json& args = nlohmann::json::object(), bool checked = false);
    // The split button; a colour command's arrow opens the colours when no `menu` is given.
    void split(std::string_view icon, std::string_view tip, std::string_view id, const nlohmann::json& args,
               bool checked = false, std::optional<theme::Rgba> bar = std::nullopt, MenuFn menu = {});
    // A combo box; the value committed this frame. `name` (English) is what screen readers call it.
    std::optional<std::string> combo(const char* id, float width, const std::string& current,
                                     const std::vector<std::string>& names, const widgets::RowPainter* painter,
                                     bool fonts, std::string_view name = {});
    // A check box; its new state when toggled this frame.
    std::optional<bool> check(std::string_view label, bool value);
    // A label in the interface font at 11.5 points, `width` wide (0: its own width) and `height`
    // high, the text centred in that height.
    void label(std::string_view text, float width = 0, bool strong = false, float height = 20);
    // A number box `width` wide with the toolkit's drag, its number shown with the region's
    // decimal separator; the new value when changed this frame, with `dragging` set when the
    // change is a later frame of one drag. A `height` above 0 makes the box that high.
    std::optional<float> drag(const char* id, float value, float width, float speed, float min, float max,
                              const char* format, bool* dragging = nullptr, int flags = 0, float height = 0);

    // A length box `width` wide over `value` in `unit`: the toolkit's number field made a length
    // field of the unit (`options::MeasureExt::measure`) showing at most two decimals; the drag
    // changes it by `speed` units a point, and a length typed into it is read in the unit or in
    // a unit of its own ("1 in", "2,54 cm"). The new value in the unit, held to `min`…`max`,
    // when changed this frame; `dragging` as for `drag`. A `height` above 0 makes the box that
    // high.
    std::optional<float> length(const char* id, float value, float width, float speed, float min, float max,
                                geom::Unit unit, bool* dragging = nullptr, float height = 0);

    // The toolkit's number field `field` over `value`, `width` wide: the new value when changed
    // this frame; `dragging` and `height` as for `drag`.
    std::optional<float> number(const char* id, float value, float width, const widgets::NumberField& field,
                                bool* dragging = nullptr, float height = 0);

    // The cursor for a control the caller draws itself, and the end of that control.
    ImVec2 place();
    void took();

    // Notes the last drawn toolkit item for the window's inspection.
    void note(std::string_view kind, std::string_view id, std::string_view label, bool checked, bool enabled);
    // The same for a part of a control the caller drew.
    void note_rect(std::string_view kind, std::string_view id, std::string_view label, const ScreenRect& rect,
                   bool checked, bool enabled);

    // The right end of what was drawn, the room after the last group included.
    float right() const { return frames_.front().x; }

private:
    friend void widgets::group_titled(Flow& ui, std::string_view id, std::string_view title, std::string_view launcher,
                                      const widgets::GroupContent& content);
    // One group (`widgets::group_titled`): `id` names it among the tab's groups, `title` is shown
    // as it is, `launcher` a command id or empty.
    void titled_group(std::string_view id, std::string_view title, std::string_view launcher,
                      const std::function<void()>& body);
    struct Frame {
        bool vertical = false;
        float x0 = 0, y0 = 0;  // top-left corner
        float x = 0, y = 0;    // the next control's place
        float far_x = 0, far_y = 0;
        float gap_after = 0;
        // A grid's cells: the toolkit's table places what they hold.
        bool in_grid = false;
        int columns = 0, cells = 0;
        float row_height = 0;  // a row's least height and the room below it
    };
    std::vector<Frame> frames_;
    // Runs `body` in a column or row at the cursor; what it took.
    Frame nested(bool vertical, const std::function<void()>& body);
    std::string group_;
    // Places the cursor for the next control.
    void at();
    // Moves the cursor past the last drawn toolkit item.
    void advance();
    void advance_rect(float x0, float y0, float x1, float y1);
    // The commands that live under a button, as a menu at least `min_width` wide.
    MenuFn place_menu(std::string_view name, std::string_view id, float min_width) const;
};

// The formatting state's boolean member: on only when it is the JSON true.
bool state_flag(const nlohmann::json& state, const char* name);
// Whether `id` names nothing the window can run: not a registered command, nor one the
// interface runs itself (its "ui." ids and the table pen's tools).
bool unknown_command(const widgets::WidgetContext& ctx, std::string_view id);
// A number for a command's arguments: JSON null when it is not finite.
nlohmann::json finite_or_null(double v);

}  // namespace quirewell::interface::ribbon
