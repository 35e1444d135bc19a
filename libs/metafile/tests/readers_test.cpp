// The EMF and WMF readers, pictures and their placement, on small built streams and on
// metafiles other programs wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "metafile/emf.hpp"
#include "metafile/metafile.hpp"
#include "metafile/tests/records.hpp"
#include "metafile/wmf.hpp"
#include "testing/testdata.hpp"

namespace quirewell::metafile {
namespace {

using testing::Buf;
using testing::emf;
using testing::EmfHeader;
using testing::emr;
using testing::meta;
using testing::wmf;

const PathItem& path_item(const Picture& p, std::size_t i) { return std::get<PathItem>(p.items.at(i)); }

// EMR_RECTANGLE of a box.
std::vector<std::uint8_t> rect_rec(int l, int t, int r, int b) { return emr(43, Buf().i32s({l, t, r, b})); }

TEST(Emf, FrameFromTheHeader) {
    EmfHeader h;
    h.frame[2] = 50800;
    h.frame[3] = 28600;
    h.device[0] = 1920;
    h.device[1] = 1080;
    h.mm[0] = 508;
    h.mm[1] = 286;
    auto parsed = emf::parse(emf(h, {emr(17, Buf().u32(1))}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, canvas::FrameKind::Points);
    EXPECT_NEAR(parsed->size_points.first, 50800 * 72.0 / 2540, 1e-9);
    EXPECT_NEAR(parsed->size_points.second, 28600 * 72.0 / 2540, 1e-9);
    EXPECT_NEAR(parsed->extent.first, 1920, 1e-9);

    EmfHeader no_frame;
    no_frame.frame[2] = 0;
    no_frame.bounds[2] = 99;
    no_frame.bounds[3] = 49;
    parsed = emf::parse(emf(no_frame, {emr(17, Buf().u32(1))}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, canvas::FrameKind::Device);
    EXPECT_EQ(parsed->extent, (geom::Pt{99, 49}));

    no_frame.bounds[2] = 0;
    parsed = emf::parse(emf(no_frame, {emr(17, Buf().u32(1))}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, canvas::FrameKind::Bounds);
}

TEST(Emf, RecordLoop) {
    EmfHeader h;
    // Header plus EOF alone fails; one played record is enough for an empty picture.
    EXPECT_FALSE(emf::parse(emf(h, {})));
    auto pic = parse(emf(h, {emr(17, Buf().u32(1))}));
    ASSERT_TRUE(pic);
    EXPECT_TRUE(pic->items.empty());
    EXPECT_NEAR(pic->size[0], 72, 1e-4);
    // A header Size of 80 still starts the records at 88.
    EmfHeader small = h;
    small.size = 80;
    auto p80 = parse(emf(small, {rect_rec(0, 0, 10, 10)}));
    ASSERT_TRUE(p80);
    EXPECT_EQ(p80->items.size(), 1u);
    // A record of size 10 ends the loop; what came before stays.
    auto bad = emf(h, {rect_rec(0, 0, 10, 10), emr(43, Buf().i32s({0, 0, 5, 5}), 10), rect_rec(0, 0, 20, 20)});
    auto pb = parse(bad);
    ASSERT_TRUE(pb);
    EXPECT_EQ(pb->items.size(), 1u);
}

TEST(Emf, RecordsDriveTheCanvas) {
    EmfHeader h;
    const std::uint32_t hatched = 2;
    // PATCOPY with a hatched brush draws nothing; with a solid one it fills.
    auto blt = [](std::uint32_t rop) { return emr(76, Buf().i32s({0, 0, 0, 0, 1, 1, 5, 5}).u32(rop).pad_to(92)); };
    auto p = parse(emf(h, {emr(39, Buf().u32(1).u32(hatched).u32(0xFF).u32(0)), emr(37, Buf().u32(1)), blt(0x00F00021),
                           emr(39, Buf().u32(2).u32(0).u32(0x0000FF).u32(0)), emr(37, Buf().u32(2)), blt(0x00F00021)}));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->items.size(), 1u);
    EXPECT_EQ(path_item(*p, 0).fill_colour, 0xFF0000FFu);

    // A poly-polygon whose counts add up to more than 2,000,000 points is skipped.
    Buf pp;
    pp.i32s({0, 0, 0, 0}).u32(2).u32(0).u32(1000000).u32(1000001);
    auto skipped = emf::parse(emf(h, {emr(91, pp), rect_rec(0, 0, 1, 1)}));
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->canvas.raws.size(), 1u);

    // A cosmetic extended pen has width 0 whatever its width field says.
    Buf ext;
    ext.u32(3).u32(0).u32(0).u32(0).u32(0).u32(0x00000000).u32(40).u32(0).u32(0x00FF00).pad_to(36);
    auto cosmetic = emf::parse(emf(h, {emr(95, ext), emr(37, Buf().u32(3))}));
    ASSERT_TRUE(cosmetic);
    EXPECT_EQ(cosmetic->canvas.pen.width, 0);
    EXPECT_EQ(cosmetic->canvas.pen.colour, 0xFF00FF00u);
    Buf geometric = ext;
    geometric.b[20] = 0;
    geometric.b[22] = 1;  // PS_GEOMETRIC
    auto wide = emf::parse(emf(h, {emr(95, geometric), emr(37, Buf().u32(3))}));
    EXPECT_EQ(wide->canvas.pen.width, 40);

    // A pattern brush makes no object: selecting its index afterwards keeps the brush selected
    // before it when the slot is empty, and takes the slot's older brush when that was never
    // deleted.
    Buf bits;
    bits.u8(0).u8(0).u8(255).u8(255).u8(0).u8(0).pad_to(8).u8(0).u8(0).u8(255).u8(255).u8(0).u8(0).pad_to(16);
    auto solid = [](std::uint32_t index, std::uint32_t colour) {
        return emr(39, Buf().u32(index).u32(0).u32(colour).u32(0));
    };
    auto pattern = [&](std::uint32_t type, std::uint32_t usage) {
        Buf b;
        b.u32(5).u32(usage).u32(32).u32(40).u32(72).u32(16).bytes(testing::bih(2, 2, 24).b).bytes(bits.b);
        return emr(type, b);
    };
    auto fill_of = [&](std::vector<std::vector<std::uint8_t>> recs) {
        recs.push_back(emr(37, Buf().u32(5)));
        recs.push_back(rect_rec(0, 0, 10, 10));
        recs.push_back(emr(14, Buf().u32(0).u32(0).u32(16)));
        std::vector<std::uint8_t> file = emf(h, {}, false);
        for (const auto& r : recs) file.insert(file.end(), r.begin(), r.end());
        auto pic = parse(file);
        EXPECT_TRUE(pic && pic->items.size() == 1u);
        return pic && !pic->items.empty() && path_item(*pic, 0).fill ? path_item(*pic, 0).fill_colour : 0u;
    };
    const std::uint32_t before = fill_of({solid(4, 0x123456), emr(37, Buf().u32(4))});
    const std::uint32_t older = fill_of({solid(5, 0x00FF00), emr(37, Buf().u32(5))});
    ASSERT_NE(before, 0u);
    ASSERT_NE(older, before);
    for (auto [type, usage] : {std::pair{93u, 0u}, std::pair{94u, 0u}, std::pair{94u, 1u}}) {
        EXPECT_EQ(fill_of({solid(4, 0x123456), emr(37, Buf().u32(4)), pattern(type, usage)}), before) << type;
        EXPECT_EQ(fill_of({solid(5, 0x00FF00), solid(4, 0x123456), emr(37, Buf().u32(4)), pattern(type, usage)}), older)
            << type;
    }
}

TEST(Emf, StretchBltWithSrcAndMakesWhiteTransparent) {
    EmfHeader h;
    Buf rec;
    rec.i32s({0, 0, 0, 0, 0, 0, 2, 1}).u32(0x008800C6).i32(0).i32(0);  // dest, rop, src x y
    rec.pad_to(76);
    // offBmi, cbBmi, offBits, cbBits at record offsets 84..99 (payload offsets 76..91).
    rec.u32(108).u32(40).u32(148).u32(8).i32(2).i32(1);  // then cxSrc, cySrc at 100, 104
    Buf bits;
    bits.u8(255).u8(255).u8(255).u8(0).u8(0).u8(0).pad_to(8);
    rec.bytes(testing::bih(2, 1, 24).b).bytes(bits.b);
    auto parsed = emf::parse(emf(h, {emr(77, rec)}));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->canvas.raws.size(), 1u);
    const auto& bm = std::get<canvas::RawBitmap>(parsed->canvas.raws[0]);
    EXPECT_EQ(bm.image.rgba[3], 0);
    EXPECT_EQ(bm.image.rgba[7], 255);
}

TEST(Wmf, PlaceableHeader) {
    const std::int16_t box[4] = {0, 0, 1440, 720};
    auto rect = meta(0x041B, Buf().u16s({720, 1440, 0, 0}));
    auto pic = parse(wmf({rect}, box, 1440));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->size, (std::array<float, 2>{72, 36}));
    ASSERT_EQ(pic->items.size(), 1u);
    const auto& segs = path_item(*pic, 0).segs;
    EXPECT_EQ(segs[2].p[0], (std::array<float, 2>{72, 36}));
    // Inch 0 reads as 1440.
    auto zero = parse(wmf({rect}, box, 0));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->size, (std::array<float, 2>{72, 36}));
    // A box with right ≤ left is ignored: the frame comes from the drawing.
    const std::int16_t empty_box[4] = {10, 0, 10, 720};
    auto none = wmf::parse(wmf({rect}, empty_box));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->kind, canvas::FrameKind::Bounds);
}

TEST(Wmf, WindowExtentWithoutViewport) {
    auto mode8 = wmf::parse(wmf(
        {meta(0x0103, Buf().u16(8)), meta(0x020C, Buf().u16s({-1000, 2000})), meta(0x020C, Buf().u16s({-10, 20}))}));
    ASSERT_TRUE(mode8);
    EXPECT_EQ(mode8->kind, canvas::FrameKind::Device);
    EXPECT_EQ(mode8->origin, (geom::Pt{0, 0}));
    EXPECT_EQ(mode8->extent, (geom::Pt{2000, 1000}));  // the second extent changes nothing
    auto mode1 = wmf::parse(wmf({meta(0x020C, Buf().u16s({-1000, 2000}))}));
    ASSERT_TRUE(mode1);
    EXPECT_EQ(mode1->origin, (geom::Pt{0, -1000}));
    EXPECT_EQ(mode1->extent, (geom::Pt{2000, 1000}));
}

TEST(Wmf, ObjectsTakeTheLowestFreeIndex) {
    auto pen = [](std::uint16_t width) { return meta(0x02FA, Buf().u16(0).u16(width).u16(0).u32(0x0000FF)); };
    auto font = meta(0x02FB, Buf().pad_to(18));
    auto parsed = wmf::parse(wmf({pen(1), font, pen(2), meta(0x012D, Buf().u16(2))}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->canvas.pen.width, 2);
    auto reused = wmf::parse(wmf({pen(1), font, meta(0x01F0, Buf().u16(1)), pen(3), meta(0x012D, Buf().u16(1))}));
    EXPECT_EQ(reused->canvas.pen.width, 3);
    auto stock = wmf::parse(wmf({pen(4), meta(0x012D, Buf().u16(0)), meta(0x012D, Buf().u16(0x8007))}));
    EXPECT_EQ(stock->canvas.pen.width, 0);
    EXPECT_EQ(stock->canvas.pen.colour, 0xFF000000u);
}

// Pattern brushes (a chart's hatched bars carry them) take the lowest free index and replace
// the black solid brush selected before them, filling nothing as a hatched brush does, so the
// bars no longer paint black over their labels.
TEST(Wmf, PatternBrushesReplaceTheBrushAndFillNothing) {
    auto black = meta(0x02FC, Buf().u16(0).u32(0).u16(0));
    auto rect = meta(0x041B, Buf().u16s({10, 10, 0, 0}));
    Buf dib = testing::bih(2, 1, 1);
    dib.u32(0x000000).u32(0xFFFFFF).u32(0x40);  // black and white, then one row: black, white
    struct Case {
        std::uint16_t fn, usage;
    } cases[] = {{0x0142, 0}, {0x0142, 1}, {0x01F9, 0}};
    for (const auto& c : cases) {
        auto pattern = meta(c.fn, Buf().u16(5).u16(c.usage).bytes(dib.b));
        auto pic = parse(wmf({black, meta(0x012D, Buf().u16(0)), pattern, meta(0x012D, Buf().u16(1)), rect}));
        ASSERT_TRUE(pic);
        ASSERT_EQ(pic->items.size(), 1u) << c.fn;
        EXPECT_FALSE(path_item(*pic, 0).fill) << c.fn << " " << c.usage;
        EXPECT_TRUE(path_item(*pic, 0).stroke) << c.fn;
        auto solid = parse(wmf({black, meta(0x012D, Buf().u16(0)), pattern, rect}));
        ASSERT_TRUE(solid);
        EXPECT_EQ(path_item(*solid, 0).fill_colour, 0xFF000000u) << "created, not selected: " << c.fn;
    }
}

TEST(Wmf, BitmapRecords) {
    // DIBBITBLT with WHITENESS draws a white rectangle and ignores its bitmap.
    Buf white;
    white.u32(0x00FF0062).u16s({0, 0, 1, 1, 10, 20}).bytes(testing::bih(1, 1, 24).b).u32(0);
    auto p = wmf::parse(wmf({meta(0x0940, white)}));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->canvas.raws.size(), 1u);
    const auto& fill = std::get<canvas::RawPath>(p->canvas.raws[0]);
    EXPECT_EQ(fill.fill_colour, canvas::kOpaqueWhite);
    // STRETCHDIB with SRCPAINT makes black pixels transparent.
    Buf sd;
    sd.u32(0x00EE0086).u16(0).u16s({1, 2, 0, 0, 1, 2, 0, 0}).bytes(testing::bih(2, 1, 24).b);
    sd.u8(0).u8(0).u8(0).u8(9).u8(9).u8(9).pad_to(sd.size() + 2);
    auto q = wmf::parse(wmf({meta(0x0F43, sd)}));
    ASSERT_TRUE(q);
    ASSERT_EQ(q->canvas.raws.size(), 1u);
    const auto& bm = std::get<canvas::RawBitmap>(q->canvas.raws[0]);
    EXPECT_EQ(bm.image.rgba[3], 0);
    EXPECT_EQ(bm.image.rgba[7], 255);
    // A polygon whose count exceeds its points is skipped.
    auto poly = wmf::parse(wmf({meta(0x0324, Buf().u16(5).u16s({0, 0, 1, 1}))}));
    ASSERT_TRUE(poly);
    EXPECT_TRUE(poly->canvas.raws.empty());
}

// The bitmap path reads the packed bitmap at its offset and takes its bits up to the end of the
// record, never past it: a record one byte short of the bits draws nothing.
TEST(Wmf, DibBlitKeepsInsideTheRecord) {
    Buf rec;
    rec.u16s({7, 7}).bytes(testing::bih(1, 1, 24).b).u8(0x10).u8(0x20).u8(0x30).u8(0);  // blue, green, red
    struct Case {
        std::size_t len, offset;
        bool drawn;
    } cases[] = {{rec.size(), 4, true}, {rec.size() - 1, 4, false}, {rec.size(), rec.size(), false}, {4, 4, false}};
    for (const auto& c : cases) {
        canvas::Canvas cv;
        wmf::dib_blit(cv, rec.b, c.len, c.offset, 0x00CC0020, {5, 6, 2, 3}, {0, 0, 1, 1}, false);
        ASSERT_EQ(cv.raws.size(), c.drawn ? 1u : 0u) << c.len << " " << c.offset;
        if (!c.drawn) continue;
        const auto& bm = std::get<canvas::RawBitmap>(cv.raws[0]);
        EXPECT_EQ(bm.image.rgba, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 255}));
        EXPECT_EQ((std::array{bm.x, bm.y, bm.w, bm.h}), (std::array{5.0, 6.0, 2.0, 3.0}));
    }
}

TEST(Picture, Placement) {
    Picture pic;
    pic.size = {100, 50};
    PathItem path;
    path.fill = true;
    path.segs = {Seg{Seg::Move, {{{0, 0}}}}, Seg{Seg::Line, {{{100, 0}}}}};  // zero height
    path.stroke = Stroke{canvas::kOpaqueBlack, 2};
    pic.items.push_back(path);
    BitmapItem bm;
    bm.x = 10;
    bm.w = 0.0000001f;
    bm.h = 10;
    pic.items.push_back(bm);
    auto placed = pic.place({0, 0, 200, 100}, {0, 0, 0, 0});
    ASSERT_EQ(placed.size(), 1u);  // the thin bitmap is dropped, the flat path kept
    EXPECT_DOUBLE_EQ(std::get<PlacedPath>(placed[0]).stroke->width, 4);
    // Crops of 0.95 on both sides leave 5 % visible, not less.
    auto cropped = pic.place({0, 0, 10, 100}, {0.95f, 0, 0.95f, 0});
    ASSERT_EQ(cropped.size(), 1u);
    const auto& cp = std::get<PlacedPath>(cropped[0]);
    EXPECT_NEAR(cp.path[1].p[0].first - cp.path[0].p[0].first, 10 / 0.05, 1e-4);
    EXPECT_NEAR(cp.path[0].p[0].first, -0.95 * 100 * (10 / (0.05 * 100)), 1e-4);
    // NaN crops act as 0; reversed or empty targets place nothing.
    EXPECT_EQ(pic.place({0, 0, 200, 100}, {NAN, NAN, INFINITY, 0}).size(), 1u);
    EXPECT_TRUE(pic.place({200, 0, 0, 100}, {0, 0, 0, 0}).empty());
    EXPECT_TRUE(pic.place({0, 10, 200, 10}, {0, 0, 0, 0}).empty());
}

TEST(Picture, SegmentsToPath) {
    const Seg segs[] = {{Seg::Move, {{{1, 1}}}}, {Seg::Line, {{{2, 1}}}}, {Seg::Close, {}},
                        {Seg::Line, {{{3, 3}}}}, {Seg::Close, {}},        {Seg::Close, {}}};
    auto ops = place::bez(segs);
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[2].kind, geom::Op::Close);
    EXPECT_EQ(ops[3], geom::Op::move({1, 1}));
    EXPECT_EQ(ops[4], geom::Op::line({3, 3}));
    EXPECT_EQ(ops[5].kind, geom::Op::Close);
}

TEST(Picture, StrokeWidthLimitedByTheDiagonal) {
    // A pen 1000 units wide on a 30 × 40 picture: the diagonal is 50.
    EmfHeader h;
    h.frame[2] = 0;
    h.bounds[2] = 30;
    h.bounds[3] = 40;
    auto pic = parse(
        emf(h, {emr(38, Buf().u32(1).u32(0).i32(1000).i32(0).u32(0)), emr(37, Buf().u32(1)), rect_rec(0, 0, 30, 40)}));
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->items.size(), 1u);
    EXPECT_FLOAT_EQ(path_item(*pic, 0).stroke->width, 50);
}

TEST(Picture, SignatureTest) {
    std::vector<std::uint8_t> b(44, 0);
    b[0] = 1;
    EXPECT_FALSE(is_metafile(b));  // no " EMF" at 40
    b[40] = ' ';
    b[41] = 'E';
    b[42] = 'M';
    b[43] = 'F';
    EXPECT_TRUE(is_metafile(b));
    EXPECT_FALSE(is_metafile(std::vector<std::uint8_t>(b.begin(), b.begin() + 43)));
    std::vector<std::uint8_t> std_wmf{1, 0, 9, 0, 0, 3};
    EXPECT_TRUE(is_metafile(std_wmf));
    std_wmf[5] = 2;  // version 0x0200
    EXPECT_FALSE(is_metafile(std_wmf));
    EXPECT_TRUE(is_metafile(std::vector<std::uint8_t>{0xD7, 0xCD, 0xC6, 0x9A}));
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Picture, MetafilesOtherProgramsWrote) {
    const auto dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "metafile";
    struct {
        const char* file;
        std::size_t min_items;
    } cases[] = {{"testEMF.emf", 1},         {"SimpleEMF_windows.emf", 1},
                 {"SimpleEMF_mac.emf", 1},   {"nested_wmf.emf", 0},
                 {"gradient.emf", 1},        {"star_picture_save_as.emf", 1},
                 {"vector_image.emf", 1},    {"testWMF.wmf", 1},
                 {"testWMF_charset.wmf", 0}, {"santa.wmf", 10},
                 {"60677.wmf", 1},           {"freehand_picture_saveas.wmf", 1}};
    for (const auto& c : cases) {
        auto bytes = read_file(dir / c.file);
        ASSERT_TRUE(is_metafile(bytes)) << c.file;
        auto pic = parse(bytes);
        ASSERT_TRUE(pic) << c.file;
        EXPECT_GT(pic->size[0], 0) << c.file;
        EXPECT_GT(pic->size[1], 0) << c.file;
        EXPECT_GE(pic->items.size(), c.min_items) << c.file;
        for (const auto& it : pic->items) {
            if (const auto* bm = std::get_if<BitmapItem>(&it)) {
                EXPECT_EQ(bm->rgba.size(), std::size_t(bm->width) * bm->height * 4) << c.file;
            }
        }
        auto placed = pic->place({0, 0, 400, 300}, {0, 0, 0, 0});
        EXPECT_EQ(placed.size(), pic->place({0, 0, 400, 300}, {0, 0, 0, 0}).size()) << c.file;
    }
}

}  // namespace
}  // namespace quirewell::metafile
