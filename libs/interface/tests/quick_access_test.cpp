// The hover texts of the Quick Access Toolbar's buttons: the label and the first key that leads
// to the command now, as the key map has it after the user's changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/quick_access.hpp"
#include "interface/chrome/quick_access_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;

TEST(QuickAccess, HoverTextsNameTheFirstKeyThatLeadsToTheCommandNow) {
    i18n::CURRENT = i18n::english();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
    const auto key = [](const char* chord) { return widgets::key_text(chord); };
    // Built-in keys: the first of several only.
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.save"), "Save (" + key("Mod+S") + ")");
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.print"), "Print (" + key("Mod+P") + ")");
    EXPECT_EQ(chrome::quick_access_hover_text(app, "no.such"), "");

    // The user's keys: a removed built-in key is no longer named, an assigned one is.
    ASSERT_TRUE(app.run("tools.customizeKeyboard", Json{{"remove", {{"command", "file.print"}, {"key", "Mod+P"}}}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.print"), "Print (" + key("Mod+Shift+F12") + ")");
    ASSERT_TRUE(app.run("tools.customizeKeyboard", Json{{"remove", {{"command", "file.save"}, {"key", "Mod+S"}}}}));
    ASSERT_TRUE(app.run("tools.customizeKeyboard", Json{{"remove", {{"command", "file.save"}, {"key", "Shift+F12"}}}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.save"), "Save");
    ASSERT_TRUE(
        app.run("tools.customizeKeyboard", Json{{"assign", {{"command", "file.save"}, {"key", "Mod+Alt+F9"}}}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "file.save"), "Save (" + key("Mod+Alt+F9") + ")");

    // Undo names its newest step.
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "x"}}));
    EXPECT_EQ(chrome::quick_access_hover_text(app, "edit.undo").rfind("Undo Typing", 0), 0u)
        << chrome::quick_access_hover_text(app, "edit.undo");
}

// The small icon button: 18 points square with the hover fill over all of it, its icon 3 points
// in from each side, and a click with the primary button reported.
TEST(QuickAccess, SmallIconButtonIsEighteenPointsWithItsIconThreeIn) {
    ToolkitContext toolkit;
    const theme::Tokens& t = theme::Tokens::get();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(109, 109);
    bool clicked = false;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(100, 100));
        clicked = chrome::small_icon("plus", "Zoom In");
    };
    struct Box {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        void add(ImVec2 p) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    };
    frame_in_window("host", 300, 300, draw);
    frame_in_window("host", 300, 300, draw);
    Box hover, icon;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.col == t.hover.packed()) hover.add(v.pos);
            if (v.col == t.icon.packed() || v.col == t.accent.packed()) icon.add(v.pos);
        }
    EXPECT_NEAR(hover.x0, 100, 1);
    EXPECT_NEAR(hover.y0, 100, 1);
    EXPECT_NEAR(hover.x1, 118, 1);
    EXPECT_NEAR(hover.y1, 118, 1);
    EXPECT_GE(icon.x0, 103 - 1);
    EXPECT_GE(icon.y0, 103 - 1);
    EXPECT_LE(icon.x1, 115 + 1);
    EXPECT_LE(icon.y1, 115 + 1);
    EXPECT_GT(icon.x1 - icon.x0, 6) << "the plus spans most of its square";
    EXPECT_FALSE(clicked);
    io.MouseDown[0] = true;
    frame_in_window("host", 300, 300, draw);
    io.MouseDown[0] = false;
    frame_in_window("host", 300, 300, draw);
    EXPECT_TRUE(clicked);
}

}  // namespace
}  // namespace quirewell::interface
