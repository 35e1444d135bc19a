// The title bar's height, item height and margins with and without a system title bar under the
// window's content, and the form the start-up log gives the measured system bar.
#include <gtest/gtest.h>

#include <cmath>

#include "interface/chrome/title_bar_geometry_internal.hpp"

namespace quirewell::interface::chrome {
namespace {

// Feeds a table of modes and measured bars through title_bar_geometry and compares the heights and
// four margins it returns, then checks the text that debug_form makes of a bar. An unmeasured bar
// is a default MacTitleBar, which carries 28 and 70.
TEST(TitleBarGeometry, TheSystemBarSetsHeightAndLeftMarginOnlyInTheNativeMode) {
    struct Case {
        const char* what;
        bool native;
        MacTitleBar bar;
        float height, item, left;
    };
    // In the native mode the expected left margin is the measured one cut to a whole number and
    // held to -128 to 127: 127.9 gives 127, 300 gives 127, -500.7 gives -128, -3.9 gives -3. The
    // height keeps its fraction, as 31.5 shows.
    const Case cases[] = {
        {"native, not measured", true, MacTitleBar{}, 28, 22, 70},
        {"native, measured", true, MacTitleBar{31.5f, 127.9f}, 31.5f, 22, 127},
        {"native, past a signed byte", true, MacTitleBar{28, 300}, 28, 22, 127},
        {"native, far left", true, MacTitleBar{28, -500.7f}, 28, 22, -128},
        {"native, negative truncated toward zero", true, MacTitleBar{28, -3.9f}, 28, 22, -3},
        {"native, not a number", true, MacTitleBar{28, std::nanf("")}, 28, 22, 0},
        {"own bar", false, MacTitleBar{}, 38, 26, 8},
        {"own bar, whatever was measured", false, MacTitleBar{50, 120}, 38, 26, 8},
    };
    for (const Case& c : cases) {
        const TitleBarGeometry g = title_bar_geometry(c.native, c.bar);
        EXPECT_EQ(g.bar_height, c.height) << c.what;
        EXPECT_EQ(g.item_height, c.item) << c.what;
        EXPECT_EQ(g.left, c.left) << c.what;
        EXPECT_EQ(g.right, 10) << c.what;
        EXPECT_EQ(g.top, 0) << c.what;
        EXPECT_EQ(g.bottom, 0) << c.what;
    }
}

TEST(TitleBarGeometry, DebugFormWritesEachFloatWithADecimal) {
    EXPECT_EQ(debug_form(MacTitleBar{}), "MacTitleBar { height: 28.0, content_left: 70.0 }");
    EXPECT_EQ(debug_form(MacTitleBar{27.5f, 127.9f}), "MacTitleBar { height: 27.5, content_left: 127.9 }");
    // A negative zero keeps its sign in the text.
    EXPECT_EQ(debug_form(MacTitleBar{-0.0f, 100}), "MacTitleBar { height: -0.0, content_left: 100.0 }");
}

}  // namespace
}  // namespace quirewell::interface::chrome
