// The Quick Access Toolbar in the real program: its buttons where their key tips show them, the
// Undo button and its history arrow, and the Customize menu, which opens and closes on its
// button, ticks the commands on the toolbar, puts a command on or takes it off while staying
// open, and sends More Commands… to the toolbar page of the customisation dialog.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace quick_access_program_test {

using namespace quirewell::testing;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// The toolbar's buttons by their key-tip codes "1", "2", … as the badges show them.
std::vector<Box> toolbar_buttons(Program& p) {
    pages_hold_keys(p);
    EXPECT_EQ(p.call("ui.key", {{"key", "F10"}})["ok"], true);
    Json k;
    until([&] {
        k = inspect_after_frame(p)["keytips"];
        return k["phase"] == "tabs";
    });
    std::vector<std::pair<std::string, Box>> found;
    for (const Json& b : k["badges"]) {
        const std::string code = b["code"];
        if (!code.empty() && code.front() >= '1' && code.front() <= '9')
            found.push_back({code, {b["rect"][0], b["rect"][1], b["rect"][2], b["rect"][3]}});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    std::vector<Box> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

Json qat(Program& p) { return inspect_now(p)["ribbon"]["qat"]; }

// The runs of rows, top to bottom, whose colour in the column x differs from the colour at y0:
// (first row, number of rows).
// Whether the pixel is of a tinted fill (a selected row's), not grey (the menu's outline or the
// shadow it casts on the page below).
bool tinted(const Picture& pic, int x, int y) {
    const uint32_t c = pic.at(x, y);
    return (c & 0xFF) > ((c >> 16) & 0xFF) + 8;
}

std::vector<std::pair<int, int>> runs_below(const Picture& pic, int x, int y0, int y1) {
    const uint32_t ground = pic.at(x, y0);
    std::vector<std::pair<int, int>> runs;
    for (int y = y0; y < std::min(y1, pic.height); ++y) {
        if (pic.at(x, y) == ground) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == y)
            ++runs.back().second;
        else
            runs.push_back({y, 1});
    }
    return runs;
}

TEST(QuickAccessProgram, ButtonsHistoryArrowAndTheCustomizeMenu) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("quick-access");
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    frames(p);
    ASSERT_EQ(qat(p), (Json::array({"file.save", "edit.undo", "edit.redo"})));

    // Save, Undo and its 12-point arrow, Redo.
    const std::vector<Box> buttons = toolbar_buttons(p);
    ASSERT_EQ(buttons.size(), 3u);
    const Box save = buttons[0], undo = buttons[1], redo = buttons[2];
    EXPECT_EQ(save.w, 26);
    EXPECT_EQ(save.h, 24);
    EXPECT_EQ(undo.x, save.x + 26);
    EXPECT_EQ(redo.x, undo.x + 26 + 12) << "the history arrow lies between Undo and Redo";
    const Box arrow{undo.x + 26, undo.y, 12, 24};
    const Box more{redo.x + 26, redo.y, 26, 24};
    auto click = [&](float x, float y) {
        ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
        frames(p);
    };

    // With an empty history the arrow opens nothing; after typing it lists the step, and the
    // Undo button undoes it.
    const auto before = shots.take(p, "empty-history");
    ASSERT_TRUE(before);
    const float scale = float(before->width) / inspect_now(p)["window"][0].get<float>();
    auto same_below = [&](const Picture& a, const Picture& b, const Box& under) {
        // Below where the button's hover text shows.
        for (int y = int((under.y + under.h + 24) * scale); y < int((under.y + under.h + 90) * scale); ++y)
            for (int x = int(under.x * scale); x < int((under.x + 160) * scale); ++x)
                if (a.at(x, y) != b.at(x, y)) return false;
        return true;
    };
    click(arrow.cx(), arrow.cy());
    const auto inert = shots.take(p, "arrow-inert");
    ASSERT_TRUE(inert);
    EXPECT_TRUE(same_below(*before, *inert, arrow)) << "no history list opens";
    ASSERT_EQ(run(p, "text.insert", {{"text", "Typed"}})["ok"], true);
    frames(p);
    click(arrow.cx(), arrow.cy());
    const auto listed = shots.take(p, "arrow-list");
    ASSERT_TRUE(listed);
    EXPECT_FALSE(same_below(*before, *listed, arrow)) << "the history list opens under the arrow";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    click(undo.cx(), undo.cy());
    EXPECT_EQ(p.call("document.text")["result"]["text"], "");
    click(redo.cx(), redo.cy());
    EXPECT_EQ(p.call("document.text")["result"]["text"], "Typed");

    // The Customize menu: its button opens it and closes it again.
    const auto closed = shots.take(p, "menu-closed");
    ASSERT_TRUE(closed);
    click(more.cx(), more.cy());
    const auto open = shots.take(p, "menu-open");
    ASSERT_TRUE(open);
    EXPECT_FALSE(same_below(*closed, *open, more)) << "the menu opens";
    click(more.cx(), more.cy());
    const auto shut = shots.take(p, "menu-shut");
    ASSERT_TRUE(shut);
    EXPECT_TRUE(same_below(*closed, *shut, more)) << "a second click closes it";

    // Its rows: the ticked ones (Save, then Undo and Redo together) are drawn selected.
    click(more.cx(), more.cy());
    const auto menu = shots.take(p, "menu");
    ASSERT_TRUE(menu);
    const int column = int((more.x + 215) * scale);  // right of the heading's text
    const auto runs = runs_below(*menu, column, int((more.y + more.h / 2 + 4) * scale), int((more.y + 300) * scale));
    std::vector<std::pair<int, int>> rows;
    for (const auto& r : runs)
        if (r.second >= 8 && tinted(*menu, column, r.first + r.second / 2)) rows.push_back(r);
    ASSERT_EQ(rows.size(), 2u) << "Save, then Undo and Redo";
    // A row is the text's height and the 4 points of spacing under it, laid out on whole points.
    const float text_size = inspect_now(p)["theme"]["textSize"].get<float>();
    ASSERT_GT(text_size, 0);
    const float pitch = std::floor(text_size + 4);
    EXPECT_NEAR(float(rows[0].second) / scale, pitch, 1.5f) << "one row";
    EXPECT_NEAR(float(rows[1].second) / scale, 2 * pitch, 1.5f) << "two rows";
    const float save_row = (float(rows[0].first) + float(rows[0].second) / 2) / scale;
    EXPECT_NEAR((float(rows[1].first) - float(rows[0].first)) / scale, 2 * pitch, 1.5f) << "Print between them";
    auto row = [&](int index) { return save_row + float(index - 2) * pitch; };  // New is row 0

    click(more.x + 60, row(0));
    EXPECT_EQ(qat(p), (Json::array({"file.save", "edit.undo", "edit.redo", "file.new"})));
    click(more.x + 60, row(4));
    EXPECT_EQ(qat(p), (Json::array({"file.save", "edit.redo", "file.new"}))) << "the menu stayed open";
    ASSERT_EQ(p.call("ui.move", {{"x", more.x + 600}, {"y", more.y + 400}})["ok"], true);
    frames(p);
    const auto changed = shots.take(p, "menu-changed");
    ASSERT_TRUE(changed);
    std::vector<std::pair<int, int>> now;
    for (const auto& r :
         runs_below(*changed, column, int((more.y + more.h / 2 + 4) * scale), int((more.y + 300) * scale)))
        if (r.second >= 8 && tinted(*changed, column, r.first + r.second / 2)) now.push_back(r);
    ASSERT_EQ(now.size(), 3u) << "New, Save and Redo";
    EXPECT_NEAR(float(now[1].first - now[0].first) / scale, 2 * pitch, 1.5f);
    EXPECT_NEAR(float(now[2].first - now[1].first) / scale, 3 * pitch, 1.5f) << "Print and Undo between them";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);

    // Without Undo there is no history arrow: Redo follows Save directly.
    const std::vector<Box> three = toolbar_buttons(p);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].x, three[0].x + 26);
    EXPECT_EQ(three[2].x, three[0].x + 52);

    // More Commands… opens the customisation dialog on its toolbar page and closes the menu.
    const Box more_now{three[2].x + 26, three[2].y, 26, 24};
    click(more_now.cx(), more_now.cy());
    const auto last = shots.take(p, "menu-last");
    ASSERT_TRUE(last);
    const auto lines = runs_below(*last, column - int(26 * scale), int((more_now.y + more_now.h / 2 + 4) * scale),
                                  int((more_now.y + 300) * scale));
    std::vector<int> separators;  // the two separators, then the menu's border
    for (const auto& r : lines)
        if (r.second <= 2) separators.push_back(r.first);
    ASSERT_GE(separators.size(), 2u);
    click(more_now.x + 60, float(separators[1]) / scale + pitch / 2 + 2);
    EXPECT_TRUE(until([&] {
        const Json d = inspect_now(p)["dialog"];
        return d.is_object() && d.value("dialog", std::string()) == "customizeRibbon";
    })) << inspect_now(p)["dialog"];
    EXPECT_EQ(inspect_now(p)["dialog"]["form"]["page"], "quickAccess");
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.move", {{"x", more.x + 600}, {"y", more.y + 400}})["ok"], true);
    frames(p);
    const auto after = shots.take(p, "after-more-commands");
    ASSERT_TRUE(after);
    EXPECT_EQ(inspect_now(p)["dialog"], nullptr);
    EXPECT_TRUE(same_below(*closed, *after, more_now)) << "the menu closed with the dialog's opening";
}

// The Customize menu's titles line up in every language and interface size: an entry's title
// stands where it stood once its check mark shows, and a shown mark stands where the other
// entries' marks do (the mark of an entry not on the toolbar is there, fully transparent).
TEST(QuickAccessProgram, TheMenusTitlesStandBehindTheirMarksWhetherShownOrNot) {
    REQUIRE_DISPLAY();
    const std::vector<std::pair<const char*, int>> cases = {{"en", 100}, {"ja", 125}, {"ru", 150}};
    for (const auto& [language, percent] : cases) {
        SCOPED_TRACE(std::string(language) + " " + std::to_string(percent));
        START_ALONE(own);
        Program& p = own.program;
        Shots shots(std::string("quick-access-marks-") + language);
        ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        ASSERT_EQ(p.call("ui.interfaceSize", {{"percent", percent}})["ok"], true);
        frames(p);
        const std::vector<Box> buttons = toolbar_buttons(p);
        ASSERT_EQ(buttons.size(), 3u);
        const Box more{buttons[2].x + 26, buttons[2].y, 26, 24};
        auto click = [&](float x, float y) {
            ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
            frames(p);
        };
        auto away = [&](const std::string& name) {
            EXPECT_EQ(p.call("ui.move", {{"x", more.x + 600}, {"y", more.y + 400}})["ok"], true);
            frames(p);
            return shots.take(p, name);
        };
        click(more.cx(), more.cy());
        const auto before = away("before");
        ASSERT_TRUE(before);
        const float scale = float(before->width) / inspect_now(p)["window"][0].get<float>();
        const int column = int((more.x + 215) * scale);
        std::vector<std::pair<int, int>> rows;  // Save, then Undo and Redo
        for (const auto& r :
             runs_below(*before, column, int((more.y + more.h / 2 + 4) * scale), int((more.y + 400) * scale)))
            if (r.second >= 8 && tinted(*before, column, r.first + r.second / 2)) rows.push_back(r);
        ASSERT_EQ(rows.size(), 2u);
        const float pitch = float(rows[0].second) / scale;
        const float save_row = (float(rows[0].first) + float(rows[0].second) / 2) / scale;
        auto ink = [&](const Picture& pic, float y) {
            auto sum = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
            std::pair<int, int> span{-1, -1};
            for (int py = int((y - pitch / 2 + 2) * scale); py < int((y + pitch / 2 - 2) * scale); ++py) {
                const int ground = sum(pic.at(column, py));
                for (int px = int((more.x + 20) * scale); px < column; ++px) {
                    if (ground - sum(pic.at(px, py)) < 60) continue;
                    if (span.first < 0 || px < span.first) span.first = px;
                    span.second = std::max(span.second, px);
                }
            }
            return span;
        };
        const float new_row = save_row - 2 * pitch;
        const auto save_ink = ink(*before, save_row), unticked = ink(*before, new_row);
        ASSERT_GE(save_ink.first, 0);
        ASSERT_GE(unticked.first, 0);
        click(more.x + 60, new_row);
        ASSERT_EQ(inspect_now(p)["ribbon"]["qat"].size(), 4u) << "New is on the toolbar";
        const auto after = away("after");
        ASSERT_TRUE(after);
        const auto ticked = ink(*after, new_row);
        EXPECT_GT(unticked.first, save_ink.first + int(4 * scale)) << "no mark shows before an entry not on it";
        EXPECT_NEAR(ticked.first, save_ink.first, 1) << "New's mark stands where Save's does";
        EXPECT_NEAR(ticked.second, unticked.second, 1) << "New's title did not move";
    }
}

// The Undo history: 210 points wide, the hovered row and the newer ones above it in the
// selection's fill, and at most 360 points of rows (18), the older ones behind a scroll bar.
TEST(QuickAccessProgram, TheUndoHistoryIsANarrowScrollingList) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("undo-history");
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    // 25 steps: each paragraph typed and each new paragraph is one.
    for (int i = 0; i < 13; ++i) {
        ASSERT_EQ(run(p, "text.insert", {{"text", "Line " + std::to_string(i)}})["ok"], true);
        ASSERT_EQ(run(p, "text.newParagraph")["ok"], true);
    }
    frames(p);
    const std::vector<Box> buttons = toolbar_buttons(p);
    ASSERT_EQ(buttons.size(), 3u);
    const Box undo = buttons[1];
    ASSERT_EQ(p.call("ui.click", {{"x", undo.x + 26 + 6}, {"y", undo.cy()}})["ok"], true);
    frames(p);
    // The list opens under the history arrow, its rows inside the pop-up's 6-point margin.
    const float left = undo.x + 26 + 6, top = undo.y + 24 + 6;
    ASSERT_EQ(p.call("ui.move", {{"x", left + 40}, {"y", top + 10}})["ok"], true);
    frames(p);
    const auto hovered = shots.take(p, "first-row");
    ASSERT_TRUE(hovered);
    const float scale = float(hovered->width) / inspect_now(p)["window"][0].get<float>();
    const int row_y = int((top + 2) * scale);  // above the row's text
    // The selection (accent at alpha 72) over the white pop-up.
    auto marked = [](uint32_t c) {
        auto near = [](uint32_t a, uint32_t b) { return a + 3 >= b && a <= b + 3; };
        return near((c >> 16) & 0xFF, 0xC8) && near((c >> 8) & 0xFF, 0xD1) && near(c & 0xFF, 0xF5);
    };
    EXPECT_TRUE(marked(hovered->at(int((left + 3) * scale), row_y)))
        << std::hex << hovered->at(int((left + 3) * scale), row_y);
    EXPECT_FALSE(marked(hovered->at(int((undo.x + 10) * scale), row_y))) << "nothing of it under the Undo button";
    int run_end = int((left + 3) * scale);
    while (run_end < hovered->width && marked(hovered->at(run_end, row_y))) ++run_end;
    // As wide as the list, less its scroll bar.
    const float run = float(run_end) / scale - left;
    EXPECT_LE(run, 211) << "the list is 210 points wide";
    EXPECT_GE(run, 180);

    // Where a 19th row would lie there is none: hovering there marks no row.
    ASSERT_EQ(p.call("ui.move", {{"x", left + 40}, {"y", top + 18 * 20 + 10}})["ok"], true);
    frames(p);
    const auto below = shots.take(p, "below-the-rows");
    ASSERT_TRUE(below);
    EXPECT_FALSE(marked(below->at(int((left + 3) * scale), row_y))) << "18 rows show, the rest scroll";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
}

}  // namespace quick_access_program_test
