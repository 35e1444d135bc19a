#include "layout/para/bidi.hpp"

#include <gtest/gtest.h>

namespace quirewell::layout::para {
namespace {

TEST(VisualOrder, ReversesOddRuns) {
    struct Case {
        std::vector<std::uint8_t> levels;
        std::vector<std::size_t> want;
    } cases[] = {{{0, 0, 0}, {0, 1, 2}},
                 {{1, 1, 1}, {2, 1, 0}},
                 {{0, 1, 1, 0}, {0, 2, 1, 3}},
                 {{1, 2, 2, 1}, {3, 1, 2, 0}},
                 {{}, {}}};
    for (const Case& c : cases) EXPECT_EQ(visual_order(c.levels), c.want);
}

}  // namespace
}  // namespace quirewell::layout::para
