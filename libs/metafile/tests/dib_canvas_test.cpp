// Device-independent bitmaps and the device-context canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "metafile/canvas.hpp"
#include "metafile/dib.hpp"
#include "metafile/dib_internal.hpp"
#include "metafile/tests/records.hpp"

namespace quirewell::metafile {
namespace {

using testing::bih;
using testing::Buf;

std::array<int, 4> px(const dib::Image& img, std::uint32_t x, std::uint32_t y) {
    const auto* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::optional<dib::Image> decode(const Buf& header, const Buf& bits, bool alpha = false) {
    auto r = dib::decode_clip(header.b, bits.b, alpha, {}, {0, 0, 1, 1});
    if (!r) return std::nullopt;
    return std::move(r->first);
}

TEST(Dib, OneBitBottomUpWithItsTable) {
    Buf h = bih(2, 2, 1);
    h.u32(0x000000).u32(0xFFFFFF);
    Buf bits;
    bits.u8(0x40).pad_to(4).u8(0x80).pad_to(8);  // bottom row first
    auto img = decode(h, bits);
    ASSERT_TRUE(img);
    EXPECT_EQ(px(*img, 0, 0), (std::array{255, 255, 255, 255}));
    EXPECT_EQ(px(*img, 1, 0), (std::array{0, 0, 0, 255}));
    EXPECT_EQ(px(*img, 0, 1), (std::array{0, 0, 0, 255}));
    EXPECT_EQ(px(*img, 1, 1), (std::array{255, 255, 255, 255}));
}

TEST(Dib, PixelFormats) {
    // A 4-bit index past a table of two colours is black.
    Buf h4 = bih(1, 1, 4, 0, 2);
    h4.u32(0x102030).u32(0x405060);
    auto img = decode(h4, Buf().u8(0xF0).pad_to(4));
    ASSERT_TRUE(img);
    EXPECT_EQ(px(*img, 0, 0), (std::array{0, 0, 0, 255}));
    // 16-bit 5-5-5 channels scale with rounding.
    struct {
        std::uint16_t v;
        std::array<int, 4> want;
    } cases16[] = {{0x7FFF, {255, 255, 255, 255}}, {0x0010, {0, 0, 132, 255}}, {0x7C00, {255, 0, 0, 255}}};
    for (const auto& c : cases16) {
        auto im = decode(bih(1, 1, 16), Buf().u16(c.v).pad_to(4));
        ASSERT_TRUE(im);
        EXPECT_EQ(px(*im, 0, 0), c.want) << c.v;
    }
    // 32 bits: the top byte is alpha only when asked for.
    Buf b32 = Buf().u32(0x80FF0000);
    EXPECT_EQ(px(*decode(bih(1, 1, 32), b32, true), 0, 0), (std::array{255, 0, 0, 128}));
    EXPECT_EQ(px(*decode(bih(1, 1, 32), b32, false), 0, 0), (std::array{255, 0, 0, 255}));
    // 24 bits: blue, green, red.
    EXPECT_EQ(px(*decode(bih(1, 1, 24), Buf().u8(1).u8(2).u8(3).pad_to(4)), 0, 0), (std::array{3, 2, 1, 255}));
}

TEST(Dib, BitFieldsTableFollowsTheMasks) {
    Buf h = bih(1, 1, 16, 3);
    h.u32(0xF800).u32(0x07E0).u32(0x001F);
    auto hd = dib::Header::read(h.b);
    ASSERT_TRUE(hd);
    EXPECT_EQ(hd->table, 52u);
    EXPECT_EQ(hd->red_mask, 0xF800u);
    auto img = decode(h, Buf().u16(0xF800).pad_to(4));
    ASSERT_TRUE(img);
    EXPECT_EQ(px(*img, 0, 0), (std::array{255, 0, 0, 255}));
}

TEST(Dib, Refusals) {
    Buf bits;
    bits.pad_to(16);
    EXPECT_FALSE(decode(bih(2, 2, 8, 1), bits));  // run-length encoded
    EXPECT_FALSE(decode(bih(2, 2, 4, 2), bits));
    EXPECT_FALSE(decode(bih(2, 2, 7), bits));   // no such depth
    EXPECT_FALSE(decode(bih(0, 2, 24), bits));  // no width
    EXPECT_FALSE(decode(bih(2, 0, 24), bits));  // no height
    Buf short_bits;
    short_bits.pad_to(15);  // two rows of eight bytes, one byte short
    EXPECT_FALSE(decode(bih(2, 2, 24), short_bits));
    EXPECT_TRUE(decode(bih(2, 2, 24), bits));
    // The whole bitmap counts towards the pixel limit, whatever part is asked for.
    Buf tall = bih(8000, 5001, 1);
    tall.u32(0).u32(0xFFFFFF);
    std::vector<std::uint8_t> many(std::size_t(1000) * 5001);
    EXPECT_FALSE(dib::decode_clip(tall.b, many, false, {0, 0, 1, 1}, {0, 0, 1, 1}));
    Buf ok = bih(8000, 5000, 1);
    ok.u32(0).u32(0xFFFFFF);
    auto one = dib::decode_clip(ok.b, many, false, {0, 0, 1, 1}, {0, 0, 1, 1});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->first.width * one->first.height, 1u);
}

TEST(Dib, SourceRectangleIsClippedAndTheDestinationFollows) {
    Buf h = bih(16, -16, 32);
    std::vector<std::uint8_t> bits(16 * 16 * 4, 0x7F);
    auto r = dib::decode_clip(h.b, bits, false, {-10, 0, 20, 20}, {100, 0, 200, 200});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first.width, 10u);
    EXPECT_EQ(r->first.height, 16u);
    EXPECT_DOUBLE_EQ(r->second.x, 100 + 10 * 10.0);  // kx = 200 / 20
    EXPECT_DOUBLE_EQ(r->second.w, 100);
    EXPECT_DOUBLE_EQ(r->second.h, 160);
}

// The upper row of a bottom-up bitmap of two: counted from the bottom by the records that hand
// over the bitmap's rows, from the top by the block transfers (an icon's AND mask stored over
// its colour half is drawn that way).
TEST(Dib, SourceRowsOfABottomUpBitmap) {
    Buf h = bih(1, 2, 1);
    h.u32(0x000000).u32(0xFFFFFF);
    Buf bits;
    bits.u8(0x00).pad_to(4).u8(0x80).pad_to(8);  // bottom row black, top row white
    struct Case {
        dib::SrcRect src;
        std::array<int, 4> colour;
        double dst_y;
    };
    for (const Case& c : {Case{{0, 1, 1, 1, false}, {255, 255, 255, 255}, 0},  // y 1 from the bottom: the top row
                          Case{{0, 0, 1, 1, false}, {0, 0, 0, 255}, 0},
                          Case{{0, 0, 1, 1, true}, {255, 255, 255, 255}, 0},  // y 0 from the top
                          Case{{0, 1, 1, 1, true}, {0, 0, 0, 255}, 0},
                          Case{{0, -1, 1, 2, true}, {255, 255, 255, 255}, 10}}) {  // clipped at the top
        SCOPED_TRACE(::testing::PrintToString(std::array{c.src.y, c.src.h, std::int64_t(c.src.from_top)}));
        auto r = dib::decode_clip(h.b, bits.b, false, c.src, {0, 0, 10, c.src.h * 10.0});
        ASSERT_TRUE(r);
        EXPECT_EQ(px(r->first, 0, 0), c.colour);
        EXPECT_DOUBLE_EQ(r->second.y, c.dst_y);
    }
}

TEST(Dib, TransparencyOfBlendsAndRasterOperations) {
    dib::Image img{3, 1, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 128}};
    auto with = [&](std::uint64_t flags) {
        dib::Image c = img;
        dib::prepare(c, flags);
        return std::array{int(c.rgba[3]), int(c.rgba[7]), int(c.rgba[11])};
    };
    EXPECT_EQ(with(dib::rop_flags(0x00EE0086)), (std::array{0, 255, 128}));    // SRCPAINT: black goes
    EXPECT_EQ(with(dib::rop_flags(0x00660046)), (std::array{0, 255, 128}));    // SRCINVERT
    EXPECT_EQ(with(dib::rop_flags(0x008800C6)), (std::array{255, 0, 128}));    // SRCAND: white goes
    EXPECT_EQ(with(dib::rop_flags(0x00CC0020)), (std::array{255, 255, 128}));  // SRCCOPY
    EXPECT_EQ(with(dib::kAlphaBlend | 128u << 8), (std::array{128, 128, 64}));
    // Per-pixel alpha: colours were premultiplied and are straightened.
    dib::Image pm{1, 1, {255, 0, 0, 128}};
    dib::prepare(pm, dib::kAlphaBlend | dib::kSourceAlpha | 255u << 8);
    EXPECT_EQ(pm.rgba, (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

TEST(Dib, Flip) {
    dib::Image img{2, 2, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}};
    dib::flip(img, true, true);
    EXPECT_EQ(img.rgba[0], 4);
    EXPECT_EQ(img.rgba[4], 3);
    EXPECT_EQ(img.rgba[8], 2);
    EXPECT_EQ(img.rgba[12], 1);
}

using canvas::Canvas;
using canvas::Obj;
using geom::Op;
using geom::Pt;

const canvas::RawPath& path_of(const Canvas& cv, std::size_t i) { return std::get<canvas::RawPath>(cv.raws.at(i)); }

TEST(Canvas, StockObjectsAndDefaults) {
    Canvas cv;
    const Pt tri[] = {{0, 0}, {10, 0}, {10, 10}};
    cv.poly(tri, true, true, true);
    ASSERT_EQ(cv.raws.size(), 1u);
    EXPECT_EQ(path_of(cv, 0).fill_colour, canvas::kOpaqueWhite);
    EXPECT_EQ(path_of(cv, 0).stroke->colour, canvas::kOpaqueBlack);
    EXPECT_EQ(path_of(cv, 0).stroke->width, 0);
    cv.select(0x80000000u | 4);
    cv.select(0x80000000u | 18);
    EXPECT_EQ(cv.brush.colour, 0xFFFFFFFFu);
    cv.select(0x80000000u | 6);
    cv.select(0x80000000u | 19);
    EXPECT_EQ(cv.pen.colour, 0xFF000000u);
    const auto before_pen = cv.pen;
    const auto before_brush = cv.brush;
    for (std::uint32_t s = 10; s <= 17; ++s) cv.select(0x80000000u | s);
    cv.select(0x80000000u | 25);
    EXPECT_EQ(cv.pen, before_pen);
    EXPECT_EQ(cv.brush, before_brush);
}

TEST(Canvas, BrushAndPenStyles) {
    const Pt tri[] = {{0, 0}, {10, 0}, {10, 10}};
    Canvas cv;
    cv.brush = {2, 0xFF0000FF};  // hatched
    cv.poly(tri, true, true, true);
    ASSERT_EQ(cv.raws.size(), 1u);
    EXPECT_FALSE(path_of(cv, 0).fill);
    EXPECT_TRUE(path_of(cv, 0).stroke);
    cv.pen.style = 2;  // dashed strokes solid
    EXPECT_TRUE(cv.stroke_pen());
    cv.pen.style = 0x105;  // null pen with end-cap bits
    EXPECT_FALSE(cv.stroke_pen());
    cv.poly(tri, true, true, true);  // neither fill nor stroke
    EXPECT_EQ(cv.raws.size(), 1u);
}

TEST(Canvas, SavedStates) {
    Canvas cv;
    cv.pen.width = 1;
    cv.save_dc();
    cv.pen.width = 2;
    cv.save_dc();
    cv.pen.width = 3;
    cv.restore_dc(-1);
    EXPECT_EQ(cv.pen.width, 2);
    EXPECT_EQ(cv.saved.size(), 1u);
    cv.save_dc();
    cv.restore_dc(1);
    EXPECT_EQ(cv.pen.width, 1);
    EXPECT_TRUE(cv.saved.empty());
    cv.save_dc();
    cv.save_dc();
    cv.pen.width = 9;
    cv.restore_dc(-3);
    EXPECT_EQ(cv.pen.width, 9);
    EXPECT_EQ(cv.saved.size(), 2u);
    // At most 1,024 saved states: the next save is ignored and ends the reading.
    while (cv.saved.size() < canvas::kMaxSaved) cv.save_dc();
    EXPECT_FALSE(cv.limit_hit);
    cv.save_dc();
    EXPECT_TRUE(cv.limit_hit);
    EXPECT_EQ(cv.saved.size(), canvas::kMaxSaved);
}

// The budget of path and pixel bytes: a bitmap that would pass it is dropped and ends the
// reading; what was recorded before stays.
TEST(Canvas, BudgetLimit) {
    Canvas cv;
    const Pt seg[] = {{0, 0}, {1, 1}};
    cv.poly(seg, false, false, true);
    EXPECT_EQ(cv.budget, 2 * canvas::kOpCost);
    cv.budget = canvas::kBudget - 16;
    cv.bitmap(0, 0, 1, 1, dib::Image{2, 2, std::vector<std::uint8_t>(16, 255)});
    EXPECT_FALSE(cv.limit_hit) << "exactly the rest of the budget";
    cv.bitmap(0, 0, 1, 1, dib::Image{1, 1, std::vector<std::uint8_t>(4, 255)});
    EXPECT_TRUE(cv.limit_hit);
    EXPECT_EQ(cv.raws.size(), 2u);
}

TEST(Canvas, ObjectTable) {
    Canvas cv;
    Obj pen{Obj::Pen, {5, 0, 0xFF0000FF}, {}, {}};
    cv.add_object(10, pen);
    EXPECT_EQ(cv.objects.size(), 11u);
    EXPECT_EQ(cv.free.size(), 10u);
    Obj brush{Obj::Brush, {}, {0, 0xFF00FF00}, {}};
    cv.add_object(std::nullopt, brush);
    ASSERT_TRUE(cv.objects[0]);
    EXPECT_EQ(cv.objects[0]->kind, Obj::Brush);
    cv.select(10);
    EXPECT_EQ(cv.pen.width, 5);
    cv.delete_object(10);
    cv.select(10);  // an empty slot changes nothing
    EXPECT_EQ(cv.pen.width, 5);
    cv.add_object(5000, pen);  // beyond the table's limit
    EXPECT_EQ(cv.objects.size(), 11u);
    // Objects at the lowest free index fill the table up to 4,096 slots; later ones are dropped.
    for (int i = 0; i < 5000; ++i) cv.add_object(std::nullopt, brush);
    EXPECT_EQ(cv.objects.size(), canvas::kMaxObjects);
    EXPECT_TRUE(cv.free.empty());
}

TEST(Canvas, MapModes) {
    canvas::Mapping m;
    m.mode = 2;
    const Pt p = m.device(1, 1);
    EXPECT_NEAR(p.first, 0.37795275590551186, 1e-12);
    EXPECT_NEAR(p.second, -0.37795275590551186, 1e-12);
    m.mode = 7;
    m.window_ext = {100, 100};
    m.viewport_ext = {200, -50};
    EXPECT_EQ(m.device(1, 1), (Pt{0.5, -0.5}));
    m.mode = 8;
    EXPECT_EQ(m.device(1, 1), (Pt{2, -0.5}));
    m.window_ext = {0, 100};
    EXPECT_EQ(m.device(1, 1).first, 1);
}

TEST(Canvas, PathBracketAndFigures) {
    Canvas cv;
    cv.path.clear();
    cv.in_path = true;
    const Pt pts[] = {{0, 0}, {5, 5}};
    cv.poly(pts, false, false, true);
    EXPECT_TRUE(cv.raws.empty());
    cv.in_path = false;
    cv.paint_path(false, true);
    EXPECT_EQ(cv.raws.size(), 1u);
    EXPECT_TRUE(cv.path.empty());
    // A lone move draws nothing, filled or not.
    cv.path.clear();
    cv.in_path = true;
    cv.move_to(3, 3);
    cv.paint_path(true, true);
    EXPECT_EQ(cv.raws.size(), 1u);
    // A Bezier call of seven points gives two cubics.
    const Pt seven[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
    EXPECT_EQ(canvas::cubics(seven).size(), 2u);
    cv.in_path = false;
    cv.bezier({0, 0}, seven);
    EXPECT_EQ(path_of(cv, 1).ops.size(), 3u);
    // An arc whose ends lie on one ray is a full ellipse.
    auto ops = geom::arc_shape(geom::ArcKind::arc, 0, 0, 10, 10, {10, 5}, {20, 5});
    ASSERT_GE(ops.size(), 2u);
    EXPECT_NEAR(ops.back().p[2].first, 10, 1e-9);
    EXPECT_NEAR(ops.back().p[2].second, 5, 1e-9);
    EXPECT_EQ(ops.size(), 5u);  // move and four quarter cubics
}

// The number of quarter pieces of an arc: at least one, at most eight, however large the sweep.
TEST(Canvas, ArcPieces) {
    const struct {
        double sweep;
        std::size_t cubics;
    } cases[] = {{0, 1}, {-1, 1}, {NAN, 1}, {3.2, 3}, {-20, 8}, {1e12, 8}, {INFINITY, 8}, {-INFINITY, 8}};
    for (const auto& c : cases) {
        const auto ops = geom::arc({0, 0}, {1, 1}, 0, c.sweep);
        EXPECT_EQ(ops.size(), c.cubics) << c.sweep;
    }
}

TEST(Canvas, ItemLimit) {
    Canvas cv;
    const Pt seg[] = {{0, 0}, {1, 1}};
    for (std::size_t i = 0; i < canvas::kMaxRaws; ++i) cv.poly(seg, false, false, true);
    EXPECT_FALSE(cv.limit_hit);
    cv.poly(seg, false, false, true);
    EXPECT_TRUE(cv.limit_hit);
    EXPECT_EQ(cv.raws.size(), canvas::kMaxRaws);
}

TEST(Canvas, BitmapsMirrorForReversedMappings) {
    Canvas cv;
    cv.mapping.mode = 8;
    cv.mapping.window_ext = {1, 1};
    cv.mapping.viewport_ext = {-1, 1};
    dib::Image img{2, 1, {1, 0, 0, 255, 2, 0, 0, 255}};
    cv.bitmap(0, 0, 10, 5, img);
    const auto& bm = std::get<canvas::RawBitmap>(cv.raws.at(0));
    EXPECT_EQ(bm.image.rgba[0], 2);
    EXPECT_EQ(bm.x, -10);
    EXPECT_EQ(bm.w, 10);
}

}  // namespace
}  // namespace quirewell::metafile
