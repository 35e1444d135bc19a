// The Undo drop-down's rows without a window: one 20-point row under the other with no space
// between, the hovered row reported, and step names shown translated or as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>

#include "interface/chrome/i18n.hpp"
#include "interface/chrome/undo_rows.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

TEST(UndoRows, RowsTouchAndTheHoveredRowIsReported) {
    ToolkitContext toolkit;
    const std::vector<std::string> texts{"Typing", "A step whose name is far longer than the list is wide", "Bold"};
    chrome::UndoRowsDrawn drawn;
    auto frame = [&](ImVec2 mouse) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mouse;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 300));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        drawn = chrome::undo_rows(texts, 1, 120, theme::Tokens::light().text, theme::Tokens::light().accent_soft);
        ImGui::End();
        ImGui::Render();
    };
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    ASSERT_EQ(drawn.tops.size(), 3u);
    EXPECT_FLOAT_EQ(drawn.tops[1] - drawn.tops[0], 20);
    EXPECT_FLOAT_EQ(drawn.tops[2] - drawn.tops[1], 20);
    EXPECT_FALSE(drawn.hovered);
    frame(ImVec2(30, drawn.tops[2] + 10));
    EXPECT_EQ(drawn.hovered, 2u);
}

TEST(UndoRows, StepNamesAreTranslatedWhereACatalogueHasThem) {
    i18n::set_current(*i18n::from_code("de"));
    EXPECT_EQ(chrome::undo_list_rows({"Bold", "no such step", "Paste"}),
              (std::vector<std::string>{"Fett", "no such step", "Einf\u00FCgen"}));
    i18n::set_current(i18n::english());
}

}  // namespace
}  // namespace quirewell::interface
