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

// The rows of one frame, 120 points wide in a 300-point window, with the pointer at `mouse`.
chrome::UndoRowsDrawn rows_frame(const std::vector<std::string>& texts, theme::Rgba mark, ImVec2 mouse) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 300));
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    chrome::UndoRowsDrawn drawn = chrome::undo_rows(texts, 120, theme::Tokens::light().text, mark);
    ImGui::End();
    return drawn;
}

TEST(UndoRows, RowsTouchAndTheHoveredRowIsReported) {
    ToolkitContext toolkit;
    const std::vector<std::string> texts{"Typing", "A step whose name is far longer than the list is wide", "Bold"};
    chrome::UndoRowsDrawn drawn;
    auto frame = [&](ImVec2 mouse) {
        drawn = rows_frame(texts, theme::Tokens::light().accent_soft, mouse);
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
    // The rows' rectangles, in order: the full width and 20 points high, each under the last.
    ASSERT_EQ(drawn.rects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(drawn.rects[i].y, drawn.tops[i]);
        EXPECT_FLOAT_EQ(drawn.rects[i].w, 120);
        EXPECT_FLOAT_EQ(drawn.rects[i].h, 20);
    }
}

// The rows marked in a frame are the hovered one and those above it, in that same frame: the
// marking never lags behind the pointer, nor does a row stay marked once the pointer has left.
TEST(UndoRows, TheRowsUpToTheOneHoveredNowAreMarked) {
    ToolkitContext toolkit;
    const std::vector<std::string> texts{"Typing", "Bold", "Paste", "Delete"};
    constexpr theme::Rgba kMark{1, 2, 3, 255};
    chrome::UndoRowsDrawn drawn;
    // The frame's rows, and how many of them are filled in the marking colour.
    auto frame = [&](ImVec2 mouse) {
        drawn = rows_frame(texts, kMark, mouse);
        ImGui::Render();
        int corners = 0;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) corners += v.col == kMark.packed();
        return corners / 4;
    };
    frame(ImVec2(-100, -100));
    EXPECT_EQ(frame(ImVec2(-100, -100)), 0);
    const std::vector<float> tops = drawn.tops;
    ASSERT_EQ(tops.size(), 4u);
    EXPECT_EQ(frame(ImVec2(30, tops[2] + 10)), 3) << "the first frame over the third row";
    EXPECT_EQ(drawn.hovered, 2u);
    EXPECT_EQ(frame(ImVec2(30, tops[0] + 10)), 1);
    EXPECT_EQ(frame(ImVec2(-100, -100)), 0) << "the pointer has left the rows";
    EXPECT_FALSE(drawn.hovered);
}

TEST(UndoRows, StepNamesAreTranslatedWhereACatalogueHasThem) {
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(chrome::undo_list_rows({"Bold", "no such step", "Paste"}),
              (std::vector<std::string>{"Fett", "no such step", "Einf\u00FCgen"}));
    i18n::CURRENT = i18n::english();
}

}  // namespace
}  // namespace quirewell::interface
