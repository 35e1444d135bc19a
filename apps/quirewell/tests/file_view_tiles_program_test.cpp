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

// The Home page draws the blank document's tile first, its top left corner here.
constexpr int kTileX = 240, kTileY = 76, kTileW = 150, kTileH = 194;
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
    EXPECT_EQ(pic->at(kTileX + kTileW / 2, kTileY + kTileH - 1), kOutline) << "the bottom edge";
    EXPECT_EQ(pic->at(kTileX, kTileY + kTileH / 2), kOutline) << "the left edge";
    // Rounded by 2 points: the outline leaves the very corners.
    for (const auto& [x, y] :
         {std::pair{kTileX, kTileY}, std::pair{kTileX + kTileW - 1, kTileY}, std::pair{kTileX, kTileY + kTileH - 1},
          std::pair{kTileX + kTileW - 1, kTileY + kTileH - 1}})
        EXPECT_NE(pic->at(x, y), kOutline) << "corner " << x << "," << y;

    // The caption under the page makes the document as the page does, and leaves the File view.
    // The letter is the third tile, the tiles 18 points apart.
    ASSERT_EQ(run(p, "document.text")["result"]["text"], "");
    const int letter_x = kTileX + 2 * (kTileW + 18) + kTileW / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", letter_x}, {"y", kTileY + kTileH + 10}})["ok"], true);
    frames(p, 3);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["ui"]["backstage"] == false; }));
    EXPECT_NE(run(p, "document.text")["result"]["text"], "") << "the letter template's text";
}

}  // namespace file_view_tiles_program_test
