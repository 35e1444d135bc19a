// The real program under a display: ribbon icons drawn by name, as the screenshot shows them.
// Names that share a picture show the same pixels; Zoom In has the vertical bar of its plus that
// Zoom Out lacks.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace ribbon_icons_program {

using namespace quirewell::testing;

// The ribbon control with the command id, as the window reports it.
Json control(const Json& ui, const std::string& id) {
    for (const Json& c : ui["ribbon"]["controls"])
        if (c["id"] == id) return c;
    return Json();
}

TEST(RibbonIconsProgram, SharedPicturesMatchAndZoomInHasItsPlus) {
    Program p;
    Shots shots("ribbon-icons");

    ASSERT_EQ(p.call("ui.tab", {{"tab", "Mailings"}})["ok"], true);
    Json ui = inspect_now(p);
    // Highlight Merge Fields and Insert Merge Field both show the merge-field box, 32 points square,
    // centred at the top of their large buttons (both an even number of points wide, so on whole
    // pixels).
    const Json a = control(ui, "mailings.highlightFields"), g = control(ui, "mailings.insertField");
    ASSERT_TRUE(a.is_object() && g.is_object()) << ui["ribbon"].dump();
    const auto mailings = shots.take(p, "mailings");
    ASSERT_TRUE(mailings);
    auto icon_at = [](const Json& c) {
        const Json r = c["rect"];
        return std::pair{static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2 - 16),
                         static_cast<int>(r[1].get<double>() + 2)};
    };
    ASSERT_EQ(static_cast<int>(a["rect"][2].get<double>()) % 2, 0);
    ASSERT_EQ(static_cast<int>(g["rect"][2].get<double>()) % 2, 0);
    const auto [ax, ay] = icon_at(a);
    const auto [gx, gy] = icon_at(g);
    int inked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(mailings->at(ax + x, ay + y), mailings->at(gx + x, gy + y)) << x << "," << y;
            inked += mailings->ink(ax + x, ay + y, 450);
        }
    EXPECT_GT(inked, 20) << "the box is drawn";

    ASSERT_EQ(p.call("ui.tab", {{"tab", "View"}})["ok"], true);
    ui = inspect_now(p);
    const Json in = control(ui, "view.zoomIn"), out = control(ui, "view.zoomOut");
    ASSERT_TRUE(in.is_object() && out.is_object()) << ui["ribbon"].dump();
    const auto view = shots.take(p, "view");
    ASSERT_TRUE(view);
    // Both are small buttons at the same x, so their 17-point icons sit on the same pixel
    // columns: the pictures differ only in the plus's vertical bar, down the lens's middle at grid
    // x 8.5, where Zoom In is darker.
    ASSERT_EQ(in["rect"][0], out["rect"][0]);
    const double s = 17.0 / 20;
    const int x0 = static_cast<int>(in["rect"][0].get<double>() + 3.5);
    auto top = [&](const Json& c) {
        return static_cast<int>(c["rect"][1].get<double>() + c["rect"][3].get<double>() / 2 - 8.5);
    };
    const int in_y = top(in), out_y = top(out);
    const double bar_x = 3.5 + 8.5 * s;
    int differing = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            const uint32_t a = view->at(x0 + x, in_y + y), b = view->at(x0 + x, out_y + y);
            // Edges rounded a shade apart at another height are not a difference.
            if (std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF)) <= 16) continue;
            ++differing;
            EXPECT_LE(std::abs(x + 0.5 - (bar_x - 3.5)), 2.0) << x << "," << y;
            EXPECT_LT(a & 0xFF, b & 0xFF) << x << "," << y;
        }
    EXPECT_GE(differing, 3);
    shots.keep("ribbon-icons-", {"mailings", "view"});
}

}  // namespace ribbon_icons_program
