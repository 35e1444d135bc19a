// What applying a theme sets: the toolkit's style in both sets, the controls' own settings, and
// how buttons and tooltips follow them.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"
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
        const Tokens& t = appearance == Appearance::dark ? Tokens::dark_set() : Tokens::light();
        const ImGuiStyle& s = ImGui::GetStyle();
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        struct Colour {
            const char* setting;
            ImGuiCol slot;
            Rgba want;
        };
        const std::vector<Colour> colours = {
            {"panel fill", ImGuiCol_WindowBg, t.panel},
            {"window fill", ImGuiCol_PopupBg, t.window},
            {"window outline", ImGuiCol_Border, t.border_strong},
            {"separator", ImGuiCol_Separator, t.border},
            {"striped rows", ImGuiCol_TableRowBgAlt, t.faint},
            {"text-field background", ImGuiCol_FrameBg, t.field},
            {"scroll track", ImGuiCol_ScrollbarBg, t.field},
            {"selection fill", ImGuiCol_TextSelectedBg, t.selection},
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

// A button with a short label is at least 24 × 22 points; at rest its outline is the control
// outline, hovered the strong border, and its corners stay rounded by 4.
TEST(ThemeStyle, AButtonsOutlineFollowsItsStateAndItHasTheSmallestSize) {
    ToolkitContext ctx;
    theme::apply(Appearance::light);
    const Tokens& t = Tokens::light();
    ImVec2 size;
    auto frame = [&](ImVec2 mouse) {
        ImGui::GetIO().MousePos = mouse;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(200, 100));
            ImGui::Begin("buttons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            (void)widgets::button("x");
            size = ImGui::GetItemRectSize();
            ImGui::End();
        });
        return drawn_colours();
    };
    const auto away = frame(ImVec2(300, 300));
    EXPECT_EQ(size.x, 24);
    EXPECT_EQ(size.y, 22);
    EXPECT_TRUE(drew(away, t.field_border));
    EXPECT_FALSE(drew(away, t.border_strong));
    (void)frame(ImVec2(25, 25));
    const auto over = frame(ImVec2(25, 25));
    EXPECT_TRUE(drew(over, t.border_strong));
    EXPECT_FALSE(drew(over, t.field_border));
    EXPECT_EQ(ImGui::GetStyle().FrameRounding, 4);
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

}  // namespace
}  // namespace quirewell::interface
