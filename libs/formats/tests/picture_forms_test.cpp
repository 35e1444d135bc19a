// Cropped pictures keep their crop in OpenDocument, as a clip of the frame's graphic style, and
// pictures in a form that the readers here do not take back (TIFF, which the program shows) go
// into OpenDocument and HTML files as PNGs of the same pixels, and into RTF as before, so that
// reading the file back, here or in a browser, keeps them; the other forms go as they are.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/dispatch.hpp"
#include "picture/picture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats {
namespace {

std::vector<std::uint8_t> picture_file(const char* name) {
    std::ifstream in(std::filesystem::path(testing::testdata_dir()) / "pictures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PictureForms, TiffPicturesAreWrittenAsPngsThatReadBack) {
    const std::vector<std::uint8_t> tiff = picture_file("testTIFF.tif"), gif = picture_file("testGIF.gif");
    ASSERT_EQ(picture::format(tiff), picture::Format::tiff);
    ASSERT_EQ(picture::format(gif), picture::Format::gif);
    const auto tiff_size = picture::info(tiff);
    ASSERT_TRUE(tiff_size);
    doc::Document d;
    auto p = doc::para::Paragraph::with_text("", {});
    for (const std::string& media : {d.add_media(tiff, "tiff"), d.add_media(gif, "gif")}) {
        doc::para::obj::Image img;
        img.media = media;
        img.w = 60;
        img.h = 45;
        p.objects.emplace_back(img);
        p.text += "\uFFFC";
    }
    p.runs = {{p.text.size(), {}}};
    d.body = doc::Blocks({doc::para_block(std::move(p))});

    for (const char* ext : {"odt", "html", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto out = export_(ext, d);
        ASSERT_TRUE(out && *out);
        const auto back = import(ext, **out);
        ASSERT_TRUE(back && *back) << (back ? back->error() : "no reader");
        std::vector<const doc::para::obj::Image*> images;
        for (const auto& block : (*back)->body)
            if (const auto* para = block->para())
                for (const auto& o : para->objects)
                    if (const auto* img = o.as<doc::para::obj::Image>()) images.push_back(img);
        ASSERT_EQ(images.size(), 2u);
        const std::vector<std::uint8_t>& first = *(*back)->media.at(images[0]->media);
        EXPECT_EQ(picture::format(first), picture::Format::png);
        const auto first_size = picture::info(first);
        ASSERT_TRUE(first_size);
        EXPECT_EQ(first_size->width, tiff_size->width);
        EXPECT_EQ(first_size->height, tiff_size->height);
        EXPECT_NEAR(images[0]->w, 60, 0.1);
        EXPECT_NEAR(images[0]->h, 45, 0.1);
        // RTF turns a GIF into a PNG too; the others keep its bytes.
        const std::vector<std::uint8_t>& second = *(*back)->media.at(images[1]->media);
        if (std::string_view(ext) != "rtf") {
            EXPECT_EQ(second, gif);
        }
    }
}

std::vector<std::uint8_t> odt_file(const char* name) {
    std::ifstream in(std::filesystem::path(testing::testdata_dir()) / "odt" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const doc::para::obj::Image* first_image(const doc::Document& d) {
    for (const auto& block : d.body)
        if (const auto* para = block->para())
            for (const auto& o : para->objects)
                if (const auto* img = o.as<doc::para::obj::Image>()) return img;
    return nullptr;
}

// The office suite's clip is measured against the picture's own size: a 40-pixel PNG at 72 dpi
// is 40 pt wide, and 20 pt off its right is half of it.
TEST(PictureForms, TheClipOfAnOpenDocumentFrameIsThePicturesCrop) {
    const std::vector<std::uint8_t> bytes = odt_file("CroppedPictureOffice.odt");
    const auto back = import("odt", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(back && *back) << (back ? back->error() : "no reader");
    const auto* img = first_image(**back);
    ASSERT_TRUE(img);
    EXPECT_NEAR(img->w, 20, 0.1);
    const std::array<float, 4> half{0, 0, 0.5f, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(img->crop[i], half[i], 0.01) << i;
}

TEST(PictureForms, ACroppedPictureGoesIntoOpenDocumentAsAClipAndComesBack) {
    // 40 × 20 pixels without a density: 30 × 15 pt of its own at 96 a inch.
    const picture::PngResult png = picture::encode_png(40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 90));
    ASSERT_TRUE(png.error.empty());
    doc::Document d;
    auto p = doc::para::Paragraph::with_text("", {});
    doc::para::obj::Image image;
    image.media = d.add_media(png.bytes, "png");
    image.w = 60;
    image.h = 20;
    image.crop = {0.1f, 0.2f, 0.3f, 0};
    ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(image), {}));
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    const auto out = export_("odt", d);
    ASSERT_TRUE(out && *out);
    const auto back = import("odt", **out);
    ASSERT_TRUE(back && *back) << (back ? back->error() : "no reader");
    const auto* img = first_image(**back);
    ASSERT_TRUE(img);
    EXPECT_NEAR(img->w, 60, 0.1);
    EXPECT_NEAR(img->h, 20, 0.1);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(img->crop[i], image.crop[i], 0.001) << i;
}

// HTML has no crop: a cropped picture goes as the pixels the crop leaves, at the size shown.
TEST(PictureForms, AnHtmlCopyOfACroppedPictureHoldsWhatTheCropLeaves) {
    // 40 × 20 pixels: the left half red, the right half blue.
    std::vector<std::uint8_t> rgba(40 * 20 * 4, 255);
    for (std::size_t i = 0; i < 40 * 20; ++i) {
        const bool left = i % 40 < 20;
        rgba[4 * i] = left ? 255 : 0;
        rgba[4 * i + 1] = 0;
        rgba[4 * i + 2] = left ? 0 : 255;
    }
    const picture::PngResult png = picture::encode_png(40, 20, rgba);
    ASSERT_TRUE(png.error.empty());
    doc::Document d;
    auto p = doc::para::Paragraph::with_text("", {});
    doc::para::obj::Image image;
    image.media = d.add_media(png.bytes, "png");
    image.w = 30;
    image.h = 30;
    image.crop = {0, 0.25f, 0.5f, 0.25f};
    ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(image), {}));
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    const auto out = export_("html", d);
    ASSERT_TRUE(out && *out);
    EXPECT_NE((*out)->find("width=\"40\" height=\"40\""), std::string::npos);
    const auto back = import("html", **out);
    ASSERT_TRUE(back && *back) << (back ? back->error() : "no reader");
    const auto* img = first_image(**back);
    ASSERT_TRUE(img);
    const auto pixels = picture::decode(*(*back)->media.at(img->media));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->w, 20u);
    EXPECT_EQ(pixels->h, 10u);
    bool all_red = true;
    for (std::size_t i = 0; i < pixels->px.size(); i += 4) all_red &= pixels->px[i] == 255 && pixels->px[i + 2] == 0;
    EXPECT_TRUE(all_red) << "only the red half is left";
}

// The office suite keeps a TIFF picture as it is: it comes in as a PNG of the same pixels, at
// the frame's size, not dropped as a picture that could not be read.
TEST(PictureForms, ATiffPictureOfAnOpenDocumentFileIsRead) {
    const std::vector<std::uint8_t> bytes = odt_file("TiffPictureOffice.odt");
    const auto back = import("odt", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(back && *back) << (back ? back->error() : "no reader");
    const auto* img = first_image(**back);
    ASSERT_TRUE(img) << "the picture is read";
    EXPECT_NEAR(img->w, 32, 0.1);
    EXPECT_NEAR(img->h, 16, 0.1);
    const auto pixels = picture::decode(*(*back)->media.at(img->media));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->w, 16u);
    EXPECT_EQ(pixels->h, 8u);
    EXPECT_EQ(pixels->px[1], 120) << "green";
}

}  // namespace
}  // namespace quirewell::formats
