// The Draw tab's Add Pen, Color and Thickness menus for the active ink tool, and the gallery pen
// in use following the tool's settings while either of the last two is open.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <tuple>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/ribbon/menus/effects.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon {

using doc::freeform::InkTool;
using engine::Json;

namespace {

// Any tool other than pencil and highlighter falls through to the pen command, the same fallback
// as in `ink_settings`; the two must agree, or a menu would show one tool's settings and change
// another's.
const char* ink_tool_command(InkTool tool) {
    return tool == InkTool::pencil ? "draw.pencil" : tool == InkTool::highlighter ? "draw.highlighter" : "draw.pen";
}

// A template so that one body serves a const and a mutable state: `ink_look` gets a const
// reference to the settings, and the other callers may get a writable one. The result refers into
// `d` and copies nothing.
template <class State>
auto& ink_settings(State& d, InkTool tool) {
    return tool == InkTool::pencil ? d.pencil : tool == InkTool::highlighter ? d.highlighter : d.pen;
}

// Copies the active tool's settings into the gallery pen that stood for it.
void sync_gallery_pen(ribbon::RibbonContext& ctx, const InkLook& look) {
    engine::cmd::draw::DrawState& d = ctx.session.view.draw;
    // `look` may be older than the gallery, so the index is checked again: it must still be in
    // range and name a pen of the same kind. Otherwise nothing is copied, which keeps the settings
    // out of a pen that never stood for the tool.
    if (!look.matching || *look.matching >= d.pens.size() || d.pens[*look.matching].kind != look.slot) return;
    const engine::cmd::draw::PenSettings& now = ink_settings(d, look.slot);
    d.pens[*look.matching].width = now.width;
    d.pens[*look.matching].color = now.color;
}

}  // namespace

// Takes a snapshot for the menus. Outside pen mode `slot` falls back to the pen and `matching`
// stays unset, so no gallery pen counts as the one in use and `sync_gallery_pen` does nothing.
InkLook ink_look(const engine::Session& s) {
    const engine::cmd::draw::DrawState& d = s.view.draw;
    InkLook look;
    const bool pen_active = d.mode.kind == engine::cmd::draw::DrawMode::Kind::pen;
    look.slot = pen_active ? d.mode.tool : InkTool::pen;
    const engine::cmd::draw::PenSettings& current = ink_settings(d, look.slot);
    if (pen_active)
        for (std::size_t i = 0; i < d.pens.size(); ++i)
            if (d.pens[i].kind == look.slot && d.pens[i].color == current.color &&
                std::fabs(d.pens[i].width - current.width) < 0.01f) {
                // The first match wins, so of two identical pens only the earlier is followed.
                // Widths match within 0.01: 2.5 and 2.505 are the same pen, 2.5 and 2.52 are not,
                // and a width that is not a number matches nothing.
                look.matching = i;
                break;
            }
    look.lasso = engine::cmd::draw::lasso_live(s);
    return look;
}

void add_pen_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    constexpr std::tuple<InkTool, const char*, const char*> kTools[] = {
        {InkTool::pen, "pen", "Pen"},
        {InkTool::pencil, "pencil", "Pencil"},
        {InkTool::highlighter, "highlighter", "Highlighter"}};
    for (const auto& [tool, kind, label] : kTools) {
        // Each row offers the tool's present colour and width, so the added pen is described by
        // the settings in effect rather than by fixed defaults.
        const engine::cmd::draw::PenSettings& s = ink_settings(ctx.session.view.draw, tool);
        mi_text(ctx, i18n::t(label), "draw.addPen",
                Json{{"color", s.color.hex()}, {"kind", kind}, {"width", static_cast<double>(s.width)}});
    }
}

void ink_color_items(ribbon::RibbonContext& ctx, const InkLook& look) {
    menus::min_width(180);
    // A pen's colours come from the same drop-down as the lasso's, the pen's own command taking the
    // pick (the pen menus of the Draw tab).
    const colors::Target target = colors::Target::cmd(look.lasso ? "draw.lassoColor" : ink_tool_command(look.slot));
    colors::menu(ctx, ctx.session.doc.settings.themeColors, target);
    // With the lasso the pick goes to the lasso's command and not to the tool, so there is no tool
    // setting to carry over. Otherwise the copy comes after the colour menu, so that a change
    // already applied by then is included.
    if (!look.lasso) sync_gallery_pen(ctx, look);
}

void ink_thickness_items(ribbon::RibbonContext& ctx, const InkLook& look) {
    menus::min_width(200);
    static constexpr double kPens[] = {0.5, 1, 1.5, 2.5, 3.5, 5};
    static constexpr double kHighlighters[] = {4, 8, 12, 18, 24};
    const bool highlighter = look.slot == InkTool::highlighter;
    // Both arms are made spans because the arrays hold 6 and 5 values: as plain arrays they would
    // decay to pointers and lose their lengths.
    const std::span<const double> presets =
        highlighter ? std::span<const double>(kHighlighters) : std::span<const double>(kPens);
    // Read once before the rows, so a pick made in this pass does not move the tick until the menu
    // is next drawn. The presets lie at least 0.5 apart, so at most one row is ticked; a pen width
    // of 3 ticks none.
    const double width = ink_settings(ctx.session.view.draw, look.slot).width;
    for (double w : presets) {
        char n[32];
        std::snprintf(n, sizeof n, "%g", w);
        const std::string label = i18n::fmt(i18n::t("{n} pt"), {{"n", n}});
        mi_check(ctx, label, std::fabs(width - w) < 0.01, ink_tool_command(look.slot), Json{{"width", w}});
    }
    // No lasso check is needed here, as the rows above run the tool's own command even while the
    // lasso is live.
    sync_gallery_pen(ctx, look);
}

std::string pen_tooltip(const engine::cmd::draw::CustomPen& pen) {
    const char* kind = pen.kind == InkTool::pencil        ? "Pencil"
                       : pen.kind == InkTool::highlighter ? "Highlighter"
                                                          : "Pen";
    // The shortest form of a float fits easily in 32 characters, so only the end pointer is used.
    // `to_chars` writes no terminator, hence the string built from both ends. A 0.5 point black
    // pencil reads "Pencil: 0.5 pt, #000000" before translation.
    char width[32];
    const auto end = std::to_chars(width, width + sizeof width, pen.width).ptr;  // the shortest that reads back
    const std::string size = i18n::fmt(i18n::t("{n} pt"), {{"n", std::string(width, end)}});
    return i18n::t(kind) + ": " + size + ", #" + pen.color.hex();
}

namespace detail {

// A pen cell's sample stroke: 0.6 × the pen's width, held within 1.5..8 points.
float pen_stroke_width(float width) { return std::isfinite(width) ? std::clamp(0.6f * width, 1.5f, 8.0f) : 1.5f; }

}  // namespace detail
using detail::pen_stroke_width;

void gallery_pen(ribbon::RibbonContext& ctx, std::size_t index, const engine::cmd::draw::CustomPen& pen, bool active) {
    const theme::Tokens& t = theme::Tokens::get();
    // The index keeps the repeated "##pen" and "##pen_menu" ids apart between pens. The popup must
    // be opened and begun under this same id, so both happen before `PopID`.
    ImGui::PushID(static_cast<int>(index));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The button reserves the 34 × 66 cell and must come first: the hover, active and right-click
    // queries below refer to the last item submitted. It reacts to the left button only, so a
    // right click opens the menu without choosing the pen.
    const bool clicked = ImGui::InvisibleButton("##pen", ImVec2(34, 66));
    const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##pen_menu");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 q(p.x + 34, p.y + 66);
    widgets::bg(dl, p, q, hovered, held, active, t);
    const char* icon = pen.kind == InkTool::pencil ? "pencil" : pen.kind == InkTool::highlighter ? "highlight" : "pen";
    const theme::Rgba ink{pen.color.r, pen.color.g, pen.color.b, 255};
    // The icon is a 28 unit square centred at (17, 20) in the cell, so it spans 3 to 31 across and
    // 6 to 34 down, clear of the stroke at 46.
    icons::paint(dl, icons::IconRect{p.x + 17 - 14, p.y + 20 - 14, p.x + 17 - 14 + 28, p.y + 20 - 14 + 28}, icon,
                 t.dark ? theme::Rgba{0xDD, 0xDD, 0xDD, 255} : theme::Rgba{0x42, 0x42, 0x42, 255}, ink);
    // The stroke is scaled and clamped: a 5 point pen draws at 3, a 1 point pen at 1.5 instead of
    // 0.6, and a 24 point highlighter at 8 instead of 14.4.
    dl->AddLine(ImVec2(p.x + 6, p.y + 46), ImVec2(q.x - 6, p.y + 46), ink.packed(), pen_stroke_width(pen.width));
    if (hovered) widgets::tooltip("%s", pen_tooltip(pen).c_str());
    // Colour and width go together, so one click makes the tool look like this pen.
    if (clicked)
        (void)ctx.run(ink_tool_command(pen.kind),
                      Json{{"color", pen.color.hex()}, {"width", finite_or_null(pen.width)}});
    if (ImGui::BeginPopup("##pen_menu")) {
        if (ImGui::Button(i18n::t("Remove Pen").c_str())) {
            (void)ctx.run("draw.removePen", Json{{"index", index}});
            ImGui::CloseCurrentPopup();
        }
        // Noted on every pass while the popup is open, clicked or not. From the removal on only
        // `index` is used, so `pen` is not read after its entry may have gone.
        menus::note(ctx, "button", i18n::t("Remove Pen"), "draw.removePen", Json{{"index", index}});
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

}  // namespace quirewell::interface::ribbon
