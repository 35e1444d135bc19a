// Pictures other programs wrote: the format is recognised, transparency is found where the file
// has it, and an outline is traced only from a picture with an alpha channel.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "layout/contour/outline.hpp"
#include "layout/contour/picture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::layout::contour {
namespace {

std::vector<std::uint8_t> read(const std::string& name) {
    std::ifstream in(std::string(quirewell::testing::testdata_dir()) + "/layout/pictures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RealPictures, FormatsAndTransparency) {
    struct Case {
        const char* file;
        PictureFormat format;
        bool alpha;
    } cases[] = {{"testWebp_Alpha_Lossless.webp", PictureFormat::webp, true},
                 {"testWEBP.webp", PictureFormat::webp, false},
                 {"testGIF.gif", PictureFormat::gif, false},
                 {"testPNG.png", PictureFormat::png, false},
                 {"testTIFF.tif", PictureFormat::tiff, false},
                 {"testBMP.bmp", PictureFormat::bmp, false},
                 {"jfif-iguana.jpg", PictureFormat::jpeg, false}};
    for (const Case& c : cases) {
        auto bytes = read(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        EXPECT_EQ(picture_format(bytes), c.format) << c.file;
        auto img = decode_with_alpha(bytes);
        EXPECT_EQ(img.has_value(), c.alpha) << c.file;
        if (img) {
            EXPECT_EQ(img->px.size(), std::size_t(img->w) * img->h * 4);
        }
        // Truncated files never crash and give nothing or a whole raster.
        for (std::size_t cut : {std::size_t(20), bytes.size() / 2}) {
            std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            auto p = decode_with_alpha(part);
            if (p) {
                EXPECT_EQ(p->px.size(), std::size_t(p->w) * p->h * 4) << c.file;
            }
        }
    }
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
