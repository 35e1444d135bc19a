// The shadows under the program's windows: a dialog casts its shadow on the page below and
// beside it, and a ribbon menu its smaller one on the document area, in both themes; away from
// the windows the page and the area keep their own colours.
#include <string>

#include <gtest/gtest.h>

#include "program_driver.hpp"
#include "screenshot.hpp"
#include "window_shots.hpp"

namespace quirewell::testing {
namespace window_shadows_program_test {

// The sum of a pixel's three channels: the lower, the darker.
int lightness(const Picture& pic, int x, int y) {
    const uint32_t c = pic.at(x, y);
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

TEST(WindowShadowsProgram, ADialogAndAMenuShadeWhatLiesBelowThem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("window-shadows");
    struct Case {
        const char* theme;
        uint32_t workspace;
        int menu_step;  // how much darker, at least, the shadow makes the document area there
    };
    for (const Case& c : {Case{"light", 0xE6E6E6, 15}, Case{"dark", 0x141414, 6}}) {
        SCOPED_TRACE(c.theme);
        ASSERT_EQ(p.call("ui.theme", {{"value", c.theme}})["ok"], true);
        ASSERT_EQ(open_dialog_by_name(p, "link"), (Json{{"dialog", "link"}}));
        const Json box = inspect_now(p)["dialogRect"];
        ASSERT_TRUE(box.is_array());
        const int x = box[0].get<int>(), y = box[1].get<int>(), w = box[2].get<int>(), h = box[3].get<int>();
        const auto dialog = shots.take(p, std::string(c.theme) + "-dialog");
        ASSERT_TRUE(dialog);
        // Below the dialog, 6 points under its edge, the page is shaded; 40 points under, past
        // the shadow, it is the white page. Beside its right edge likewise.
        const int cx = x + w / 2, cy = y + h / 2, bottom = y + h, right = x + w;
        EXPECT_EQ(dialog->at(cx, bottom + 40), 0xFFFFFFu) << "the page past the shadow";
        EXPECT_EQ(dialog->at(right + 40, cy), 0xFFFFFFu);
        EXPECT_LT(lightness(*dialog, cx, bottom + 6), 3 * 255 - 40) << "under the bottom edge";
        EXPECT_LT(lightness(*dialog, cx, bottom + 6), lightness(*dialog, cx, bottom + 16)) << "fading downwards";
        EXPECT_LT(lightness(*dialog, right + 4, cy), 3 * 255 - 20) << "beside the right edge";
        // Offset downwards: the page just above the dialog is hardly touched.
        EXPECT_GT(lightness(*dialog, cx, y - 4), lightness(*dialog, cx, bottom + 4));
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        frames(p, 2);

        // The Paste menu casts its shadow on the document area under it.
        Json paste;
        const Json ribbon = inspect_now(p)["ribbon"];
        for (const Json& control : ribbon["controls"])
            if (control["id"] == "edit.paste") paste = control;
        ASSERT_TRUE(paste.is_object());
        const Json r = paste["rect"];
        ASSERT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                      {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
                  true);
        frames(p, 3);
        const Json menu = inspect_now(p)["menu"];
        ASSERT_TRUE(menu.is_object());
        const Json last = menu["items"].back()["rect"];
        // The menu's edge is its margin of 6 points below the last item.
        const int mx = last[0].get<int>() + last[2].get<int>() / 2;
        const int menu_bottom = last[1].get<int>() + last[3].get<int>() + 6;
        const auto shown = shots.take(p, std::string(c.theme) + "-menu");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->at(mx, menu_bottom + 40), c.workspace) << "the document area past the shadow";
        EXPECT_LE(lightness(*shown, mx, menu_bottom + 5), lightness(*shown, mx, menu_bottom + 40) - c.menu_step)
            << "under the menu's bottom edge";
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        frames(p, 2);
    }
}

}  // namespace window_shadows_program_test
}  // namespace quirewell::testing
