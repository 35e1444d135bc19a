// The real program under a display: the Define New Multilevel List dialog's preview box as the
// screenshot shows it, white in both themes, outlined just inside its edge in the strong border
// grey of the theme in force.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace list_preview_program {

using namespace quirewell::testing;

bool near(uint32_t c, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST(ListPreviewProgram, ThePreviewBoxIsOutlinedInsideItsEdgeInTheStrongBorderGrey) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("list-preview");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha\nBeta"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "defineList"}})["result"], (Json{{"dialog", "defineList"}}));
    struct Case {
        const char* theme;
        uint32_t border;
    };
    for (const Case c : {Case{"light", 0xC8C8C8}, Case{"dark", 0x555555}}) {
        SCOPED_TRACE(c.theme);
        ASSERT_EQ(p.call("ui.theme", {{"value", c.theme}})["ok"], true);
        frames(p, 4);
        const Json ui = inspect_now(p);
        const Json r = ui["dialogItems"]["mll_preview"]["rect"];
        ASSERT_TRUE(r.is_array()) << ui["dialogItems"].dump();
        const int x = static_cast<int>(r[0].get<double>()), y = static_cast<int>(r[1].get<double>());
        const int w = static_cast<int>(r[2].get<double>()), h = static_cast<int>(r[3].get<double>());
        ASSERT_EQ(w, 300);
        ASSERT_EQ(h, 179);
        const auto shot = shots.take(p, c.theme);
        ASSERT_TRUE(shot);
        // The outermost pixels of the box, halfway along each side, are the border line.
        for (const auto& [px, py] : {std::pair{x, y + h / 2}, std::pair{x + w - 1, y + h / 2}, std::pair{x + w / 2, y},
                                     std::pair{x + w / 2, y + h - 1}})
            EXPECT_TRUE(near(shot->at(px, py), c.border, 8))
                << std::hex << shot->at(px, py) << " at " << std::dec << px << "," << py;
        // Just inside the line the box is white.
        EXPECT_EQ(shot->at(x + 2, y + h / 2), 0xFFFFFFu);
        EXPECT_EQ(shot->at(x + w - 3, y + h / 2), 0xFFFFFFu);
    }
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    shots.keep("list-preview-", {"light", "dark"});
}

}  // namespace list_preview_program
