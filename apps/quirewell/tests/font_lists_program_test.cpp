// The real program under a display: the lists of the font boxes (the Home tab's and the Font
// dialog's) show each family's name in its own face, one entry every 24 points or so, and once
// the list has filled in over a few frames it stays as it is.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace font_lists_program_test {

using namespace quirewell::testing;

void click(Program& p, float x, float y) { ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true); }

// The rows of a list under (x, y): where dark ink begins, each row's first inked line, in the
// screenshot's pixels, looking `width` pixels across.
std::vector<int> inked_rows(const Picture& pic, int x, int y, int width, int height) {
    std::vector<int> rows;
    bool inside = false;
    for (int yy = y; yy < std::min(pic.height, y + height); ++yy) {
        bool ink = false;
        for (int xx = x; xx < std::min(pic.width, x + width) && !ink; ++xx) {
            const uint32_t c = pic.at(xx, yy);
            const int r = int(c >> 24), g = int((c >> 16) & 255), b = int((c >> 8) & 255);
            ink = r < 100 && g < 100 && b < 100;
        }
        if (ink && !inside) rows.push_back(yy);
        inside = ink;
    }
    return rows;
}

TEST(FontListsProgram, TheFontBoxesListsShowNamesInTheirFaces) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("font-lists");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Home"}})["ok"], true);
    frames(p, 3);
    const Json ui = inspect_after_frame(p);
    Json font;
    for (const Json& c : ui["ribbon"]["controls"])
        if (c["id"] == "font") font = c;
    ASSERT_TRUE(font.is_object()) << ui["ribbon"].dump();
    const auto& rc = font["rect"];
    const float x = rc[0].get<float>(), y = rc[1].get<float>(), w = rc[2].get<float>(), h = rc[3].get<float>();
    // The drop-down button at the box's right end opens the whole list under the box.
    click(p, x + w - 6, y + h / 2);
    frames(p, 6);
    auto first = shots.take(p, "home-list");
    ASSERT_TRUE(first);
    frames(p, 4);
    auto later = shots.take(p, "home-list-later");
    ASSERT_TRUE(later);
    shots.keep("font-lists-", {"home-list"});
    const std::vector<int> rows = inked_rows(*later, int(x), int(y + h) + 4, 200, 400);
    ASSERT_GE(rows.size(), 8u) << "names under the box";
    for (std::size_t i = 2; i + 1 < rows.size() && i < 8; ++i)
        EXPECT_NEAR(rows[i + 1] - rows[i], rows[i] - rows[i - 1], 8) << "one entry a row of a fixed pitch";
    EXPECT_EQ(inked_rows(*first, int(x), int(y + h) + 4, 200, 400), rows) << "filled in: nothing changes";
    p.call("ui.key", {{"key", "Escape"}});
    frames(p);

    // The Font dialog's font box (its drop-down button is the item): its list under it, drawn the same way.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "font"}})["ok"], true);
    const Json d = inspect_now(p);
    const Json box = d["dialogItems"]["font"]["rect"];
    ASSERT_TRUE(box.is_array()) << d["dialogItems"].dump();
    const float bx = box[0].get<float>(), by = box[1].get<float>(), bw = box[2].get<float>(), bh = box[3].get<float>();
    click(p, bx + bw - 6, by + bh / 2);
    frames(p, 6);
    auto dialog = shots.take(p, "dialog-list");
    ASSERT_TRUE(dialog);
    shots.keep("font-lists-", {"dialog-list"});
    EXPECT_GE(inked_rows(*dialog, int(bx + bw) - 220, int(by + bh) + 4, 200, 300).size(), 6u) << "names under the box";
}

// The Paste button is named by its tooltip, the chord as the Mac writes it; hovering it shows
// that tooltip under the pointer.
TEST(FontListsProgram, ThePasteButtonsTooltipNamesItsChord) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("paste-tip");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Home"}})["ok"], true);
    frames(p, 3);
    Json paste;
    const Json drawn = inspect_after_frame(p);
    for (const Json& c : drawn["ribbon"]["controls"])
        if (c["id"] == "edit.paste") paste = c;
    ASSERT_TRUE(paste.is_object()) << drawn["ribbon"].dump();
    EXPECT_EQ(paste["label"], "Paste (\u2318V)");
    const auto& r = paste["rect"];
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    const auto away = shots.take(p, "away");
    ASSERT_TRUE(away);
    ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(p.call("ui.move", {{"x", x + 1}, {"y", y + 1}})["ok"], true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    frames(p, 3);
    const auto shot = shots.take(p, "tip");
    ASSERT_TRUE(shot);
    shots.keep("paste-", {"tip"});
    // The tooltip: right of and below the pointer the picture changes, where the pointer away
    // left the buttons beside Paste as they were.
    int changed = 0;
    for (int yy = int(y) + 4; yy < int(y) + 24; ++yy)
        for (int xx = int(x) + 14; xx < int(x) + 70; ++xx) changed += shot->at(xx, yy) != away->at(xx, yy);
    EXPECT_GT(changed, 300) << "a tooltip under the pointer";
}

}  // namespace font_lists_program_test
