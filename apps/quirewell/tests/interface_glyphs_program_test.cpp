// The interface's own text in the window: each label is drawn from the glyph atlas as the letters'
// shapes, ink with room between the letters, never as solid boxes or as nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace interface_glyphs_program_test {

using namespace quirewell::testing;

// The columns of a box that hold ink, as runs of neighbouring columns, and the share of its
// pixels that are ink.
struct Ink {
    int runs = 0;
    double share = 0;
};

Ink ink_in(const Picture& pic, int x0, int y0, int x1, int y1) {
    Ink out;
    int inked = 0, pixels = 0;
    bool in_run = false;
    for (int x = x0; x < x1; ++x) {
        bool any = false;
        for (int y = y0; y < y1; ++y) {
            ++pixels;
            if (pic.ink(x, y, 450)) {
                ++inked;
                any = true;
            }
        }
        if (any && !in_run) ++out.runs;
        in_run = any;
    }
    out.share = pixels > 0 ? double(inked) / pixels : 0;
    return out;
}

// The labels of the Home tab's small buttons, each right of its icon: a few letters apart from
// one another, and far less ink than the box they stand in.
TEST(InterfaceGlyphsProgram, RibbonLabelsAreDrawnAsLetterShapes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    frames(p, 4);
    const Json ribbon = inspect_now(p)["ribbon"];
    Shots shots("interface-glyphs");
    const auto pic = shots.take(p, "window");
    ASSERT_TRUE(pic);
    int checked = 0;
    for (const char* label : {"Copy", "Format Painter", "Replace"}) {
        const Json* found = nullptr;
        for (const Json& c : ribbon["controls"])
            if (c.value("label", "") == label && c.value("kind", "") == "small") found = &c;
        ASSERT_NE(found, nullptr) << label;
        const Json& r = (*found)["rect"];
        const int x = int(r[0].get<double>()), y = int(r[1].get<double>());
        const int w = int(r[2].get<double>()), h = int(r[3].get<double>());
        // The label follows a square icon as tall as the button.
        const Ink ink = ink_in(*pic, x + h, y, x + w, y + h);
        EXPECT_GE(ink.runs, 3) << label;
        EXPECT_GT(ink.share, 0.02) << label;
        EXPECT_LT(ink.share, 0.4) << label;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

}  // namespace interface_glyphs_program_test
