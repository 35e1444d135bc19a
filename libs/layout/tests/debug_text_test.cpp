// The debug text of a paragraph's display-equation entries in its compact and multi-line forms,
// nested in the list of entries, with integers in decimal or hexadecimal.
#include <gtest/gtest.h>

#include "layout/para/debug.hpp"

namespace quirewell::layout::para {
namespace detail {
// Declared here so that the tests can call it directly; signature and namespace must match the
// definition, or the test program fails to link.
std::string_view debug_name(doc::math::MathJc jc);
}  // namespace detail

namespace {

using detail::debug_name;

using doc::math::MathJc;
using Ints = DebugOptions::Ints;

TEST(DebugText, JustificationsAreNamedWithACapitalInitial) {
    EXPECT_EQ(debug_name(MathJc::centerGroup), "CenterGroup");
    EXPECT_EQ(debug_name(MathJc::center), "Center");
    EXPECT_EQ(debug_name(MathJc::left), "Left");
    EXPECT_EQ(debug_name(MathJc::right), "Right");
}

TEST(DebugText, DisplayEntriesInEachForm) {
    struct Case {
        DisplayEntry entry;
        DebugOptions options;
        const char* text;
    };
    // The indent applies to the lines after the first, since the opening bracket goes wherever the
    // caller's text stands: with indent 8 the fields get 8 + 4 = 12 spaces and the closing bracket
    // 8. Hexadecimal has neither prefix nor padding, so 26 gives 1a. The SIZE_MAX text holds only
    // where size_t has 64 bits.
    const Case cases[] = {
        {{0, MathJc::centerGroup}, {}, "(0, CenterGroup)"},
        {{12, MathJc::right}, {.multiline = true}, "(\n    12,\n    Right,\n)"},
        {{12, MathJc::right}, {.multiline = true, .indent = 8}, "(\n            12,\n            Right,\n        )"},
        {{255, MathJc::left}, {.ints = Ints::lowerHex}, "(ff, Left)"},
        {{255, MathJc::left}, {.ints = Ints::upperHex}, "(FF, Left)"},
        {{26, MathJc::center}, {.multiline = true, .ints = Ints::lowerHex}, "(\n    1a,\n    Center,\n)"},
        {{SIZE_MAX, MathJc::center}, {}, "(18446744073709551615, Center)"},
    };
    for (const Case& c : cases) EXPECT_EQ(debug_text(c.entry, c.options), c.text);
}

TEST(DebugText, AListOfEntriesIndentsTheEntriesItHolds) {
    const std::vector<DisplayEntry> displays{{0, MathJc::centerGroup}, {3, MathJc::left}};
    EXPECT_EQ(debug_text(displays), "[(0, CenterGroup), (3, Left)]");
    // Each entry is written one level in, at 4 spaces, which puts its fields at 8; the last entry
    // and the last field also take a comma.
    EXPECT_EQ(debug_text(displays, {.multiline = true}),
              "[\n"
              "    (\n"
              "        0,\n"
              "        CenterGroup,\n"
              "    ),\n"
              "    (\n"
              "        3,\n"
              "        Left,\n"
              "    ),\n"
              "]");
    EXPECT_EQ(debug_text(std::vector<DisplayEntry>{}), "[]");
    // An empty list stays on one line even in the multi-line form.
    EXPECT_EQ(debug_text(std::vector<DisplayEntry>{}, {.multiline = true}), "[]");
}

}  // namespace
}  // namespace quirewell::layout::para
