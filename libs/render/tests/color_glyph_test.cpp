// Colour glyphs: size buckets, bitmap strikes, the process-wide cache's limits and the painting
// of paint lists (transforms, opacity, layers, gradients and their fallbacks) onto a surface.
#include <gtest/gtest.h>

#include <cairo.h>
#include <array>
#include <cmath>
#include <limits>

#include "fonts/word.hpp"
#include "render/color_glyph.hpp"
#include "render/draw.hpp"
#include "render/render.hpp"

// The bitmap step and the cache's contents, which nothing drawn shows.
namespace quirewell::render::color_glyph::detail {
// A bitmap glyph as a drawable: strike pixels kept premultiplied, a PNG decoded within the
// record's size; none when the sizes are impossible or the picture does not decode. The bitmap
// step of `build`: no font on the machine has BGRA strikes or a bad PNG header.
std::optional<Drawable> from_bitmap(const fonts::color::ColorForm::Png& png);
std::optional<Drawable> from_bitmap(const fonts::color::ColorForm::Bgra& bgra);
struct CacheStats {
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
};
// What the process-wide cache holds now, which nothing drawn shows.
CacheStats cache_stats();
// The power of two (1..4,096) at or above the pixel size; 64 when it is not finite.
std::uint32_t size_bucket(double pixel_size);
}  // namespace quirewell::render::color_glyph::detail
namespace quirewell::render::color_glyph {
using detail::cache_stats;
using detail::from_bitmap;
using detail::size_bucket;
}  // namespace quirewell::render::color_glyph

namespace quirewell::render::color_glyph {
namespace {

namespace fc = fonts::color;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
const fc::Rgba kRed{255, 0, 0, 255};
const fc::Rgba kBlue{0, 0, 255, 255};

TEST(ColourGlyphCache, SizeBuckets) {
    const std::pair<double, std::uint32_t> cases[] = {
        {0.3, 1}, {1, 1}, {1.5, 2}, {17, 32}, {64, 64}, {5000, 4096}, {kNan, 64}, {INFINITY, 64}, {-INFINITY, 64}};
    for (const auto& [size, bucket] : cases) EXPECT_EQ(size_bucket(size), bucket) << size;
}

// Strike pixels stay premultiplied (no channel above alpha); a PNG larger than its record says
// is refused before it is decoded.
TEST(ColourGlyphCache, BitmapStrikes) {
    fc::ColorForm::Bgra bgra{{10, 20, 200, 100}, {{0, -10, 10, 0}, 1, 1, 10}};
    auto d = from_bitmap(bgra);
    ASSERT_TRUE(d);
    const auto& bm = std::get<Bitmap>(*d);
    ASSERT_TRUE(bm.pixmap);
    EXPECT_EQ(bm.pixmap->rgba(0, 0), (std::array<std::uint8_t, 4>{100, 20, 10, 100}));
    EXPECT_DOUBLE_EQ(bm.y0, -10);

    auto short_data = bgra;
    short_data.placement.width = 2;
    EXPECT_FALSE(from_bitmap(short_data)) << "fewer bytes than width × height × 4";
    auto empty = bgra;
    empty.placement.width = 0;
    EXPECT_FALSE(from_bitmap(empty));

    Rendered big{PixelBytes(128 * 128 * 4, 200), 128, 128};
    auto png = big.to_png();
    ASSERT_FALSE(png.empty());
    fc::ColorForm::Png strike{png, {{0, -64, 64, 0}, 64, 64, 64}};
    EXPECT_FALSE(from_bitmap(strike)) << "the header says 128 × 128, the record 64 × 64";
    strike.placement.width = strike.placement.height = 128;
    auto ok = from_bitmap(strike);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::get<Bitmap>(*ok).pixmap->width, 128u);
    strike.placement.width = strike.placement.height = 4096;
    EXPECT_FALSE(from_bitmap(strike)) << "a strike record over 2,048 a side";
}

// The cache remembers glyphs without a colour form too, and is emptied whole when a new entry
// would make it hold more than 4,096.
TEST(ColourGlyphCache, EmptiedWholeAtItsEntryLimit) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    // Glyph ids no face has, at a size no other test asks for: each is a new entry holding none.
    std::uint32_t glyph = 3'000'000;
    EXPECT_EQ(drawable(face, glyph, true, 7), nullptr);
    const auto after_one = cache_stats();
    EXPECT_EQ(drawable(face, glyph, true, 7.5), nullptr) << "the same bucket";
    EXPECT_EQ(cache_stats().entries, after_one.entries) << "asked again: taken from the cache";
    EXPECT_EQ(drawable(face, glyph, false, 7), nullptr);
    EXPECT_EQ(cache_stats().entries, after_one.entries) << "uncached requests leave the cache alone";
    while (cache_stats().entries < 4096) drawable(face, ++glyph, true, 7);
    EXPECT_EQ(cache_stats().bytes, 4096u * 64u);
    drawable(face, ++glyph, true, 7);
    EXPECT_EQ(cache_stats().entries, 1u);
    EXPECT_EQ(cache_stats().bytes, 64u);
}

// A 40 × 40 surface; glyphs of 1,000 units per em drawn at 10 pixels per em with the glyph
// origin at (20, 20), so a fill covers x 10..40 and y 0..30.
struct ColourGlyphDraw : ::testing::Test {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(surface);
    const Affine at{0.01, 0, 0, 0.01, 20, 20};

    ~ColourGlyphDraw() override {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Draws `ops` and checks the context's layer stack is as it was.
    void paint(std::vector<fc::ColorOp> ops, float opacity = 1, const Affine& t = Affine{0.01, 0, 0, 0.01, 20, 20},
               const Foreground& foreground = {0, 128 / 255.0f, 0, 1}) {
        cairo_surface_t* before = cairo_get_group_target(cr);
        draw(cr, Paint{std::move(ops)}, t, foreground, 1000, opacity);
        EXPECT_EQ(cairo_get_group_target(cr), before) << "layers left open";
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(surface);
    }
    // (r, g, b, a), premultiplied.
    std::array<int, 4> at_px(int x, int y) {
        const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), int(p >> 24)};
    }
    void clear() {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    static fc::ColorOp fill(fc::Brush b) { return fc::Fill{std::move(b)}; }
};

TEST_F(ColourGlyphDraw, FillsCoverTheGlyphAreaWithTheForegroundOrItsOwnColour) {
    paint({fill(fc::Solid{fc::Foreground{0.5f}})});
    EXPECT_EQ(at_px(25, 15), (std::array<int, 4>{0, 64, 0, 128}));
    EXPECT_EQ(at_px(5, 15)[3], 0) << "left of the area";
    EXPECT_EQ(at_px(25, 35)[3], 0) << "below the area";
    // A see-through foreground: its alpha times the colour's own.
    clear();
    paint({fill(fc::Solid{fc::Foreground{0.5f}})}, 1, at, {0, 1, 0, 0.5f});
    EXPECT_NEAR(at_px(25, 15)[3], 64, 1);
    EXPECT_NEAR(at_px(25, 15)[1], 64, 1);
}

// A bitmap fills its placement rectangle through the brush scale (x1 − x0) / width: a rectangle
// given right to left shows the picture mirrored; one of no width draws nothing.
TEST_F(ColourGlyphDraw, BitmapsFillTheirRectangleEvenMirrored) {
    Pixmap two;
    two.width = 2;
    two.height = 1;
    two.px = {0xFFFF0000u, 0xFF0000FFu};  // red, then blue
    const auto bitmap = [&](double x0, double x1) {
        return Drawable{Bitmap{std::make_shared<const Pixmap>(two), x0, -1000, x1, 0}};
    };
    const struct {
        double x0, x1;
        std::array<int, 4> left, right;
    } cases[] = {
        {-1000, 1000, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {1000, -1000, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {500, 500, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        clear();
        draw(cr, bitmap(c.x0, c.x1), at, {0, 0, 0, 1}, 1000, 1);
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(surface);
        EXPECT_EQ(at_px(12, 15), c.left) << c.x0 << " to " << c.x1;
        EXPECT_EQ(at_px(28, 15), c.right) << c.x0 << " to " << c.x1;
    }
}

TEST_F(ColourGlyphDraw, OpacityLayerOnlyBelowOne) {
    const std::pair<float, int> cases[] = {{1.0f, 255}, {2.0f, 255}, {float(kNan), 255}, {0.5f, 128}, {-1.0f, 0}};
    for (const auto& [opacity, alpha] : cases) {
        clear();
        paint({fill(fc::Solid{kRed})}, opacity);
        EXPECT_NEAR(at_px(25, 15)[3], alpha, 1) << opacity;
    }
}

TEST_F(ColourGlyphDraw, DegenerateTransformsDrawNothing) {
    paint({fill(fc::Solid{kRed})}, 0.5f, Affine{0, 0, 0, 0.01, 20, 20});
    paint({fill(fc::Solid{kRed})}, 0.5f, Affine{kNan, 0, 0, 0.01, 20, 20});
    EXPECT_EQ(at_px(25, 15)[3], 0);
    // Inside the list a flattened transform skips only what it governs: a clip pushed under it
    // clips everything away until its pop, a fill under it is left out, later fills draw.
    const fc::PushTransform flat{1, 0, 0, 0, 0, 0};
    using K = fonts::PathElement::Kind;
    const fonts::GlyphPath box{{K::move, {{{-1000, -1000}}}},
                               {K::line, {{{2000, -1000}}}},
                               {K::line, {{{2000, 2000}}}},
                               {K::line, {{{-1000, 2000}}}},
                               {K::close, {}}};
    paint({flat, fc::PushClip{box}, fc::PopTransform{}, fill(fc::Solid{kBlue}), fc::PopClip{}, flat,
           fill(fc::Solid{kBlue}), fc::PopTransform{}});
    EXPECT_EQ(at_px(25, 15)[3], 0);
    paint({fc::PushClip{box}, fill(fc::Solid{kRed}), fc::PopClip{}});
    EXPECT_EQ(at_px(25, 15), (std::array<int, 4>{255, 0, 0, 255})) << "the same clip without the flat transform";
}

TEST_F(ColourGlyphDraw, UnmatchedPopsAreIgnoredAndOpenPushesClosed) {
    cairo_push_group(cr);  // the caller's own layer must survive the extra pops
    paint({fc::PushLayer{3}, fill(fc::Solid{kRed}), fc::PopLayer{}, fc::PopLayer{}, fc::PopLayer{}});
    paint({fc::PushLayer{3}, fill(fc::Solid{kRed}), fc::PushLayer{13}, fill(fc::Solid{kBlue})});
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    EXPECT_EQ(at_px(25, 15), (std::array<int, 4>{255, 0, 255, 255})) << "blue screened over red";
}

TEST_F(ColourGlyphDraw, GradientStopsBeyondZeroToOneKeepTheirPlace) {
    fc::Linear lin{{{0, kRed}, {2, kBlue}}, {0, 0}, {1000, 0}, 0};
    paint({fill(lin)});
    auto px = at_px(25, 15);  // half way from p0 to p1: a quarter of the way to the last stop
    EXPECT_NEAR(px[2], 64, 10);
    EXPECT_NEAR(px[0], 191, 10);
    clear();
    fc::Linear one{{{0.3f, kBlue}}, {0, 0}, {1000, 0}, 1};
    paint({fill(one)});
    EXPECT_EQ(at_px(12, 2), (std::array<int, 4>{0, 0, 255, 255})) << "one stop fills with its colour";
    clear();
    fc::Linear none{{}, {0, 0}, {1000, 0}, 0};
    fc::Linear far{{{0, kRed}, {1, kBlue}}, {0, 0}, {2e7, 0}, 0};
    paint({fill(none), fill(far)});
    EXPECT_EQ(at_px(25, 15)[3], 0) << "no stops, or a point too far: nothing";
}

TEST_F(ColourGlyphDraw, RadialWithoutAnOuterCircleTakesTheLastStop) {
    fc::Radial r{{{0, kRed}, {1, kBlue}}, {0, 0}, {0, 0}, 0, 0, 0};
    paint({fill(r)});
    EXPECT_EQ(at_px(25, 15), (std::array<int, 4>{0, 0, 255, 255}));
    clear();
    r.r1 = 500;  // 5 pixels: red at the centre, blue from 5 pixels out
    paint({fill(r)});
    EXPECT_GT(at_px(20, 20)[0], 200);
    EXPECT_EQ(at_px(35, 20), (std::array<int, 4>{0, 0, 255, 255}));
    clear();
    r.stops.clear();
    r.r1 = 0;
    paint({fill(r)});
    EXPECT_EQ(at_px(25, 15)[3], 0);
}

// Sweeps run counter-clockwise from the start angle in the glyph's y-up space.
TEST_F(ColourGlyphDraw, SweepsAndTheirDegenerateAngles) {
    // 90° to 90° with pad: before it the first stop, after it the last.
    fc::Sweep s{{{0, kRed}, {1, kBlue}}, {0, 0}, 90, 90, 0};
    paint({fill(s)});
    EXPECT_EQ(at_px(28, 12), (std::array<int, 4>{255, 0, 0, 255})) << "45°";
    EXPECT_EQ(at_px(12, 12), (std::array<int, 4>{0, 0, 255, 255})) << "135°";
    clear();
    s.extend = 1;
    paint({fill(s)});
    EXPECT_EQ(at_px(28, 12)[3], 0) << "repeat of an empty sweep fills nothing";
    clear();
    // A hard stop half way round stays hard; beyond the end angle the last stop pads.
    fc::Sweep hard{{{0, kRed}, {0.5f, kRed}, {0.5f, kBlue}, {1, kBlue}}, {0, 0}, 0, 360, 0};
    paint({fill(hard)});
    EXPECT_EQ(at_px(12, 18), (std::array<int, 4>{255, 0, 0, 255})) << "just above the left axis: 166°";
    EXPECT_EQ(at_px(12, 22), (std::array<int, 4>{0, 0, 255, 255})) << "just below it: 194°";
    EXPECT_EQ(at_px(38, 1), (std::array<int, 4>{255, 0, 0, 255})) << "the sweep reaches the area's corner";
    clear();
    fc::Sweep bad{{{0, kRed}, {1, kBlue}}, {0, 0}, float(kNan), 90, 0};
    paint({fill(bad)});
    EXPECT_EQ(at_px(28, 12)[3], 0);
}

}  // namespace
}  // namespace quirewell::render::color_glyph
