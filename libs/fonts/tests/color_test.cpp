// Colour glyphs: the recorder's rules, bitmap placement, COLR painting and bitmap strikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "fonts/color.hpp"
#include "fonts/face_internal.hpp"

using namespace quirewell::fonts;
using namespace quirewell::fonts::color;
using namespace qwtest;

namespace quirewell::fonts::color::detail {
std::vector<Rgba> palette(const FontFace& face);
}

namespace {

// A recording holds at most this many operations.
constexpr size_t kMaxOps = 20000;

Recorder recorder(std::vector<Rgba> palette = {}) {
    return Recorder(std::move(palette), [](uint32_t) { return GlyphPath{}; });
}

}  // namespace

TEST(Color, PaletteColoursAndStops) {
    auto rec = recorder({{10, 20, 30, 255}, {1, 2, 3, 0}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        uint16_t index;
        float alpha;
        GlyphColor want;
    } cases[] = {
        {0, 0.5f, Rgba{10, 20, 30, 128}},   {1, 0.7f, Rgba{1, 2, 3, 0}},     {0, -0.2f, Rgba{10, 20, 30, 0}},
        {0, 1.7f, Rgba{10, 20, 30, 255}},   {0, nan, Rgba{10, 20, 30, 255}}, {2, 1.0f, Rgba{0, 0, 0, 0}},
        {0xFFFF, 0.25f, Foreground{0.25f}},
    };
    // Colours reach the list through the solid fills the reader hands over.
    const auto solid = [](Recorder& r, uint16_t index, float alpha) {
        r.fill(FontSolid{index, alpha});
        return std::get<Solid>(std::get<Fill>(r.ops.back()).brush).color;
    };
    for (const auto& c : cases) EXPECT_EQ(solid(rec, c.index, c.alpha), c.want) << c.index << " " << c.alpha;
    auto empty = recorder();
    EXPECT_EQ(solid(empty, 0, 1), GlyphColor(Rgba{0, 0, 0, 0}));

    auto stops = rec.stops({{0.5f, 0, 1}, {nan, 0, 1}, {0.0f, 1, 1}, {0.5f, 0xFFFF, 1}, {-0.0f, 0, 1}});
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_TRUE(std::signbit(stops[0].offset));  // -0 before +0
    EXPECT_EQ(stops[1].offset, 0.0f);
    EXPECT_EQ(stops[2].color, GlyphColor(Rgba{10, 20, 30, 255}));
    EXPECT_EQ(stops[3].color, GlyphColor(Foreground{1}));
    EXPECT_TRUE(rec.stops({{INFINITY, 0, 1}, {nan, 0, 1}}).empty());
}

TEST(Color, FillConvertsTheReadersGradients) {
    auto rec = recorder({{10, 20, 30, 255}});
    const std::vector<FontStop> line = {{1.0f, 0xFFFF, 0.5f}, {0.25f, 0, 1}};
    const std::vector<Stop> sorted = {{0.25f, Rgba{10, 20, 30, 255}}, {1.0f, Foreground{0.5f}}};
    rec.fill(FontLinear{line, 2, 1.5f, -2, 300, 40.25f});
    rec.fill(FontRadial{line, 1, 5, 6, 7.5f, 8, 9, 100});
    rec.fill(FontSweep{line, 0, -3, 4, 90, 450});
    ASSERT_EQ(rec.ops.size(), 3u);
    const auto brush = [&](std::size_t i) { return std::get<Fill>(rec.ops[i]).brush; };
    EXPECT_EQ(brush(0), Brush(Linear{sorted, {1.5, -2}, {300, 40.25}, 2}));
    EXPECT_EQ(brush(1), Brush(Radial{sorted, {5, 6}, {8, 9}, 7.5f, 100, 1}));
    EXPECT_EQ(brush(2), Brush(Sweep{sorted, {-3, 4}, 90, 450, 0}));
}

TEST(Color, FinishChecksNestingAndTheLimit) {
    {
        auto r = recorder();
        r.pop_clip();
        EXPECT_FALSE(std::move(r).finish());
    }
    {
        auto r = recorder();
        r.push_layer(3);
        EXPECT_FALSE(std::move(r).finish());
    }
    {
        auto r = recorder();
        r.push_transform(1, 0, 0, 1, 0, 0);
        r.pop_clip();  // any pop closes any push
        EXPECT_TRUE(std::move(r).finish());
    }
    {
        // The mode a layer is closed with is not recorded: the push's mode composites it.
        auto r = recorder();
        r.push_layer(5);
        r.pop_layer_with_mode(12);
        EXPECT_EQ(std::move(r).finish(), (std::vector<ColorOp>{PushLayer{5}, PopLayer{}}));
    }
    EXPECT_EQ(recorder().finish()->size(), 0u);
    auto full = recorder();
    for (size_t i = 0; i < kMaxOps / 2; ++i) full.push_layer(3), full.pop_layer();
    auto ok = std::move(full).finish();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), kMaxOps);
    auto over = recorder();
    for (size_t i = 0; i < kMaxOps / 2; ++i) over.push_layer(3), over.pop_layer();
    over.fill(FontSolid{0xFFFF, 1});
    EXPECT_TRUE(over.overflow);
    EXPECT_EQ(over.ops.size(), kMaxOps);
    EXPECT_FALSE(std::move(over).finish());
}

TEST(Color, BitmapPlacement) {
    BitmapRecord cbdt{BitmapKind::Png, {1, 2, 3}, 128, 128, 136, 128, 0, 0, 2, 101, false};
    auto p = bitmap_placement(cbdt, 2048);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rect.left, 32);
    EXPECT_EQ(p->rect.top, -1616);
    EXPECT_EQ(p->rect.right, 2208);
    EXPECT_EQ(p->rect.bottom, 432);
    BitmapRecord sbix{BitmapKind::Png, {}, 128, 128, 136, 128, 0, -200, 0, 0, true};
    auto q = bitmap_placement(sbix, 2048);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->rect.left, 0);
    EXPECT_EQ(q->rect.top, -1848);
    EXPECT_EQ(q->rect.right, 2176);
    EXPECT_EQ(q->rect.bottom, 200);
    BitmapRecord bgra{BitmapKind::Bgra, std::vector<uint8_t>(2 * 2 * 4 + 100, 7), 10, 10, 2, 2, 0, 0, 0, 0, false};
    EXPECT_EQ(bitmap_placement(bgra, 1000)->image.bytes.size(), 16u);
    bgra.data.resize(15);
    EXPECT_FALSE(bitmap_placement(bgra, 1000));
    BitmapRecord big{BitmapKind::Png, {}, 10, 10, 2048, 2048, 0, 0, 0, 0, false};
    EXPECT_TRUE(bitmap_placement(big, 1000));
    big.width = 2049;
    big.height = 1;
    EXPECT_FALSE(bitmap_placement(big, 1000));
    big.width = 0;
    EXPECT_FALSE(bitmap_placement(big, 1000));
    BitmapRecord zero{BitmapKind::Png, {}, 0, 10, 4, 4, 0, 0, 0, 0, false};
    EXPECT_FALSE(bitmap_placement(zero, 1000));
    BitmapRecord mask{BitmapKind::Mask, {}, 10, 10, 4, 4, 0, 0, 0, 0, false};
    EXPECT_FALSE(bitmap_placement(mask, 1000));
}

TEST(Color, ColrVersion0Layers) {
    auto face = face_of(testdata("fonts/colr0-test.ttf"));
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->has_color_glyphs());
    auto pal = detail::palette(*face);
    ASSERT_EQ(pal.size(), 3u);
    EXPECT_EQ(pal[2], (Rgba{0, 0, 255, 255}));
    auto d = face->color_glyph(face->glyph_for(U'A'), 32);
    ASSERT_TRUE(d);
    auto& ops = std::get<ColorForm::Painted>(d->form).ops;
    ASSERT_EQ(ops.size(), 6u);
    auto& clip = std::get<PushClip>(ops[0]);
    ASSERT_FALSE(clip.path.empty());
    // Clip outlines are in the y-up design space: B's top is above the baseline.
    double max_y = -1e9;
    for (auto& e : clip.path) max_y = std::max(max_y, e.p[0].y);
    EXPECT_GT(max_y, 500);
    EXPECT_EQ(std::get<Fill>(ops[1]).brush, Brush(Solid{Rgba{0, 0, 255, 255}}));
    EXPECT_TRUE(std::holds_alternative<PopClip>(ops[2]));
    EXPECT_EQ(std::get<Fill>(ops[4]).brush, Brush(Solid{Foreground{1}}));
    // A glyph that is not a colour glyph has no colour form.
    EXPECT_FALSE(face->color_glyph(face->glyph_for(U'B'), 32));
}

TEST(Color, ColrVersion1PaintGraph) {
    auto face = face_of(testdata("fonts/colr1-test.ttf"));
    ASSERT_TRUE(face);
    auto d = face->color_glyph(face->glyph_for(U'f'), 32);
    ASSERT_TRUE(d);
    auto& ops = std::get<ColorForm::Painted>(d->form).ops;
    // Layer 1: clip B, linear gradient with sorted stops; layer 2: rotate, clip C, solid at half alpha.
    ASSERT_GE(ops.size(), 7u);
    EXPECT_TRUE(std::holds_alternative<PushClip>(ops[0]));
    auto& lin = std::get<Linear>(std::get<Fill>(ops[1]).brush);
    ASSERT_EQ(lin.stops.size(), 3u);
    EXPECT_EQ(lin.stops[0].offset, 0.0f);
    EXPECT_EQ(lin.stops[0].color, GlyphColor(Rgba{0, 255, 0, 255}));
    EXPECT_EQ(lin.stops[1].color, GlyphColor(Rgba{255, 0, 0, 255}));
    EXPECT_EQ(lin.extend, 1);
    EXPECT_EQ(lin.p1.x, 500);
    auto& rot = std::get<PushTransform>(ops[3]);
    EXPECT_NEAR(rot.xx, 0, 1e-4);
    EXPECT_NEAR(rot.yx, 1, 1e-4);
    EXPECT_NEAR(rot.xy, -1, 1e-4);
    auto& solid = std::get<Solid>(std::get<Fill>(ops[5]).brush);
    EXPECT_EQ(solid.color, GlyphColor(Rgba{0, 255, 0, 128}));
    // A glyph whose paint refers to itself is refused (and has no bitmap either).
    EXPECT_FALSE(face->color_glyph(face->glyph_for(U'i'), 32));
}

TEST(Color, BitmapStrikesOfColourEmoji) {
    auto face = face_of(kNoto / "NotoColorEmoji.ttf");
    ASSERT_TRUE(face);
    uint32_t g = face->glyph_for(U'\U0001F600');
    for (float size : {0.0f, -12.0f, INFINITY, NAN, 10000.0f, 20.0f}) {
        auto d = face->color_glyph(g, size);
        ASSERT_TRUE(d) << size;
        ASSERT_TRUE(std::holds_alternative<ColorForm::Bgra>(d->form)) << size;
        const auto& bm = std::get<ColorForm::Bgra>(d->form);
        const auto& at = bm.placement;
        EXPECT_EQ(bm.pixels.size(), size_t(at.width) * at.height * 4);
        EXPECT_GT(at.width, 100u);
        EXPECT_EQ(at.ppem_y, 109) << "the font's one strike";
        EXPECT_LT(at.rect.top, 0);
        EXPECT_GT(at.rect.right, at.rect.left);
    }
    // A face without colour tables has no colour form.
    auto plain = face_of(kDejaVu / "DejaVuSans.ttf");
    EXPECT_FALSE(plain->color_glyph(plain->glyph_for(U'A'), 32));
}

namespace {

// The first bytes of a PNG of the given size: what a strike's record is read by.
std::vector<uint8_t> png_header(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    b.resize(33, 0);
    put32(b, 16, w);
    put32(b, 20, h);
    b[24] = 8;
    b[25] = 6;
    return b;
}

// A glyph record of an sbix strike.
struct SbixRecord {
    int16_t ox = 0, oy = 0;
    std::string type;  // "png " or "dupe"; empty: no record
    std::vector<uint8_t> data;
};

// An sbix table of strikes (pixels per em, one record per glyph).
std::vector<uint8_t> sbix_table(const std::vector<std::pair<uint16_t, std::vector<SbixRecord>>>& strikes) {
    std::vector<uint8_t> t(8 + 4 * strikes.size(), 0);
    put16(t, 0, 1);
    put16(t, 2, 1);
    put32(t, 4, uint32_t(strikes.size()));
    for (size_t i = 0; i < strikes.size(); ++i) {
        const auto& [ppem, glyphs] = strikes[i];
        const size_t at = t.size();
        put32(t, 8 + 4 * i, uint32_t(at));
        std::vector<uint8_t> s(4 + 4 * (glyphs.size() + 1), 0);
        put16(s, 0, ppem);
        put16(s, 2, 72);
        for (size_t g = 0; g < glyphs.size(); ++g) {
            put32(s, 4 + 4 * g, uint32_t(s.size()));
            const auto& r = glyphs[g];
            if (!r.type.empty()) {
                std::vector<uint8_t> rec(8, 0);
                put16(rec, 0, uint16_t(r.ox));
                put16(rec, 2, uint16_t(r.oy));
                std::copy(r.type.begin(), r.type.end(), rec.begin() + 4);
                rec.insert(rec.end(), r.data.begin(), r.data.end());
                s.insert(s.end(), rec.begin(), rec.end());
            }
        }
        put32(s, 4 + 4 * glyphs.size(), uint32_t(s.size()));
        t.insert(t.end(), s.begin(), s.end());
    }
    return t;
}

// The tables of a font file by tag.
std::map<std::string, std::vector<uint8_t>> tables_of(const std::vector<uint8_t>& font) {
    std::map<std::string, std::vector<uint8_t>> out;
    const size_t n = (size_t(font[4]) << 8) | font[5];
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = &font[12 + 16 * i];
        auto be32 = [](const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
        out[std::string(reinterpret_cast<const char*>(r), 4)] =
            std::vector<uint8_t>(font.begin() + be32(r + 8), font.begin() + be32(r + 8) + be32(r + 12));
    }
    return out;
}

FacePtr face_from(const std::map<std::string, std::vector<uint8_t>>& tables) {
    return make_face(FontBytes::from_vector(make_sfnt(tables)), 0, "T", "Regular", "T", {});
}

}  // namespace

// sbix strikes: the strike for the size, the PNG kept as stored, placed from its bottom-left
// corner by the side bearing, the outline's bottom and the record's origin offset.
TEST(Color, SbixStrikesAreChosenBySizeAndPlacedFromTheirBottom) {
    // Three glyphs: 0 empty, 1 a triangle from y -200 to 1000, 2 without outline.
    std::vector<uint8_t> glyf = {0, 1, 0, 0, 0xFF, 0x38, 0x03, 0xE8, 0x03, 0xE8, 0, 2, 0, 0, 1, 1, 1};
    for (int16_t v : {0, 1000, -500, -200, 0, 1200}) {
        glyf.push_back(uint8_t(uint16_t(v) >> 8));
        glyf.push_back(uint8_t(v));
    }
    glyf.push_back(0);  // pad to an even length
    std::vector<uint8_t> loca(8, 0);
    put16(loca, 4, uint16_t(glyf.size() / 2));
    put16(loca, 6, uint16_t(glyf.size() / 2));
    std::vector<uint8_t> maxp(6, 0);
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, 3);
    auto hhea = hhea_table(1900, -500, 0);
    put16(hhea, 34, 3);
    std::vector<uint8_t> hmtx(12, 0);
    put16(hmtx, 6, 100);  // glyph 1: left side bearing 100
    put16(hmtx, 10, 7);   // glyph 2: 7
    const auto png20 = png_header(20, 20), png40 = png_header(40, 40);
    const uint8_t dupe_of_1[] = {0, 1};
    auto face =
        face_from({{"head", head_table(2048)},
                   {"hhea", hhea},
                   {"maxp", maxp},
                   {"hmtx", hmtx},
                   {"loca", loca},
                   {"glyf", glyf},
                   {"sbix", sbix_table({{20, {{}, {0, 0, "png ", png20}, {0, 0, "dupe", {dupe_of_1, dupe_of_1 + 2}}}},
                                        {40, {{}, {2, -3, "png ", png40}, {}}}})}});
    ASSERT_TRUE(face);
    ASSERT_EQ(face_glyph_count(*face), 3u);

    struct Case {
        uint32_t glyph;
        float size;
        uint32_t width;  // 0: no colour form
        double left, top;
    };
    const double s40 = 2048.0 / 40, s20 = 2048.0 / 20;
    const Case cases[] = {
        {1, 30, 40, 100 + 2 * s40, -(-200 - 3 * s40 + 40 * s40)},
        {1, 40, 40, 100 + 2 * s40, -(-200 - 3 * s40 + 40 * s40)},
        {1, 10, 20, 100, -(-200 + 20 * s20)},
        {1, 50, 40, 100 + 2 * s40, -(-200 - 3 * s40 + 40 * s40)},
        {1, NAN, 40, 100 + 2 * s40, -(-200 - 3 * s40 + 40 * s40)},
        // A duplicate shares glyph 1's image but keeps its own bearing and (empty) outline; only
        // the small strike has it.
        {2, 30, 20, 7, -(20 * s20)},
        {0, 30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto d = face->color_glyph(c.glyph, c.size);
        if (c.width == 0) {
            EXPECT_FALSE(d) << c.glyph;
            continue;
        }
        ASSERT_TRUE(d) << c.glyph << " at " << c.size;
        ASSERT_TRUE(std::holds_alternative<ColorForm::Png>(d->form)) << c.glyph;
        const auto& bm = std::get<ColorForm::Png>(d->form);
        const auto& at = bm.placement;
        EXPECT_EQ(at.width, c.width) << c.glyph << " at " << c.size;
        EXPECT_EQ(at.ppem_y, c.width) << "each strike's images are one em wide";
        EXPECT_EQ(bm.bytes, c.width == 40 ? png40 : png20);
        EXPECT_NEAR(at.rect.left, c.left, 1e-6) << c.glyph << " at " << c.size;
        EXPECT_NEAR(at.rect.top, c.top, 1e-6) << c.glyph << " at " << c.size;
        EXPECT_NEAR(at.rect.right - at.rect.left, 2048, 1e-6) << "one em wide at its strike's size";
    }
}

// A face with sbix and CBDT strikes asks sbix alone, even for a glyph only CBDT holds.
TEST(Color, SbixStrikesComeBeforeCbdtOnes) {
    auto tables = tables_of(read_bytes(kNoto / "NotoColorEmoji.ttf"));
    auto noto = face_of(kNoto / "NotoColorEmoji.ttf");
    ASSERT_TRUE(noto);
    const uint32_t in_sbix = noto->glyph_for(U'\U0001F601'), only_cbdt = noto->glyph_for(U'\U0001F600');
    ASSERT_NE(in_sbix, only_cbdt);
    std::vector<SbixRecord> records(face_glyph_count(*noto));
    records[in_sbix] = {0, 0, "png ", png_header(64, 64)};
    tables["sbix"] = sbix_table({{64, records}});
    auto both = face_from(tables);
    ASSERT_TRUE(both);
    auto from_sbix = both->color_glyph(in_sbix, 64);
    ASSERT_TRUE(from_sbix);
    ASSERT_TRUE(std::holds_alternative<ColorForm::Png>(from_sbix->form));
    EXPECT_EQ(std::get<ColorForm::Png>(from_sbix->form).placement.width, 64u);
    EXPECT_FALSE(both->color_glyph(only_cbdt, 64));
    // The face answers for its own glyphs the same way.
    const auto asked_of_face = both->color_glyph(in_sbix, 64);
    ASSERT_TRUE(asked_of_face);
    EXPECT_EQ(std::get<ColorForm::Png>(asked_of_face->form), std::get<ColorForm::Png>(from_sbix->form));
    EXPECT_FALSE(both->color_glyph(only_cbdt, 64));
    // Without the sbix table the CBDT strikes answer.
    ASSERT_TRUE(noto->color_glyph(only_cbdt, 64));
}

namespace {

// Appends big-endian fields to a table under construction.
struct Writer {
    std::vector<uint8_t> b;
    Writer& u8(uint8_t v) { return b.push_back(v), *this; }
    Writer& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    Writer& u24(uint32_t v) { return u8(uint8_t(v >> 16)).u16(uint16_t(v)); }
    Writer& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
    size_t at() const { return b.size(); }
};

constexpr uint32_t kNone = 0xFFFFFFFF;

// A font with a weight axis (100…400…900) and a COLR table whose paints vary along it. One
// region peaks at the heaviest weight; its two delta rows are 4096 (inner 0) and 200 (inner 1).
// The delta-set index map sends variation indices 0, 3, 5 and 7 to the 200 row, index 2 to the
// 4096 row and the others nowhere, so reading the indices unmapped gives other answers.
//   glyph 1: PaintVarTranslate (dx 100, indices 0, 1) of PaintVarSolid (foreground, alpha 0.5,
//            index 2)
//   glyph 2: PaintVarLinearGradient ((0, 0), (500, 0), (0, 500); indices 3…8, x0, x1 and x2
//            moving together) over a variable colour line: offset 0 alpha 1 unvaried, offset 1
//            alpha 0.5 (indices 1, 2)
//   glyph 3: PaintSolid inside a variable clip box (0, 0, 500, 500; indices 0…3)
FacePtr variable_colr_face(float weight) {
    Writer c;
    const size_t base_list = 34;
    c.u16(1).u16(0).u32(0).u32(0).u16(0);
    c.u32(base_list).u32(0);
    const size_t at_clip = c.at();
    c.u32(0).u32(0).u32(0);  // clip list, index map and store: filled in below
    c.u32(3).u16(1).u32(22).u16(2).u32(43).u16(3).u32(86);
    // glyph 1 at 56
    c.u8(15).u24(12).u16(100).u16(0).u32(0);
    c.u8(3).u16(0xFFFF).u16(8192).u32(2);
    // glyph 2 at 77, its colour line at 97
    c.u8(5).u24(20).u16(0).u16(0).u16(500).u16(0).u16(0).u16(500).u32(3);
    c.u8(0).u16(2);
    c.u16(0).u16(0xFFFF).u16(16384).u32(kNone);
    c.u16(16384).u16(0xFFFF).u16(8192).u32(1);
    // glyph 3 at 120
    c.u8(2).u16(0xFFFF).u16(16384);
    const size_t clip = c.at();
    c.u8(1).u32(1).u16(3).u16(3).u24(12);
    c.u8(2).u16(0).u16(0).u16(500).u16(500).u32(0);
    const size_t map = c.at();
    c.u8(0).u8(0x03).u16(9);
    for (uint8_t e : {0x01, 0xFF, 0x00, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0xFF}) c.u8(e);
    const size_t store = c.at();
    c.u16(1).u32(12).u16(1).u32(22);
    c.u16(1).u16(1).u16(0).u16(16384).u16(16384);
    c.u16(2).u16(1).u16(1).u16(0).u16(4096).u16(200);
    put32(c.b, at_clip, uint32_t(clip));
    put32(c.b, at_clip + 4, uint32_t(map));
    put32(c.b, at_clip + 8, uint32_t(store));

    Writer fvar;
    fvar.u16(1).u16(0).u16(16).u16(2).u16(1).u16(20).u16(0).u16(8);
    fvar.u32(0x77676874).u32(100 << 16).u32(400 << 16).u32(900 << 16).u16(0).u16(256);
    std::vector<uint8_t> maxp(6, 0);
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, 4);
    auto bytes = make_sfnt({{"head", head_table(1000)}, {"maxp", maxp}, {"fvar", fvar.b}, {"COLR", c.b}});
    std::vector<Variation> vars;
    if (weight != 400) vars.push_back({0x77676874, weight});
    return make_face(FontBytes::from_vector(std::move(bytes)), 0, "T", "Regular", "T", vars);
}

}  // namespace

// Variable COLR paints are painted at the face's location: translations, alphas, gradient
// points, colour stops and clip boxes move by the deltas the index map leads to.
TEST(Color, VariableColrPaintsAtTheFaceLocation) {
    struct Case {
        float weight;
        double dx, alpha, x0, x1, stop_alpha, box_x0, box_x1, box_y1;
    } cases[] = {
        {400, 100, 0.5, 0, 500, 0.5, 0, 500, 500},
        {900, 300, 0.75, 200, 700, 0.75, 200, 4596, 700},
        {650, 200, 0.625, 100, 600, 0.625, 100, 2548, 600},
        {100, 100, 0.5, 0, 500, 0.5, 0, 500, 500},  // the region lies on the heavy side only
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.weight);
        auto face = variable_colr_face(k.weight);
        ASSERT_TRUE(face);
        auto one = face->color_glyph(1, 32);
        ASSERT_TRUE(one);
        const auto& ops1 = std::get<ColorForm::Painted>(one->form).ops;
        ASSERT_EQ(ops1.size(), 3u);
        EXPECT_EQ(std::get<PushTransform>(ops1[0]), (PushTransform{1, 0, 0, 1, k.dx, 0}));
        EXPECT_EQ(std::get<Fill>(ops1[1]).brush, Brush(Solid{Foreground{float(k.alpha)}}));

        auto two = face->color_glyph(2, 32);
        ASSERT_TRUE(two);
        const auto& ops2 = std::get<ColorForm::Painted>(two->form).ops;
        ASSERT_EQ(ops2.size(), 1u);
        const auto& lin = std::get<Linear>(std::get<Fill>(ops2[0]).brush);
        EXPECT_EQ(lin.p0, (PathPoint{k.x0, 0}));
        EXPECT_EQ(lin.p1, (PathPoint{k.x1, 0}));
        ASSERT_EQ(lin.stops.size(), 2u);
        EXPECT_EQ(lin.stops[0].color, GlyphColor(Foreground{1}));
        EXPECT_EQ(lin.stops[1].offset, 1.0f);
        EXPECT_EQ(lin.stops[1].color, GlyphColor(Foreground{float(k.stop_alpha)}));

        auto three = face->color_glyph(3, 32);
        ASSERT_TRUE(three);
        const auto& ops3 = std::get<ColorForm::Painted>(three->form).ops;
        ASSERT_EQ(ops3.size(), 3u);
        const auto& box = std::get<PushClip>(ops3[0]).path;
        ASSERT_EQ(box.size(), 5u);
        EXPECT_EQ(box[0].p[0], (PathPoint{k.box_x0, 0}));
        EXPECT_EQ(box[2].p[0], (PathPoint{k.box_x1, k.box_y1}));
    }
}

// Gradient geometry as the colour reader resolves it: a linear gradient's end point is projected
// onto the normal of its rotation line, and sweep angles are stored less 1.0 (180°).
TEST(Color, LinearGradientRotationPointAndSweepAngles) {
    Writer c;
    c.u16(1).u16(0).u32(0).u32(0).u16(0);
    c.u32(34).u32(0).u32(0).u32(0).u32(0);
    c.u32(2).u16(1).u32(16).u16(2).u32(41);
    // glyph 1 at 50: PaintLinearGradient (0, 0), (500, 0), rotation point (500, 500); line at 66
    c.u8(4).u24(16).u16(0).u16(0).u16(500).u16(0).u16(500).u16(500);
    c.u8(0).u16(1).u16(0).u16(0xFFFF).u16(16384);
    // glyph 2 at 75: PaintSweepGradient around (10, 20), stored angles −1.0 and 1.0; line at 87
    c.u8(8).u24(12).u16(10).u16(20).u16(uint16_t(-16384)).u16(16384);
    c.u8(0).u16(1).u16(0).u16(0xFFFF).u16(16384);
    std::vector<uint8_t> maxp(6, 0);
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, 3);
    auto face = face_from({{"head", head_table(1000)}, {"maxp", maxp}, {"COLR", c.b}});
    ASSERT_TRUE(face);

    auto lin = face->color_glyph(1, 32);
    ASSERT_TRUE(lin);
    const auto& l = std::get<Linear>(std::get<Fill>(std::get<ColorForm::Painted>(lin->form).ops.at(0)).brush);
    EXPECT_EQ(l.p0, (PathPoint{0, 0}));
    EXPECT_NEAR(l.p1.x, 250, 1e-9);
    EXPECT_NEAR(l.p1.y, -250, 1e-9);

    auto sweep = face->color_glyph(2, 32);
    ASSERT_TRUE(sweep);
    const auto& s = std::get<Sweep>(std::get<Fill>(std::get<ColorForm::Painted>(sweep->form).ops.at(0)).brush);
    EXPECT_EQ(s.center, (PathPoint{10, 20}));
    EXPECT_EQ(s.start_angle, 0.0f);
    EXPECT_EQ(s.end_angle, 360.0f);
}
