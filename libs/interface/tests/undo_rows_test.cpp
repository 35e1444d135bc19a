// The Undo drop-down without a window: one 20-point row under the other with no space between,
// the rows up to the hovered one marked in the frame the pointer is over them, long texts cut, a
// click undoing that many steps, and step names shown translated or as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/chrome/undo_rows.hpp"
#include "interface/geometry.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::chrome::detail {
std::vector<std::string> undo_list_rows(const std::vector<std::string>& step_names);
void undo_rows(const std::vector<std::string>& texts, const std::vector<ScreenRect>& rects,
               std::optional<std::size_t> hovered, theme::Rgba text, theme::Rgba highlight);
}  // namespace quirewell::interface::chrome::detail

namespace quirewell::interface {
namespace {

// How many rectangles of the last frame were filled in `colour`.
int filled_in(theme::Rgba colour) {
    int corners = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) corners += v.col == colour.packed();
    return corners / 4;
}

// The right-most x of the text drawn in the last frame in `colour`.
float text_right(theme::Rgba colour) {
    float right = 0;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            if (v.col == colour.packed() && (v.uv.x != white.x || v.uv.y != white.y)) right = std::max(right, v.pos.x);
    return right;
}

// The rows painted over rectangles 120 points wide and 20 high, one under the other.
TEST(UndoRows, TheHoveredRowAndEveryRowAboveItAreMarkedAndLongTextsCut) {
    ToolkitContext toolkit;
    constexpr theme::Rgba kMark{1, 2, 3, 255}, kText{4, 5, 6, 255};
    const std::vector<std::string> texts{"Typing", "Bold",   "Paste",
                                         "Delete", "Italic", "A step whose name is far longer than the list is wide"};
    std::vector<ScreenRect> rects;
    for (std::size_t i = 0; i < texts.size(); ++i) rects.push_back(ScreenRect{10, 10 + 20.0f * i, 120, 20});
    struct Case {
        std::optional<std::size_t> hovered;
        int marked;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{4, 5}, Case{0, 1}, Case{5, 6}}) {
        frame_in_window("host", 300, 300, [&] { chrome::detail::undo_rows(texts, rects, c.hovered, kText, kMark); });
        EXPECT_EQ(filled_in(kMark), c.marked) << (c.hovered ? static_cast<int>(*c.hovered) : -1);
    }
    EXPECT_LE(text_right(kText), 10 + 120 - 6) << "cut 6 points before the right edge";
    EXPECT_GT(text_right(kText), 10 + 120 - 12) << "the long text reaches the cut";
    // A row without a text, or a text without a row, is not painted.
    frame_in_window("host", 300, 300, [&] {
        chrome::detail::undo_rows(texts, std::vector<ScreenRect>(rects.begin(), rects.begin() + 2), 5, kText, kMark);
    });
    EXPECT_EQ(filled_in(kMark), 2);
}

// The drop-down in its popup over a history of four steps, with the pointer at `mouse`; true
// while the popup is open.
struct UndoPopup {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
    bool opened = false;

    UndoPopup() {
        for (const char* step : {"One", "Two", "Three", "Four"}) app.session->checkpoint(step);
    }
    bool frame(ImVec2 mouse, bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        bool open = false;
        frame_in_window("host", 400, 500, [&] {
            if (!opened) ImGui::OpenPopup("##undoHistory");
            opened = true;
            ImGui::SetNextWindowPos(ImVec2(20, 20));
            open = ImGui::BeginPopup("##undoHistory");
            if (open) {
                chrome::undo_list(app);
                ImGui::EndPopup();
            }
        });
        return open;
    }
    // The top-left corner of the list of rows.
    static ImVec2 rows_at() {
        for (const ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).find("##undoRows") != std::string::npos) return w->Pos;
        return ImVec2(-1, -1);
    }
};

TEST(UndoList, TheRowsUpToTheOneHoveredNowAreMarkedAndAClickUndoesThemAll) {
    UndoPopup popup;
    const theme::Rgba mark = theme::Tokens::get().selection;
    ASSERT_TRUE(popup.frame(ImVec2(-100, -100)));
    ASSERT_TRUE(popup.frame(ImVec2(-100, -100)));
    EXPECT_EQ(filled_in(mark), 0);
    const ImVec2 top = UndoPopup::rows_at();
    ASSERT_GE(top.x, 0);
    // In the first frame over the third row: the three newest marked, in that same frame.
    ASSERT_TRUE(popup.frame(ImVec2(top.x + 30, top.y + 2 * 20 + 10)));
    EXPECT_EQ(filled_in(mark), 3);
    ASSERT_TRUE(popup.frame(ImVec2(top.x + 30, top.y + 0 * 20 + 10)));
    EXPECT_EQ(filled_in(mark), 1);
    ASSERT_TRUE(popup.frame(ImVec2(top.x + 30, top.y + 3 * 20 + 19)));
    EXPECT_EQ(filled_in(mark), 4) << "the rows touch: the last point of the fourth row";
    ASSERT_TRUE(popup.frame(ImVec2(top.x + 30, top.y + 4 * 20 + 30)));
    EXPECT_EQ(filled_in(mark), 0) << "the pointer has left the rows";

    // A click on the second row undoes the two newest steps and closes the list.
    const ImVec2 second(top.x + 30, top.y + 20 + 10);
    ASSERT_TRUE(popup.frame(second));
    ASSERT_TRUE(popup.frame(second, true));
    popup.frame(second, false);
    EXPECT_EQ(popup.app.session->undo_history(100), (std::vector<std::string>{"Two", "One"}));
    EXPECT_FALSE(popup.frame(second)) << "the list closes after the click";
}

TEST(UndoRows, StepNamesAreTranslatedWhereACatalogueHasThem) {
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(chrome::detail::undo_list_rows({"Bold", "no such step", "Paste"}),
              (std::vector<std::string>{"Fett", "no such step", "Einf\u00FCgen"}));
    i18n::CURRENT = i18n::english();
}

}  // namespace
}  // namespace quirewell::interface
