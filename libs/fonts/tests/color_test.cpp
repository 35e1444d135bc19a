// Colour glyphs: the recorder's rules, bitmap placement, COLR painting and bitmap strikes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"
#include "fonts/color.hpp"

using namespace quirewell::fonts;
using namespace quirewell::fonts::color;
using namespace qwtest;

namespace {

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
    for (const auto& c : cases) EXPECT_EQ(rec.color(c.index, c.alpha), c.want) << c.index << " " << c.alpha;
    EXPECT_EQ(recorder().color(0, 1), GlyphColor(Rgba{0, 0, 0, 0}));

    auto stops = rec.stops({{0.5f, 0, 1}, {nan, 0, 1}, {0.0f, 1, 1}, {0.5f, 0xFFFF, 1}, {-0.0f, 0, 1}});
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_TRUE(std::signbit(stops[0].offset));  // -0 before +0
    EXPECT_EQ(stops[1].offset, 0.0f);
    EXPECT_EQ(stops[2].color, GlyphColor(Rgba{10, 20, 30, 255}));
    EXPECT_EQ(stops[3].color, GlyphColor(Foreground{1}));
    EXPECT_TRUE(rec.stops({{INFINITY, 0, 1}, {nan, 0, 1}}).empty());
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
    EXPECT_EQ(recorder().finish()->size(), 0u);
    auto full = recorder();
    for (size_t i = 0; i < Recorder::kMaxOps / 2; ++i) full.push_layer(3), full.pop_layer();
    auto ok = std::move(full).finish();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), Recorder::kMaxOps);
    auto over = recorder();
    for (size_t i = 0; i < Recorder::kMaxOps / 2; ++i) over.push_layer(3), over.pop_layer();
    over.fill(Solid{Foreground{1}});
    EXPECT_FALSE(std::move(over).finish());
}

TEST(Color, BitmapPlacement) {
    BitmapRecord cbdt{BitmapKind::Png, {1, 2, 3}, 128, 128, 136, 128, 0, 0, 2, 101, false};
    auto p = bitmap_placement(cbdt, 2048);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->left, 32);
    EXPECT_EQ(p->top, -1616);
    EXPECT_EQ(p->right, 2208);
    EXPECT_EQ(p->bottom, 432);
    BitmapRecord sbix{BitmapKind::Png, {}, 128, 128, 136, 128, 0, -200, 0, 0, true};
    auto q = bitmap_placement(sbix, 2048);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->left, 0);
    EXPECT_EQ(q->top, -1848);
    EXPECT_EQ(q->right, 2176);
    EXPECT_EQ(q->bottom, 200);
    BitmapRecord bgra{BitmapKind::Bgra, std::vector<uint8_t>(2 * 2 * 4 + 100, 7), 10, 10, 2, 2, 0, 0, 0, 0, false};
    EXPECT_EQ(bitmap_placement(bgra, 1000)->image.size(), 16u);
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
    auto pal = palette(*face);
    ASSERT_EQ(pal.size(), 3u);
    EXPECT_EQ(pal[2], (Rgba{0, 0, 255, 255}));
    auto d = color_glyph(*face, face->glyph_for(U'A'), 32);
    ASSERT_TRUE(d);
    auto& ops = std::get<std::vector<ColorOp>>(d->form);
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
    EXPECT_FALSE(color_glyph(*face, face->glyph_for(U'B'), 32));
}

TEST(Color, ColrVersion1PaintGraph) {
    auto face = face_of(testdata("fonts/colr1-test.ttf"));
    ASSERT_TRUE(face);
    auto d = color_glyph(*face, face->glyph_for(U'f'), 32);
    ASSERT_TRUE(d);
    auto& ops = std::get<std::vector<ColorOp>>(d->form);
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
    EXPECT_FALSE(color_glyph(*face, face->glyph_for(U'i'), 32));
}

TEST(Color, BitmapStrikesOfColourEmoji) {
    auto face = face_of(kNoto / "NotoColorEmoji.ttf");
    ASSERT_TRUE(face);
    uint32_t g = face->glyph_for(U'\U0001F600');
    for (float size : {0.0f, -12.0f, INFINITY, NAN, 10000.0f, 20.0f}) {
        auto d = color_glyph(*face, g, size);
        ASSERT_TRUE(d) << size;
        auto& bm = std::get<PlacedBitmap>(d->form);
        EXPECT_EQ(bm.kind, BitmapKind::Bgra);
        EXPECT_EQ(bm.image.size(), size_t(bm.width) * bm.height * 4);
        EXPECT_GT(bm.width, 100u);
        EXPECT_LT(bm.top, 0);
        EXPECT_GT(bm.right, bm.left);
    }
    // A face without colour tables has no colour form.
    auto plain = face_of(kDejaVu / "DejaVuSans.ttf");
    EXPECT_FALSE(color_glyph(*plain, plain->glyph_for(U'A'), 32));
}
