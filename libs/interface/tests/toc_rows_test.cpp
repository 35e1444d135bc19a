// The rows of the contents dialog's first page that wrap: the levels row and the page button
// row, drawn in a window that sizes itself to what it holds, as the dialogs are.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/refs_toc.hpp"
#include "interface/widgets/memory.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace toc_rows_test {

using Json = nlohmann::json;

// Where two items stand to each other: on one line, the second after the first, or the second
// at the start of the line under the first.
enum class Placed { beside, under, neither };

Placed placed(const Json& items, const char* first, const char* second) {
    const Json& a = items[first]["rect"];
    const Json& b = items[second]["rect"];
    if (!a.is_array() || !b.is_array()) return Placed::neither;
    const float ax = a[0], ay = a[1], aw = a[2], ah = a[3], bx = b[0], by = b[1], bh = b[3];
    if (by + bh > ay && by < ay + ah && bx >= ax + aw) return Placed::beside;
    if (by >= ay + ah && bx <= ax) return Placed::under;
    return Placed::neither;
}

// The page drawn a few frames in a self-sizing window on a display `width` wide: the window
// follows what it held the frame before, so the last frame shows where the rows settled.
Json draw_page(ZuvaApp& app, dialogs_refs::TocForm& form, float width) {
    ImGui::GetIO().DisplaySize = ImVec2(width, 900);
    for (int i = 0; i < 4; ++i)
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("contents", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
            (void)dialogs_refs::toc_ui(app, form);
            ImGui::End();
        });
    return dialogs::drawn_items();
}

// On a wide display each row stands on one line; on a display too narrow for them the number
// field goes under "Levels:" and Modify… under Options…; once the display is wide again the
// rows stand on one line again: a wrap does not hold the window narrow.
TEST(ContentsPage, TheLevelsAndPageButtonRowsWrapAndUnwrap) {
    const ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    dialogs_refs::TocForm form = dialogs_refs::TocForm::read(app);
    struct Case {
        float width;
        Placed field, modify;
    };
    const Case cases[] = {{1600, Placed::beside, Placed::beside},
                          {90, Placed::under, Placed::under},
                          {1600, Placed::beside, Placed::beside}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const Json items = draw_page(app, form, c.width);
        EXPECT_EQ(placed(items, "toc.options", "toc.modify"), c.modify) << items.dump();
        // The field beside its label, or at the left edge under it (where the rows start).
        const float field_x = items["toc.levels"]["rect"][0];
        const float left = items["toc.options"]["rect"][0];
        EXPECT_EQ(field_x > left + 1, c.field == Placed::beside) << items.dump();
    }
    memory::forget();
}

// The contents pages' own spaces: 6 points after the sample, 4 above "Reset" on the Options
// page, 6 between the level list and "Modify…" on the Styles page, each on top of the toolkit's
// spacing between two items.
TEST(ContentsPage, TheSpacesAfterTheSampleAboveResetAndAboveModify) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    DialogClicks clicks(app);
    clicks.open("toc");
    const auto gap = [&](const char* upper, const char* lower) {
        const Json a = clicks.item(upper)["rect"], b = clicks.item(lower)["rect"];
        EXPECT_TRUE(a.is_array() && b.is_array()) << upper << " " << lower;
        return a.is_array() && b.is_array() ? b[1].get<float>() - (a[1].get<float>() + a[3].get<float>()) : -1.0f;
    };
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_FLOAT_EQ(gap("toc.preview", "toc.pageNumbers"), 6 + spacing);
    clicks.click("toc.options");
    ASSERT_EQ(clicks.form()["refs"], "tocOptions");
    EXPECT_FLOAT_EQ(gap("toc.tcFields", "toc.reset"), 4 + spacing);
    clicks.click("cancel");
    clicks.click("toc.modify");
    ASSERT_EQ(clicks.form()["refs"], "tocStyles");
    EXPECT_FLOAT_EQ(gap("toc.styleList", "toc.modifyStyle"), 6 + spacing);
    memory::forget();
}

// The right-margin block waits for "Include page numbers" as a whole, but with the right margin
// off only the leader choice waits: "Tab leader:" is drawn in full ink beside it.
TEST(ContentsPage, TheTabLeaderLabelWaitsOnlyForPageNumbers) {
    const ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    dialogs_refs::TocForm form = dialogs_refs::TocForm::read(app);
    struct Case {
        bool page_numbers, right_align, label_full_ink;
    };
    const Case cases[] = {{true, true, true}, {true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.page_numbers << c.right_align);
        form.pageNumbers = c.page_numbers;
        form.rightAlign = c.right_align;
        const std::vector<ImDrawVert> verts =
            drawn_vertices([&](ImDrawList*) { (void)dialogs_refs::toc_ui(app, form); });
        const Json leader = dialogs::drawn_items()["toc.leader"]["rect"];
        ASSERT_TRUE(leader.is_array());
        const float x = leader[0], y = leader[1], h = leader[3];
        // The label's glyphs: what is drawn left of the choice on its line.
        unsigned most = 0;
        for (const ImDrawVert& v : verts)
            if (v.pos.x < x && v.pos.y >= y && v.pos.y <= y + h)
                most = std::max(most, (v.col >> IM_COL32_A_SHIFT) & 0xFF);
        ASSERT_GT(most, 0u);
        EXPECT_EQ(most == 0xFF, c.label_full_ink) << most;
    }
    memory::forget();
}

// The cross-reference page leaves 4 points between its options grid and "For which item:".
TEST(CrossReferencePage, FourPointsBeforeForWhichItem) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    DialogClicks clicks(app);
    clicks.open("crossReference");
    const Json grid = clicks.item("xref_show")["rect"], label = clicks.item("xref.forWhich")["rect"];
    ASSERT_TRUE(grid.is_array() && label.is_array()) << dialogs::drawn_items().dump();
    // The grid's last row, its cell padding, then the 4 points on top of the toolkit's spacing.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_GE(label[1].get<float>() - (grid[1].get<float>() + grid[3].get<float>()), 4 + spacing);
    memory::forget();
}

}  // namespace toc_rows_test
}  // namespace quirewell::interface
