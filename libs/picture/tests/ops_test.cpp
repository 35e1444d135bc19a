// Raster operations: exact results on small fixtures, and blur, sharpening and resizing of real
// photographs compared with what Pillow makes of the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "picture/ops/ops.hpp"
#include "picture/picture.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::picture::ops {
namespace {

Image photo(const std::string& name) {
    std::ifstream in(std::filesystem::path(quirewell::testing::testdata_dir()) / "pictures" / name, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto img = decode(bytes);
    return img ? *img : Image{};
}

Image from_pixels(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> px) { return Image{w, h, std::move(px)}; }

// What Pillow makes of the raw RGBA pixels with the expression `op` (applied to `im`).
std::optional<Image> pillow(const Image& img, const std::string& op) {
    const std::string raw = quirewell::testing::temp_file(
        std::string_view(reinterpret_cast<const char*>(img.px.data()), img.px.size()), ".rgba");
    const std::string out = raw + ".out";
    const std::string script =
        "import sys\nfrom PIL import Image, ImageFilter\n"
        "im=Image.frombytes('RGBA',(" +
        std::to_string(img.w) + "," + std::to_string(img.h) +
        "),open(sys.argv[1],'rb').read())\n"
        "r=" +
        op + "\nopen(sys.argv[2],'wb').write(r.tobytes())\nprint(r.size[0],r.size[1])\n";
    const std::string py = quirewell::testing::temp_file(script, ".py");
    auto [status, text] = quirewell::testing::run("/usr/bin/python3 '" + py + "' '" + raw + "' '" + out + "'");
    std::filesystem::remove(raw);
    std::filesystem::remove(py);
    if (status != 0) {
        ADD_FAILURE() << text;
        return std::nullopt;
    }
    Image r;
    r.w = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    r.h = static_cast<std::uint32_t>(std::strtoul(text.c_str() + text.find(' '), nullptr, 10));
    std::ifstream in(out, std::ios::binary);
    r.px.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);
    return r;
}

struct Diff {
    int max = 0;
    double mean = 0;
};

Diff compare(const Image& a, const Image& b) {
    Diff d;
    if (a.px.size() != b.px.size() || a.px.empty()) return {999, 999};
    double sum = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i) {
        const int e = std::abs(int(a.px[i]) - int(b.px[i]));
        d.max = std::max(d.max, e);
        sum += e;
    }
    d.mean = sum / double(a.px.size());
    return d;
}

// Tolerances, in levels of a channel: the mean absolute difference over all channels and the
// largest one. Pillow approximates the Gaussian by three box blurs, so the blurs differ by about
// one level on average and by up to 20 at the sharpest edges (the box approximation's tails are
// shorter); sharpening passes them on (up to 16). Pillow's resizing
// stores the first pass in 8 bits, which clips the ringing of an enlargement at strong edges
// (up to 24 levels there); shrinking agrees within 2 levels.
TEST(Ops, AgreeWithPillowOnPhotographs) {
    QW_NEED_TOOL(quirewell::testing::python_has("PIL"), "python3-pil");
    struct Case {
        const char* what;
        std::string pil;
        Image (*ours)(const Image&);
        int max;
        double mean;
    } cases[] = {
        {"blur 3", "im.filter(ImageFilter.GaussianBlur(3))", [](const Image& i) { return gaussian_blur(i, 3); }, 20,
         1.0},
        {"blur 1.5", "im.filter(ImageFilter.GaussianBlur(1.5))", [](const Image& i) { return gaussian_blur(i, 1.5f); },
         12, 0.6},
        {"unsharp 2/2", "im.filter(ImageFilter.UnsharpMask(2,100,2))",
         [](const Image& i) { return unsharp_mask(i, 2, 2); }, 16, 1.0},
        {"lanczos down", "im.resize((im.size[0]//3,im.size[1]//3),Image.LANCZOS)",
         [](const Image& i) { return resize_lanczos(i, i.w / 3, i.h / 3); }, 2, 0.15},
        {"lanczos up", "im.resize((im.size[0]*3//2,im.size[1]*3//2),Image.LANCZOS)",
         [](const Image& i) { return resize_lanczos(i, i.w * 3 / 2, i.h * 3 / 2); }, 24, 0.25},
        {"lanczos rows only", "im.resize((im.size[0]//2,im.size[1]),Image.LANCZOS)",
         [](const Image& i) { return resize_lanczos(i, i.w / 2, i.h); }, 2, 0.15},
        {"nearest", "im.resize((im.size[0]//12,im.size[1]//12),Image.NEAREST)",
         [](const Image& i) { return resize_nearest(i, i.w / 12, i.h / 12); }, 0, 0},
    };
    for (const char* file : {"jfif-iguana.jpg", "testJPEG_EXIF.jpg"}) {
        const Image img = photo(file);
        ASSERT_GT(img.w, 40u) << file;
        for (const Case& c : cases) {
            const auto theirs = pillow(img, c.pil);
            ASSERT_TRUE(theirs) << c.what;
            const Image ours = c.ours(img);
            ASSERT_EQ(ours.w, theirs->w) << c.what;
            ASSERT_EQ(ours.h, theirs->h) << c.what;
            const Diff d = compare(ours, *theirs);
            EXPECT_LE(d.max, c.max) << file << ": " << c.what;
            EXPECT_LE(d.mean, c.mean) << file << ": " << c.what;
        }
    }
}

TEST(Ops, BlurKeepsFlatAreasAndSpreadsAnEdge) {
    Image img = filled(30, 30, {200, 100, 50, 255});
    EXPECT_EQ(gaussian_blur(img, 3).px, img.px);  // the edge repeats, so nothing darkens at the border
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 15; x < 30; ++x) img.px[(y * 30 + x) * 4 + 3] = 0;
    const Image soft = gaussian_blur(img, 2);
    auto alpha = [&](std::uint32_t x) { return soft.px[(15 * 30 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0), 255);
    EXPECT_EQ(alpha(29), 0);
    EXPECT_GT(alpha(14), alpha(15));
    EXPECT_NEAR(alpha(14), 255 * 0.6, 6);  // a step blurred: just over half on its bright side
    EXPECT_EQ(gaussian_blur(img, std::nanf("")).px, img.px);
}

TEST(Ops, UnsharpMaskLeavesDifferencesWithinTheThreshold) {
    // A column of 102 beside 100: blurred, the difference is at most 2, so nothing changes; a
    // column of 140 is sharpened (brighter on its own side, darker beside it).
    for (auto [bright, changes] : {std::pair{102, false}, std::pair{140, true}}) {
        Image img = filled(20, 20, {100, 100, 100, 255});
        for (std::uint32_t y = 0; y < 20; ++y) img.px[(y * 20 + 10) * 4] = static_cast<std::uint8_t>(bright);
        const Image sharp = unsharp_mask(img, 2, 2);
        EXPECT_EQ(sharp.px != img.px, changes) << bright;
        if (changes) {
            EXPECT_GT(sharp.px[(5 * 20 + 10) * 4], bright);
            EXPECT_LT(sharp.px[(5 * 20 + 9) * 4], 100);
            EXPECT_EQ(sharp.px[(5 * 20 + 10) * 4 + 1], 100);
        }
    }
}

TEST(Ops, InvertAndPosterizeKeepAlpha) {
    Image img = from_pixels(2, 1, {100, 100, 100, 200, 0, 63, 64, 255});
    posterize(img);
    EXPECT_EQ(img.px, (std::vector<std::uint8_t>{85, 85, 85, 200, 0, 0, 85, 255}));
    Image inv = from_pixels(1, 1, {10, 200, 255, 30});
    invert(inv);
    EXPECT_EQ(inv.px, (std::vector<std::uint8_t>{245, 55, 0, 30}));
    invert(inv);
    EXPECT_EQ(inv.px, (std::vector<std::uint8_t>{10, 200, 255, 30}));
}

TEST(Ops, NearestResizeOfPixelateSizes) {
    // 20 × 20 down to 1 × 1 and back: one colour everywhere, the centre pixel's.
    Image img{20, 20, {}};
    for (std::uint32_t i = 0; i < 400; ++i)
        for (std::uint8_t v : {std::uint8_t(i % 20), std::uint8_t(i / 20), std::uint8_t(7), std::uint8_t(255)})
            img.px.push_back(v);
    const Image one = resize_nearest(img, 1, 1);
    EXPECT_EQ(one.px, (std::vector<std::uint8_t>{10, 10, 7, 255}));
    const Image back = resize_nearest(one, 20, 20);
    EXPECT_EQ(back.px, filled(20, 20, {10, 10, 7, 255}).px);
    EXPECT_EQ(resize_nearest(img, 0, 0).w, 1u);
}

TEST(Ops, LanczosKeepsAFlatPictureAndTheSize) {
    const Image img = filled(37, 23, {12, 130, 250, 255});
    for (auto [w, h] : {std::pair{10u, 7u}, std::pair{100u, 40u}, std::pair{37u, 5u}, std::pair{1u, 1u}}) {
        const Image r = resize_lanczos(img, w, h);
        ASSERT_EQ(r.w, w);
        ASSERT_EQ(r.h, h);
        EXPECT_EQ(r.px, filled(w, h, {12, 130, 250, 255}).px) << w << "x" << h;
    }
}

TEST(Ops, CompositeSourceOver) {
    struct Case {
        Rgba a, b, want;
    } cases[] = {
        {{10, 20, 30, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},  // transparent source: unchanged
        {{10, 20, 30, 255}, {200, 100, 50, 128}, {10, 20, 30, 255}},  // opaque source replaces
        {{0, 0, 0, 90}, {255, 255, 255, 255}, {165, 165, 165, 255}},  // shadow over white
        {{255, 0, 0, 128}, {0, 0, 255, 0}, {255, 0, 0, 128}},         // over nothing: the source
        {{255, 0, 0, 128}, {0, 0, 255, 128}, {170, 0, 84, 191}},
    };
    for (const Case& c : cases) {
        Image dst = filled(1, 1, c.b);
        composite_over(dst, filled(1, 1, c.a), 0, 0);
        EXPECT_EQ(dst.px, filled(1, 1, c.want).px) << int(c.a.a) << " over " << int(c.b.a);
    }
    // Placed partly outside: only the overlap is drawn.
    Image dst = filled(4, 4, {0, 0, 0, 0});
    composite_over(dst, filled(3, 3, {9, 9, 9, 255}), 2, -1);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(dst.px[(y * 4 + x) * 4 + 3], (x >= 2 && y <= 1) ? 255 : 0);
    composite_over(dst, filled(3, 3, {9, 9, 9, 255}), 10, 10);
}

// A 7 × 5 picture drawn with letters: '.' background white, 'w' white inside the subject, 'r'
// red subject, 'n' near-white (within 30), 'x' transparent black.
Image sketch(std::initializer_list<const char*> rows) {
    Image img{static_cast<std::uint32_t>(std::strlen(*rows.begin())), static_cast<std::uint32_t>(rows.size()), {}};
    for (const char* row : rows)
        for (const char* c = row; *c; ++c) {
            const Rgba p = *c == 'r'   ? Rgba{200, 0, 0, 255}
                           : *c == 'n' ? Rgba{230, 240, 250, 255}
                           : *c == 'x' ? Rgba{0, 0, 0, 0}
                                       : Rgba{255, 255, 255, 255};
            img.px.insert(img.px.end(), {p.r, p.g, p.b, p.a});
        }
    return img;
}

std::string alphas(const Image& img) {
    std::string out;
    for (std::uint32_t y = 0; y < img.h; ++y) {
        for (std::uint32_t x = 0; x < img.w; ++x) out += img.px[(y * img.w + x) * 4 + 3] ? '#' : '-';
        out += '\n';
    }
    return out;
}

TEST(Ops, ClearBackgroundFromTheBorder) {
    const auto pic = {".......", ".rrrrn.", ".rwwr..", ".rrrrx.", "n......"};
    struct Case {
        float tolerance;
        const char* want;
    } cases[] = {
        {30, "-------\n-####--\n-####--\n-####--\n-------\n"},   // the inside white is enclosed
        {0, "-------\n-#####-\n-####--\n-####--\n#------\n"},    // near-white stays
        {255, "-------\n-------\n-------\n-------\n-------\n"},  // everything matches
    };
    for (const Case& c : cases) {
        Image img = sketch(pic);
        clear_background(img, c.tolerance);
        EXPECT_EQ(alphas(img), c.want) << c.tolerance;
        EXPECT_EQ(img.px[0], 255);  // colours stay
    }
    // The top-left pixel belongs to the subject: only the subject's colour joined to the border.
    Image img = sketch({"rrw", "rww", "wwr"});
    EXPECT_EQ(clear_background(img, 0), 4u);
    EXPECT_EQ(alphas(img), "--#\n-##\n##-\n");
    Image empty;
    EXPECT_EQ(clear_background(empty, 30), 0u);
}

}  // namespace
}  // namespace quirewell::picture::ops
