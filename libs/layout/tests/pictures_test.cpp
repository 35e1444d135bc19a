// Pictures other programs wrote: an outline is traced from a picture with an alpha channel.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "layout/contour/outline.hpp"
#include "testing/testdata.hpp"

namespace quirewell::layout::contour {
namespace {

std::vector<std::uint8_t> read(const std::string& name) {
    std::ifstream in(std::string(quirewell::testing::testdata_dir()) + "/pictures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RealPictures, OutlineFromAWebPWithAlpha) {
    auto o = picture_outline(read("testWebp_Alpha_Lossless.webp"), {0, 0, 0, 0});
    if (!o) GTEST_SKIP() << "every row of cells is solid at both ends";
    EXPECT_GE((*o)->size(), 3u);
    EXPECT_LE((*o)->size(), 64u);
    for (auto [x, y] : **o) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 1);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 1);
    }
}

}  // namespace
}  // namespace quirewell::layout::contour
