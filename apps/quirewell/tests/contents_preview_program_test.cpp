// The real program under a display: the Table of Contents dialog's preview sheet as the
// screenshot shows it, outlined in the strong border grey, with grey leader dots between the
// entries and their page numbers at the right margin until the right margin is switched off.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace contents_preview_program {

using namespace quirewell::testing;

bool near(uint32_t c, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Pixels of the leader grey (90, 90, 90 drawn at a small size: a mid grey) in a band of the sheet.
int leader_pixels(const Picture& pic, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = pic.at(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (r == g && g == b && r >= 70 && r <= 200) ++n;
        }
    return n;
}

TEST(ContentsPreviewProgram, TheSheetIsOutlinedAndItsLeadersFollowTheRightMargin) {
    Program p;
    Shots shots("contents-preview");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "toc"}})["result"]["dialog"], "toc");
    const Json ui = inspect_now(p);
    const Json r = ui["dialogItems"]["toc.preview"]["rect"];
    ASSERT_TRUE(r.is_array()) << ui["dialogItems"].dump();
    const int x = static_cast<int>(r[0].get<double>()), y = static_cast<int>(r[1].get<double>());
    const int w = static_cast<int>(r[2].get<double>()), h = static_cast<int>(r[3].get<double>());
    EXPECT_EQ(w, 260);
    EXPECT_EQ(h, 3 * 17 + 10);  // three levels by default
    const auto shot = shots.take(p, "toc");
    ASSERT_TRUE(shot);
    // The left edge, halfway down: the strong border grey (C8C8C8), not the faint one (E1E1E1).
    bool outlined = false;
    for (int dx = -1; dx <= 1; ++dx) outlined = outlined || near(shot->at(x + dx, y + h / 2), 0xC8C8C8, 12);
    EXPECT_TRUE(outlined) << std::hex << shot->at(x, y + h / 2);
    EXPECT_EQ(shot->at(x + 4, y + h / 2), 0xFFFFFFu);
    // Leader dots in the first row, between the entry and the number at the right margin.
    const int row0 = y + 5, row1 = y + 5 + 17;
    EXPECT_GT(leader_pixels(*shot, x + 100, x + w - 30, row0, row1), 10);

    click_dialog_item(p, "toc.rightAlign");
    EXPECT_EQ(dialog_now(p)["rightAlign"], false);
    const auto plain = shots.take(p, "toc-no-right-margin");
    ASSERT_TRUE(plain);
    EXPECT_EQ(leader_pixels(*plain, x + 100, x + w - 30, row0, row1), 0);
    // The page number follows the entry: nothing is drawn at the right margin any more.
    for (int yy = row0; yy < row1; ++yy)
        for (int xx = x + w - 30; xx < x + w - 4; ++xx) ASSERT_EQ(plain->at(xx, yy), 0xFFFFFFu) << xx << "," << yy;
    shots.keep("contents-preview-", {"toc", "toc-no-right-margin"});
}

}  // namespace contents_preview_program
