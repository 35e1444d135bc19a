/*
 * Places, gates and draws a floating two-row formatting bar beside a text selection.
 * `visible_anchor` picks the piece of the selection to hang from, `anchor_rect` turns an anchor
 * into a window rectangle, and `show` draws there if `visible` agrees, with `content` filling the
 * window. `track_dismissal` and `visible` share `toolbar_dismissed_for`: the first saves the
 * selection a press hid the bar for, the second compares it with the current one. Each drawing
 * rebuilds `mini_controls`, and `mini_rect` is set only when `show` got as far as opening the
 * window.
 */
#include "interface/canvas/mini_toolbar.hpp"

#include <utility>

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/mini_toolbar_internal.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/font_boxes.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::mini_toolbar {

using engine::Json;

// Each entry holds the tooltip, the value sent as the "color" of "format.highlight", and the fill
// as 0xRRGGBB. `highlight_menu` loops over exactly 16 entries and lays them out in this order,
// five to a row.
const Highlight kHighlights[16] = {
    {"Yellow", "yellow", 0xFFFF00},      {"Bright Green", "green", 0x00FF00}, {"Turquoise", "cyan", 0x00FFFF},
    {"Pink", "magenta", 0xFF00FF},       {"Blue", "blue", 0x0000FF},          {"Red", "red", 0xFF0000},
    {"Dark Blue", "darkBlue", 0x000080}, {"Teal", "darkCyan", 0x008080},      {"Green", "darkGreen", 0x008000},
    {"Violet", "darkMagenta", 0x800080}, {"Dark Red", "darkRed", 0x800000},   {"Dark Yellow", "darkYellow", 0x808000},
    {"Gray-50%", "darkGray", 0x808080},  {"Gray-25%", "lightGray", 0xC0C0C0}, {"Black", "black", 0x000000},
    {"White", "white", 0xFFFFFF},
};

namespace {

// The window has a fixed size, so it must hold what these add up to: inset 3, row 24, item spacing
// 2, row 24, inset 3, which is 56 points of height.
constexpr float kGap = 8, kInsetX = 4, kInsetY = 3, kRow = 24, kSpacing = 1;

// NaN compares false with everything, so a test such as `w <= 0` alone would let it through into
// the placement arithmetic.
bool finite(const ScreenRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// A null state, a missing member and a member that is not a boolean all read as false. `contains`
// has to come before the lookup, because `[]` on a const Json requires the key to exist.
bool flag(const Json& state, const char* name) {
    return state.is_object() && state.contains(name) && state[name].is_boolean() && state[name].get<bool>();
}

ImU32 col(const theme::Rgba& c) { return c.packed(); }

// The Dummy is the item that `Row::took` measures afterwards; the line is only paint and takes no
// space. It runs from 4 to 16 of the 20 points, in the middle of the 9 point width.
void divider(const theme::Tokens& t) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(9, 20));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 4.5f, p.y + 4), ImVec2(p.x + 4.5f, p.y + 16), col(t.border), 1);
}

// One row of the bar: controls left to right, each centred in the row's height.
class Row {
public:
    // The row's origin is wherever the cursor stands now, so the row before must already be
    // destroyed. `next_` is initialised from `at_`, which therefore has to stay declared ahead of
    // it.
    explicit Row(ribbon::RibbonContext& ctx) : app_(ctx), at_(ImGui::GetCursorScreenPos()), next_(at_.x) {}
    // The next row starts the bar's item spacing (2 points) below this one.
    ~Row() {
        // Moving the cursor alone adds nothing to the layout. The empty item makes the full row
        // height count in the enclosing group and adds the item spacing beneath it.
        ImGui::SetCursorScreenPos(ImVec2(at_.x, at_.y + kRow));
        ImGui::Dummy(ImVec2(0, 0));
    }
    // A copy would run the destructor a second time and move the cursor again.
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    // Places the cursor for a control `height` high, 1 point after the one before and `gap`
    // points of space more.
    void place(float height, float gap) {
        // With the previous control ending at x = 100 and a gap of 3, this one starts at 104; the
        // first control gets no spacing. A control 22 high sits 1 point below the row's top.
        left_ = next_ + (first_ ? 0 : kSpacing) + gap;
        first_ = false;
        ImGui::SetCursorScreenPos(ImVec2(left_, at_.y + (kRow - height) / 2));
    }
    // Notes the control drawn since `place` (up to the toolkit's last item, e.g. a split button's
    // arrow) for the window's inspection and moves past it.
    void took(std::string_view kind, std::string_view id, std::string_view label, bool checked, bool enabled = true) {
        // The left edge comes from `place`, since the last item may be just the arrow of a split
        // button. If the control was placed at 100 and its arrow spans 122 to 134, the noted width
        // is 34, not 12.
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        keep(kind, id, label, ScreenRect{left_, min.y, max.x - left_, max.y - min.y}, checked, enabled);
    }
    // A small button of the widget kit running `command` with {}, `gap` after the control before.
    void button(std::string_view icon, std::string_view tip, std::string_view command, bool checked, float gap = 0) {
        // The widget returns its own rectangle, so this goes straight to `keep` and needs no
        // `took` after it.
        place(22, gap);
        const widgets::Response r = widgets::small(app_, icon, std::nullopt, tip, command, Json::object(), checked);
        keep("small", command, tip, r.rect, checked, widgets::enabled(app_, command));
    }

private:
    // The one place where `next_` advances. Each `place` needs a matching `took` or the next
    // control lands on top of this one.
    void keep(std::string_view kind, std::string_view id, std::string_view label, const ScreenRect& rect, bool checked,
              bool enabled) {
        app_.mini_controls.push_back(
            ribbon::RibbonControl{"", std::string(kind), std::string(id), std::string(label), rect, checked, enabled});
        next_ = rect.x + rect.w;
    }
    ribbon::RibbonContext& app_;
    ImVec2 at_;
    // `next_` is the right edge of the last noted control, `left_` the left edge of the one being
    // placed.
    float next_, left_ = 0;
    bool first_ = true;
};

}  // namespace

void highlight_menu(ribbon::RibbonContext& ctx) {
    ImGui::PushID("mini_hl");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 3));
    for (int i = 0; i < 16; ++i) {
        const Highlight& h = kHighlights[i];
        // The swatch buttons all share the id "##swatch", so the index is what tells them apart.
        ImGui::PushID(i);
        // Taken before the button, which moves the cursor on; the fill below is painted at this
        // spot.
        const ImVec2 p = ImGui::GetCursorScreenPos();
        if (ImGui::InvisibleButton("##swatch", ImVec2(18, 18))) {
            // Remembered whatever the command returns; `content` passes it as the split button's
            // colour from then on.
            ctx.canvas.last_highlight = std::string(h.value);
            (void)ctx.run("format.highlight", Json{{"color", h.value}});
            ImGui::CloseCurrentPopup();
        }
        // The swatches go by their English names.
        if (ImGui::IsItemHovered()) widgets::tooltip("%.*s", static_cast<int>(h.label.size()), h.label.data());
        // Splits the packed colour into bytes: 0x008080 gives red 0, green 128, blue 128.
        ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + 18, p.y + 18),
                                                  IM_COL32(h.rgb >> 16, (h.rgb >> 8) & 0xFF, h.rgb & 0xFF, 255), 2);
        // Rows end after indices 4, 9 and 14. Index 15 stands alone on the fourth row and also
        // ends it, so that "No Color" starts below.
        if (i % 5 != 4 && i != 15) ImGui::SameLine();
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    // Leaves `last_highlight` alone, so the split button still offers the last swatch picked.
    if (widgets::button("No Color")) {
        (void)ctx.run("format.highlight", Json{{"color", "none"}});
        ImGui::CloseCurrentPopup();
    }
}

namespace {

void font_color_items(ribbon::RibbonContext& ctx) {
    if (widgets::button("Automatic")) {
        (void)ctx.run("format.color", Json{{"color", "auto"}});
        ImGui::CloseCurrentPopup();
        // The popup is closing, so the palette is not drawn after this choice.
        return;
    }
    if (auto target = colors::target_for("format.color"))
        colors::menu(ctx, ctx.session.doc.settings.themeColors, *target);
}

}  // namespace

void font_color_menu(ribbon::RibbonContext& ctx) {
    widgets::scroll_area("##mini_fontcolor", 0, 280, [&] { font_color_items(ctx); });
}

void content(ribbon::RibbonContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    engine::Session& s = ctx.session;
    ctx.mini_controls.clear();
    // If the command fails, the state is null and `flag` shows the four emphasis buttons
    // unchecked.
    const auto r = s.run("format.state", Json::object());
    const Json state = r ? *r : Json(nullptr);
    // Stays left when the focus is in no paragraph. Only the focus end of the selection counts,
    // even if it spans paragraphs with different alignments.
    doc::props::Align align = doc::props::Align::left;
    if (const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path))
        align = s.doc.styles.resolve_para_in(p->props).align;
    const float box_height = ImGui::GetFontSize() + 6;

    // First row: font, size, larger and smaller. The boxes show the selection's font and size
    // unless they are being typed in.
    namespace boxes = widgets::font_boxes;
    {
        // The inner block matters: this row's destructor must move the cursor down before the
        // second `Row` reads it.
        Row row(ctx);
        const widgets::RowPainter rows = previews::Previews::font_preview_fn(ctx.host);
        const std::string font = boxes::font_text(ctx.widgets.previews, state), size = boxes::size_text(state);
        row.place(box_height, 0);
        a11y::label_next(i18n::t("Font"));
        if (auto name = widgets::combo_impl("mini_font", font, 187, boxes::font_names(ctx), &rows, true))
            boxes::commit_font(ctx, *name);
        // `font` was read before any commit, so in the frame of a change the noted label is still
        // the former text.
        row.took("combo", "mini_font", font, false);
        row.place(box_height, 0);
        // The size box is named for screen readers: a nameless combo box tells their user nothing.
        a11y::label_next(i18n::t("Font Size"));
        if (auto typed = widgets::combo_impl("mini_size", size, 52, boxes::sizes(), nullptr, false))
            boxes::commit_size(ctx, *typed);
        row.took("combo", "mini_size", size, false);
        row.button("grow", "Increase Font Size", "format.growFont", false, 3);
        row.button("shrink", "Decrease Font Size", "format.shrinkFont", false);
    }

    // Second row: emphasis, colours, alignment.
    Row row(ctx);
    struct Toggle {
        // `member` is the name looked up in the "format.state" result.
        const char *icon, *tip, *command, *member;
    };
    for (const Toggle& b :
         {Toggle{"bold", "Bold", "format.bold", "bold"}, Toggle{"italic", "Italic", "format.italic", "italic"},
          Toggle{"underline", "Underline", "format.underline", "underline"},
          Toggle{"strike", "Strikethrough", "format.strikethrough", "strike"}})
        row.button(b.icon, b.tip, b.command, flag(state, b.member));
    row.place(20, 0);
    divider(t);
    row.took("separator", "", "", false);
    row.place(22, 0);
    widgets::split(ctx, "highlight", "Text Highlight Color", "format.highlight",
                   Json{{"color", ctx.canvas.last_highlight}}, false, std::nullopt, [&ctx] {
                       ribbon::menus::min_width(180);
                       highlight_menu(ctx);
                   });
    row.took("split", "format.highlight", "Text Highlight Color", false, widgets::enabled(ctx, "format.highlight"));
    // Stays empty when the remembered colour does not parse as RGB; the command still receives the
    // remembered text.
    std::optional<theme::Rgba> bar;
    if (const auto rgb = doc::props::Rgb::parse(ctx.remembered_font_color))
        bar = theme::Rgba{rgb->r, rgb->g, rgb->b, 255};
    row.place(22, 0);
    widgets::split(ctx, "fontcolor", "Font Color", "format.color", Json{{"color", ctx.remembered_font_color}}, false,
                   bar, [&ctx] {
                       ribbon::menus::min_width(180);
                       font_color_menu(ctx);
                   });
    row.took("split", "format.color", "Font Color", false, widgets::enabled(ctx, "format.color"));
    row.place(20, 0);
    divider(t);
    row.took("separator", "", "", false);
    struct Aligned {
        const char *icon, *tip, *command;
        doc::props::Align value;
    };
    // At most one of the four is checked; an alignment outside this list leaves them all
    // unchecked.
    for (const Aligned& b : {Aligned{"alignLeft", "Align Left", "para.alignLeft", doc::props::Align::left},
                             Aligned{"alignCenter", "Center", "para.alignCenter", doc::props::Align::center},
                             Aligned{"alignRight", "Align Right", "para.alignRight", doc::props::Align::right},
                             Aligned{"justify", "Justify", "para.justify", doc::props::Align::justify}})
        row.button(b.icon, b.tip, b.command, align == b.value);
}

std::optional<ScreenRect> visible_anchor(const std::vector<ScreenRect>& selection, const ScreenRect& v) {
    if (!finite(v) || v.w <= 0 || v.h <= 0) return std::nullopt;
    std::optional<ScreenRect> best;
    for (const ScreenRect& r : selection) {
        if (!finite(r)) continue;
        const float x0 = std::max(r.x, v.x), y0 = std::max(r.y, v.y);
        const float x1 = std::min(r.x + r.w, v.x + v.w), y1 = std::min(r.y + r.h, v.y + v.h);
        // A line with less than one point of height in view is skipped, so the bar hangs from the
        // next line rather than from a sliver at the edge.
        if (x1 - x0 <= 0 || y1 - y0 < 1) continue;
        // Compares the clipped tops. With the view starting at 100, rectangles at 80 and 90 that
        // both reach into it tie at 100, and the earlier one in the list wins.
        if (!best || y0 < best->y) best = ScreenRect{x0, y0, x1 - x0, y1 - y0};
    }
    return best;
}

std::optional<ScreenRect> anchor_rect(const ScreenRect& anchor, const ScreenRect& b) {
    const float x = anchor.x, y = anchor.y;
    if (!finite(anchor) || !finite(b) || b.w <= 0 || b.h <= 0) return std::nullopt;
    const float width = kWidth, height = kHeight;
    const float top = b.y, bottom = b.y + b.h, left = b.x, right = b.x + b.w;
    // Below the anchor's bottom, not 8 points below its top: there the bar covered the selected
    // line, and the third click of a triple click on that line landed on the bar, so the
    // paragraph was not selected.
    const float above = y - height - kGap, below = y + std::max(anchor.h, 0.0f) + kGap;
    auto fits = [&](float at) { return at >= top && at + height <= bottom; };
    // If neither place fits whole, the bar is pushed inside from above the anchor, or from below
    // when above starts over the top edge, and may then cover the anchor. The inner max keeps the
    // clamp's limits in order, as `std::clamp` requires; bounds shorter than the bar give their
    // top.
    float ty;
    if (fits(above))
        ty = above;
    else if (fits(below))
        ty = below;
    else
        ty = std::clamp(above >= top ? above : below, top, std::max(bottom - height, top));
    const float cx = std::clamp(x + 4, left, std::max(right, left));
    // For a bar 300 wide in bounds from 0 to 800, an anchor at x = 50 gives a centre of 54 and a
    // left edge of -96, which is clamped to 0. Bounds narrower than the bar give their left edge.
    const float tx = std::clamp(cx - width / 2, left, std::max(right - width, left));
    return ScreenRect{tx, ty, width, height};
}

bool visible(const canvas::CanvasContext& ctx) {
    const engine::Session& s = ctx.session;
    const canvas::CanvasState& c = ctx.canvas;
    if (s.view.readMode || ctx.modal_open() || colors::is_open() || ctx.ui.backstage) return false;
    if (c.context_menu_open || c.text_drag_active || c.resize_drag) return false;
    if (ctx.keytip_phase != keytips::Phase::Off) return false;  // key tips take the keyboard
    if (s.cell_range()) return false;
    // Compared by value, so a changed selection is no longer held back even before
    // `track_dismissal` clears the saved one.
    if (c.toolbar_dismissed_for && *c.toolbar_dismissed_for == s.selection) return false;
    return !s.selection.is_caret();
}

void track_dismissal(canvas::CanvasContext& ctx, const ScreenRect& area) {
    canvas::CanvasState& c = ctx.canvas;
    const engine::Selection& sel = ctx.session.selection;
    // Without this, going back to the dismissed selection after another one would still find the
    // bar hidden.
    if (c.toolbar_dismissed_for && !(*c.toolbar_dismissed_for == sel)) c.toolbar_dismissed_for.reset();
    const ImGuiIO& io = ImGui::GetIO();
    const bool pressed = io.MouseClicked[0] || io.MouseClicked[1] || io.MouseClicked[2];
    // ImGui reports a missing mouse as -FLT_MAX, which is finite, hence the second test.
    if (!pressed || !std::isfinite(io.MousePos.x) || io.MousePos.x < -1e6f) return;
    // A press on a menu, a pop-up or a tooltip changes nothing; one on the panels, the pages or
    // the bar itself (which lies over the pages) counts by where it is.
    if (const ImGuiWindow* under = ImGui::GetCurrentContext()->HoveredWindow;
        under && (under->RootWindow->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)))
        return;
    if (area.contains(io.MousePos.x, io.MousePos.y))
        c.toolbar_dismissed_for.reset();
    else
        c.toolbar_dismissed_for = sel;
}

void show(ribbon::RibbonContext& ctx, const ScreenRect& anchor, const ScreenRect& v) {
    // Cleared first so that every early return below leaves no rectangle behind.
    ctx.canvas.mini_rect.reset();
    if (!visible(ctx.canvas_context)) return;
    const auto r = anchor_rect(anchor, v);
    if (!r) return;
    const float ox = std::min(r->x + r->w, v.x + v.w) - std::max(r->x, v.x);
    const float oy = std::min(r->y + r->h, v.y + v.h) - std::max(r->y, v.y);
    if (ox <= 0 || oy <= 0) return;
    const theme::Tokens& t = theme::Tokens::get();
    ImGui::SetNextWindowPos(ImVec2(r->x, r->y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(r->w, r->h), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kInsetX, kInsetY));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // The vertical 2 is the space between the two rows that the `Row` destructor relies on.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 2));
    // The bar appears without taking focus from the pages, and paints its own background below in
    // place of the window's.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin("##qw_mini_toolbar", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Passing false replaces the window's clip rectangle instead of narrowing it, so the
        // shadow can reach 2 points below the window while staying inside the view.
        dl->PushClipRect(ImVec2(v.x, v.y), ImVec2(v.x + v.w, v.y + v.h), false);
        dl->AddRectFilled(ImVec2(r->x, r->y + 2), ImVec2(r->x + r->w, r->y + r->h + 2), col(t.shadow), 6);
        dl->AddRectFilled(ImVec2(r->x, r->y), ImVec2(r->x + r->w, r->y + r->h), col(t.window), 6);
        dl->AddRect(ImVec2(r->x + 0.5f, r->y + 0.5f), ImVec2(r->x + r->w - 0.5f, r->y + r->h - 0.5f),
                    col(t.border_strong), 6, 0, 1);
        dl->PopClipRect();
        // Read once, so that the begin and end of the accessibility group stay paired.
        const bool noting = a11y::noting();
        if (noting)
            a11y::begin_group(ImGui::GetID("##miniToolbar"), a11y::Control{.role = a11y::Role::tool_bar, .rect = *r});
        ImGui::BeginGroup();
        content(ctx);
        ImGui::EndGroup();
        // Must directly follow `EndGroup`, which makes the whole group the last item; these are
        // then the bounds of both rows together.
        const ImVec2 used_min = ImGui::GetItemRectMin(), used_max = ImGui::GetItemRectMax();
        if (noting) a11y::end_group();
        const ScreenRect used{used_min.x, used_min.y, used_max.x - used_min.x, used_max.y - used_min.y};
        memory::set(memory::id("qw_mini_toolbar", "shown"), std::pair<ScreenRect, ScreenRect>(*r, used));
    }
    // `End` and the three pops stand outside the `if`, because ImGui needs them even when `Begin`
    // returns false.
    ImGui::End();
    ImGui::PopStyleVar(3);
    ctx.canvas.mini_rect = *r;
}

}  // namespace quirewell::interface::mini_toolbar
