// Picture formats: recognition, headers, decoding of pictures other programs wrote, limits,
// and PNG encoding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "picture/picture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::picture {
namespace {

std::vector<std::uint8_t> read(const std::string& name) {
    std::ifstream in(std::filesystem::path(quirewell::testing::testdata_dir()) / "pictures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const std::uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Format, RecognisedFromTheContent) {
    std::string emf(44, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    struct Case {
        std::string bytes;
        Format want;
    } cases[] = {{"\x89PNG\r\n\x1A\n....", Format::png},
                 {"\xFF\xD8\xFF\xE0", Format::jpeg},
                 {"GIF89a....", Format::gif},
                 {std::string("BM") + std::string(30, '\0'), Format::bmp},
                 {std::string("II*\0", 4), Format::tiff},
                 {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), Format::webp},
                 {emf, Format::emf},
                 {std::string("\xD7\xCD\xC6\x9A", 4), Format::wmf},
                 {std::string("\x01\x00\x09\x00\x00\x03", 6), Format::wmf},
                 {std::string("\x01\x00\x09\x00\x00\x02", 6), Format::unknown},  // version 0x0200
                 {"plain text", Format::unknown}};
    for (const Case& c : cases) EXPECT_EQ(format(span_of(c.bytes)), c.want) << c.bytes;
}

TEST(Decode, PicturesOtherProgramsWrote) {
    struct Case {
        const char* file;
        Format format;
        std::uint32_t w, h;
        bool alpha;
    } cases[] = {{"testWebp_Alpha_Lossless.webp", Format::webp, 400, 301, true},
                 {"testWebp_Alpha_Lossy.webp", Format::webp, 400, 301, true},
                 {"testWEBP.webp", Format::webp, 0, 0, false},
                 {"testGIF.gif", Format::gif, 0, 0, false},
                 {"sonic.gif", Format::gif, 0, 0, true},
                 {"testPNG.png", Format::png, 0, 0, false},
                 {"testTIFF.tif", Format::tiff, 0, 0, false},
                 {"72-dpi.tiff", Format::tiff, 0, 0, true},
                 {"testBMP.bmp", Format::bmp, 0, 0, false},
                 {"python.bmp", Format::bmp, 0, 0, false},
                 {"jfif-iguana.jpg", Format::jpeg, 0, 0, false},
                 {"testJPEG_EXIF.jpg", Format::jpeg, 0, 0, false}};
    for (const Case& c : cases) {
        auto bytes = read(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        EXPECT_EQ(format(bytes), c.format) << c.file;
        auto head = info(bytes);
        ASSERT_TRUE(head) << c.file;
        EXPECT_EQ(head->alpha, c.alpha) << c.file;
        if (c.w) {
            EXPECT_EQ(head->width, c.w) << c.file;
            EXPECT_EQ(head->height, c.h) << c.file;
        }
        auto img = decode(bytes);
        ASSERT_TRUE(img) << c.file;
        EXPECT_EQ(img->w, head->width) << c.file;
        EXPECT_EQ(img->h, head->height) << c.file;
        EXPECT_EQ(img->px.size(), std::size_t(img->w) * img->h * 4);
        if (!c.alpha) {
            // An opaque picture decodes opaque.
            bool opaque = true;
            for (std::size_t i = 3; i < img->px.size() && opaque; i += 4) opaque = img->px[i] == 255;
            EXPECT_TRUE(opaque || c.format == Format::gif) << c.file;
        }
        // Truncated files never crash and give nothing or a whole raster.
        for (std::size_t cut : {std::size_t(20), bytes.size() / 2}) {
            std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            if (auto p = decode(part)) {
                EXPECT_EQ(p->px.size(), std::size_t(p->w) * p->h * 4) << c.file;
            }
        }
    }
}

TEST(Decode, Limits) {
    auto bytes = read("testPNG.png");
    auto head = info(bytes);
    ASSERT_TRUE(head);
    EXPECT_FALSE(decode(bytes, Limits{head->width - 1, 1ull << 30}));
    EXPECT_FALSE(decode(bytes, Limits{65535, std::uint64_t(head->width) * head->height * 4 - 1}));
    EXPECT_TRUE(decode(bytes, Limits{head->width, std::uint64_t(head->width) * head->height * 4}));
    // A BMP header claiming 60000 × 60000 pixels with no data behind it is refused.
    auto bmp = read("testBMP.bmp");
    bmp[18] = 0x60, bmp[19] = 0xEA, bmp[20] = 0, bmp[21] = 0, bmp[22] = 0x60, bmp[23] = 0xEA, bmp[24] = 0, bmp[25] = 0;
    EXPECT_FALSE(decode(bmp));
    // A text chunk before the image data claiming 1.9 GB in a file of a few hundred bytes: the
    // file is refused before anything of that size is allocated; its header still reads.
    auto png = encode_png(2, 2, std::vector<std::uint8_t>(16, 200)).bytes;
    ASSERT_TRUE(decode(png));
    const std::uint8_t text[] = {0x72, 0x65, 0x00, 0x19, 't', 'E', 'X', 't', 'S', 'o', 'f', 't'};
    png.insert(png.begin() + 33, std::begin(text), std::end(text));
    EXPECT_FALSE(decode(png));
    EXPECT_TRUE(info(png));
}

TEST(Decode, LargeJpegFitsAtAReducedScale) {
    auto bytes = read("jfif-iguana.jpg");
    auto full = decode(bytes);
    ASSERT_TRUE(full);
    Limits lim;
    lim.fit_pixels = std::uint64_t(full->w) * full->h / 4;  // a half scale fits exactly
    auto half = decode(bytes, lim);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->w, (full->w + 1) / 2);
    EXPECT_EQ(half->h, (full->h + 1) / 2);
}

TEST(Reduction, DivisorForADrawnSize) {
    const struct {
        std::uint32_t w, h, need_w, need_h, max_side;
        std::uint64_t max_pixels;
        std::uint32_t divisor;
    } cases[] = {
        {11500, 11500, 800, 800, 0, 0, 8},                            // 1,438 pixels a side; 1/16 would give 719
        {11500, 11500, 1438, 1438, 0, 0, 8},                          // exactly covered
        {11500, 11500, 1439, 1439, 0, 0, 4},                          //
        {2000, 1600, 150, 120, 0, 0, 8},                              // the side that needs more decides
        {2000, 1600, 150, 400, 0, 0, 4},                              //
        {100, 75, 200, 200, 0, 0, 1},                                 // smaller than drawn: its own size
        {1000, 10, 100, 100, 0, 0, 1},                                //
        {65535, 1, 1, 1, 0, 0, 256},                                  // at most 256
        {11500, 11500, 0xFFFFFFFF, 0xFFFFFFFF, 32767, 16u << 20, 4},  // 2,875 × 2,875 fits the pixels
        {40000, 2, 0xFFFFFFFF, 0xFFFFFFFF, 32767, 0, 2},              // and the sides
    };
    for (const auto& c : cases)
        EXPECT_EQ(reduction(c.w, c.h, c.need_w, c.need_h, c.max_side, c.max_pixels), c.divisor)
            << c.w << "x" << c.h << " for " << c.need_w << "x" << c.need_h;
}

// Blocks are averaged with their colours weighted by alpha; a block at the right or bottom edge
// that the picture fills only in part averages the pixels it has.
TEST(Reduction, BlocksAveragedByAlpha) {
    const std::vector<std::uint8_t> px{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 255,   // row 0
                                       255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 255};  // row 1
    Reducer r(3, 2, 2);
    r.row(px.data());
    EXPECT_FALSE(r.done());
    r.row(px.data() + 12);
    ASSERT_TRUE(r.done());
    const Image out = r.take();
    EXPECT_EQ(out.w, 2u);
    EXPECT_EQ(out.h, 1u);
    // The clear blue pixels add no colour, half the alpha; the edge block is the green column.
    EXPECT_EQ(out.px, (std::vector<std::uint8_t>{255, 0, 0, 128, 0, 255, 0, 255}));
}

// Reduced decoding gives the full decoding averaged over the same blocks, in every format; PNG
// does it row by row (its full-size image is never made), JPEG and WebP through their decoders'
// own scaling, which averages nearly the same.
TEST(Reduction, DecodedPicturesAverageTheFullOnes) {
    for (const char* name : {"testPNG.png", "grey8-24x16.png", "greyalpha16-12x8.png", "rgb16-24x16.png", "testGIF.gif",
                             "testBMP.bmp", "testTIFF.tif", "testWEBP.webp", "testWebp_Alpha_Lossless.webp",
                             "testWebp_Alpha_Lossy.webp", "jfif-iguana.jpg", "testJPEG_EXIF.jpg"}) {
        const auto bytes = read(name);
        const auto full = decode(bytes);
        ASSERT_TRUE(full) << name;
        const bool scaled = format(bytes) == Format::jpeg || format(bytes) == Format::webp;
        for (std::uint32_t d : {1u, 2u, 4u, 16u}) {
            const auto reduced = decode_reduced(bytes, d);
            ASSERT_TRUE(reduced) << name << " / " << d;
            Reducer r(full->w, full->h, d);
            for (std::uint32_t y = 0; y < full->h; ++y) r.row(full->px.data() + std::size_t(y) * full->w * 4);
            const Image want = r.take();
            ASSERT_EQ(reduced->w, (full->w + d - 1) / d) << name << " / " << d;
            ASSERT_EQ(reduced->h, (full->h + d - 1) / d) << name << " / " << d;
            if (!scaled || d == 1) {
                EXPECT_EQ(reduced->px, want.px) << name << " / " << d;
                continue;
            }
            // Compared as premultiplied colours: what a nearly clear pixel's colour is hardly shows.
            const auto premultiplied = [](const std::vector<std::uint8_t>& px, std::size_t i) {
                return i % 4 == 3 ? int(px[i]) : int(px[i]) * px[i / 4 * 4 + 3] / 255;
            };
            std::uint64_t diff = 0;
            for (std::size_t i = 0; i < want.px.size(); ++i)
                diff += std::uint64_t(std::abs(premultiplied(want.px, i) - premultiplied(reduced->px, i)));
            // The decoders spread the picture evenly over the reduced size, where the blocks leave
            // the last one part-filled: a few pixels' worth apart on the smallest reductions.
            EXPECT_LT(double(diff) / double(want.px.size()), 12.0) << name << " / " << d;
        }
    }
}

// A picture that decoding whole refuses under the limits is refused reduced as well, though
// the reduced decoding needs less memory.
TEST(Reduction, LimitsOfTheFullPictureApply) {
    for (const char* name : {"testPNG.png", "jfif-iguana.jpg", "testGIF.gif", "testWEBP.webp"}) {
        const auto bytes = read(name);
        const auto head = info(bytes);
        ASSERT_TRUE(head) << name;
        const std::uint64_t need = std::uint64_t(head->width) * head->height * 4;
        for (const Limits lim : {Limits{65535, need - 1}, Limits{65535, need}, Limits{65535, need * 3},
                                 Limits{head->width - 1, 1ull << 30}, Limits{head->width, 1ull << 30}})
            EXPECT_EQ(bool(decode_reduced(bytes, 4, lim)), bool(decode(bytes, lim)))
                << name << " " << lim.max_side << " " << lim.max_bytes;
        EXPECT_FALSE(decode_reduced(bytes, 4, Limits{65535, need - 1})) << name;
    }
}

// Rows come one at a time as `decode` gives the picture, in every format (a PNG not interlaced
// row by row as it is decoded, an interlaced one and the other formats from the whole picture);
// a stop from either callback, a damaged file and the whole picture's limits end it with false.
TEST(DecodeRows, GiveThePictureDecodeGives) {
    for (const char* name :
         {"testPNG.png", "grey8-24x16.png", "greyalpha16-12x8.png", "rgb16-24x16.png", "adam7-13x9.png", "testGIF.gif",
          "testBMP.bmp", "testTIFF.tif", "testWEBP.webp", "testWebp_Alpha_Lossless.webp", "jfif-iguana.jpg"}) {
        const auto bytes = read(name);
        const auto whole = decode(bytes);
        ASSERT_TRUE(whole) << name;
        std::uint32_t w = 0, h = 0, rows = 0;
        std::vector<std::uint8_t> px;
        const bool ok = decode_rows(
            bytes, {},
            [&](std::uint32_t width, std::uint32_t height) {
                w = width, h = height;
                return true;
            },
            [&](const std::uint8_t* row) {
                px.insert(px.end(), row, row + std::size_t(w) * 4);
                ++rows;
                return true;
            });
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(w, whole->w) << name;
        EXPECT_EQ(h, whole->h) << name;
        EXPECT_EQ(rows, h) << name;
        EXPECT_TRUE(px == whole->px) << name;

        // Stopped by the size, or after the second row.
        rows = 0;
        EXPECT_FALSE(decode_rows(
            bytes, {}, [](std::uint32_t, std::uint32_t) { return false; },
            [&](const std::uint8_t*) { return ++rows, true; }))
            << name;
        EXPECT_EQ(rows, 0u) << name;
        EXPECT_FALSE(decode_rows(
            bytes, {}, [](std::uint32_t, std::uint32_t) { return true; },
            [&](const std::uint8_t*) { return ++rows < 2; }))
            << name;
        EXPECT_EQ(rows, 2u) << name;

        // The limits of the whole picture, though a PNG's is never held.
        const std::uint64_t need = std::uint64_t(whole->w) * whole->h * 4;
        const std::uint32_t side = std::max(whole->w, whole->h);
        const auto yes = [](std::uint32_t, std::uint32_t) { return true; };
        const auto any = [](const std::uint8_t*) { return true; };
        for (const Limits lim : {Limits{65535, need - 1}, Limits{65535, need}, Limits{65535, need * 3},
                                 Limits{side - 1, 1ull << 30}, Limits{side, 1ull << 30}})
            EXPECT_EQ(decode_rows(bytes, lim, yes, any), bool(decode(bytes, lim)))
                << name << " " << lim.max_side << " " << lim.max_bytes;
        EXPECT_FALSE(decode_rows(bytes, Limits{65535, need - 1}, yes, any)) << name;
    }
    // A PNG cut in its image data gives rows until the cut, then false; other bytes give none.
    const auto png = read("testPNG.png");
    const std::vector<std::uint8_t> cut(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    std::uint32_t rows = 0;
    EXPECT_FALSE(decode_rows(
        cut, {}, [](std::uint32_t, std::uint32_t) { return true; }, [&](const std::uint8_t*) { return ++rows, true; }));
    EXPECT_GT(rows, 0u);
    EXPECT_LT(rows, 75u);
    const std::string text = "plain text";
    EXPECT_FALSE(decode_rows(
        span_of(text), {}, [](std::uint32_t, std::uint32_t) { return true; },
        [](const std::uint8_t*) { return true; }));
}

// The check reads a JPEG to its end as `decode` does: files other programs wrote pass with their
// frame header's numbers, and so does damage `decode` repairs (a cut-off file, scrambled entropy
// data, a lost end marker); the size limits, other formats and a file with no frame fail it.
TEST(CheckJpeg, PassesWhatDecodes) {
    for (const char* name : {"jfif-iguana.jpg", "testJPEG_EXIF.jpg"}) {
        auto bytes = read(name);
        auto head = info(bytes);
        ASSERT_TRUE(head) << name;
        auto check = check_jpeg(bytes);
        ASSERT_TRUE(check) << name;
        EXPECT_EQ(check->width, head->width) << name;
        EXPECT_EQ(check->height, head->height) << name;
        EXPECT_EQ(check->components, 3) << name;
        EXPECT_EQ(check->precision, 8) << name;
        EXPECT_FALSE(check_jpeg(bytes, Limits{head->width - 1, 1ull << 30})) << name;
    }
    auto whole = read("jfif-iguana.jpg");
    // The entropy-coded data starts after the start-of-scan segment's header.
    std::size_t scan = 2;
    while (scan + 4 <= whole.size() && whole[scan + 1] != 0xDA) scan += 2 + (whole[scan + 2] << 8 | whole[scan + 3]);
    ASSERT_LT(scan + 4, whole.size());
    const std::size_t data = scan + 2 + (whole[scan + 2] << 8 | whole[scan + 3]);

    auto cut = whole;
    cut.resize(data + (whole.size() - data) / 2);
    auto scrambled = whole;
    std::uint32_t seed = 12345;
    for (std::size_t i = data + 200; i + 2 < scrambled.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        scrambled[i] = std::uint8_t(seed >> 16);
        if (scrambled[i] == 0xFF) scrambled[i] = 0xFE;  // no markers, only bad codes
    }
    auto no_end = whole;
    no_end.resize(whole.size() - 2);
    ASSERT_EQ(whole[whole.size() - 1], 0xD9);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } damaged[] = {{"cut in half", cut}, {"scrambled", scrambled}, {"no end marker", no_end}};
    for (const Case& c : damaged) {
        EXPECT_TRUE(info(c.bytes)) << c.what << ": the header is intact";
        EXPECT_TRUE(decode(c.bytes)) << c.what << ": decoding repairs it";
        auto check = check_jpeg(c.bytes);
        ASSERT_TRUE(check) << c.what;
        EXPECT_EQ(check->width, info(whole)->width) << c.what;
        EXPECT_EQ(check->components, 3) << c.what;
    }
    EXPECT_FALSE(check_jpeg(read("testPNG.png")));
    EXPECT_FALSE(check_jpeg(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}));
}

// A 2 × 1 grey TIFF stored with the Orientation tag "bottom right": the rows and columns are
// shown as stored, not turned.
TEST(Decode, TiffOrientationIsNotApplied) {
    std::vector<std::uint8_t> t{'I', 'I', 42, 0, 8, 0, 0, 0};
    const std::uint16_t entries[][2] = {{256, 2}, {257, 1}, {258, 8}, {259, 1}, {262, 1},
                                        {273, 0}, {274, 3}, {277, 1}, {278, 1}, {279, 2}};
    const std::size_t n = std::size(entries);
    const std::uint32_t data_at = 8 + 2 + std::uint32_t(n) * 12 + 4;
    t.push_back(std::uint8_t(n));
    t.push_back(0);
    for (const auto& e : entries) {
        const std::uint32_t v = e[0] == 273 ? data_at : e[1];
        const std::uint8_t rec[12] = {std::uint8_t(e[0]), std::uint8_t(e[0] >> 8), 3, 0, 1, 0, 0, 0,
                                      std::uint8_t(v),    std::uint8_t(v >> 8),    0, 0};
        t.insert(t.end(), rec, rec + 12);
    }
    t.insert(t.end(), {0, 0, 0, 0, 10, 200});
    auto img = decode(t);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->w, 2u);
    EXPECT_EQ(img->px[0], 10);
    EXPECT_EQ(img->px[4], 200);
}

TEST(EncodePng, RoundTripAndFailure) {
    const std::vector<std::uint8_t> px{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9};
    auto png = encode_png(2, 2, px);
    ASSERT_TRUE(png.error.empty());
    EXPECT_EQ(format(png.bytes), Format::png);
    auto back = decode(png.bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->px, px);
    EXPECT_FALSE(encode_png(2, 2, std::span(px).first(15)).error.empty());
    EXPECT_FALSE(encode_png(0, 2, px).error.empty());
}

// Sizes that give one band and many, rows of one pixel, pictures that deflate well and ones that
// do not, opaque ones (written as RGB) and ones with alpha: every file decodes to the pixels.
TEST(EncodePng, EveryShapeDecodesToThePixels) {
    struct Case {
        std::uint32_t w, h;
        bool noise, alpha;
    };
    const Case cases[] = {{1, 1, false, false},     {1, 1, true, true},      {3, 1000, true, false},
                          {1000, 3, true, true},    {257, 130, false, true}, {640, 700, true, false},
                          {640, 700, false, false}, {5, 513, true, true}};
    const auto dir = std::filesystem::temp_directory_path() / ("qw-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::uint32_t seed = 7;
    int n = 0;
    for (const auto& c : cases) {
        std::vector<std::uint8_t> px(std::size_t(c.w) * c.h * 4);
        for (std::size_t i = 0; i < px.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const bool is_alpha = i % 4 == 3;
            if (is_alpha)
                px[i] = c.alpha ? static_cast<std::uint8_t>(seed >> 24) : 255;
            else
                px[i] = c.noise ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>((i / 4 % c.w) * 3);
        }
        const auto png = encode_png(c.w, c.h, px);
        ASSERT_TRUE(png.error.empty()) << c.w << "x" << c.h;
        EXPECT_EQ(png.bytes[25], c.alpha ? 6 : 2) << "colour type";
        const auto back = decode(png.bytes);
        ASSERT_TRUE(back) << c.w << "x" << c.h;
        EXPECT_EQ(back->w, c.w);
        EXPECT_EQ(back->h, c.h);
        EXPECT_TRUE(back->px == px) << c.w << "x" << c.h;
        std::ofstream(dir / ("p" + std::to_string(n++) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), std::streamsize(png.bytes.size()));
    }
    if (std::system("command -v pngcheck >/dev/null") == 0) {
        const std::string cmd =
            "pngcheck -q " + (dir / "*.png").string() + " > " + (dir / "verdict").string() + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(dir / "verdict");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quirewell::picture
