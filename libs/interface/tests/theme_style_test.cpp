// What applying a theme sets: the toolkit's style in both sets, the controls' own settings, and
// how buttons and tooltips follow them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "interface/chrome/shadows.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/widgets/widgets.hpp"
#include "token_sets.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using theme::Rgba;
using theme::Tokens;

ImVec4 vec(Rgba c) { return ImGui::ColorConvertU32ToFloat4(c.packed()); }

void expect_colour(const char* what, const ImVec4& got, Rgba want) {
    const ImVec4 w = vec(want);
    EXPECT_TRUE(got.x == w.x && got.y == w.y && got.z == w.z && got.w == w.w) << what;
}

TEST(ThemeStyle, ApplySetsTheToolkitStyleOfEachSet) {
    ToolkitContext ctx;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme::apply(appearance);
        const Tokens& t = Tokens::get();
        const ImGuiStyle& s = ImGui::GetStyle();
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        struct Colour {
            const char* setting;
            ImGuiCol slot;
            Rgba want;
        };
        const std::vector<Colour> colours = {
            {"panel fill", ImGuiCol_ChildBg, t.panel},
            {"window fill", ImGuiCol_WindowBg, t.window},
            {"pop-up fill", ImGuiCol_PopupBg, t.window},
            {"window outline", ImGuiCol_Border, t.border_strong},
            {"separator", ImGuiCol_Separator, t.border},
            {"striped rows", ImGuiCol_TableRowBgAlt, t.faint},
            {"text-field background", ImGuiCol_FrameBg, t.field},
            {"scroll track", ImGuiCol_ScrollbarBg, t.field},
            {"selection fill", ImGuiCol_TextSelectedBg, t.selection},
            {"selected row fill", ImGuiCol_Header, t.selection},
            {"selection outline", ImGuiCol_NavHighlight, t.accent},
            {"text", ImGuiCol_Text, t.text},
            {"button at rest", ImGuiCol_Button, t.field},
            {"button hovered", ImGuiCol_ButtonHovered, t.hover},
            {"button pressed", ImGuiCol_ButtonActive, t.pressed},
            {"field hovered", ImGuiCol_FrameBgHovered, t.hover},
            {"field pressed", ImGuiCol_FrameBgActive, t.pressed},
        };
        for (const Colour& c : colours) expect_colour(c.setting, s.Colors[c.slot], c.want);
        struct Value {
            const char* setting;
            float got, want;
        };
        const std::vector<Value> values = {
            {"window corner radius", s.WindowRounding, 8},
            {"menu corner radius", s.PopupRounding, 6},
            {"control corner radius", s.FrameRounding, 4},
            {"window outline width", s.WindowBorderSize, 1},
            {"pop-up outline width", s.PopupBorderSize, 1},
            {"control outline width", s.FrameBorderSize, 1},
            {"spacing across", s.ItemSpacing.x, 6},
            {"spacing down", s.ItemSpacing.y, 4},
            {"button inner space across", s.FramePadding.x, 8},
            {"button inner space down", s.FramePadding.y, 3},
            {"menu inner margin across", s.WindowPadding.x, 6},
            {"menu inner margin down", s.WindowPadding.y, 6},
            {"smallest control width", theme::controls().min_width, 24},
            {"smallest control height", theme::controls().min_height, 22},
            {"tooltip delay", theme::controls().tooltip_delay, 0.45f},
            {"small text", theme::controls().small_text.points, 10.5f},
            {"body text", theme::controls().body_text.points, 12.5f},
            {"button text", theme::controls().button_text.points, 12.5f},
            {"heading text", theme::controls().heading_text.points, 17},
        };
        for (const Value& v : values) EXPECT_EQ(v.got, v.want) << v.setting;
        EXPECT_FALSE(theme::controls().body_text.semibold);
        EXPECT_TRUE(theme::controls().heading_text.semibold);
        EXPECT_EQ(theme::controls().outline_inert, t.border);
        EXPECT_EQ(theme::controls().outline_rest, t.field_border);
        EXPECT_EQ(theme::controls().outline_hovered, t.border_strong);
        EXPECT_EQ(Tokens::get().dark, appearance == Appearance::dark);
    }
    // Applying the same appearance twice changes nothing.
    theme::apply(Appearance::dark);
    const ImGuiStyle once = ImGui::GetStyle();
    theme::apply(Appearance::dark);
    EXPECT_EQ(std::memcmp(once.Colors, ImGui::GetStyle().Colors, sizeof once.Colors), 0);
    EXPECT_EQ(once.WindowRounding, ImGui::GetStyle().WindowRounding);
    theme::apply(Appearance::light);
}

// The toolkit's own default colour of a slot, premultiplied as the tokens are.
Rgba toolkit_default(bool dark, ImGuiCol slot) {
    ImGuiStyle d;
    if (dark)
        ImGui::StyleColorsDark(&d);
    else
        ImGui::StyleColorsLight(&d);
    const ImVec4 c = d.Colors[slot];
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const int a = ch(c.w);
    auto pre = [&](float v) { return static_cast<uint8_t>((ch(v) * a + 127) / 255); };
    return {pre(c.x), pre(c.y), pre(c.z), static_cast<uint8_t>(a)};
}

// Each token set's visual settings: the theme's fills, outlines, radii and both shadows, and the
// toolkit's own light or dark defaults where the theme sets nothing.
TEST(ThemeVisuals, EachSetsSettingsAndShadows) {
    for (const Tokens sets[] = {light_tokens(), dark_tokens()}; const Tokens* set : {&sets[0], &sets[1]}) {
        const Tokens& t = *set;
        const bool dark = t.dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        const theme::Visuals v = theme::visuals(t);
        EXPECT_EQ(v.dark_mode, dark);
        struct Colour {
            const char* setting;
            Rgba got, want;
        };
        const Rgba def_border = toolkit_default(dark, ImGuiCol_Border);
        const std::vector<Colour> colours = {
            {"panel fill", v.panel_fill, t.panel},
            {"window fill", v.window_fill, t.window},
            {"window outline", v.window_stroke.colour, t.border_strong},
            {"striped rows", v.faint_bg_color, t.faint},
            {"text fields and scroll tracks", v.extreme_bg_color, t.field},
            {"links", v.hyperlink_color, t.accent_strong},
            {"selection fill", v.selection_fill, t.selection},
            {"selection outline", v.selection_stroke.colour, t.accent},
            {"label fill", v.noninteractive.bg_fill, toolkit_default(dark, ImGuiCol_WindowBg)},
            {"label weak fill", v.noninteractive.weak_bg_fill, toolkit_default(dark, ImGuiCol_WindowBg)},
            {"label outline", v.noninteractive.bg_stroke.colour, t.border},
            {"label text", v.noninteractive.fg_stroke.colour, t.text},
            {"rest fill", v.inactive.bg_fill, t.field},
            {"rest weak fill", v.inactive.weak_bg_fill, t.field},
            {"rest outline", v.inactive.bg_stroke.colour, t.field_border},
            {"rest text", v.inactive.fg_stroke.colour, t.text},
            {"hovered fill", v.hovered.bg_fill, t.hover},
            {"hovered weak fill", v.hovered.weak_bg_fill, t.hover},
            {"hovered outline", v.hovered.bg_stroke.colour, t.border_strong},
            {"hovered text", v.hovered.fg_stroke.colour, t.text},
            {"pressed fill", v.active.bg_fill, t.pressed},
            {"pressed weak fill", v.active.weak_bg_fill, t.pressed},
            {"pressed outline", v.active.bg_stroke.colour, def_border},
            {"pressed text", v.active.fg_stroke.colour, t.text},
            {"open fill", v.open.bg_fill, t.pressed},
            {"open weak fill", v.open.weak_bg_fill, t.pressed},
            {"open outline", v.open.bg_stroke.colour, def_border},
            {"open text", v.open.fg_stroke.colour, toolkit_default(dark, ImGuiCol_Text)},
        };
        for (const Colour& c : colours) EXPECT_EQ(c.got, c.want) << c.setting;
        const float def_rounding = ImGuiStyle().FrameRounding;
        struct Value {
            const char* setting;
            float got, want;
        };
        const std::vector<Value> values = {
            {"window corners", v.window_rounding, 8},
            {"menu corners", v.menu_rounding, 6},
            {"label corners", v.noninteractive.rounding, def_rounding},
            {"rest corners", v.inactive.rounding, 4},
            {"hovered corners", v.hovered.rounding, 4},
            {"pressed corners", v.active.rounding, 4},
            {"open corners", v.open.rounding, def_rounding},
        };
        for (const Value& c : values) EXPECT_EQ(c.got, c.want) << c.setting;
        for (const theme::Stroke* s :
             {&v.window_stroke, &v.selection_stroke, &v.noninteractive.bg_stroke, &v.noninteractive.fg_stroke,
              &v.inactive.bg_stroke, &v.inactive.fg_stroke, &v.hovered.bg_stroke, &v.hovered.fg_stroke,
              &v.active.bg_stroke, &v.active.fg_stroke, &v.open.bg_stroke, &v.open.fg_stroke})
            EXPECT_EQ(s->width, 1);
        const theme::Shadow window{0, 8, 28, 0, Rgba{0, 0, 0, static_cast<uint8_t>(dark ? 140 : 50)}};
        const theme::Shadow popup{0, 4, 16, 0, Rgba{0, 0, 0, static_cast<uint8_t>(dark ? 120 : 40)}};
        EXPECT_EQ(v.window_shadow, window);
        EXPECT_EQ(v.popup_shadow, popup);
    }
    EXPECT_NE(theme::visuals(light_tokens()), theme::visuals(dark_tokens()));
}

// The draw lists of the last frame, and the first of them whose vertices include black at a
// part alpha (a shadow's rings) when there is one.
struct DrawnLists {
    std::vector<const ImDrawList*> lists;
    int shadow_at(std::size_t from = 0) const {
        for (std::size_t i = from; i < lists.size(); ++i)
            for (const ImDrawVert& vert : lists[i]->VtxBuffer)
                if ((vert.col & ~IM_COL32_A_MASK) == 0 && (vert.col >> IM_COL32_A_SHIFT) > 0 &&
                    (vert.col >> IM_COL32_A_SHIFT) < 255)
                    return static_cast<int>(i);
        return -1;
    }
};
DrawnLists drawn_lists() {
    DrawnLists f;
    const ImDrawData* d = ImGui::GetDrawData();
    for (int l = 0; l < d->CmdListsCount; ++l) f.lists.push_back(d->CmdLists[l]);
    return f;
}

// How far down a list's vertices reach, and what the rings' alphas add up to where all of them
// lie over each other.
float reach_down(const ImDrawList& dl) {
    float y = -1e9f;
    for (const ImDrawVert& v : dl.VtxBuffer) y = std::max(y, v.pos.y);
    return y;
}
float rings_cover(const ImDrawList& dl, ImVec2 at) {
    // The shapes' solid triangles over the point (their fringes fade to alpha 0), laid over each
    // other as the renderer blends them.
    auto side = [](ImVec2 a, ImVec2 b, ImVec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    float clear = 1;
    for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3) {
        const ImDrawVert& a = dl.VtxBuffer[dl.IdxBuffer[i]];
        const ImDrawVert& b = dl.VtxBuffer[dl.IdxBuffer[i + 1]];
        const ImDrawVert& c = dl.VtxBuffer[dl.IdxBuffer[i + 2]];
        if (a.col != b.col || a.col != c.col || (a.col >> IM_COL32_A_SHIFT) == 0) continue;
        const float s1 = side(a.pos, b.pos, at), s2 = side(b.pos, c.pos, at), s3 = side(c.pos, a.pos, at);
        if ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0))
            clear *= 1 - static_cast<float>(a.col >> IM_COL32_A_SHIFT) / 255;
    }
    return 1 - clear;
}

// A dialog casts the window shadow and a menu the pop-up shadow: each is drawn just under its
// window, reaches below the window's bottom edge by the offset and half the blur, and is as dark
// as the shadow's alpha where it is whole. The page area's own window casts none.
TEST(ThemeShadows, DialogsAndPopUpsCastTheirShadowsUnderThem) {
    ToolkitContext ctx;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme::apply(appearance);
        const theme::Visuals& v = theme::visuals();
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        ImGuiWindow* dialog = nullptr;
        ImGuiWindow* menu = nullptr;
        ImGuiWindow* root = nullptr;
        auto draw = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("##root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            ImGui::TextUnformatted("page");
            root = ImGui::GetCurrentWindow();
            ImGui::End();
            ImGui::SetNextWindowPos(ImVec2(100, 100));
            ImGui::SetNextWindowSize(ImVec2(300, 200));
            ImGui::Begin("Dialog", nullptr, ImGuiWindowFlags_NoSavedSettings);
            ImGui::TextUnformatted("body");
            dialog = ImGui::GetCurrentWindow();
            ImGui::End();
            ImGui::SetNextWindowPos(ImVec2(500, 100));
            if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
            if (ImGui::BeginPopup("menu")) {
                ImGui::TextUnformatted("Paste");
                menu = ImGui::GetCurrentWindow();
                ImGui::EndPopup();
            }
        };
        frame_with(false, draw);
        frame_with(false, draw);
        frame_with(false, draw);
        ASSERT_TRUE(dialog && menu && root);
        const DrawnLists f = drawn_lists();
        auto index_of = [&](const ImGuiWindow* w) {
            return static_cast<int>(std::find(f.lists.begin(), f.lists.end(), w->DrawList) - f.lists.begin());
        };
        const int at_dialog = index_of(dialog), at_menu = index_of(menu);
        ASSERT_LT(at_dialog, static_cast<int>(f.lists.size()));
        ASSERT_LT(at_menu, static_cast<int>(f.lists.size()));
        EXPECT_EQ(f.shadow_at(), at_dialog - 1) << "the first shadow is the dialog's, just under it";
        EXPECT_EQ(f.shadow_at(at_dialog + 1), at_menu - 1) << "the next is the menu's, just under it";
        const ImDrawList& dialog_shadow = *f.lists[at_dialog - 1];
        const ImDrawList& menu_shadow = *f.lists[at_menu - 1];
        // The outermost ring lies a ring's half width inside the blur's outer edge.
        const float dialog_bottom = dialog->Pos.y + dialog->Size.y, menu_bottom = menu->Pos.y + menu->Size.y;
        EXPECT_NEAR(reach_down(dialog_shadow), dialog_bottom + 8 + 14, 1.5f);
        EXPECT_NEAR(reach_down(menu_shadow), menu_bottom + 4 + 8, 1.5f);
        // Whole in the middle, faded at the bottom edge, gone past the blur.
        const ImVec2 middle(dialog->Pos.x + 150.3f, dialog->Pos.y + 100.7f);
        EXPECT_NEAR(rings_cover(dialog_shadow, middle), v.window_shadow.colour.a / 255.0f, 0.02f);
        EXPECT_NEAR(rings_cover(dialog_shadow, ImVec2(middle.x, dialog_bottom + 8.3f)),
                    v.window_shadow.colour.a / 255.0f / 2, 0.02f);
        EXPECT_EQ(rings_cover(dialog_shadow, ImVec2(middle.x, dialog_bottom + 8 + 14.5f)), 0);
        EXPECT_NEAR(rings_cover(menu_shadow,
                                ImVec2(menu->Pos.x + menu->Size.x / 2 + 0.3f, menu->Pos.y + menu->Size.y / 2 + 4.3f)),
                    v.popup_shadow.colour.a / 255.0f, 0.02f);
        EXPECT_EQ(f.shadow_at(at_menu + 1), -1) << "nothing else casts one";
        EXPECT_EQ(theme::shadows::of(*dialog, v), &v.window_shadow);
        EXPECT_EQ(theme::shadows::of(*menu, v), &v.popup_shadow);
        EXPECT_EQ(theme::shadows::of(*root, v), nullptr);
    }
    theme::apply(Appearance::light);
}

// The colours of the vertices a frame drew.
std::vector<ImU32> drawn_colours() {
    std::vector<ImU32> out;
    const ImDrawData* d = ImGui::GetDrawData();
    for (int l = 0; l < d->CmdListsCount; ++l)
        for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer) out.push_back(v.col);
    return out;
}

bool drew(const std::vector<ImU32>& colours, Rgba c) {
    return std::find(colours.begin(), colours.end(), c.packed()) != colours.end();
}

// The colours of a frame in which `button` draws one button at (20, 20), the pointer at `mouse`
// and its primary button held when `down`.
template <class Button>
std::vector<ImU32> button_frame(ImVec2 mouse, bool down, Button&& button) {
    ImGui::GetIO().MousePos = mouse;
    ImGui::GetIO().MouseDown[0] = down;
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("buttons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        button();
        ImGui::End();
    });
    return drawn_colours();
}

// A button with a short label is at least 24 × 22 points; at rest its outline is the control
// outline, hovered the strong border, and its corners stay rounded by 4.
TEST(ThemeStyle, AButtonsOutlineFollowsItsStateAndItHasTheSmallestSize) {
    ToolkitContext ctx;
    theme::apply(Appearance::light);
    const Tokens t = light_tokens();
    ImVec2 size;
    auto frame = [&](ImVec2 mouse) {
        return button_frame(mouse, false, [&] {
            (void)widgets::button("x");
            size = ImGui::GetItemRectSize();
        });
    };
    const auto away = frame(ImVec2(300, 300));
    EXPECT_EQ(size.x, 24);
    EXPECT_EQ(size.y, 22);
    EXPECT_TRUE(drew(away, t.field_border));
    EXPECT_FALSE(drew(away, t.border_strong));
    EXPECT_TRUE(drew(away, t.field)) << "at rest the button is filled as a text field";
    EXPECT_FALSE(drew(away, t.hover));
    (void)frame(ImVec2(25, 25));
    const auto over = frame(ImVec2(25, 25));
    EXPECT_TRUE(drew(over, t.border_strong));
    EXPECT_FALSE(drew(over, t.field_border));
    EXPECT_TRUE(drew(over, t.hover));
    EXPECT_EQ(ImGui::GetStyle().FrameRounding, 4);
}

// The dialogs' primary button is filled with the accent at rest and while the pointer is over
// it or presses it: only its outline follows the state, as on every button.
TEST(ThemeStyle, ThePrimaryButtonKeepsItsAccentFillWhenHovered) {
    ToolkitContext ctx;
    theme::apply(Appearance::light);
    const Tokens t = light_tokens();
    auto frame = [&](ImVec2 mouse, bool down) {
        return button_frame(mouse, down, [] { (void)widgets::primary_button("Save"); });
    };
    const auto away = frame(ImVec2(300, 300), false);
    EXPECT_TRUE(drew(away, t.accent));
    (void)frame(ImVec2(25, 25), false);
    const auto over = frame(ImVec2(25, 25), false);
    EXPECT_TRUE(drew(over, t.accent));
    EXPECT_FALSE(drew(over, t.accent_strong));
    EXPECT_TRUE(drew(over, t.border_strong)) << "the outline shows the pointer";
    const auto pressed = frame(ImVec2(25, 25), true);
    EXPECT_TRUE(drew(pressed, t.accent));
    EXPECT_FALSE(drew(pressed, t.accent_strong));
    (void)frame(ImVec2(300, 300), false);
}

// A tooltip shows once the pointer has rested for the delay; until then it stays hidden and the
// time left is given, so that a frame comes when it is due.
TEST(ThemeStyle, ATooltipWaitsForTheDelay) {
    ToolkitContext ctx;
    theme::apply(Appearance::light);
    struct Case {
        double now;
        bool shown;
    };
    // Frames at these times while a tooltip is asked for, then one without, then again.
    const std::vector<Case> cases = {{10.0, false}, {10.2, false}, {10.44, false}, {10.46, true}, {11.0, true}};
    auto frame = [&](bool ask, double now, std::optional<float>& wait) {
        bool visible = false;
        frame_with(false, [&] {
            if (ask) ImGui::SetTooltip("%s", "Bold (Ctrl+B)");
            wait = widgets::delay_tooltips(now);
            for (ImGuiWindow* w : GImGui->Windows)
                if ((w->Flags & ImGuiWindowFlags_Tooltip) && w->Active && !w->Hidden) visible = true;
        });
        return visible;
    };
    std::optional<float> wait;
    for (const Case& c : cases) {
        // The toolkit hides a tooltip in its first frame while it measures it; the delay is ours.
        const bool visible = frame(true, c.now, wait);
        EXPECT_EQ(wait.has_value(), !c.shown) << c.now;
        if (!c.shown) {
            EXPECT_FALSE(visible) << c.now;
            EXPECT_NEAR(*wait, 10.45 - c.now, 1e-4) << c.now;
        }
    }
    EXPECT_TRUE(frame(true, 11.1, wait));
    (void)frame(false, 11.2, wait);
    EXPECT_FALSE(wait);
    EXPECT_FALSE(frame(true, 11.3, wait)) << "a new tooltip waits again";
    ASSERT_TRUE(wait);
    EXPECT_NEAR(*wait, 0.45, 1e-4);
}

// The interface's tooltips have the corners of menus and pop-ups (the toolkit gives its tooltips
// the corners of its windows), a selected list row's label is drawn in the selection's stroke
// colour, and a link in the link colour.
TEST(ThemeStyle, TooltipsSelectedRowsAndLinksTakeTheThemesSettings) {
    ToolkitContext ctx;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        theme::apply(appearance);
        const theme::Visuals& v = theme::visuals();
        const Tokens& t = Tokens::get();
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        ImGui::GetIO().MousePos = ImVec2(110, 110);
        float rounding = -1;
        ImDrawList* list = nullptr;
        auto draw = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 300));
            ImGui::Begin("##rows", nullptr, ImGuiWindowFlags_NoDecoration);
            (void)widgets::hit("##target", ImVec2(100, 100), ImVec2(40, 40), "A tip");
            ImGui::SetCursorScreenPos(ImVec2(10, 160));
            (void)widgets::selectable("Chosen", true);
            (void)widgets::selectable("Other", false);
            (void)widgets::link("Open");
            list = ImGui::GetWindowDrawList();
            ImGui::End();
            for (ImGuiWindow* w : GImGui->Windows)
                if ((w->Flags & ImGuiWindowFlags_Tooltip) && w->Active) rounding = w->WindowRounding;
        };
        frame_with(false, draw);
        frame_with(false, draw);
        EXPECT_EQ(rounding, v.menu_rounding) << "the tooltip's corners";
        ASSERT_TRUE(list);
        // The colours of the text drawn in each row's band.
        auto colours_in = [&](float y0, float y1) {
            std::vector<ImU32> out;
            for (const ImDrawVert& vert : list->VtxBuffer)
                if (vert.pos.y >= y0 && vert.pos.y < y1 && vert.uv.x != list->_Data->TexUvWhitePixel.x &&
                    std::find(out.begin(), out.end(), vert.col) == out.end())
                    out.push_back(vert.col);
            return out;
        };
        const float row = ImGui::GetTextLineHeightWithSpacing();
        const std::vector<ImU32> chosen = colours_in(160, 160 + row), other = colours_in(160 + row, 160 + 2 * row),
                                 link = colours_in(160 + 2 * row, 160 + 3 * row);
        EXPECT_EQ(chosen, std::vector<ImU32>{v.selection_stroke.colour.packed()}) << "the selected row's label";
        EXPECT_EQ(other, std::vector<ImU32>{t.text.packed()}) << "a row at rest";
        EXPECT_EQ(link, std::vector<ImU32>{v.hyperlink_color.packed()}) << "the link";
    }
}

}  // namespace
}  // namespace quirewell::interface
