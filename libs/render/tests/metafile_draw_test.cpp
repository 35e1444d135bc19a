// Metafile pictures drawn into pixels: their paths kept inside the picture's rectangle, and their
// text and clip records neither drawing nor cutting anything.
#include <gtest/gtest.h>

#include <string>

#include "doc/model/document.hpp"
#include "layout/display/draw.hpp"
#include "metafile/metafile.hpp"
#include "metafile/tests/records.hpp"
#include "render/render.hpp"

namespace quirewell::render {
namespace {

namespace ld = layout::display;
using metafile::testing::Buf;
using metafile::testing::emf;
using metafile::testing::EmfHeader;
using metafile::testing::emr;

// A 100 × 100 pixel picture (EMF frame of 100 device pixels) drawn `side` × `side` pixels into a
// pixmap of 100 × 100.
Rendered draw(std::vector<std::uint8_t> bytes, float side = 100) {
    doc::Document d;
    d.media["m.emf"] = std::move(bytes);
    return render_items(d, {ld::Image{"m.emf", "", {0, 0, side, side}, {0, 0, 0, 0}, 1}}, RenderOptions{}, 0, 0, 100,
                        100, 1);
}

// Pixels of a column range whose alpha is above half, between two rows.
int ink(const Rendered& r, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0 = 0, std::uint32_t y1 = 100) {
    int n = 0;
    for (std::uint32_t y = y0; y < y1 && y < r.height; ++y)
        for (std::uint32_t x = x0; x < x1 && x < r.width; ++x)
            n += r.data[(std::size_t(y) * r.width + x) * 4 + 3] > 128;
    return n;
}

std::vector<std::uint8_t> font_30px() {
    Buf b;
    b.u32(1).i32(-30).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0);
    const std::u16string face = u"Liberation Sans";
    for (std::size_t i = 0; i < 32; ++i) b.u16(i < face.size() ? face[i] : 0);
    return emr(82, b);
}

// EMR_EXTTEXTOUTW of "HHHH" at (x, 60), each character 20 pixels on, with options and a box.
std::vector<std::uint8_t> hhhh(int x, std::uint32_t options, std::array<int, 4> box) {
    Buf b;
    b.i32s({0, 0, 0, 0}).u32(1).f32(1).f32(1);
    b.i32(x).i32(60).u32(4).u32(76).u32(options).i32s({box[0], box[1], box[2], box[3]}).u32(84);
    for (char16_t c : std::u16string(u"HHHH")) b.u16(c);
    b.i32s({20, 20, 20, 20});
    return emr(84, b);
}

TEST(RenderMetafile, TextRecordsDrawNothing) {
    const auto select = emr(37, Buf().u32(1));
    const auto baseline = emr(22, Buf().u32(24));
    auto text = draw(emf(EmfHeader{}, {font_30px(), select, baseline, emr(24, Buf().u32(0)),
                                       hhhh(10, 0x2, {0, 0, 80, 80}), hhhh(10, 0x4, {0, 0, 40, 100})}));
    EXPECT_EQ(ink(text, 0, 100), 0) << "neither the letters nor their opaque box";
}

TEST(RenderMetafile, ClipRecordsCutNothingAndThePictureKeepsToItsRectangle) {
    const auto black = emr(37, Buf().u32(0x80000004));  // stock black brush
    const auto whole = emr(43, Buf().i32s({0, 0, 100, 100}));
    auto inside = draw(emf(EmfHeader{}, {black, emr(30, Buf().i32s({20, 20, 40, 40})), whole}));
    auto outside = draw(emf(EmfHeader{}, {black, emr(29, Buf().i32s({20, 20, 40, 40})), whole}));
    auto path = draw(emf(EmfHeader{}, {black, emr(59, Buf()), emr(42, Buf().i32s({0, 0, 50, 50})), emr(60, Buf()),
                                       emr(67, Buf().u32(5)), whole}));
    for (const Rendered* r : {&inside, &outside, &path}) EXPECT_EQ(ink(*r, 0, 100), 100 * 100);
    // Drawn into the upper left 50 × 50 pixels, a rectangle reaching past the picture's frame is
    // cut at the picture's rectangle.
    auto beyond = draw(emf(EmfHeader{}, {black, emr(43, Buf().i32s({50, 50, 200, 200}))}), 50);
    EXPECT_EQ(ink(beyond, 26, 49, 26, 49), 23 * 23);
    EXPECT_EQ(ink(beyond, 51, 100, 0, 100), 0);
    EXPECT_EQ(ink(beyond, 0, 100, 51, 100), 0);
}

}  // namespace
}  // namespace quirewell::render
