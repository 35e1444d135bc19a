// The contextual tabs (Table Design, Table Layout, Picture Format, Shape Format, Chart Design,
// SmartArt Design, Equation), the user's own groups and the dispatch of a tab's body.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/chart/chart.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "geom/units.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/options.hpp"
#include "interface/dialogs/insert_smart_art.hpp"
#include "interface/dialogs/insert_smart_art_internal.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/smart_art_pane.hpp"
#include "interface/panes/smart_art_pane_internal.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/equation_tab.hpp"
#include "interface/ribbon/menus/effects.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/ribbon/tabs_internal.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::ribbon::tabs {

namespace {

using engine::Json;

// The first selected object in document order, copied; none when nothing is selected.
std::optional<doc::para::InlineObject> first_object(const engine::Session& s) {
    // The front entry's object is moved out of the local list, so the caller gets a copy of its
    // own. Callers that keep a pointer into it, such as the float in rotation_field or the picture
    // in picture_format, must keep the returned optional alive for as long.
    auto objects = engine::cmd::objects::selected_all(s, 1);
    if (objects.empty()) return std::nullopt;
    return std::move(objects.front().second);
}

// The first selected object's size in points (0 × 0 for other kinds and for none).
std::pair<float, float> first_size(const engine::Session& s) {
    const auto object = first_object(s);
    if (!object) return {0, 0};
    return std::visit(
        [](const auto& o) -> std::pair<float, float> {
            using T = std::decay_t<decltype(o)>;
            // Both branches must compile for their own kinds: o.w and o.h are read just for the
            // four kinds listed. A further kind with a size has to be added to this test, or its
            // Width and Height boxes show 0.
            if constexpr (std::is_same_v<T, doc::para::obj::Image> || std::is_same_v<T, doc::para::obj::Graphic> ||
                          std::is_same_v<T, doc::para::obj::Shape> || std::is_same_v<T, doc::para::obj::Group>)
                return {o.w, o.h};
            else
                return {0.0f, 0.0f};
        },
        object->v);
}

}  // namespace

float shown_rotation(float degrees) {
    // An infinite or NaN angle is turned away first, because fmod of an infinity is NaN and the
    // box would have no number to show.
    if (!std::isfinite(degrees)) return 0;
    // fmod keeps the sign of its input, so the result lies between -360 and 360, both excluded:
    // 450 gives 90, -450 gives -90 and 720 gives 0.
    float r = std::fmod(degrees, 360.0f);
    // A negative remainder is moved up one turn, so -90 reads 270. A tiny one such as -0.000000001
    // rounds to exactly 360 in a float, and the range test that follows turns that into 0 as well.
    if (r < 0) r += 360;
    // A whole number of turns backwards leaves -0, which would read "-0°".
    if (!(r > 0 && r < 360)) return 0;
    return r;
}

namespace {

// Runs a box's command for a change; a change made while the box is dragged past the drag's
// first frame joins the undo step before it, so that one drag is one step.
void run_box_change(ribbon::RibbonContext& ctx, bool dragging, std::string_view id, const Json& args) {
    // The flag has to be up before the command runs, since that command is the one to be joined.
    // When the box is not being dragged the flag is left as it is and the change makes an undo
    // step of its own.
    if (dragging) ctx.session.join_previous = true;
    (void)ctx.run(id, args);
}

// One Width or Height field of a selected object: the label and a box in points, `least` points
// at the smallest; a change runs picture.size with the changed member, and "lockAspect" false
// when `unlock` (the shape and chart tabs).
void size_field(Flow& f, const char* label, const char* id, float value, float least, const char* member,
                const std::string& format, bool unlock) {
    f.label(label, 20);
    bool dragging = false;
    // The box gives a value just on a frame in which it changed, so no command runs while it is
    // merely drawn. The id comes from the caller, because the W and H boxes are drawn side by side
    // and need different ones.
    if (auto v = f.drag(id, value, 64, 1, least, 2000, format.c_str(), &dragging)) {
        // One member goes out, "width" or "height", and the other dimension is not mentioned. JSON
        // has no form for NaN or infinity, which is why the number passes through finite_or_null.
        Json args{{member, finite_or_null(*v)}};
        if (unlock) args["lockAspect"] = false;
        run_box_change(f.ctx, dragging, "picture.size", args);
    }
}

// The Rotation field: the first selected object's angle, -360 to 360 degrees; a change runs
// arrange.rotation.
void rotation_field(Flow& f) {
    // The copy is held in a local because float_() points into it. With no object, or one that has
    // no float, the field is still drawn and shows 0.
    const auto object = first_object(f.ctx.session);
    const doc::para::Float* placed = object ? object->float_() : nullptr;
    const float degrees = placed ? shown_rotation(placed->rot) : 0.0f;
    f.label("Rotation:");
    f.gap(4);
    // The toolkit's number field: at most one decimal and the degree sign, the number as the
    // toolkit writes it, which is also how typing into the box is read.
    widgets::NumberField field;
    field.speed = 1;
    // The box accepts a full turn either way although shown_rotation shows 0 up to, but not
    // including, 360. A typed -90 is sent as -90, and an object that then holds -90 is shown as
    // 270.
    field.min = -360;
    field.max = 360;
    field.decimals = {0, 1};
    field.suffix = "\u00B0";
    bool dragging = false;
    if (auto v = f.number("##rotation", degrees, 56, field, &dragging))
        run_box_change(f.ctx, dragging, "arrange.rotation", Json{{"degrees", finite_or_null(*v)}});
}

// The Size group of the shape and chart tabs: Width and Height in one row (the chart's in a
// column, height first), in points with a fixed " pt", then the shape's Rotation row.
void size_boxes(Flow& f, float least, bool chart) {
    // Both sizes are read once, before any box is drawn, so a command run by the first box does
    // not alter what the second shows in the same frame. Without a sized object both boxes show 0,
    // which lies below `least`.
    const auto [w, h] = first_size(f.ctx.session);
    const std::string format = "%.1f pt";
    auto width = [&] { size_field(f, "W:", "##width", w, least, "width", format, true); };
    auto height = [&] { size_field(f, "H:", "##height", h, least, "height", format, true); };
    f.stack([&] {
        // The chart branch returns here, so a chart gets neither the shared row nor the Rotation
        // field.
        if (chart) {
            // Two rows that touch, each as high as its label and box.
            f.row(height, 0, 0);
            f.row(width, 0, 0);
            return;
        }
        f.row(
            [&] {
                width();
                height();
            },
            2);
        f.row([&] { rotation_field(f); });
    });
}

// The picture the Picture Format tab shows: the first selected object when it is a picture.
const doc::para::obj::Image* shown_picture(const std::optional<doc::para::InlineObject>& object) {
    // The result points into the optional passed in and is null for an empty one or another kind
    // of object. It must not outlive that optional.
    return object ? object->as<doc::para::obj::Image>() : nullptr;
}

// The crop fields: each side's crop as a percentage, 0 to 45; a change sends all four sides,
// the changed one new and the others as they are.
void crop_fields(Flow& f, const std::array<float, 4>& crop) {
    // The order must match the crop array: left, top, right, bottom. The second string does double
    // duty, as the ID scope of the box and as the member name in the command.
    constexpr std::pair<const char*, const char*> kSides[4] = {
        {"L", "left"}, {"T", "top"}, {"R", "right"}, {"B", "bottom"}};
    for (std::size_t i = 0; i < 4; ++i) {
        f.gap(4);
        f.label(kSides[i].first);
        f.gap(2);
        // All four boxes carry the label "##crop". Without a scope for each side they would share
        // one ID, and a drag on one would be taken for a drag on the others.
        ImGui::PushID(kSides[i].second);
        bool dragging = false;
        // Crops are stored as fractions and shown as percentages: 0.25 appears as 25.0%, and one
        // step of the drag is half a percent.
        const auto v = f.drag("##crop", crop[i] * 100, 44, 0.5f, 0, 45, "%.1f%%", &dragging);
        ImGui::PopID();
        // The skip comes after PopID, so the ID stack is balanced on the path without a change
        // too.
        if (!v) continue;
        Json args = Json::object();
        // The stored sides are filled in first and the changed one then written over its own. With
        // a crop of 0.1, 0, 0.2, 0 and the top box set to 30, the command gets left 0.1, top 0.3,
        // right 0.2, bottom 0.
        for (std::size_t side = 0; side < 4; ++side) args[kSides[side].second] = crop[side];
        // The percentage is turned back into a fraction and held to 0 to 0.45 again here, so the
        // limit does not rest on the box alone.
        args[kSides[i].second] = finite_or_null(std::clamp(*v / 100.0f, 0.0f, 0.45f));
        run_box_change(f.ctx, dragging, "picture.crop", args);
    }
}

// The crop row's Reset: uncrops the picture, all four sides sent as 0.
void reset_crop_button(Flow& f, bool enabled) {
    // A control drawn straight through the toolkit, not by a Flow helper, stands between place and
    // took. The other hand-drawn controls in these tabs keep the same pair, and leaving one out
    // would upset the placing of what follows.
    f.place();
    fonts::push(fonts::Family::proportional, 11.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, 3));
    ImGui::BeginDisabled(!enabled);
    // The part after ## belongs to the button's ID but is not drawn. A disabled button never
    // reports a click, so the command at the end cannot run without a picture.
    const bool clicked = widgets::button((i18n::t("Reset") + "##resetCrop").c_str());
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    fonts::pop();
    // The toolkit reports a disabled item as not hovered unless asked otherwise, so the flag lets
    // the tooltip appear on the greyed button too. The question concerns the last item drawn and
    // therefore comes right after the button.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        widgets::tooltip("%s", i18n::t("Reset Crop").c_str());
    f.note("button", "picture.crop", "Reset Crop", false, enabled);
    f.took();
    if (clicked) (void)f.ctx.run("picture.crop", Json{{"left", 0}, {"top", 0}, {"right", 0}, {"bottom", 0}});
}

// The draft of the Alt box, kept by its picture's key until the box lets go of the keyboard or
// shows another picture.
std::unordered_map<ImGuiID, std::string>& alt_drafts() {
    // The interface is drawn anew each frame, so text being typed needs a place that outlasts the
    // call. This map lives as long as the program, and alt_field clears it down to one entry at
    // most.
    static std::unordered_map<ImGuiID, std::string> drafts;
    return drafts;
}

// The Alt box: shows the draft or the picture's alternative text; when it lets go of the
// keyboard with a changed text and the same picture still selected, runs picture.altText. Another
// picture selected meanwhile ends the first one's edit: its draft is dropped, unset, and the box,
// keeping the keyboard, takes the new picture's text in place of what was typed.
void alt_field(Flow& f, const doc::para::obj::Image* picture) {
    ribbon::RibbonContext& ctx = f.ctx;
    const std::string media = picture ? picture->media : std::string();
    const std::string current = picture ? picture->alt : std::string();
    f.label("Alt:", 24);
    // The picture's media name is part of the key, so choosing a picture with other media gives
    // another key and the old draft is no longer found. With no picture the name is empty and the
    // key is that of the bare label.
    const ImGuiID key = ImGui::GetID(("picture_alt" + media).c_str());
    auto& drafts = alt_drafts();
    // Drafts under other keys go before the lookup, which is what ends the edit of a picture that
    // is no longer shown. They are dropped without running the command.
    std::erase_if(drafts, [key](const auto& d) { return d.first != key; });
    const auto found = drafts.find(key);
    // A draft wins over the stored text. Otherwise each frame would put the picture's own text
    // back and what was typed would be lost until the command had run.
    std::string text = found != drafts.end() ? found->second : current;
    const ImVec2 at = f.place();
    ImGui::SetCursorScreenPos(at);
    ImGui::SetNextItemWidth(296);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 2));
    const std::string hint = i18n::t("Alt text");
    const bool edited = widgets::line_field("##pictureAlt", text, 0, hint.c_str());
    ImGui::PopStyleVar();
    // This asks about the last item drawn, so it must be read before anything else is. It is true
    // for the one frame in which the box gives up the keyboard.
    const bool left = ImGui::IsItemDeactivated();
    f.note("text", "picture.altText", text, false, picture != nullptr);
    f.took();
    // The draft is written before the test for leaving, so a change made in the very frame the box
    // is left is still picked up below.
    if (edited) drafts[key] = text;
    if (!left) return;
    const auto draft = drafts.find(key);
    // No draft means nothing was typed, so passing through the box with the keyboard runs no
    // command.
    if (draft == drafts.end()) return;
    // The text is moved out before the entry is erased, since erasing destroys the string. The
    // draft ends here whether or not the command runs, and the next frame shows the picture's own
    // text.
    const std::string typed = std::move(draft->second);
    drafts.erase(draft);
    // The click that leaves the box may also have changed the selection, so the selected picture
    // is asked for again and compared. Text typed back to what it was runs nothing: "Cat" edited
    // to "Cats" and then to "Cat" ends without a command.
    if (picture && typed != current && ctx.selected_picture_media() == media)
        (void)ctx.run("picture.altText", Json{{"text", typed}});
}

// The caret's table, row and cell, when the caret is in a table.
struct CaretCell {
    // Borrowed, not owned. When it is null, row and cell mean nothing and must not be used.
    const doc::table::Table* table = nullptr;
    std::size_t row = 0, cell = 0;
};
// Reads the end of the focus path, whose last three entries are the row, the cell and a place
// inside the cell; what comes before them is the table's path. Path 5, 2, 1, 0 gives table 5, row
// 2, cell 1, and a nested 5, 2, 1, 0, 3, 4, 0 gives table 5, 2, 1, 0, row 3, cell 4. Paths shorter
// than four entries are refused, which also keeps the subtractions in range. Row and cell are not
// checked against the table, so callers must do that.
CaretCell caret_cell(const engine::Session& s) {
    const doc::Path& path = s.selection.focus.path;
    if (path.size() < 4) return {};
    const doc::Path table_path(std::vector<std::uint32_t>(path.ix.begin(), path.ix.end() - 3));
    CaretCell c;
    c.table = s.doc.table(s.selection.focus.story, table_path);
    c.row = path.ix[path.size() - 3];
    c.cell = path.ix[path.size() - 2];
    return c;
}

// Works out the shown height and width in two passes, first from the table's own properties and
// column grid, then from the laid-out pages where they know better. Everything is held in points
// and converted to the shown unit at the boxes alone. Draws nothing when the caret is in no table.
void cell_size_boxes(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    const engine::Session& s = ctx.session;
    const CaretCell c = caret_cell(s);
    if (!c.table) return;
    float height = 0, width = 0;
    bool exact = false, own_height = false;
    std::size_t col = 0;
    // caret_cell does not check the row index, so it is checked here. A row out of range leaves
    // the height at 0 and the column at the first.
    if (c.row < c.table->rows.size()) {
        const auto& row = c.table->rows[c.row];
        if (row.props->height) {
            height = *row.props->height;
            own_height = true;
        }
        // Remembered so that a new height goes out with the rule the row already has: an exact row
        // stays exact, and any other is sent as "atLeast".
        exact = row.props->heightRule == doc::props::HeightRule::exact;
        // Cells can span several grid columns, so the caret's column is the sum of the spans
        // before it: after cells spanning 2 and 1, the third cell starts at column 3. Each span
        // counts as at least 1 and at most 63, and the loop stops at the row's end if the cell
        // index lies beyond it.
        for (std::size_t i = 0; i < std::min(c.cell, row.cells.size()); ++i)
            col += std::min<std::size_t>(std::max<std::size_t>(row.cells[i].props->columns(), 1), 63);
    }
    // This is the width of the first grid column the cell covers, not of its whole span. A column
    // beyond the grid leaves 0.
    if (col < c.table->grid.size()) width = c.table->grid[col];
    // What the pages show: the cell's laid-out width, and for a row without a height of its own
    // the smallest laid-out height of its cells (while the layout runs, as far as it has come).
    if (const auto laid = ctx.session.view_layout()) {
        // The path is taken apart again as in caret_cell. That is in range here, because a table
        // was found and the path therefore has at least four entries.
        const doc::Path& focus = s.selection.focus.path;
        const doc::Path table_path(std::vector<std::uint32_t>(focus.ix.begin(), focus.ix.end() - 3));
        bool width_found = false;
        std::optional<float> laid_height;
        for (const layout::Page& page : laid->pages)
            for (const layout::Placed& item : page.items.get())
                if (const auto* cell = item.get<layout::placed::Cell>();
                    cell && cell->story == s.selection.focus.story && cell->table == table_path && cell->row == c.row) {
                    // The first placed piece of the caret's cell settles the width; later pieces
                    // of it do not change it. The search still runs on, since the row's height
                    // needs its other cells.
                    if (!width_found && cell->cell == c.cell) {
                        width = cell->rect.w;
                        width_found = true;
                    }
                    // The first cell found is compared with itself, and each later one can just
                    // lower the result: heights of 30, 24 and 40 points give 24.
                    laid_height = std::min(laid_height.value_or(cell->rect.h), cell->rect.h);
                }
        // A height set on the row wins over the laid-out one, so the box shows the value that was
        // set and not what the row grew to.
        if (!own_height && laid_height) height = *laid_height;
    }
    const geom::Unit unit = options::UNIT;
    // Points are divided by this on the way into a box and multiplied by it on the way out. In
    // inches it is 72, so a height of 36 points shows as 0.5, and typing 0.75 sends 54.
    const float per = unit.points_per_unit();
    // Two rows, each a label box and a drag box 18 high and a gap of 2 after it. The boxes hold
    // 0.02 to 22 inches (1.44 to 1584 points) in the shown unit: the same length whatever the unit.
    // Held as a length, not as 22 of the unit: 22 points or 22 millimetres would cut an ordinary
    // column or row down to that at the first touch of its box.
    constexpr float kBoxHeight = 18, kGap = 2;
    const float kLeast = 1.44f / per, kMost = 1584.0f / per;
    // All the rows need has been copied into locals by now. The height command may change the
    // document before the width row is drawn, so the table pointer must not be read from here on.
    f.stack([&] {
        f.row(
            [&] {
                f.label("Height:", 48, false, kBoxHeight);
                bool dragging = false;
                if (auto v =
                        f.length("##rowHeight", height / per, 72, 0.01f, kLeast, kMost, unit, &dragging, kBoxHeight)) {
                    // Set before the command runs, as in run_box_change, so that the frames of one
                    // drag join into one undo step. The product is then formed in double, which
                    // keeps the conversion to points from adding float rounding.
                    if (dragging) ctx.session.join_previous = true;
                    (void)ctx.run("table.rowHeight", Json{{"height", finite_or_null(static_cast<double>(*v) * per)},
                                                          {"rule", exact ? "exact" : "atLeast"}});
                }
            },
            kGap, kBoxHeight);
        f.row(
            [&] {
                f.label("Width:", 48, false, kBoxHeight);
                bool dragging = false;
                if (auto v =
                        f.length("##columnWidth", width / per, 72, 0.01f, kLeast, kMost, unit, &dragging, kBoxHeight)) {
                    if (dragging) ctx.session.join_previous = true;
                    (void)ctx.run("table.columnWidth", Json{{"width", finite_or_null(static_cast<double>(*v) * per)}});
                }
            },
            kGap, kBoxHeight);
    });
}

// Whether the text box the selection refers to continues into a following box.
bool linked_box(const engine::Session& s) {
    // With no text box, or one whose part is not found, the lookup ends at end() and the answer is
    // false, so shape_format then offers Create Link.
    const auto target = engine::cmd::objects::text_box_target(s);
    const auto part = target ? s.doc.parts.find(target->second) : s.doc.parts.end();
    return part != s.doc.parts.end() && part->second.body.next.has_value();
}

void alt_text_group(Flow& f) {
    // The body ignores the Flow and context handed to it and draws through the captured f, as the
    // other group bodies here do.
    widgets::group(f, "Accessibility", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("altText", "Alt\nText", "view.altTextPane", Json{{"value", true}});
    });
}

}  // namespace

void table_design(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    const CaretCell c = caret_cell(ctx.session);
    widgets::group(f, "Table Style Options", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // Outside a table the group stays, with its title and no check boxes. The groups after it
        // are drawn all the same.
        if (!c.table) return;
        const auto& look = c.table->props->look;
        // The six states are copied before a box is drawn, so a command run by one box does not
        // change the others halfway through the frame. The order must match that of the labels
        // below, since both tables are read with the same row and column.
        const std::pair<const char*, bool> rows[3][2] = {
            {{"headerRow", look.headerRow}, {"firstColumn", look.firstColumn}},
            {{"totalRow", look.totalRow}, {"lastColumn", look.lastColumn}},
            {{"bandedRows", look.bandedRows}, {"bandedColumns", look.bandedColumns}}};
        const char* labels[3][2] = {
            {"Header Row", "First Column"}, {"Total Row", "Last Column"}, {"Banded Rows", "Banded Columns"}};
        // The toolkit's grid "look": two columns and three rows, filled row by row, the body's item
        // spacing (2 × 2) between its cells; each row as high as its check boxes (11.5-point text
        // and 2 points of padding above and below).
        constexpr float kSpacing = 2, kCheckHeight = 11.5f + 2 * 2;
        f.grid("look", 2, kSpacing, kSpacing, kCheckHeight, [&] {
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 2; ++col) {
                    f.cell();
                    // A value comes back just when the box was clicked, and the command then names
                    // that one option. With Header Row on, a click sends headerRow false and
                    // leaves the other five out.
                    if (auto now = f.check(labels[r][col], rows[r][col].second))
                        (void)ctx.run("table.look", Json{{rows[r][col].first, *now}});
                }
        });
    });
    widgets::group(f, "Table Styles", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.place();
        previews::table_style_gallery(ctx);
        f.took();
        f.stack([&] {
            // The style flags are read now and copied into the menu's filler, so the filler holds
            // no reference to this call's locals. The other menus that capture state follow the
            // same rule.
            f.small_menu(
                "styles", "Styles", "Table Styles", "table.style",
                [flags = table_style_flags(ctx.session)](ribbon::RibbonContext& a) { table_styles_items(a, flags); });
            f.split("shading", "Shading", "table.shading", Json{{"color", ctx.remembered_shading}}, false, std::nullopt,
                    table_shading_items);
        });
    });
    widgets::group(f, "Borders", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("borders", "Borders", "Borders", "table.borders", table_borders_items);
        f.large("borderPainter", "Border\nPainter", "table.borderPainter");
    });
}

void table_layout(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    // One copy of the pen mode feeds both buttons of the Draw group, so Draw Table and Eraser are
    // never lit together.
    const auto pen = ctx.canvas.table_pen_mode;
    widgets::group(f, "Table", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            f.small_menu("selectTable", "Select", "Select", "table.selectTable", table_select_items);
            f.small("gridlines", "View Gridlines", "View Gridlines", "table.viewGridlines", Json::object(),
                    ctx.session.view.tableGridlines);
            f.small("properties", "Properties", "Table Properties", "table.properties");
        });
    });
    widgets::group(f, "Draw", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("drawTable", "Draw\nTable", "table.draw", Json::object(), pen == canvas::TablePen::draw);
        f.large("eraser", "Eraser", "table.eraser", Json::object(), pen == canvas::TablePen::eraser);
    });
    widgets::group(f, "Rows & Columns", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("deleteTable", "Delete", "Delete", "table.deleteTable", table_delete_items);
        f.large("insertAbove", "Insert\nAbove", "table.insertRowAbove");
        f.stack([&] {
            f.small("insertBelow", "Insert Below", "Insert Below", "table.insertRowBelow");
            f.small("insertLeft", "Insert Left", "Insert Left", "table.insertColumnLeft");
            f.small("insertRight", "Insert Right", "Insert Right", "table.insertColumnRight");
        });
    });
    widgets::group(f, "Merge", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            f.small("merge", "Merge Cells", "", "table.merge");
            f.small("splitCells", "Split Cells", "", "table.split");
            f.small("splitTable", "Split Table", "", "table.splitTable");
        });
    });
    widgets::group(f, "Cell Size", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("autofit", "AutoFit", "AutoFit", "table.autofit", table_autofit_items);
        cell_size_boxes(f);
        f.stack([&] {
            f.small("distributeRows", "Distribute Rows", "", "table.distributeRows");
            f.small("distributeCols", "Distribute Columns", "", "table.distributeColumns");
        });
    });
    widgets::group(f, "Alignment", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        constexpr std::pair<const char*, const char*> cells[9] = {
            {"topLeft", "Align Top Left"},        {"topCenter", "Align Top Center"},
            {"topRight", "Align Top Right"},      {"centerLeft", "Align Center Left"},
            {"center", "Align Center"},           {"centerRight", "Align Center Right"},
            {"bottomLeft", "Align Bottom Left"},  {"bottomCenter", "Align Bottom Center"},
            {"bottomRight", "Align Bottom Right"}};
        // The toolkit's grid "cellalign": three columns of small buttons 1 apart, the three rows
        // touching, a new row after every third button.
        f.grid("cellalign", 3, 1, 0, 22, [&] {
            // The array's order is the grid's order, three to a row from the top left, so moving
            // an entry moves its button.
            for (const auto& [value, tip] : cells) {
                f.cell();
                // The nine buttons share the name "cellAlign", so each needs a scope of its own;
                // the alignment value serves as that.
                ImGui::PushID(value);
                f.small("cellAlign", std::nullopt, tip, "table.cellAlign", Json{{"value", value}});
                ImGui::PopID();
            }
        });
        f.large("textDirection", "Text\nDirection", "table.textDirection");
        f.large("cellMargins", "Cell\nMargins", "table.cellMargins");
    });
    widgets::group(f, "Data", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("sort", "Sort", "table.sort");
        f.stack([&] {
            f.small("repeatHeader", "Repeat Header Rows", "", "table.repeatHeader");
            f.small("toText", "Convert to Text", "", "table.toText");
            f.small("formula", "Formula", "", "table.formula");
        });
    });
}

void picture_format(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    widgets::group(f, "Adjust", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("picture", "Corrections", "Brightness, contrast and sharpness", "picture.corrections",
                     picture_corrections_items);
        f.large_menu("picture", "Color", "Saturation and recolor", "picture.color", picture_color_items);
        f.large_menu("icons", "Icon Color", "Recolor a one-color picture, such as an icon", "picture.iconColor",
                     picture_icon_color_items);
        f.large_menu("picture", "Transparency", "Picture transparency", "picture.transparency",
                     picture_transparency_items);
        f.stack([&] {
            f.small("picture", "Change", "Change Picture", "ui.changePicture");
            f.small("picture", "Reset", "Reset Picture", "picture.reset");
        });
    });
    widgets::group(f, "Picture Styles", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("picture", "Styles", "Frames and effects", "picture.style", picture_style_items);
        f.large_menu("picture", "Border", "Picture border", "picture.border", picture_border_items);
    });
    alt_text_group(f);
    widgets::group(f, "Arrange", "", [&](ribbon::Flow&, ribbon::RibbonContext&) { arrange_group(f, false, true); });
    // The copy is kept here, outside the Size group, because `picture` points into it. A command
    // run by one field can change the document, yet the fields after it still read this copy. When
    // the first selected object is no picture, the pointer is null and the group is drawn with
    // zeros.
    const auto object = first_object(ctx.session);
    const doc::para::obj::Image* picture = shown_picture(object);
    widgets::group(f, "Size", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        const float w = picture ? picture->w : 0, h = picture ? picture->h : 0;
        const std::string format = "%.1f " + i18n::t("pt");
        f.stack([&] {
            f.row(
                [&] {
                    // The last argument is false, so "lockAspect" is not sent and the command is
                    // left to its own handling of the proportions, unlike in size_boxes.
                    size_field(f, "W:", "##width", w, 4, "width", format, false);
                    f.gap(6);
                    size_field(f, "H:", "##height", h, 4, "height", format, false);
                    f.gap(10);
                    rotation_field(f);
                },
                2, 20);
            f.row(
                [&] {
                    f.small("crop", "Crop", "Crop", "ui.crop", Json::object(),
                            crop::active(ctx.canvas_context).has_value());
                    // All four crop values are passed, because each change sends the whole crop.
                    // Without a picture they are zeros.
                    crop_fields(f, picture ? picture->crop : std::array<float, 4>{0, 0, 0, 0});
                    f.gap(6);
                    reset_crop_button(f, picture != nullptr);
                },
                2, 20);
            f.row([&] { alt_field(f, picture); }, 0, 20);
        });
    });
}

void shape_format(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    widgets::group(f, "Shape Styles", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            f.small_menu("shading", "Shape Fill", "Shape Fill", "shape.fill", shape_fill_items);
            f.small_menu(
                "pen", "Shape Outline", "Shape Outline", "shape.outline",
                [look = shape_look_state(ctx.session)](ribbon::RibbonContext& a) { shape_outline_items(a, look); });
            f.small_menu(
                "shapeEffects", "Shape Effects", "Shadow, glow and soft edges", "shape.effects",
                [look = shape_look_state(ctx.session)](ribbon::RibbonContext& a) { shape_effects_items(a, look); });
        });
    });
    alt_text_group(f);
    // The one object the selection covers, not merely the first inside it.
    const auto covered = engine::cmd::objects::object_selection(ctx.session);
    // The order of the tests matters: something must be covered before its kind is asked for, and
    // std::get would throw for any kind but a group. A group without a canvas does not bring up
    // the extra menu.
    const bool canvas_alone = covered && std::holds_alternative<doc::para::obj::Group>(covered->second.v) &&
                              std::get<doc::para::obj::Group>(covered->second.v).canvas.has_value();
    if (canvas_alone)
        widgets::group(f, "Drawing Canvas", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
            f.large_menu("canvas", "Drawing\nCanvas", "Drawing Canvas", "", drawing_canvas_items);
        });
    widgets::group(f, "ZuvaArt Styles", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("zuvaArt", "Styles", "ZuvaArt Styles", "", zuva_art_style_items);
        f.stack([&] {
            f.small_menu("textFill", "Text Fill", "Text Fill", "", zuva_art_fill_items);
            f.small_menu("textOutline", "Text Outline", "Text Outline", "",
                         [outline = wordart_menus::current_outline(ctx)](ribbon::RibbonContext& a) {
                             zuva_art_outline_items(a, outline);
                         });
            f.small_menu("transform", "Text Effects", "Text Effects", "", zuva_art_effects_items);
        });
    });
    widgets::group(f, "Text", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            // Read once and copied into both fillers, which take one member each: the direction
            // menu gets vert and the alignment menu gets anchor.
            const TextBoxLook look = text_box_look(ctx.session);
            f.small_menu("textDirection", "Text Direction", "Text Direction", "",
                         [look](ribbon::RibbonContext& a) { text_box_direction_items(a, look.vert); });
            f.small_menu("alignText", "Align Text", "Align Text", "",
                         [look](ribbon::RibbonContext& a) { align_text_items(a, look.anchor); });
            // One place in the stack holds either button. A box that already continues into
            // another offers Break Link; otherwise Create Link is shown, lit while the canvas
            // holds a link source.
            if (linked_box(ctx.session))
                f.small("textBoxUnlink", "Break Link", "Break Link", "shape.breakLink");
            else
                f.small("textBoxLink", "Create Link", "Create Link", "ui.linkTextBox", Json::object(),
                        ctx.canvas.link_source.has_value());
        });
    });
    widgets::group(f, "Arrange", "", [&](ribbon::Flow&, ribbon::RibbonContext&) { arrange_group(f, false); });
    widgets::group(f, "Size", "", [&](ribbon::Flow&, ribbon::RibbonContext&) { size_boxes(f, 4, false); });
}

void chart_design(Flow& f) {
    const auto chart = engine::cmd::chart::selected_chart(f.ctx.session);
    // Without a selected chart the tab stays empty. The groups below may therefore use the chart
    // without testing it again.
    if (!chart) return;
    widgets::group(f, "Chart Layouts", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("chartTitle", "Chart Title", "Chart Title", "",
                     [c = *chart](ribbon::RibbonContext& a) { chart_title_items(a, *c); });
        f.large_menu("legend", "Legend", "Legend", "",
                     [c = *chart](ribbon::RibbonContext& a) { chart_legend_items(a, *c); });
        f.large_menu("dataLabels", "Data Labels", "Data Labels", "",
                     [c = *chart](ribbon::RibbonContext& a) { chart_data_labels_items(a, *c); });
    });
    widgets::group(f, "Data", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("chartData", "Edit\nData", "chart.editData");
    });
    widgets::group(f, "Type", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("changeChartType", "Change\nChart Type", "chart.type");
    });
    widgets::group(f, "Size", "", [&](ribbon::Flow&, ribbon::RibbonContext&) { size_boxes(f, 36, true); });
}

// The Layouts group of the SmartArt Design tab: the eight layouts as tiles, four a row, each a
// sketch in the graphic's colours; a click on another layout than the graphic's changes it.
void smart_art_layout_gallery(Flow& f, const doc::smart_art::SmartArtSpec& art) {
    constexpr float kTileW = 46, kTileH = 31, kSpacing = 2;
    constexpr std::size_t kPerRow = 4;
    const theme::Tokens& t = theme::Tokens::get();
    const std::vector<doc::props::Rgb>& palette = f.ctx.session.doc.settings.themeColors;
    const ImVec2 origin = f.place();
    ImGui::PushID("smart_art_layout_gallery");
    ImGui::BeginGroup();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto& layouts = dialogs_smart_art::kLayouts;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const auto& l = layouts[i];
        // The remainder gives the column and the whole-number division the row, so the division
        // must come before the cast to float. Tile 5 falls in column 1 of row 1, at 48 to the
        // right of the origin and 33 below it.
        const ImVec2 o(origin.x + static_cast<float>(i % kPerRow) * (kTileW + kSpacing),
                       origin.y + static_cast<float>(i / kPerRow) * (kTileH + kSpacing));
        ImGui::SetCursorScreenPos(o);
        // The toolkit wants a string ending in a null character, which a view does not promise,
        // hence the temporary std::string. The layout's id is also what keeps the tiles' IDs
        // apart.
        const bool clicked = ImGui::InvisibleButton(std::string(l.id).c_str(), ImVec2(kTileW, kTileH));
        // Asked right after the button, because it refers to the last item drawn and the tooltip
        // and sketch follow.
        const bool hovered = ImGui::IsItemHovered();
        const bool current = l.layout == art.layout;
        const std::string name = i18n::t(l.title);
        if (hovered) widgets::tooltip("%s", name.c_str());
        f.note("galleryTile", "smartArt.layout", l.title, current, true);
        const ImVec2 e(o.x + kTileW, o.y + kTileH);
        // The graphic's own layout keeps its accent colour even under the pointer, since that test
        // comes first. The background is drawn before the border and the sketch, as later drawing
        // covers earlier.
        dl->AddRectFilled(o, e, (current ? t.accent_soft : hovered ? t.hover : t.field).packed(), 3);
        // Half a pixel inwards on each side puts the one-pixel line on pixel centres, so it is
        // drawn sharp and stays inside the tile.
        dl->AddRect(ImVec2(o.x + 0.5f, o.y + 0.5f), ImVec2(e.x - 0.5f, e.y - 0.5f),
                    (current ? t.accent : t.border).packed(), 3, 0, 1);
        dialogs_smart_art::preview(dl, o.x + 2, o.y + 2, e.x - 2, e.y - 2, l.layout, art.colors, palette,
                                   t.text_muted.packed());
        // A click on the layout already in use is ignored and runs no command.
        if (clicked && !current) (void)f.ctx.run("smartArt.layout", Json{{"layout", std::string(l.id)}});
    }
    // Closing the group makes all the tiles count as one item with one outline, and this has to
    // happen before took.
    ImGui::EndGroup();
    ImGui::PopID();
    f.took();
}

void smart_art_design(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    const auto smart_art = engine::cmd::smart_art::selected_smart_art(ctx.session);
    if (!smart_art) return;
    // The buttons act on the item chosen in the text pane, while it is one of the graphic's.
    const std::size_t count = (*smart_art)->items.size();
    const std::optional<std::size_t> current = ctx.smart_art_selected;
    widgets::group(f, "Create Graphic", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // The same helper serves three buttons, but the member it fills differs: "after" for a new
        // shape, which is placed relative to the chosen item, and "index" for Promote and Demote,
        // which act on the item itself.
        f.large("addShape", "Add\nShape", "smartArt.addShape", dialogs_smart_art::target_args(current, count, "after"));
        f.stack([&] {
            f.small("promote", "Promote", "Promote", "smartArt.promote",
                    dialogs_smart_art::target_args(current, count, "index"));
            f.small("demote", "Demote", "Demote", "smartArt.demote",
                    dialogs_smart_art::target_args(current, count, "index"));
            f.small("textPane", "Text Pane", "Text Pane", "smartArt.textPane", Json::object(),
                    ctx.session.view.smartArtPane);
        });
    });
    widgets::group(f, "Layouts", "",
                   [&](ribbon::Flow&, ribbon::RibbonContext&) { smart_art_layout_gallery(f, **smart_art); });
    widgets::group(f, "SmartArt Styles", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // Inside this filler `current` is the graphic's colour choice and hides the outer
        // `current`, the item chosen in the text pane. That choice and the theme colours are both
        // copied into the filler.
        f.large_menu("smartArtColors", "Change\nColors", "Change Colors", "",
                     [current = (*smart_art)->colors, theme = ctx.session.doc.settings.themeColors](
                         ribbon::RibbonContext& a) { smart_art_colors_items(a, current, theme); });
    });
    widgets::group(f, "Reset", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("resetGraphic", "Reset\nGraphic", "smartArt.reset");
    });
}

}  // namespace quirewell::interface::ribbon::tabs

namespace quirewell::interface::equation_tab {

using namespace ribbon;  // the tab layout and the menu fillers of the ribbon

void show(ribbon::Flow& f) {
    engine::Session& session = f.ctx.session;
    // Read once for both format buttons, which show it and its opposite, so exactly one of Unicode
    // and LaTeX is lit.
    const bool latex = session.equation_latex;
    // A button whose face is a typeset equation, noted as the menu button it is.
    auto math_button = [&](std::string_view face, std::string_view label, std::string_view id, MenuFn menu) {
        // The id goes into the note alone; what the button does comes from the menu function
        // passed in. The note must follow the button, and took closes the item.
        f.place();
        math_menu_button(f.ctx, face, label, menu);
        f.note("largeMenu", id, label, false, true);
        f.took();
    };
    widgets::group(f, "Tools", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        math_button("\u2211_(i=1)^n", "Equation", "equation.gallery", builtin_menu);
        f.stack([&] {
            f.small("equation", "Unicode", "Type equations in the linear format (UnicodeMath)", "equation.inputFormat",
                    Json{{"format", "unicode"}}, !latex);
            f.small("formula", "LaTeX", "Type equations in LaTeX", "equation.inputFormat", Json{{"format", "latex"}},
                    latex);
            f.small_menu("replace", "Convert", "Convert between built-up and linear form", "equation.convert",
                         equation_convert_items);
        });
        f.stack([&] {
            f.small("case", "Normal Text", "Type normal (non-math) text in the equation", "equation.normalText",
                    Json::object(), session.equation_normal_text);
        });
    });
    widgets::group(f, "Symbols", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.place();
        symbols(f.ctx);
        f.took();
    });
    widgets::group(f, "Structures", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        constexpr std::tuple<const char*, const char*, const char*> kinds[] = {
            {"x/y", "Fraction", "fraction"},
            {"e^x", "Script", "script"},
            {"\u221A(n&x)", "Radical", "radical"},
            {"\u222B_(\u2212x)^x", "Integral", "integral"},
            {"\u2211_(i=0)^n", "Large\nOperator", "largeOperator"},
            {"{()}", "Bracket", "bracket"},
            {"sin\u2061\u03B8", "Function", "function"},
            {"\u00E4", "Accent", "accent"},
            {"lim\u252C(n\u2192\u221E)", "Limit and\nLog", "limitLog"},
            {"\u225C", "Operator", "operator"},
            {"[\u25A0(1&0@0&1)]", "Matrix", "matrix"}};
        // The key is used twice, as the button's ID scope and as the kind handed to
        // structure_menu. The filler copies a pointer to a string literal, which lasts for the
        // whole run, so it stays valid after the loop has moved on.
        for (const auto& [face, label, key] : kinds) {
            ImGui::PushID(key);
            math_button(face, label, "equation.insertStructure",
                        [id = key](ribbon::RibbonContext& a) { structure_menu(a, id); });
            ImGui::PopID();
        }
    });
    widgets::group(f, "Equation Options", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // What the equation at the caret is: on a line of its own, numbered (its linear text holds
        // a "#"); neither when there is none.
        bool displayed = false, numbered = false;
        // The command is asked anew each time the group is drawn. If it fails or gives something
        // other than an object, both flags stay false.
        if (const auto eq = session.run("equation.get", Json::object()); eq && eq->is_object()) {
            // The type is tested before the value is taken, because the JSON library throws when a
            // value of another type is read as a bool or a string. A missing member counts as
            // false.
            const auto display = eq->find("display");
            displayed = display != eq->end() && display->is_boolean() && display->get<bool>();
            const auto linear = eq->find("linear");
            // A linear text such as E=mc^2#(1) counts as numbered, since the search finds its "#";
            // E=mc^2 does not.
            numbered = linear != eq->end() && linear->is_string() &&
                       linear->get_ref<const std::string&>().find('#') != std::string::npos;
        }
        f.stack([&] {
            // Display and Inline send the same command with opposite values and read the same
            // flag, so one of them is lit and the other not.
            f.small("alignCenter", "Display", "Show the equation on a line of its own", "equation.display",
                    Json{{"value", true}}, displayed);
            f.small("alignLeft", "Inline", "Show the equation in the line of text", "equation.display",
                    Json{{"value", false}}, !displayed);
            f.small("numbering", "Number",
                    "Number the equation; the number sits at the right margin (or type # then the number)",
                    "equation.number", Json::object(), numbered);
        });
        f.stack([&] {
            f.small_menu("justify", "Justification", "Justification of a display equation", "equation.justify",
                         equation_justify_items);
            // Leaving the equation is a plain button of its own, not a command button.
            f.place();
            const bool close = widgets::button(i18n::t("Close Equation").c_str());
            if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t("Leave the equation (Esc)").c_str());
            f.note("button", "equation.exit", "Close Equation", false, true);
            f.took();
            // The focus request follows the command and does not depend on its result, so the
            // canvas is asked to take the keyboard back either way.
            if (close) {
                (void)f.ctx.run("equation.exit", Json::object());
                f.ctx.canvas.focus_request = true;
            }
        });
    });
}

}  // namespace quirewell::interface::equation_tab

namespace quirewell::interface::ribbon::tabs {

void custom_groups(Flow& f, const std::vector<engine::CustomGroup>& groups) {
    const engine::Registry& registry = *f.ctx.session.registry;
    for (const engine::CustomGroup& g : groups) {
        // Ids and titles are copied, and an id the registry does not know is left out without a
        // message. A group whose ids are all unknown is still drawn, with its title and an empty
        // body.
        std::vector<std::pair<std::string, std::string>> items;
        for (const std::string& id : g.commands)
            if (const auto* record = registry.get(id)) items.emplace_back(record->id, std::string(record->title));
        widgets::group_titled(f, g.name, g.name, "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
            // Up to three commands become large buttons in a row. More are stacked as small ones
            // in columns of three, so seven commands give columns of 3, 3 and 1, the inner bound
            // cutting the last one short.
            if (items.size() <= 3) {
                for (const auto& [id, title] : items) f.large(widgets::command_icon(id), two_lines(i18n::t(title)), id);
                return;
            }
            for (std::size_t i = 0; i < items.size(); i += 3)
                f.stack([&] {
                    for (std::size_t j = i; j < std::min(items.size(), i + 3); ++j)
                        f.small(widgets::command_icon(items[j].first), i18n::t(items[j].second),
                                i18n::t(items[j].second), items[j].first);
                });
        });
    }
}

bool dispatch(Flow& f, const std::string& name) {
    using Fn = void (*)(Flow&);
    // Names are compared exactly, capitals included, and they are fixed English keys and not
    // translated titles. Each body has the same signature, so a new tab needs a function and one
    // entry here.
    static const std::pair<std::string_view, Fn> kTabs[] = {
        {"Home", home},
        {"Insert", insert},
        {"Draw", draw},
        {"Design", design},
        {"Layout", layout},
        {"References", references},
        {"Mailings", mailings},
        {"Review", review},
        {"View", view},
        {"Developer", developer},
        {"Zotero", zotero},
        {"Help", help},
        {"Outlining", outlining},
        {"Table Design", table_design},
        {"Table Layout", table_layout},
        {"Picture Format", picture_format},
        {"Shape Format", shape_format},
        {"Chart Design", chart_design},
        {"SmartArt Design", smart_art_design},
    };
    // Equation is not in the table because it also needs the session to be in an equation. When it
    // is not, the name matches nothing below and the call ends at Home.
    if (name == "Equation" && f.ctx.session.math) {
        f.tab = name;
        equation_tab::show(f);
        return true;
    }
    for (const auto& [tab, fn] : kTabs)
        if (tab == name) {
            // The name is stored before the body runs, so that whatever the body draws is already
            // counted under its own tab.
            f.tab = name;
            fn(f);
            return true;
        }
    // An unknown name still draws something: Home takes its place, under its own name. The false
    // result tells the caller that the tab asked for was not the one shown.
    f.tab = "Home";
    home(f);
    return false;
}

}  // namespace quirewell::interface::ribbon::tabs
