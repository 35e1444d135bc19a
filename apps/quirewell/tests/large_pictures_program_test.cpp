// A document of four 6,000 × 6,000 pixel pictures, each shown 3 inches wide, opened in the real
// program: the page shows the pictures, and the program keeps them decoded at about the size it
// draws them (a few MiB), not at their own (144 MB each). Driven through the control channel
// under a display; QW_KEEP_SHOTS keeps the picture.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace large_pictures_program_test {

using namespace quirewell::testing;
using namespace std::chrono_literals;

TEST(LargePicturesProgram, PicturesAreKeptAtTheSizeTheyAreDrawn) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_large_pictures_program_");
    Shots shots("large-pictures");
    const fs::path file = folder / "LargePictures.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "LargePictures.docx", file);
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    Json perf;
    for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < 60s;) {
        const Json r = p.inspect_after_frames(kSettleFrames);
        ASSERT_TRUE(r.is_object() && r.contains("perf")) << r.dump();
        perf = r["perf"];
        if (perf.value("pagesDrawn", 0) > 0) break;
    }
    ASSERT_GT(perf.value("pagesDrawn", 0), 0) << perf.dump();
    frames(p);
    perf = p.inspect_after_frames(kSettleFrames)["perf"];
    // Each picture is drawn some 300 to 700 pixels wide: a reduction to 750 or 1,500 pixels a side
    // is kept, 9 to 36 MB for the four.
    const double cached = perf.value("pictureCacheBytes", 0.0);
    EXPECT_GT(cached, 4.0 * 375 * 375 * 4) << perf.dump();
    EXPECT_LE(cached, 4.0 * 1500 * 1500 * 4 + 200000) << perf.dump();
    // The first picture (red) stands below the line of text, left of the page's middle.
    auto shot = shots.take(p, "page");
    ASSERT_TRUE(shot);
    int red = 0;
    for (int y = 0; y < shot->height; y += 4)
        for (int x = 0; x < shot->width; x += 4)
            if (shot->at(x, y) == 0xC83C3C) ++red;
    EXPECT_GT(red, 2000) << "the red picture is drawn";
    shots.keep("large-pictures-", {"page"});
}

}  // namespace large_pictures_program_test
