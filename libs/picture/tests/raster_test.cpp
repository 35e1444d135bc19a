// Pictures in their own pixel format: PNG decoding to it, conversion to 8-bit RGBA, PNG encoding
// in it, and the operations that keep it. The fixtures rgb16-24x16.png, grey8-24x16.png and
// greyalpha16-12x8.png were written sample by sample from the formulas in `kFixtures`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "picture/ops/ops.hpp"
#include "picture/picture.hpp"
#include "picture/raster.hpp"
#include "testing/testdata.hpp"

namespace quirewell::picture {
namespace {

std::vector<std::uint8_t> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> fixture(const std::string& name) {
    return read(std::filesystem::path(quirewell::testing::testdata_dir()) / "pictures" / name);
}

using Sample = std::function<unsigned(unsigned x, unsigned y, unsigned c)>;

struct Fixture {
    const char* file;
    Channels channels;
    unsigned depth;
    std::uint8_t colour_type;  // of the file
    Sample sample;
} const kFixtures[] = {
    {"rgb16-24x16.png", Channels::rgb, 16, 2,
     [](unsigned x, unsigned y, unsigned c) {
         return c == 0 ? 1000 * x + 7 * y + 1 : c == 1 ? 40000 - 1500 * y + x : (x < 12 ? 3000 : 60000) + 11 * y;
     }},
    {"grey8-24x16.png", Channels::grey, 8, 0, [](unsigned x, unsigned y, unsigned) { return (x < 12 ? 40 : 200) + y; }},
    {"greyalpha16-12x8.png", Channels::grey_alpha, 16, 4,
     [](unsigned x, unsigned y, unsigned c) { return c == 0  ? 5000 * x + y
                                                     : x < 6 ? 65535
                                                             : 20000 * (y % 4); }},
};

unsigned at(const Raster& r, unsigned x, unsigned y, unsigned c) {
    const std::size_t i = (std::size_t(y) * r.w + x) * r.channel_count() + c;
    return std::visit([i](const auto& s) { return unsigned(s[i]); }, r.samples);
}

// The largest difference between the samples of two rasters of one size and format.
unsigned max_diff(const Raster& a, const Raster& b) {
    unsigned d = 0;
    for (unsigned y = 0; y < a.h; ++y)
        for (unsigned x = 0; x < a.w; ++x)
            for (unsigned c = 0; c < a.channel_count(); ++c) {
                const int va = int(at(a, x, y, c)), vb = int(at(b, x, y, c));
                d = std::max(d, unsigned(std::abs(va - vb)));
            }
    return d;
}

std::uint8_t ihdr_depth(const PngResult& png) { return png.bytes.size() > 25 ? png.bytes[24] : 0; }
std::uint8_t ihdr_type(const PngResult& png) { return png.bytes.size() > 25 ? png.bytes[25] : 255; }

TEST(Raster, APngDecodesInItsOwnFormat) {
    for (const Fixture& f : kFixtures) {
        const auto bytes = fixture(f.file);
        const auto r = decode_raster(bytes);
        ASSERT_TRUE(r) << f.file;
        EXPECT_EQ(r->channels, f.channels) << f.file;
        EXPECT_EQ(r->depth(), f.depth) << f.file;
        for (unsigned y = 0; y < r->h; ++y)
            for (unsigned x = 0; x < r->w; ++x)
                for (unsigned c = 0; c < r->channel_count(); ++c)
                    ASSERT_EQ(at(*r, x, y, c), f.sample(x, y, c)) << f.file << " " << x << "," << y << "," << c;
    }
}

TEST(Raster, ConvertedToRgbaItIsWhatDecodeGives) {
    // Every PNG the tests hold (8-bit RGB and RGBA ones among them), the fixtures of other
    // bit depths and colour types, and a JPEG (which decodes to 8-bit RGBA either way).
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(quirewell::testing::testdata_dir()))
        if (e.path().extension() == ".png") files.push_back(e.path());
    files.push_back(std::filesystem::path(quirewell::testing::testdata_dir()) / "pictures" / "jfif-iguana.jpg");
    ASSERT_GT(files.size(), 10u);
    for (const auto& path : files) {
        const auto bytes = read(path);
        const auto img = decode(bytes);
        const auto r = decode_raster(bytes);
        ASSERT_EQ(bool(img), bool(r)) << path;
        if (!img) continue;
        const Image rgba = to_rgba8(*r);
        EXPECT_EQ(rgba.w, img->w) << path;
        EXPECT_EQ(rgba.h, img->h) << path;
        EXPECT_TRUE(rgba.px == img->px) << path;
    }
    // By hand: grey repeated, the high byte of 16 bits, alpha 255 where there is none.
    Raster grey{1, 1, Channels::grey_alpha, std::vector<std::uint16_t>{0x1234, 0xABCD}};
    EXPECT_EQ(to_rgba8(grey).px, (std::vector<std::uint8_t>{0x12, 0x12, 0x12, 0xAB}));
    Raster rgb{1, 1, Channels::rgb, std::vector<std::uint8_t>{1, 2, 3}};
    EXPECT_EQ(to_rgba8(rgb).px, (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

TEST(Raster, PngIsWrittenInTheRastersFormat) {
    struct Case {
        Channels channels;
        unsigned depth;
        std::uint8_t type, opaque_type;
    } cases[] = {
        {Channels::grey, 8, 0, 0}, {Channels::grey_alpha, 8, 4, 0}, {Channels::rgb, 8, 2, 2},
        {Channels::rgba, 8, 6, 2}, {Channels::grey, 16, 0, 0},      {Channels::grey_alpha, 16, 4, 0},
        {Channels::rgb, 16, 2, 2}, {Channels::rgba, 16, 6, 2},
    };
    for (const Case& c : cases) {
        for (bool opaque : {false, true}) {
            const std::uint32_t w = 37, h = 70;  // more rows than one compression band
            const unsigned n = static_cast<unsigned>(c.channels);
            const unsigned max = c.depth == 8 ? 255 : 65535;
            std::vector<unsigned> values(std::size_t(w) * h * n);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const bool alpha = (n == 2 || n == 4) && i % n == n - 1;
                values[i] = alpha && opaque ? max : unsigned((i * 2654435761u) >> 7) % (max + 1);
            }
            Raster r{w, h, c.channels, {}};
            if (c.depth == 8)
                r.samples = std::vector<std::uint8_t>(values.begin(), values.end());
            else
                r.samples = std::vector<std::uint16_t>(values.begin(), values.end());
            const PngResult png = encode_png(r);
            const std::string what =
                std::to_string(n) + " channels, " + std::to_string(c.depth) + " bits" + (opaque ? ", opaque" : "");
            ASSERT_TRUE(png.error.empty()) << what << ": " << png.error;
            EXPECT_EQ(ihdr_depth(png), c.depth) << what;
            EXPECT_EQ(ihdr_type(png), opaque ? c.opaque_type : c.type) << what;
            // libpng reads back the same samples; an alpha channel that carried nothing is gone.
            const auto back = decode_raster(png.bytes);
            ASSERT_TRUE(back) << what;
            ASSERT_EQ(back->depth(), c.depth) << what;
            const unsigned kept = opaque && (n == 2 || n == 4) ? n - 1 : n;
            ASSERT_EQ(back->channel_count(), kept) << what;
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x)
                    for (unsigned ch = 0; ch < kept; ++ch)
                        ASSERT_EQ(at(*back, x, y, ch), values[(std::size_t(y) * w + x) * n + ch]) << what;
        }
    }
    // An 8-bit RGBA raster gives exactly the bytes of the RGBA encoder.
    Image img = ops::filled(5, 3, {10, 20, 30, 40});
    EXPECT_EQ(encode_png(from_rgba8(img)).bytes, encode_png(img.w, img.h, img.px).bytes);
    EXPECT_EQ(encode_png(Raster{}).error, "no pixels");
}

TEST(Raster, InversionKeepsTheFormatAndTheAlpha) {
    for (const Fixture& f : kFixtures) {
        Raster r = *decode_raster(fixture(f.file));
        ops::invert(r);
        EXPECT_EQ(r.channels, f.channels) << f.file;
        ASSERT_EQ(r.depth(), f.depth) << f.file;
        const unsigned max = f.depth == 8 ? 255 : 65535;
        for (unsigned y = 0; y < r.h; ++y)
            for (unsigned x = 0; x < r.w; ++x)
                for (unsigned c = 0; c < r.channel_count(); ++c) {
                    const bool alpha = r.has_alpha() && c + 1 == r.channel_count();
                    ASSERT_EQ(at(r, x, y, c), alpha ? f.sample(x, y, c) : max - f.sample(x, y, c))
                        << f.file << " " << x << "," << y << "," << c;
                }
        const PngResult png = encode_png(r);
        EXPECT_EQ(ihdr_depth(png), f.depth) << f.file;
        EXPECT_EQ(ihdr_type(png), f.colour_type) << f.file;
    }
}

// A photograph's 8-bit RGBA pixels as 16-bit samples (v × 257) in the given channels.
Raster widened(const Image& img, Channels channels) {
    Raster r{img.w, img.h, channels, {}};
    const unsigned n = static_cast<unsigned>(channels);
    std::vector<std::uint16_t> s;
    for (std::size_t i = 0; i < img.px.size(); i += 4) {
        const std::uint8_t* p = &img.px[i];
        const std::uint8_t pick[4][4] = {{p[0]}, {p[0], p[3]}, {p[0], p[1], p[2]}, {p[0], p[1], p[2], p[3]}};
        for (unsigned c = 0; c < n; ++c) s.push_back(std::uint16_t(pick[n - 1][c] * 257));
    }
    r.samples = std::move(s);
    return r;
}

TEST(Raster, BlurSharpenAndResizeWorkOnSixteenBitsAndGrey) {
    Image photo = *decode(fixture("jfif-iguana.jpg"));
    for (std::size_t i = 3; i < photo.px.size(); i += 4) photo.px[i] = std::uint8_t(i * 7 / 4);  // an alpha to filter
    struct Case {
        const char* what;
        std::function<Image(const Image&)> rgba;
        std::function<Raster(const Raster&)> ours;  // on 16 bits
        std::function<Raster(const Raster&)> grey;  // on 8-bit grey
        unsigned tolerance;                         // of the 16-bit result, in 8-bit levels
    } cases[] = {
        {"blur 3", [](const Image& i) { return ops::gaussian_blur(i, 3); },
         [](const Raster& r) { return ops::gaussian_blur(r, 3); },
         [](const Raster& r) { return ops::gaussian_blur(r, 3); }, 1},
        // The threshold is in the sample's own units: 2 levels of 8 bits are 514 of 16.
        {"unsharp 2/2", [](const Image& i) { return ops::unsharp_mask(i, 2, 2); },
         [](const Raster& r) { return ops::unsharp_mask(r, 2, 514); },
         [](const Raster& r) { return ops::unsharp_mask(r, 2, 2); }, 4},
        {"lanczos down", [](const Image& i) { return ops::resize_lanczos(i, i.w / 3, i.h / 3); },
         [](const Raster& r) { return ops::resize_lanczos(r, r.w / 3, r.h / 3); },
         [](const Raster& r) { return ops::resize_lanczos(r, r.w / 3, r.h / 3); }, 1},
        {"lanczos up", [](const Image& i) { return ops::resize_lanczos(i, i.w * 3 / 2, i.h * 3 / 2); },
         [](const Raster& r) { return ops::resize_lanczos(r, r.w * 3 / 2, r.h * 3 / 2); },
         [](const Raster& r) { return ops::resize_lanczos(r, r.w * 3 / 2, r.h * 3 / 2); }, 1},
        {"nearest", [](const Image& i) { return ops::resize_nearest(i, i.w / 12, i.h / 12); },
         [](const Raster& r) { return ops::resize_nearest(r, r.w / 12, r.h / 12); },
         [](const Raster& r) { return ops::resize_nearest(r, r.w / 12, r.h / 12); }, 0},
    };
    for (const Case& c : cases) {
        const Raster want = from_rgba8(c.rgba(photo));
        // 16-bit RGBA, RGB and grey with alpha: each sample within a level of the 8-bit result.
        for (Channels ch : {Channels::rgba, Channels::rgb, Channels::grey_alpha}) {
            const Raster got = c.ours(widened(photo, ch));
            EXPECT_EQ(got.channels, ch) << c.what;
            ASSERT_EQ(got.depth(), 16u) << c.what;
            ASSERT_EQ(got.w, want.w) << c.what;
            ASSERT_EQ(got.h, want.h) << c.what;
            // Compared channel by channel with the 8-bit RGBA result (grey with the red channel,
            // alpha with alpha), each 16-bit sample rounded to 8 bits.
            unsigned worst = 0;
            const unsigned n = got.channel_count();
            for (unsigned y = 0; y < got.h; ++y)
                for (unsigned x = 0; x < got.w; ++x)
                    for (unsigned k = 0; k < n; ++k) {
                        const unsigned src = (n == 2 && k == 1) ? 3 : k;
                        const int v = int((at(got, x, y, k) + 128) / 257), w8 = int(at(want, x, y, src));
                        worst = std::max(worst, unsigned(std::abs(v - w8)));
                    }
            EXPECT_LE(worst, c.tolerance) << c.what << ", " << n << " channels";
        }
        // 8-bit grey: exactly the red channel of the RGBA result, since each channel is filtered
        // alone with the same arithmetic.
        Raster grey{photo.w, photo.h, Channels::grey, {}};
        std::vector<std::uint8_t> g;
        for (std::size_t i = 0; i < photo.px.size(); i += 4) g.push_back(photo.px[i]);
        grey.samples = std::move(g);
        const Raster got = c.grey(grey);
        EXPECT_EQ(got.channels, Channels::grey) << c.what;
        ASSERT_EQ(got.depth(), 8u) << c.what;
        unsigned worst = 0;
        for (unsigned y = 0; y < got.h; ++y)
            for (unsigned x = 0; x < got.w; ++x)
                worst = std::max(worst, unsigned(std::abs(int(at(got, x, y, 0)) - int(at(want, x, y, 0)))));
        EXPECT_EQ(worst, 0u) << c.what << ", grey";
    }
    // Flat 16-bit samples that are no multiple of 257 come through unchanged: nothing is cut to
    // 8 bits on the way.
    const Raster flat{40, 30, Channels::rgb, std::vector<std::uint16_t>(40 * 30 * 3, 0x1234)};
    EXPECT_EQ(max_diff(ops::gaussian_blur(flat, 3), flat), 0u);
    EXPECT_EQ(max_diff(ops::unsharp_mask(flat, 2, 2), flat), 0u);
    const Raster smaller = ops::resize_lanczos(flat, 13, 10);
    EXPECT_EQ(smaller.w, 13u);
    EXPECT_EQ(at(smaller, 6, 5, 1), 0x1234u);
}

}  // namespace
}  // namespace quirewell::picture
