// Metafile pictures drawn into pixels: their text records set in our fonts where the file puts
// them (alignment, advances, clipping box), and their clip areas keeping drawing inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "doc/model/document.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/picture_text.hpp"
#include "metafile/metafile.hpp"
#include "metafile/tests/records.hpp"
#include "render/render.hpp"
#include "testing/testdata.hpp"

namespace quirewell::render {
namespace {

namespace ld = layout::display;
using metafile::testing::Buf;
using metafile::testing::emf;
using metafile::testing::EmfHeader;
using metafile::testing::emr;

// A 100 × 100 pixel picture (EMF frame of 100 device pixels) drawn 100 × 100 pixels.
Rendered draw(std::vector<std::uint8_t> bytes) {
    doc::Document d;
    d.media["m.emf"] = std::move(bytes);
    return render_items(d, {ld::Image{"m.emf", "", {0, 0, 100, 100}, {0, 0, 0, 0}, 1}}, RenderOptions{}, 0, 0, 100, 100,
                        1);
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

TEST(RenderMetafile, TextRecordsAreSetWhereTheFileSays) {
    const auto select = emr(37, Buf().u32(1));
    const auto baseline = emr(22, Buf().u32(24));
    // Left-aligned from x 10: four letters up to x 90, standing on the baseline at y 60.
    auto plain = draw(emf(EmfHeader{}, {font_30px(), select, baseline, hhhh(10, 0, {0, 0, 0, 0})}));
    EXPECT_GT(ink(plain, 10, 30, 35, 61), 40);
    EXPECT_GT(ink(plain, 70, 92, 35, 61), 40);
    EXPECT_EQ(ink(plain, 0, 100, 62, 100), 0) << "nothing below the baseline";
    EXPECT_EQ(ink(plain, 0, 100, 0, 30), 0) << "nothing above the capitals";
    EXPECT_EQ(ink(plain, 0, 9), 0);
    // Clipped to its box (0, 0, 40, 100): the first two letters only.
    auto clipped = draw(emf(EmfHeader{}, {font_30px(), select, baseline, hhhh(10, 0x4, {0, 0, 40, 100})}));
    EXPECT_GT(ink(clipped, 10, 30), 40);
    EXPECT_EQ(ink(clipped, 41, 100), 0);
    // Centred on x 50 with its advances: the same place as the left-aligned text from 10.
    auto centred = draw(emf(EmfHeader{}, {font_30px(), select, emr(22, Buf().u32(24 | 6)), hhhh(50, 0, {0, 0, 0, 0})}));
    EXPECT_EQ(ink(centred, 0, 100), ink(plain, 0, 100));
    EXPECT_EQ(ink(centred, 0, 9), 0);
    EXPECT_GT(ink(centred, 70, 92, 35, 61), 40);
    // Top-aligned: the letters hang below y 60.
    auto top = draw(emf(EmfHeader{}, {font_30px(), select, hhhh(10, 0, {0, 0, 0, 0})}));
    EXPECT_EQ(ink(top, 0, 100, 0, 60), 0);
    EXPECT_GT(ink(top, 10, 30, 60, 100), 40);
}

TEST(RenderMetafile, ClipAreasKeepDrawingInside) {
    const auto black = emr(37, Buf().u32(0x80000004));  // stock black brush
    const auto whole = emr(43, Buf().i32s({0, 0, 100, 100}));
    auto inside = draw(emf(EmfHeader{}, {black, emr(30, Buf().i32s({20, 20, 40, 40})), whole}));
    EXPECT_EQ(ink(inside, 22, 38, 22, 38), 16 * 16);
    EXPECT_EQ(ink(inside, 45, 100, 0, 100), 0);
    auto outside = draw(emf(EmfHeader{}, {black, emr(29, Buf().i32s({20, 20, 40, 40})), whole}));
    EXPECT_EQ(ink(outside, 22, 38, 22, 38), 0);
    EXPECT_EQ(ink(outside, 45, 100, 45, 100), 55 * 55);
    // An ellipse made the clip through a path bracket; restoring the saved state drops it again.
    auto path = draw(emf(EmfHeader{}, {black, emr(37, Buf().u32(0x80000008)), emr(33, Buf()), emr(59, Buf()),
                                       emr(42, Buf().i32s({0, 0, 50, 50})), emr(60, Buf()), emr(67, Buf().u32(5)),
                                       whole, emr(34, Buf().i32(-1)), emr(43, Buf().i32s({60, 60, 100, 100}))}));
    EXPECT_EQ(ink(path, 15, 35, 15, 35), 20 * 20) << "inside the ellipse";
    EXPECT_EQ(ink(path, 42, 49, 0, 5), 0) << "outside the ellipse, inside its box";
    EXPECT_EQ(ink(path, 52, 58, 0, 100), 0);
    EXPECT_EQ(ink(path, 61, 99, 61, 99), 38 * 38) << "drawn whole after the restore";
}

// An equation picture that another program wrote sets its ellipsis in MT Extra (symbol code
// 0x4C, the letter L in other fonts): it is shaped as the ellipsis on the maths axis, in a face
// that has it, and the picture draws it.
TEST(RenderMetafile, MtExtraCodesAreTheCharactersTheyStandFor) {
    const auto path = std::filesystem::path(testing::testdata_dir()) / "metafile" / "mt_extra_ellipsis.wmf";
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto picture = metafile::parse(bytes);
    ASSERT_TRUE(picture);
    int found = 0;
    for (const auto& item : picture->items) {
        const auto* t = std::get_if<metafile::TextItem>(&item);
        if (!t || t->face != "MT Extra") continue;
        ++found;
        EXPECT_EQ(t->text, "\xEF\x81\x8C") << "the symbol set's private-use form of 0x4C";
        auto shaped = layout::display::shape_picture_text(t->text, t->face, t->weight >= 600, t->italic);
        EXPECT_TRUE(shaped.text == "\xE2\x8B\xAF" || shaped.text == t->text) << shaped.text;
        ASSERT_FALSE(shaped.runs.empty());
        for (const auto& run : shaped.runs)
            for (const auto& g : run.glyphs) EXPECT_NE(g.id, 0u);
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace quirewell::render
