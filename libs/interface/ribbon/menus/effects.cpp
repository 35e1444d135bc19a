#include "interface/ribbon/menus/effects.hpp"

#include <charconv>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/char_props.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/color_grid.hpp"
#include "interface/widgets/colors.hpp"

namespace quirewell::interface::ribbon::effects {

using engine::Json;

namespace {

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
constexpr const char* kStyles[] = {"solid",    "outlined", "hollow",    "gradient",
                                   "shadowed", "glowing",  "reflected", "sunset"};
constexpr double kTextGlows[] = {3, 5, 8, 11};
constexpr double kShapeGlows[] = {5, 8, 11, 18};
constexpr double kSoftEdges[] = {1, 2.5, 5, 10, 25, 50};
constexpr double kReflections[] = {25, 50, 90};
constexpr double kWeights[] = {0.25, 0.5, 0.75, 1, 1.5, 2.25, 3};

void shadow_items(ZuvaApp& app, std::string_view id) {
    mi_text(app, i18n::t("No Shadow"), id, Json{{"shadow", nullptr}});
    menus::separator(app);
    for (const ShadowPreset& p : kShadows) mi_text(app, i18n::t(p.label), id, Json{{"shadow", p.key}});
}

ImU32 rgb(doc::props::Rgb c, int alpha = 255) { return IM_COL32(c.r, c.g, c.b, alpha); }

// A preset's cell: a large "A" painted roughly as the preset looks.
void paint_style(std::string_view style, const ImVec2& min, const ImVec2& max,
                 const std::vector<doc::props::Rgb>& theme) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const doc::props::Rgb accent = theme.size() > 4 ? theme[4] : doc::props::Rgb{0x44, 0x72, 0xC4};
    const doc::props::Rgb second = theme.size() > 5 ? theme[5] : doc::props::Rgb{0xED, 0x7D, 0x31};
    const theme::Tokens& t = theme::Tokens::get();
    ImFont* font = ImGui::GetFont();
    constexpr float size = 24;
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, "A");
    const ImVec2 at((min.x + max.x - ts.x) / 2, (min.y + max.y - ts.y) / 2);
    auto letter = [&](ImVec2 p, ImU32 c) { dl->AddText(font, size, p, c, "A"); };
    auto outlined = [&](ImU32 stroke) {
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            letter(ImVec2(at.x + static_cast<float>(dx), at.y + static_cast<float>(dy)), stroke);
    };
    if (style == "outlined") {
        outlined(rgb(accent));
        letter(at, t.window.packed());
    } else if (style == "hollow") {
        outlined(t.text.packed());
        letter(at, t.window.packed());
    } else if (style == "gradient") {
        letter(at, rgb(second));
    } else if (style == "shadowed") {
        letter(ImVec2(at.x + 2, at.y + 2), IM_COL32(0, 0, 0, 90));
        letter(at, rgb(accent));
    } else if (style == "glowing") {
        dl->AddRectFilled(ImVec2(at.x - 2, at.y + 2), ImVec2(at.x + ts.x + 2, at.y + ts.y - 2), rgb(second, 70), 6);
        letter(at, rgb(accent));
    } else if (style == "reflected") {
        letter(ImVec2(at.x, at.y - 4), rgb(accent));
        dl->AddRectFilled(ImVec2(at.x, at.y + ts.y - 6), ImVec2(at.x + ts.x, at.y + ts.y - 2), rgb(accent, 60));
    } else if (style == "sunset") {
        letter(at, IM_COL32(0xF4, 0x6D, 0x43, 255));
    } else {
        letter(at, rgb(accent));
    }
}

}  // namespace

std::string points_label(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end) + " pt";
}

void style_gallery(ZuvaApp& app, std::string_view id) {
    const std::vector<doc::props::Rgb> theme = app.session->doc.settings.themeColors;
    ImGui::PushID("wordart-styles");
    ImGui::PushID(std::string(id).c_str());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    for (std::size_t i = 0; i < std::size(kStyles); ++i) {
        if (i % 4 != 0) ImGui::SameLine();
        const Json args{{"style", kStyles[i]}};
        const bool clicked = menus::cell(app, std::string(), 40, 36, 16, i18n::t(kStyles[i]), id, args);
        paint_style(kStyles[i], ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), theme);
        if (app.menu_seen.is_object()) app.menu_seen["items"].back()["label"] = kStyles[i];
        if (clicked) mi_choose(app, id, args);
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::PopID();
}

void fill_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors) {
    mi_text(app, i18n::t("Automatic"), "format.textEffects", Json{{"fill", nullptr}});
    mi_text(app, i18n::t("No Fill"), "format.textEffects", Json{{"fill", "none"}});
    if (auto picked = widgets::color_grid(theme_colors)) mi_choose(app, "format.textEffects", Json{{"fill", *picked}});
}

std::optional<doc::wordart::TextOutline> current_outline(const ZuvaApp& app) {
    const engine::Session& s = *app.session;
    const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    if (!p) return std::nullopt;
    const doc::props::CharProps& props = p->props_at(static_cast<std::size_t>(s.selection.focus.off));
    if (!props.textEffects || !props.textEffects->outline || !props.textEffects->outline->color) return std::nullopt;
    return props.textEffects->outline;
}

void outline_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors,
                  const std::optional<doc::wordart::TextOutline>& outline) {
    mi_text(app, i18n::t("Automatic"), "format.textEffects", Json{{"outline", nullptr}});
    mi_text(app, i18n::t("No Outline"), "format.textEffects", Json{{"outline", "none"}});
    const float width = outline && std::isfinite(outline->width) ? outline->width : 0.75f;
    if (auto picked = widgets::color_grid(theme_colors))
        mi_choose(app, "format.textEffects", Json{{"outline", {{"color", *picked}, {"width", width}}}});
    menus::separator(app);
    const std::string colour = outline && outline->color ? outline->color->hex() : std::string("000000");
    menus::submenu(app, "Weight", [&] {
        for (double w : kWeights)
            mi_text(app, i18n::t(points_label(w)), "format.textEffects",
                    Json{{"outline", {{"color", colour}, {"width", w}}}});
    });
}

void text_effects_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors, bool transform) {
    constexpr std::string_view id = "format.textEffects";
    menus::submenu(app, "Shadow", [&] { shadow_items(app, id); });
    menus::submenu(app, "Glow", [&] {
        mi_text(app, i18n::t("No Glow"), id, Json{{"glow", nullptr}});
        menus::separator(app);
        for (double g : kTextGlows) mi_text(app, i18n::t(points_label(g)), id, Json{{"glow", g}});
        menus::separator(app);
        menus::submenu(app, "Glow Colors", [&] {
            if (auto picked = widgets::color_grid(theme_colors))
                mi_choose(app, id, Json{{"glow", {{"color", *picked}, {"size", 5.0}}}});
        });
    });
    menus::submenu(app, "Reflection", [&] {
        mi_text(app, i18n::t("No Reflection"), id, Json{{"reflection", nullptr}});
        menus::separator(app);
        for (double r : kReflections)
            mi_text(app, i18n::t(std::to_string(static_cast<int>(std::lround(r))) + "%"), id,
                    Json{{"reflection", {{"size", r}}}});
    });
    if (transform)
        menus::submenu(app, "Transform", [&] {
            mi_text(app, i18n::t("No Transform"), "zuvaArt.transform", Json{{"preset", "none"}});
        });
}

void shape_effects_menu(ZuvaApp& app, const std::vector<doc::props::Rgb>& theme_colors, std::optional<float> glow) {
    constexpr std::string_view id = "shape.effects";
    menus::submenu(app, "Shadow", [&] { shadow_items(app, id); });
    menus::submenu(app, "Glow", [&] {
        mi_text(app, i18n::t("No Glow"), id, Json{{"glow", nullptr}});
        menus::separator(app);
        for (double g : kShapeGlows) mi_text(app, i18n::t(points_label(g)), id, Json{{"glow", g}});
        menus::separator(app);
        const Json size = !glow ? Json(8.0) : std::isfinite(*glow) ? Json(*glow) : Json(nullptr);
        menus::submenu(app, "Glow Colors", [&] {
            const colors::Target target = colors::Target::at(
                std::string(id), Json{{"glow", {{"color", nullptr}, {"size", size}}}}, "/glow/color");
            if (colors::menu(app, theme_colors, target)) ImGui::CloseCurrentPopup();
        });
    });
    menus::submenu(app, "Soft Edges", [&] {
        mi_text(app, i18n::t("No Soft Edges"), id, Json{{"softEdge", nullptr}});
        menus::separator(app);
        for (double r : kSoftEdges) mi_text(app, i18n::t(points_label(r)), id, Json{{"softEdge", r}});
    });
}

}  // namespace quirewell::interface::ribbon::effects
