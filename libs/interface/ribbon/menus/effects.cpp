/*
 * Builds the effect menus for text and shapes, in which each choice becomes a command id with a
 * small JSON argument object. Plain rows pass both to `mi_text`; galleries, colour grids and
 * gradient swatches draw their own cells, note each one with its rectangle or as the last item,
 * and call `mi_choose` on a click. The shadow rows and size labels are shared, with the command id
 * passed in to tell text from shape. Nothing is kept between passes: theme colours, the current
 * outline and the glow size are read or handed in anew. Pushed ids, fonts, clips and style
 * variables must be popped in the function that pushed them.
 */
#include "interface/ribbon/menus/effects.hpp"
#include "interface/ribbon/menus/effects_internal.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <functional>
#include <variant>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/char_props.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/color_grid.hpp"
#include "interface/widgets/color_grid_internal.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/wordart/wordart.hpp"

namespace quirewell::interface::wordart_menus {

using namespace ribbon;
using engine::Json;

namespace {

// `key` is the value sent to the command and `label` the text to translate. Rows appear in table
// order.
struct ShadowPreset {
    const char* key;
    const char* label;
};
constexpr ShadowPreset kShadows[] = {
    {"offsetBottomRight", "Offset: Bottom Right"},
    {"offsetBottom", "Offset: Bottom"},
    {"offsetBottomLeft", "Offset: Bottom Left"},
    {"offsetRight", "Offset: Right"},
    {"offsetCenter", "Offset: Center"},
    {"offsetLeft", "Offset: Left"},
    {"offsetTopRight", "Offset: Top Right"},
    {"offsetTop", "Offset: Top"},
    {"offsetTopLeft", "Offset: Top Left"},
};
// The preset art styles and the preset warps offered, each with its label (shown as hover text).
constexpr std::pair<const char*, const char*> kStyles[] = {{"solid", "Solid Accent"},
                                                           {"outlined", "Light with Outline"},
                                                           {"hollow", "Hollow"},
                                                           {"gradient", "Accent Gradient"},
                                                           {"shadowed", "Dark with Shadow"},
                                                           {"glowing", "Soft Glow"},
                                                           {"reflected", "Accent with Reflection"},
                                                           {"sunset", "Warm Gradient with Outline"}};
// A key must also be in `doc::wordart::kWarpPresets`, or `paint_warp` leaves its cell empty though
// a click still sends it. Keys double as widget ids, so they must not repeat.
constexpr std::pair<const char*, const char*> kWarps[] = {
    {"textArchUp", "Arch Up"},       {"textArchDown", "Arch Down"},
    {"textCircle", "Circle"},        {"textWave1", "Wave"},
    {"textSlantUp", "Slant Up"},     {"textSlantDown", "Slant Down"},
    {"textInflate", "Inflate"},      {"textDeflate", "Deflate"},
    {"textChevron", "Chevron Up"},   {"textChevronInverted", "Chevron Down"},
    {"textTriangle", "Triangle Up"}, {"textTriangleInverted", "Triangle Down"}};
// These numbers serve as both label and argument. The glow, soft edge and weight lists are
// labelled in points and the reflections in percent, so 2.5 shows as "2.5 pt" and 50 in
// `kReflections` as "50%".
constexpr double kTextGlows[] = {3, 5, 8, 11};
constexpr double kShapeGlows[] = {5, 8, 11, 18};
constexpr double kSoftEdges[] = {1, 2.5, 5, 10, 25, 50};
constexpr double kReflections[] = {25, 50, 90};
constexpr double kWeights[] = {0.25, 0.5, 0.75, 1, 1.5, 2.25, 3};

// The caller's `id` decides whether text or a shape gets the shadow; the arguments are the same
// for both. Null removes the shadow, and a preset is sent by its key.
void shadow_items(ribbon::RibbonContext& ctx, std::string_view id) {
    mi_text(ctx, i18n::t("No Shadow"), id, Json{{"shadow", nullptr}});
    menus::separator(ctx);
    for (const ShadowPreset& p : kShadows) mi_text(ctx, i18n::t(p.label), id, Json{{"shadow", p.key}});
}

// `alpha` must lie within 0 to 255: `IM_COL32` shifts the channels together without masking, so a
// larger value would spill out of its own byte.
ImU32 rgb(doc::props::Rgb c, int alpha = 255) { return IM_COL32(c.r, c.g, c.b, alpha); }

// A cell's rounded fill and the border inside its edge.
void framed(const menus::Area& a, theme::Rgba fill, theme::Rgba border) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a.min, a.max, fill.packed(), 3);
    dl->AddRect(ImVec2(a.min.x + 0.5f, a.min.y + 0.5f), ImVec2(a.max.x - 0.5f, a.max.y - 0.5f), border.packed(), 3);
}

// A style cell's letter "A" in the preset's fill, outline, shadow, glow and reflection.
void paint_style(const doc::wordart::TextEffects& fx, ImVec2 mn, ImVec2 mx) {
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The font is pushed before `GetFont` and `GetFontSize` are read, as they report the current
    // font. Every path must reach the `pop` at the end, so an early return must not be added. In a
    // 36 high cell the area is 30 high, which asks for a size of 24.
    fonts::push(fonts::Family::semibold, 0.8f * (mx.y - mn.y));
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, "A");
    const float cx = (mn.x + mx.x) / 2, cy = (mn.y + mx.y) / 2;
    // Draws the letter centred in the cell and shifted by (dx, dy). The effects below are made of
    // such shifted copies, painted from back to front.
    auto letter = [&](float dx, float dy, ImU32 c) {
        dl->AddText(font, size, ImVec2(cx + dx - ts.x / 2, cy + dy - ts.y / 2), c, "A");
    };
    // Eight translucent copies around the centre overlap into a halo. They come first, so that the
    // outline and fill cover their middle and only the rim shows.
    if (fx.glow)
        for (const auto& [dx, dy] : {std::pair{-2.0f, 0.0f},
                                     {2.0f, 0.0f},
                                     {0.0f, -2.0f},
                                     {0.0f, 2.0f},
                                     {-1.5f, -1.5f},
                                     {1.5f, 1.5f},
                                     {-1.5f, 1.5f},
                                     {1.5f, -1.5f}})
            letter(dx, dy, rgb(fx.glow->color, 89));
    // The shadow is a fixed dark copy to the lower right; the preset's own shadow values are not
    // read here.
    if (fx.shadow) letter(1.5f, 1.5f, IM_COL32(0, 0, 0, 110));
    // The reflection is only hinted at by a grey bar, 3 high and half the area's width, along the
    // bottom edge: 17 wide in a 34 wide area.
    if (fx.reflection) {
        const float quarter = (mx.x - mn.x) / 4;
        dl->AddRectFilled(ImVec2(cx - quarter, mx.y - 3), ImVec2(cx + quarter, mx.y), IM_COL32(0xBE, 0xBE, 0xBE, 255),
                          1);
    }
    // An outline without a colour draws nothing. The four shifted copies must precede the fill,
    // which then leaves just 0.8 of them visible on each side.
    if (fx.outline && fx.outline->color)
        for (const auto& [dx, dy] : {std::pair{-0.8f, 0.0f}, {0.8f, 0.0f}, {0.0f, -0.8f}, {0.0f, 0.8f}})
            letter(dx, dy, rgb(*fx.outline->color));
    using Fill = doc::wordart::TextFill;
    // Null unless the fill is a gradient. The chain below reads it only once a missing fill,
    // `None` and `Solid` have been ruled out, so a new kind of fill needs its own branch ahead of
    // the gradient's.
    const auto* gradient = fx.fill ? fx.fill->as<Fill::Gradient>() : nullptr;
    if (!fx.fill) {
        letter(0, 0, IM_COL32(0, 0, 0, 255));
    } else if (fx.fill->as<Fill::None>()) {
        letter(0, 0, t.field.packed());  // the letter looks hollow
    } else if (const auto* solid = fx.fill->as<Fill::Solid>()) {
        letter(0, 0, rgb(solid->color));
    } else if (const auto& stops = gradient->stops; !stops.empty()) {
        // The whole letter first takes the middle stop: index 1 of two or three stops, index 0 of
        // a single one.
        letter(0, 0, rgb(stops[stops.size() / 2].color));
        // The upper half in the first stop's colour: a two-tone letter.
        dl->PushClipRect(mn, ImVec2(mx.x, cy), true);
        // Drawn over the same letter, but the clip ends at the cell's middle, so the lower half
        // keeps the colour already painted.
        letter(0, 0, rgb(stops[0].color));
        dl->PopClipRect();
    } else {
        // A gradient with no stops falls back to black, like a missing fill.
        letter(0, 0, IM_COL32(0, 0, 0, 255));
    }
    fonts::pop();
}

// A warp cell's content: the top and bottom edges, the middle line and five cross lines of a
// text box bent by the preset, inside `mn`–`mx`; nothing for a preset that bends nothing.
void paint_warp(std::string_view preset, ImVec2 mn, ImVec2 mx, theme::Rgba line) {
    // Unknown presets are turned away before a warp is built from them.
    if (std::find(doc::wordart::kWarpPresets.begin(), doc::wordart::kWarpPresets.end(), preset) ==
        doc::wordart::kWarpPresets.end())
        return;
    // Positions and sizes that are not finite become 0, and sizes are also kept from going
    // negative, so the warp gets usable numbers even from a degenerate cell.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const float x = finite(mn.x + 2), y = finite(mn.y + 2);
    // The box sits 2 inside the area on each side. A 46 × 32 cell leaves an area of 40 × 26 after
    // the cell's own margin of 3, and so a box of 36 × 22.
    const float w = std::max(0.0f, finite(mx.x - mn.x - 4)), h = std::max(0.0f, finite(mx.y - mn.y - 4));
    doc::wordart::TextWarp warp;
    warp.preset = std::string(preset);
    const auto bent = layout::wordart::Warp::new_(warp, x, y, w, h, 0.3f);
    if (!bent) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Maps box coordinates to the screen: `u` runs from 0 to 1 across and `v` from 0 at the top
    // edge to 1 at the bottom.
    auto at = [&](float u, float v) {
        const auto [px, py] = bent->map(u, v);
        return ImVec2(px, py);
    };
    // The line colour at a strength: the toolkit blends unmultiplied colours, so only the alpha
    // is scaled (c × k + 0.5, truncated).
    auto strength = [&](float k) {
        // With an opaque line, 0.5 gives 255 × 0.5 + 0.5 = 128 and 0.6 gives 153. The clamp keeps
        // the result within what `rgb` accepts.
        return rgb({line.r, line.g, line.b},
                   static_cast<int>(std::clamp(static_cast<float>(line.a) * k + 0.5f, 0.0f, 255.0f)));
    };
    const ImU32 full = line.packed(), half = strength(0.5f), cross = strength(0.6f);
    for (const auto& [v, colour] : {std::pair{0.0f, full}, {1.0f, full}, {0.5f, half}}) {
        // The bent edges are curves, so each is drawn as 24 short segments, which takes 25 points.
        // The array size, the loop bound and the count passed to `AddPolyline` must change
        // together.
        ImVec2 points[25];
        for (int i = 0; i <= 24; ++i) points[i] = at(static_cast<float>(i) / 24, v);
        dl->AddPolyline(points, 25, colour, 0, 1);
    }
    // Cross lines are drawn straight between the two edges, so two mapped points are enough; `u`
    // at 0 and 1 gives the sides of the box.
    for (const float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) dl->AddLine(at(u, 0), at(u, 1), cross, 1);
}

}  // namespace

bool cell(const char* label, const CellItem& item, float w, float h) {
    const theme::Tokens& t = theme::Tokens::get();
    // Both kinds of item have a `key`, which also serves as the widget id, so keys must differ
    // under one pushed id. The copy into a string supplies the terminator a `string_view` need not
    // have.
    const std::string_view key = std::visit([](const auto& i) { return i.key; }, item);
    const menus::Area a = menus::area(std::string(key).c_str(), w, h);
    framed(a, (a.hovered ? t.hover : t.field), t.border);
    const ImVec2 mn(a.min.x + 3, a.min.y + 3), mx(a.max.x - 3, a.max.y - 3);
    if (const auto* style = std::get_if<StyleItem>(&item)) {
        // `art_style` yields nothing for a key it does not know; the frame, hover text and click
        // still work.
        if (const auto fx = doc::wordart::art_style(style->key, style->theme)) paint_style(*fx, mn, mx);
    } else if (const auto* warp = std::get_if<WarpItem>(&item)) {
        paint_warp(warp->key, mn, mx, warp->line);
    }
    // The label is passed through "%s" so that a percent sign in a translation is not read as a
    // format.
    if (a.hovered) widgets::tooltip("%s", i18n::t(label).c_str());
    return a.clicked;
}

// Uses the shortest form that reads back, so 0.25 gives "0.25 pt" and 3 gives "3 pt" with no
// trailing zeros. Callers pass the result to the translator, which makes this exact text the
// lookup key.
std::string points_label(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end) + " pt";
}

void style_gallery(ribbon::RibbonContext& ctx, std::string_view id) {
    // A copy, because `StyleItem` holds a reference to the colours and a choice made inside the
    // loop may change the document while later cells are still to be drawn.
    const std::vector<doc::props::Rgb> theme = ctx.session.doc.settings.themeColors;
    ImGui::PushID("wordart-styles");
    // The command id joins the id stack, so the gallery's cells stay distinct when it is drawn for
    // different commands.
    ImGui::PushID(std::string(id).c_str());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    for (std::size_t i = 0; i < std::size(kStyles); ++i) {
        // Cells 0 and 4 start a row; the others continue the one before.
        if (i % 4 != 0) ImGui::SameLine();
        const auto& [key, label] = kStyles[i];
        const Json args{{"style", key}};
        // Read before `cell`, which moves the cursor on. The noted rectangle is worked out from
        // this corner, so its 40 × 36 must equal the size given to `cell`.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const bool clicked = cell(label, StyleItem{key, theme}, 40, 36);
        menus::note_at(ctx, "cell", key, id, args, at, ImVec2(at.x + 40, at.y + 36));
        if (clicked) mi_choose(ctx, id, args);
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::PopID();
}

void transform_menu(ribbon::RibbonContext& ctx) {
    constexpr std::string_view id = "zuvaArt.transform";
    // Here "none" is a preset name sent as a string, unlike the null that "No Shadow" sends.
    mi_text(ctx, i18n::t("No Transform"), id, Json{{"preset", "none"}});
    widgets::space(4);
    const theme::Rgba line = theme::Tokens::get().accent;
    ImGui::PushID("wordart-warps");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    for (std::size_t i = 0; i < std::size(kWarps); ++i) {
        if (i % 4 != 0) ImGui::SameLine();
        const auto& [key, label] = kWarps[i];
        const Json args{{"preset", key}};
        // As in the style gallery, the corner is taken before the cell is drawn, and 46 × 32 must
        // be the same in both calls.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const bool clicked = cell(label, WarpItem{key, line}, 46, 32);
        menus::note_at(ctx, "cell", key, id, args, at, ImVec2(at.x + 46, at.y + 32));
        if (clicked) mi_choose(ctx, id, args);
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
}

namespace detail {

// The Text Fill menu's four gradients (start, end) from the theme colours accent 1 to accent 4,
// accent 2 to accent 5, light 1 to accent 1 and dark 2 to accent 6; black past the list's end.
std::array<std::pair<doc::props::Rgb, doc::props::Rgb>, 4> gradient_presets(const std::vector<doc::props::Rgb>& theme) {
    // The bound is checked for each index, so a short list still gives four pairs: with 8 colours
    // the first is entries 4 and 7, while the second runs from entry 5 to black.
    auto at = [&](std::size_t i) { return i < theme.size() ? theme[i] : doc::props::Rgb{0, 0, 0}; };
    return {{{at(4), at(7)}, {at(5), at(8)}, {at(1), at(4)}, {at(2), at(9)}}};
}

}  // namespace detail

namespace {

// The theme colour grid of a text-effect menu: a picked swatch runs `id` with the arguments
// `args_for` makes of its colour text, and every swatch is noted as a cell of the open menu.
void command_grid(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors, std::string_view id,
                  const std::function<Json(const std::string&)>& args_for) {
    // The origin is saved before the grid is drawn, since drawing moves the cursor and
    // `color_grid_cells` needs the grid's own corner to place its swatches.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const auto picked = widgets::color_grid(theme_colors);
    for (const widgets::SwatchCell& cell : widgets::color_grid_cells(origin, theme_colors)) {
        // `args_for` runs for every swatch on each pass, not just for the picked one, so it must
        // be cheap and free of side effects.
        const std::string hex = cell.rgb.hex();
        menus::note_at(ctx, "cell", hex, id, args_for(hex), cell.min, ImVec2(cell.min.x + 15, cell.min.y + 15));
    }
    if (picked) mi_choose(ctx, id, args_for(*picked));
}

}  // namespace

void fill_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors) {
    // Null and "none" are different requests: the first clears the setting back to automatic, the
    // second asks for text with no fill.
    mi_text(ctx, i18n::t("Automatic"), "format.textEffects", Json{{"fill", nullptr}});
    mi_text(ctx, i18n::t("No Fill"), "format.textEffects", Json{{"fill", "none"}});
    command_grid(ctx, theme_colors, "format.textEffects", [](const std::string& c) { return Json{{"fill", c}}; });
    widgets::space(4);
    const theme::Tokens& t = theme::Tokens::get();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    // `n` numbers the swatches for their ids, "gradient0" to "gradient3", and keeps the first from
    // joining the line of whatever precedes it.
    int n = 0;
    float last_right = 0;
    for (const auto& [start, end] : detail::gradient_presets(theme_colors)) {
        // The swatches flow in a row that wraps: one that would pass the menu's right edge starts
        // a new line.
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        // With 4 of spacing and a right edge at 120, swatches ending at 40 and 84 share a line,
        // but a third would reach 84 + 4 + 40 = 128 and so wraps.
        if (n > 0 && last_right + ImGui::GetStyle().ItemSpacing.x + 40 <= right) ImGui::SameLine();
        const menus::Area a = menus::area(("gradient" + std::to_string(n++)).c_str(), 40, 18);
        const Json args{{"fill", {{"gradient", Json::array({start.hex(), end.hex()})}, {"angle", 90}}}};
        // Must directly follow `area`: unlike `note_at` it is given no rectangle, and no other
        // item may come between.
        menus::note(ctx, "gradient", "Text Fill", "format.textEffects", args);
        framed(a, a.hovered ? t.hover : t.field, t.border);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 p = a.min, q = a.max;
        const bool hovered = a.hovered, clicked = a.clicked;
        last_right = q.x;
        // The 18 high swatch less 3 above and below leaves 12, so each of the 12 bands is 1 high.
        const float top = p.y + 3, band = (18 - 6) / 12.0f;
        for (int i = 0; i < 12; ++i) {
            auto mix = [&](std::uint8_t a, std::uint8_t b) {
                // Dividing by 11 and not 12 makes band 0 exactly the start colour and band 11
                // exactly the end. From 0 to 255, band 5 is 115.9, truncated to 115.
                const float v = static_cast<float>(a) + (static_cast<float>(b) - a) * static_cast<float>(i) / 11;
                return static_cast<int>(std::clamp(v, 0.0f, 255.0f));
            };
            const float y0 = top + band * static_cast<float>(i);
            // Each band reaches 0.5 into the next, which is painted over it, so no seam shows
            // between them.
            dl->AddRectFilled(ImVec2(p.x + 3, y0), ImVec2(q.x - 3, y0 + band + 0.5f),
                              IM_COL32(mix(start.r, end.r), mix(start.g, end.g), mix(start.b, end.b), 255));
        }
        if (hovered) widgets::tooltip("%s", i18n::t("Text Fill").c_str());
        if (clicked) mi_choose(ctx, "format.textEffects", args);
    }
    ImGui::PopStyleVar();
}

std::optional<CurrentOutline> current_outline(const ribbon::RibbonContext& ctx) {
    const engine::Session& s = ctx.session;
    // The one object the selection covers, when it has a text of its own, speaks for that text;
    // else the story of the selection (a caret beside an object is in the story around it).
    doc::StoryRef story = s.selection.focus.story;
    if (const auto picked = engine::cmd::objects::object_selection(s))
        if (const auto* shape = picked->second.as<doc::para::obj::Shape>(); shape && shape->story)
            story = doc::StoryRef::Part(*shape->story);
    const doc::Pos start = s.doc.start_of(story);
    const auto* p = s.doc.para(start.story, start.path);
    if (!p) return std::nullopt;
    // An empty paragraph has no run to ask, so its paragraph mark answers instead. Otherwise the
    // first run speaks for the whole text, even if later runs differ.
    const doc::props::CharProps& props = p->runs.empty() ? *p->mark : *p->runs.front().props;
    // Each level may be absent, so the tests go from the outside in. An outline with a width but
    // no colour counts as none.
    if (!props.text_effects || !props.text_effects->outline || !props.text_effects->outline->color) return std::nullopt;
    return CurrentOutline{*props.text_effects->outline->color, props.text_effects->outline->width};
}

void outline_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors,
                  const std::optional<CurrentOutline>& outline) {
    mi_text(ctx, i18n::t("Automatic"), "format.textEffects", Json{{"outline", nullptr}});
    mi_text(ctx, i18n::t("No Outline"), "format.textEffects", Json{{"outline", "none"}});
    // The width in effect, or 0.75 points without an outline; a width that is no number goes as null.
    const Json width = !outline ? Json(0.75) : std::isfinite(outline->second) ? Json(outline->second) : Json(nullptr);
    // The lambda holds `width` by reference, which is sound because `command_grid` finishes with
    // it before returning. With a 1.5 point outline, picking a colour sends that colour and 1.5,
    // so the weight is kept.
    command_grid(ctx, theme_colors, "format.textEffects", [&width](const std::string& c) {
        return Json{{"outline", {{"color", c}, {"width", width}}}};
    });
    menus::separator(ctx);
    // The counterpart for "Weight": a new width is sent with the present colour, or with black
    // when there is no outline, so choosing a weight can also start one.
    const std::string colour = outline ? outline->first.hex() : std::string("000000");
    menus::submenu(ctx, "Weight", [&] {
        for (double w : kWeights)
            mi_text(ctx, i18n::t(points_label(w)), "format.textEffects",
                    Json{{"outline", {{"color", colour}, {"width", w}}}});
    });
}

void effects_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors, bool transform) {
    constexpr std::string_view id = "format.textEffects";
    menus::submenu(ctx, "Shadow", [&] { shadow_items(ctx, id); });
    menus::submenu(ctx, "Glow", [&] {
        mi_text(ctx, i18n::t("No Glow"), id, Json{{"glow", nullptr}});
        menus::separator(ctx);
        // A plain number sends the size alone, with no colour; the colour grid below sends an
        // object with both.
        for (double g : kTextGlows) mi_text(ctx, i18n::t(points_label(g)), id, Json{{"glow", g}});
        menus::separator(ctx);
        menus::submenu(ctx, "Glow Colors", [&] {
            // Text glow colours come with a fixed size of 5, as this menu is not told the current
            // glow; the shape menu is, and passes it on.
            command_grid(ctx, theme_colors, id, [](const std::string& c) {
                return Json{{"glow", {{"color", c}, {"size", 5.0}}}};
            });
        });
    });
    menus::submenu(ctx, "Reflection", [&] {
        mi_text(ctx, i18n::t("No Reflection"), id, Json{{"reflection", nullptr}});
        menus::separator(ctx);
        // The label is rounded to a whole percent, but `r` itself is sent as the size.
        for (double r : kReflections)
            mi_text(ctx, i18n::t(std::to_string(static_cast<int>(std::lround(r))) + "%"), id,
                    Json{{"reflection", {{"size", r}}}});
    });
    // The transform rows run their own command rather than `id`, and only callers that ask for
    // them get the sub-menu.
    if (transform) menus::submenu(ctx, "Transform", [&] { transform_menu(ctx); });
}

}  // namespace quirewell::interface::wordart_menus

namespace quirewell::interface::ribbon {

void shape_effects_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors,
                        std::optional<float> glow) {
    using namespace wordart_menus;  // the shadow presets and sizes the text effects share
    constexpr std::string_view id = "shape.effects";
    menus::submenu(ctx, "Shadow", [&] { shadow_items(ctx, id); });
    menus::submenu(ctx, "Glow", [&] {
        mi_text(ctx, i18n::t("No Glow"), id, Json{{"glow", nullptr}});
        menus::separator(ctx);
        // As with text, a bare number carries only the size.
        for (double g : kShapeGlows) mi_text(ctx, i18n::t(points_label(g)), id, Json{{"glow", g}});
        menus::separator(ctx);
        // The shape's glow size, 8 points without one; a size that is no number goes as null, as
        // JSON has no such number.
        const Json size = !glow ? Json(8.0) : std::isfinite(*glow) ? Json(*glow) : Json(nullptr);
        menus::submenu(ctx, "Glow Colors", [&] {
            // The arguments act as a template: "/glow/color" is the JSON pointer to the null that
            // the picked colour replaces, while `size` travels unchanged. The path must follow any
            // change in the object's shape.
            const colors::Target target = colors::Target::at(
                std::string(id), Json{{"glow", {{"color", nullptr}, {"size", size}}}}, "/glow/color");
            colors::menu(ctx, theme_colors, target);
        });
    });
    menus::submenu(ctx, "Soft Edges", [&] {
        mi_text(ctx, i18n::t("No Soft Edges"), id, Json{{"softEdge", nullptr}});
        menus::separator(ctx);
        // The radius is sent as a number, and null in the row above turns the effect off.
        for (double r : kSoftEdges) mi_text(ctx, i18n::t(points_label(r)), id, Json{{"softEdge", r}});
    });
}

}  // namespace quirewell::interface::ribbon
