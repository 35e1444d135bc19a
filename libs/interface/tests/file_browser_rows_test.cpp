// The built-in file browser's listing rows driven through the toolkit without a window: what a
// click, a double click on a folder and on a file choose, open and accept, and which entry shows
// as selected.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <imgui.h>

#include "interface/file_view/file_browser.hpp"
#include "interface/file_view/file_browser_internal.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

namespace fs = std::filesystem;
using file_browser::Entry;
using file_browser::detail::RowState;

TEST(FileBrowserRows, ASelectedPathMatchesItsEntryComponentByComponent) {
    EXPECT_TRUE(file_browser::detail::same_path("/home/u/docs/", "/home/u/docs")) << "a trailing separator";
    EXPECT_TRUE(file_browser::detail::same_path("/home//u/docs", "/home/u/docs")) << "a doubled separator";
    EXPECT_FALSE(file_browser::detail::same_path("/home/u/doc", "/home/u/docs"));
    EXPECT_FALSE(file_browser::detail::same_path("/home/u", "/home/u/docs"));
}

// A toolkit context in which frames draw the rows of two entries at (10, 10): a folder, a file.
class Rows {
public:
    // One frame with the pointer at row `row` (button down or up); what the rows wrote.
    RowState frame(float row, bool down, std::size_t first = 0, std::size_t last = 2) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = ImVec2(100, 10 + ImGui::GetStyle().WindowPadding.y + row * (24 + 4) + 12);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoTitleBar);
        RowState state;
        file_browser::detail::entry_rows(entries, first, last, state);
        ImGui::End();
        ImGui::Render();
        return state;
    }
    RowState click(float row, std::size_t first = 0, std::size_t last = 2) {
        RowState pressed = frame(row, true, first, last);
        (void)frame(row, false, first, last);
        return pressed;
    }

    ToolkitContext context;
    fs::path folder = "/home/u";
    std::vector<Entry> entries{{"Letters", folder / "Letters", true}, {"draft.docx", folder / "draft.docx", false}};
};

TEST(FileBrowserRows, AClickChoosesADoubleClickOpensAFolderOrAcceptsAFile) {
    {
        Rows r;
        (void)r.frame(0, false);
        const RowState one = r.click(0);
        ASSERT_TRUE(one.chosen) << "a single click on a folder chooses it";
        EXPECT_EQ(one.chosen->name, "Letters");
        EXPECT_FALSE(one.open_next) << "without opening it";
        EXPECT_FALSE(one.accept);
        const RowState two = r.click(0);
        EXPECT_EQ(two.open_next, fs::path("/home/u/Letters")) << "the double click opens it";
        EXPECT_FALSE(two.chosen) << "and chooses nothing";
        EXPECT_FALSE(two.accept);
    }
    {
        Rows r;
        (void)r.frame(1, false);
        const RowState one = r.click(1);
        ASSERT_TRUE(one.chosen);
        EXPECT_EQ(one.chosen->name, "draft.docx");
        EXPECT_FALSE(one.accept) << "one click only chooses a file";
        const RowState two = r.click(1);
        ASSERT_TRUE(two.chosen) << "the double click chooses the file";
        EXPECT_EQ(two.chosen->name, "draft.docx");
        EXPECT_TRUE(two.accept) << "and asks to accept it in the same frame";
        EXPECT_FALSE(two.open_next);
    }
    {
        Rows r;
        (void)r.frame(0, false, 0, 3);
        const RowState beyond = r.click(0, 0, 3);
        EXPECT_FALSE(beyond.chosen) << "a visible range past the entries draws no row";
    }
}

}  // namespace
}  // namespace quirewell::interface
