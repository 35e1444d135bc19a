// The real program under a display: the template tiles of the File view's Home page, as a person
// sees them (a white page with a rounded 1-point outline) and as they answer a click on the
// caption under the page.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace file_view_tiles_program_test {

using namespace quirewell::testing;

// The Home page draws the blank document's tile first, its top left corner here. A tile's page
// is 150 by 194 points, its caption under it.
constexpr int kTileX = 240, kTileY = 76, kTileW = 150, kTileH = 194;
constexpr int kPageX = kTileX, kPageW = kTileW, kPageH = kTileH;
constexpr uint32_t kOutline = 0xC8C8C8;  // the strong border of the light theme

TEST(FileViewTilesProgram, ATileIsARoundedPageAndItsCaptionMakesTheDocument) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("file-view-tiles");
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "home"}})["ok"], true);
    frames(p, 4);
    // The thumbnails are made in the frames after the page first shows.
    ASSERT_TRUE(until([&] {
        const auto pic = shots.take(p, "home");
        return pic && pic->at(kTileX + kTileW / 2, kTileY) == kOutline;
    }));
    const auto pic = shots.take(p, "home");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->at(kTileX + kTileW / 2, kTileY + kPageH - 1), kOutline) << "the bottom edge";
    EXPECT_EQ(pic->at(kPageX, kTileY + kPageH / 2), kOutline) << "the left edge";
    EXPECT_EQ(pic->at(kPageX + kPageW - 1, kTileY + kPageH / 2), kOutline) << "the right edge";
    // Rounded by 2 points: the outline leaves the very corners.
    for (const auto& [x, y] :
         {std::pair{kPageX, kTileY}, std::pair{kPageX + kPageW - 1, kTileY}, std::pair{kPageX, kTileY + kPageH - 1},
          std::pair{kPageX + kPageW - 1, kTileY + kPageH - 1}})
        EXPECT_NE(pic->at(x, y), kOutline) << "corner " << x << "," << y;

    // Beside the caption, under the page, a click makes nothing.
    ASSERT_EQ(p.call("ui.click", {{"x", kTileX + kTileW - 3}, {"y", kTileY + kTileH + 8}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(inspect_after_frame(p)["ui"]["backstage"], true) << "a click beside the caption";

    // The caption under the page makes the document as the page does, and leaves the File view.
    // The letter is the third tile, the tiles 18 points apart; its caption "Letter" starts at
    // the tile's left edge.
    ASSERT_EQ(run(p, "document.text")["result"]["text"], "");
    const int letter_x = kTileX + 2 * (kTileW + 18) + 12;
    ASSERT_EQ(p.call("ui.click", {{"x", letter_x}, {"y", kTileY + kTileH + 8}})["ok"], true);
    frames(p, 3);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["ui"]["backstage"] == false; }));
    EXPECT_NE(run(p, "document.text")["result"]["text"], "") << "the letter template's text";
    shots.keep("tiles-", {"home"});
}

// The New page's thumbnails show the templates as they print: none of them carries the red or
// blue underlines that spelling and grammar draw on the screen's pages.
TEST(FileViewTilesProgram, ThumbnailsAreThePrintedPagesWithoutProofingMarks) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("file-view-thumbnails");
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "new"}})["ok"], true);
    frames(p, 4);
    // Below the search field, five tiles in a row 18 points apart: inside their outlines only
    // the pages themselves.
    const int top = kTileY + 42, left = kTileX + 1, right = kTileX + 5 * kTileW + 4 * 18 - 1;
    auto count = [&](const Picture& pic, auto&& is) {
        int n = 0;
        for (int y = top; y < top + kTileH - 3 && y < pic.height; ++y)
            for (int x = left; x < right && x < pic.width; ++x) n += is(pic.at(x, y));
        return n;
    };
    // The small text of a thumbnail is drawn as it prints, not thickened for the screen: grey.
    auto ink = [](uint32_t c) { return ((c >> 16) & 0xFF) < 170 && ((c >> 8) & 0xFF) < 170 && (c & 0xFF) < 170; };
    // The thumbnails are made in the frames after the page first shows: wait for their text.
    ASSERT_TRUE(until([&] {
        const auto pic = shots.take(p, "new");
        return pic && count(*pic, ink) > 200;
    }));
    const auto pic = shots.take(p, "new");
    ASSERT_TRUE(pic);
    const int spelling =
        count(*pic, [](uint32_t c) { return ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90; });
    const int grammar = count(*pic, [](uint32_t c) {
        const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return b > 150 && r < 80 && g > 60 && g < 110;
    });
    EXPECT_EQ(spelling, 0) << "red underlines in the thumbnails";
    EXPECT_EQ(grammar, 0) << "blue underlines in the thumbnails";
    shots.keep("thumbnails-", {"new"});
}

}  // namespace file_view_tiles_program_test
