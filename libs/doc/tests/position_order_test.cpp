// The document order of positions: the body before every part, parts by id, paths element by
// element with a prefix first, then byte offsets.
#include <compare>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "doc/model/position.hpp"

namespace quirewell::doc {
namespace {

// The rows set the deciding element against the ones after it. Body, path 900, offset 5000 must
// still come before part 1, path 0, offset 0, so an order that looked at path or offset too early
// fails. In {1, 0, 0, 5} against {1, 0, 1, 0} the third element decides, and 5 against 0 is never
// reached.
TEST(PositionOrder, StoriesThenPathsThenOffsetsDecide) {
    const StoryRef body = StoryRef::Body();
    // Read as a signed 32-bit number this id would be -1 and would sort before part 7.
    const std::uint32_t top_id = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        const char* what;
        Pos lesser, greater;
    } cases[] = {
        {"a part's first offset after the body's last", {body, Path{900}, 5000}, {StoryRef::Part(1), Path{0}, 0}},
        {"part ids as numbers, not text", {StoryRef::Part(2), Path{5}, 9}, {StoryRef::Part(10), Path{0}, 0}},
        {"the largest id last, never read as signed",
         {StoryRef::Part(7), Path{0}, 0},
         {StoryRef::Part(top_id), Path{0}, 0}},
        {"a block before a later table's cell", {body, Path{0}, 40}, {body, Path{1, 0, 0, 0}, 0}},
        {"row 0 cell 0 block 5 before row 0 cell 1 block 0", {body, Path{1, 0, 0, 5}, 9}, {body, Path{1, 0, 1, 0}, 0}},
        {"a path before the longer paths it begins", {body, Path{1}, 99}, {body, Path{1, 0, 0, 0}, 0}},
        {"one paragraph by byte offset", {body, Path{3}, 4}, {body, Path{3}, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directions are asked, so an order that says less both ways fails too.
        EXPECT_LT(c.lesser, c.greater);
        EXPECT_GT(c.greater, c.lesser);
        EXPECT_NE(c.lesser, c.greater);
    }
    const Pos a{StoryRef::Part(4), Path{2, 1, 0, 3}, 6};
    const Pos same{StoryRef::Part(4), Path{2, 1, 0, 3}, 6};
    EXPECT_TRUE((a <=> same) == 0) << "equal exactly when story, path and offset are";
    EXPECT_EQ(a, (Pos{StoryRef::Part(4), Path{2, 1, 0, 3}, 6}));
}

}  // namespace
}  // namespace quirewell::doc
