// The renderer: colour mappings of the dark page mode, PNG output, premultiplied pictures and
// their caches, shape outlines, and display commands painted into pixels.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <cairo.h>

#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/model/document.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/draw_internal.hpp"
#include "picture/picture.hpp"
#include "render/cairo_path.hpp"
#include "render/draw.hpp"
#include "render/media.hpp"
#include "render/render.hpp"
#include "render/render_internal.hpp"
#include "render/shape_path.hpp"

namespace quirewell::render::color_glyph::detail {
std::uint32_t size_bucket(double pixel_size);
}  // namespace quirewell::render::color_glyph::detail

namespace quirewell::render::detail {
void blend_coverage(std::uint32_t* target, int stride, int x0, int y0, int x1, int y1, const unsigned char* mask,
                    int mask_width, int mask_height, int mask_stride, int x, int y, std::uint32_t colour);
void clear_media_caches();
std::vector<fonts::ShapedGlyph> watermark_glyphs(const fonts::FontFace& face, std::string_view text);
}  // namespace quirewell::render::detail

namespace quirewell::render::pixel_memory::detail {
std::size_t kept_bytes() noexcept;
}  // namespace quirewell::render::pixel_memory::detail

namespace quirewell::render {
namespace {

using detail::blend_coverage;
using detail::clear_media_caches;
using detail::watermark_glyphs;

namespace ld = layout::display;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::array<std::uint8_t, 4> px(const Rendered& r, std::uint32_t x, std::uint32_t y) {
    std::size_t i = (std::size_t(y) * r.width + x) * 4;
    return {r.data[i], r.data[i + 1], r.data[i + 2], r.data[i + 3]};
}

// The options are the display switches, darkening, dark mode, paper, accent and floor, in that
// order and no more; every rendering gives its pixels as R, G, B, A bytes.
TEST(RenderOptionsTest, HoldTheSixMembersInOrder) {
    RenderOptions o;
    auto& [display, darken, dark, paper, accent, floor] = o;
    static_assert(std::is_same_v<std::remove_reference_t<decltype(display)>, layout::display::DisplayOptions>);
    static_assert(std::is_same_v<std::remove_reference_t<decltype(floor)>, std::uint8_t>);
    EXPECT_FALSE(darken);
    EXPECT_FALSE(dark);
    EXPECT_EQ(paper, (Rgb{255, 255, 255}));
    EXPECT_EQ(accent, (Rgb{0x2B, 0x57, 0x9A}));
    EXPECT_EQ(floor, 51);
    doc::Document d;
    d.settings.pageColor = Rgb{200, 10, 30};
    for (unsigned workers : {0u, worker_count(std::thread::hardware_concurrency())}) {
        const Rendered page = render_list(d, {}, 40, 200, Affine{}, o, workers, 40, 200);
        EXPECT_EQ(px(page, 3, 150), (std::array<std::uint8_t, 4>{200, 10, 30, 255})) << workers;
    }
}

TEST(RenderOptionsTest, DarkModeColourMappings) {
    RenderOptions o;
    for (std::uint8_t floor : {std::uint8_t{51}, std::uint8_t{0}, std::uint8_t{200}}) {
        o.floor = floor;
        EXPECT_EQ(o.ink({128, 128, 128}), (Rgb{128, 128, 128})) << "unchanged while dark is clear";
        EXPECT_EQ(o.ink_bg({255, 255, 255}), (Rgb{255, 255, 255})) << int(floor);
        EXPECT_EQ(o.ink_text({0, 0, 0}, Rgb{255, 255, 255}), (Rgb{0, 0, 0})) << int(floor);
        EXPECT_EQ(o.ink_text({20, 30, 40}, std::nullopt), (Rgb{20, 30, 40})) << int(floor);
    }
    o.floor = 51;
    o.dark = true;
    EXPECT_EQ(o.ink({255, 255, 255}), (Rgb{51, 51, 51}));
    EXPECT_EQ(o.ink({0, 0, 0}), (Rgb{255, 255, 255}));
    EXPECT_EQ(o.ink({255, 0, 0}), (Rgb{255, 51, 51}));
    EXPECT_EQ(o.ink({128, 128, 128}), (Rgb{152, 152, 152}));
    EXPECT_EQ(o.ink_bg({255, 255, 255}), (Rgb{74, 74, 74}));
    EXPECT_EQ(o.ink_bg({0, 0, 0}), (Rgb{16, 16, 16}));
    const Rgb white{255, 255, 255};
    EXPECT_EQ(o.ink_text({0, 0, 0}, white), white);
    EXPECT_EQ(o.ink_text({128, 128, 128}, white), white);
    EXPECT_EQ(o.ink_text({255, 255, 0}, white), (Rgb{255, 255, 51}));
    EXPECT_EQ(o.ink_text({255, 0, 0}, white), white);
    EXPECT_EQ(o.ink_text({128, 128, 128}, std::nullopt), (Rgb{152, 152, 152}));
}

TEST(RenderOutput, PngUnpremultipliesAndRoundTrips) {
    Rendered r{{64, 0, 0, 128, 9, 8, 7, 0}, 2, 1};
    auto png = r.to_png();
    ASSERT_FALSE(png.empty());
    auto img = picture::decode(png);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->px, (std::vector<std::uint8_t>{128, 0, 0, 128, 9, 8, 7, 0}));
}

// A rendering is written as RGBA with 8 bits a channel, an opaque one too.
TEST(RenderOutput, PngIsEightBitRgbaEvenWhenOpaque) {
    for (const Rendered& r : {Rendered{{10, 20, 30, 255, 40, 50, 60, 255}, 2, 1}, Rendered{{64, 0, 0, 128}, 1, 1}}) {
        const auto png = r.to_png();
        ASSERT_GT(png.size(), 25u);
        EXPECT_EQ(png[24], 8) << "bit depth";
        EXPECT_EQ(png[25], 6) << "colour type: RGBA";
        auto img = picture::decode(png);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->px.size(), std::size_t(r.width) * r.height * 4);
    }
}

// Page-sized buffers freed are kept for the next page and given back once they have waited
// unused: the older of two goes first, the newer stays and is handed out again.
TEST(RenderOutput, KeptPixelBuffersGoOnceIdle) {
    using namespace std::chrono_literals;
    pixel_memory::release();
    constexpr std::size_t kOlder = 816 * 1056 * 4, kNewer = 1348 * 1745 * 4;
    { PixelBytes page(kOlder); }
    ASSERT_EQ(pixel_memory::detail::kept_bytes(), kOlder);
    const auto wait = pixel_memory::release_idle(1h);
    ASSERT_TRUE(wait);
    EXPECT_GT(*wait, 59min) << "freed just now";
    EXPECT_LE(*wait, 1h);
    EXPECT_EQ(pixel_memory::detail::kept_bytes(), kOlder) << "not idle long enough";
    std::this_thread::sleep_for(400ms);
    { PixelBytes page(kNewer); }
    ASSERT_EQ(pixel_memory::detail::kept_bytes(), kOlder + kNewer);
    const auto left = pixel_memory::release_idle(200ms);
    EXPECT_EQ(pixel_memory::detail::kept_bytes(), kNewer) << "the older has waited 400 ms, the newer not";
    ASSERT_TRUE(left);
    EXPECT_LE(*left, 200ms);
    const void* newer = pixel_memory::take(kNewer);
    EXPECT_EQ(pixel_memory::detail::kept_bytes(), 0u) << "the one left is handed out again";
    pixel_memory::give(const_cast<void*>(newer), kNewer);
    EXPECT_FALSE(pixel_memory::release_idle(0ms)) << "every buffer has waited long enough";
    EXPECT_EQ(pixel_memory::detail::kept_bytes(), 0u);
    EXPECT_FALSE(pixel_memory::release_idle(0ms)) << "none kept";
}

TEST(RenderOutput, PngUnpremultipliesEachPixel) {
    // 64 at alpha 128 doubles; 200 at 128 is capped; 1 at alpha 1 is full; opaque and clear stay.
    Rendered r{{64, 200, 0, 128, 1, 0, 1, 1, 9, 8, 7, 0, 10, 20, 30, 255}, 4, 1};
    auto img = picture::decode(r.to_png());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->px, (std::vector<std::uint8_t>{128, 255, 0, 128, 255, 0, 255, 1, 9, 8, 7, 0, 10, 20, 30, 255}));
}

TEST(RenderMedia, Premultiplication) {
    auto p = premul_pixmap(3, 1, std::vector<std::uint8_t>{255, 0, 0, 128, 10, 20, 30, 0, 200, 100, 50, 255});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rgba(0, 0), (std::array<std::uint8_t, 4>{128, 0, 0, 128}));
    EXPECT_EQ(p->rgba(1, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(p->rgba(2, 0), (std::array<std::uint8_t, 4>{200, 100, 50, 255}));
    EXPECT_FALSE(premul_pixmap(2, 1, std::vector<std::uint8_t>(4)));
    EXPECT_FALSE(premul_pixmap(0, 1, {}));
}

std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::copy(c.begin(), c.end(), rgba.begin() + i);
    return picture::encode_png(w, h, rgba).bytes;
}

TEST(RenderMedia, ImageCacheDecodesOncePerBuffer) {
    clear_media_caches();
    MediaMap media;
    media["a.png"] = png_of(4, 3, {10, 20, 30, 255});
    EXPECT_EQ(pixmap_for(media, "missing"), nullptr);
    EXPECT_EQ(image_cache_stats().entries, 0u);
    auto first = pixmap_for(media, "a.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 4u);
    EXPECT_EQ(pixmap_for(media, "a.png"), first) << "the same buffer is not decoded again";
    auto cost = image_cache_stats().bytes;
    EXPECT_EQ(cost, 4u * 4 * 3 + media["a.png"]->size());
    media["a.png"] = png_of(2, 2, {1, 2, 3, 255});
    auto second = pixmap_for(media, "a.png");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width, 2u);
    EXPECT_EQ(image_cache_stats().entries, 1u);
    EXPECT_EQ(image_cache_stats().bytes, 4u * 2 * 2 + media["a.png"]->size()) << "the old entry's cost left";
    media["bad"] = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_EQ(pixmap_for(media, "bad"), nullptr);
    EXPECT_EQ(image_cache_stats().entries, 2u) << "a failure is remembered";
}

// The image cache is emptied whole when a new name would make it hold more than 256 entries;
// new bytes under a name already present replace only that entry.
TEST(RenderMedia, ImageCacheEmptiedAtItsEntryLimit) {
    clear_media_caches();
    MediaMap media;
    const auto one = png_of(1, 1, {1, 2, 3, 255});
    for (int i = 0; i < 256; ++i) {
        media["p" + std::to_string(i)] = one;
        ASSERT_TRUE(pixmap_for(media, "p" + std::to_string(i)));
    }
    EXPECT_EQ(image_cache_stats().entries, 256u);
    media["p7"] = png_of(2, 1, {1, 2, 3, 255});
    ASSERT_TRUE(pixmap_for(media, "p7"));
    EXPECT_EQ(image_cache_stats().entries, 256u) << "a replaced entry leaves the others";
    media["new"] = one;
    ASSERT_TRUE(pixmap_for(media, "new"));
    EXPECT_EQ(image_cache_stats().entries, 1u);
    EXPECT_EQ(image_cache_stats().bytes, 4u + one.size());
}

// A picture drawn small is decoded and kept at about the size it is drawn at, a power-of-two
// reduction of its own that still gives every drawn pixel a picture pixel; drawn larger later it
// is decoded again finer, and that finer copy then serves the small drawing too.
TEST(RenderMedia, PictureIsKeptAtTheSizeItIsDrawn) {
    clear_media_caches();
    doc::Document d;
    d.media["big.png"] = png_of(2000, 1600, {30, 90, 200, 255});
    const std::uint64_t source = d.media["big.png"]->size();
    RenderOptions o;
    // 100 × 80 pt at 1.5 pixels a point: 150 × 120 pixels, which 1/8 of 2,000 × 1,600 covers.
    const ld::DrawList list{ld::Image{"big.png", "", {10, 10, 100, 80}, {0, 0, 0, 0}, 1}};
    const auto shown = render_list(d, list, 200, 160, Affine::scale(1.5, 1.5), o, 0, 130, 100);
    EXPECT_EQ(px(shown, 80, 80), (std::array<std::uint8_t, 4>{30, 90, 200, 255}));
    EXPECT_EQ(image_cache_stats().bytes, 4u * 250 * 200 + source);
    // With band workers the picture is fetched once for the page's scale, the same way.
    clear_media_caches();
    (void)render_list(d, list, 200, 160, Affine::scale(1.5, 1.5), o, 3, 130, 100);
    EXPECT_EQ(image_cache_stats().bytes, 4u * 250 * 200 + source);
    // A fifth of the picture left after cropping, drawn over the same rectangle, needs five times
    // the pixels across: 750 of them, which a half (1,000) covers.
    const ld::DrawList cropped{ld::Image{"big.png", "", {10, 10, 100, 80}, {0.4f, 0, 0.4f, 0}, 1}};
    (void)render_list(d, cropped, 200, 160, Affine::scale(1.5, 1.5), o, 0, 130, 100);
    auto p = pixmap_for(d.media, "big.png", 1, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 1000u);
    EXPECT_EQ(p->reduced_by, 2u);
    const std::uint64_t decodes = image_cache_stats().decodes;
    (void)render_list(d, list, 200, 160, Affine::scale(1.5, 1.5), o, 0, 130, 100);
    EXPECT_EQ(image_cache_stats().decodes, decodes) << "the finer copy serves the smaller drawing";
    EXPECT_EQ(pixmap_for(d.media, "big.png")->width, 2000u) << "at full size when asked for it";
}

// The threads of this process, as the system lists them.
std::size_t thread_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// A page rendering's workers are its own: none is left once it returns, from one rendering
// or from two at once on different threads, and every band is painted.
TEST(RenderBands, APageRenderingLeavesNoWorkerBehind) {
    const unsigned workers = worker_count(std::thread::hardware_concurrency());
    if (workers < 2) GTEST_SKIP() << "one processor: pages are painted on the calling thread";
    doc::Document d;
    const ld::DrawList list{ld::Fill{{0, 0, 100, 400}, 1, {20, 40, 60}}};
    const auto render = [&] {
        return render_list(d, list, 200, 800, Affine::scale(2, 2), RenderOptions{}, workers, 100, 400);
    };
    // In a process of its own, where no rendering has run before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::size_t at_start = thread_count();
            const Rendered page = render();
            std::exit(thread_count() == at_start && px(page, 10, 790)[3] == 255 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const std::size_t before = thread_count();
    for (int round = 0; round < 2; ++round) {
        const Rendered page = render();
        EXPECT_EQ(px(page, 10, 5), (std::array<std::uint8_t, 4>{20, 40, 60, 255})) << "the first band painted";
        EXPECT_EQ(px(page, 10, 790), (std::array<std::uint8_t, 4>{20, 40, 60, 255})) << "the last band painted";
        EXPECT_EQ(thread_count(), before) << round;
    }
    Rendered other;
    {
        std::jthread beside([&] { other = render(); });
        const Rendered here = render();
        EXPECT_EQ(px(here, 10, 790), (std::array<std::uint8_t, 4>{20, 40, 60, 255}));
    }
    EXPECT_EQ(px(other, 10, 790), (std::array<std::uint8_t, 4>{20, 40, 60, 255}));
    EXPECT_EQ(thread_count(), before);
}

// The rows of a rendering are painted in bands that cover each row once, over more than one
// thread when it has workers; what a band throws comes out of the call.
TEST(RenderBands, BandsCoverEveryRowOnceOverTheWorkers) {
    const unsigned workers = worker_count(std::thread::hardware_concurrency());
    if (workers < 2) GTEST_SKIP() << "one processor: rows are painted on the calling thread";
    std::mutex m;
    std::condition_variable second;
    std::set<std::thread::id> painters;
    std::vector<int> painted(3000, 0);
    paint_in_bands(3000, workers, [&](std::uint32_t y0, std::uint32_t y1) {
        std::unique_lock lock(m);
        for (std::uint32_t y = y0; y < y1; ++y) ++painted[y];
        painters.insert(std::this_thread::get_id());
        second.notify_all();
        // The first band waits for another thread to take one (a bound only against a hang).
        second.wait_for(lock, std::chrono::seconds(20), [&] { return painters.size() > 1; });
    });
    EXPECT_GT(painters.size(), 1u);
    EXPECT_EQ(std::count(painted.begin(), painted.end(), 1), 3000);
    std::vector<int> alone(40, 0);
    paint_in_bands(40, workers, [&](std::uint32_t y0, std::uint32_t y1) {
        for (std::uint32_t y = y0; y < y1; ++y) ++alone[y];
    });
    EXPECT_EQ(std::count(alone.begin(), alone.end(), 1), 40);
    EXPECT_THROW(paint_in_bands(3000, workers,
                                [](std::uint32_t y0, std::uint32_t) {
                                    if (y0 > 0) throw std::runtime_error("band");
                                }),
                 std::runtime_error);
}

// However many pictures are drawn, the image cache holds at most its 128 MiB.
TEST(RenderMedia, ImageCacheStaysWithinItsBudget) {
    clear_media_caches();
    doc::Document d;
    ld::DrawList list;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        d.media[name] = png_of(2400, 2400, {std::uint8_t(i * 10), 80, 80, 255});
        list.push_back(ld::Image{name, "", {float(i % 6) * 100, float(i / 6) * 100, 100, 100}, {0, 0, 0, 0}, 1});
    }
    RenderOptions o;
    for (double scale : {1.0, 8.0, 24.0}) {
        (void)render_list(d, list, 600, 400, Affine::scale(scale, scale), o, 0, 600, 400);
        EXPECT_LE(image_cache_stats().bytes, 134217728u) << scale;
        EXPECT_GE(image_cache_stats().entries, 1u) << scale;
    }
}

// Threads asking for the same picture at once decode it without the cache's lock, each for
// itself: every one gets the picture, and the cache keeps one entry under the name, whose cost
// alone it counts (a replaced entry's cost leaves it).
TEST(RenderMedia, ConcurrentRequestsLeaveOneEntry) {
    clear_media_caches();
    MediaMap media;
    media["big.png"] = png_of(3000, 3000, {10, 200, 10, 255});
    constexpr int kThreads = 6;
    std::vector<PixmapPtr> got(kThreads);
    std::latch start(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                got[std::size_t(i)] = pixmap_for(media, "big.png");
            });
    }
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(got[std::size_t(i)]) << i;
        EXPECT_EQ(got[std::size_t(i)]->width, 3000u) << i;
        EXPECT_EQ(got[std::size_t(i)]->rgba(1500, 1500), (std::array<std::uint8_t, 4>{10, 200, 10, 255})) << i;
    }
    EXPECT_EQ(image_cache_stats().entries, 1u);
    EXPECT_EQ(image_cache_stats().bytes, 4ull * 3000 * 3000 + media["big.png"]->size());
}

// A picture whose pixmap alone costs more than the cache's 128 MiB is decoded at the size asked
// for, handed out and not kept: the next request decodes it again, and the entries already there
// stay. Only the rasteriser's widest picture bounds the decoding of one drawn whole.
TEST(RenderMedia, OversizePictureIsReturnedButNotCached) {
    clear_media_caches();
    MediaMap media;
    media["small.png"] = png_of(2, 2, {1, 2, 3, 255});
    ASSERT_TRUE(pixmap_for(media, "small.png"));
    const CacheStats kept = image_cache_stats();
    media["big.png"] = png_of(6000, 6000, {200, 10, 10, 255});  // 144,000,000 bytes of pixels
    const auto p = pixmap_for(media, "big.png");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 6000u);
    EXPECT_EQ(p->height, 6000u);
    EXPECT_EQ(p->rgba(3000, 3000), (std::array<std::uint8_t, 4>{200, 10, 10, 255}));
    EXPECT_EQ(image_cache_stats().entries, kept.entries) << "not kept, and the other entry stays";
    EXPECT_EQ(image_cache_stats().bytes, kept.bytes);
    const auto again = pixmap_for(media, "big.png");
    ASSERT_TRUE(again);
    EXPECT_NE(again, p) << "decoded again";
    EXPECT_EQ(image_cache_stats().decodes, kept.decodes + 2);
    // 40,000 pixels across: halved to be drawn, 20,000 wide.
    media["wide.png"] = png_of(40000, 2, {0, 255, 0, 255});
    const auto wide = pixmap_for(media, "wide.png");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 20000u);
    EXPECT_EQ(wide->reduced_by, 2u);
}

// A metafile bitmap wider or taller than 30,000 pixels gets no pixmap; the picture keeps its
// other items and their slots.
TEST(RenderMedia, VectorBitmapsWithinTheirLimit) {
    metafile::Picture pic;
    pic.size = {10, 10};
    metafile::BitmapItem wide;
    wide.width = 30001;
    wide.height = 1;
    wide.w = wide.h = 5;
    wide.rgba.assign(std::size_t(30001) * 4, 200);
    metafile::BitmapItem small = wide;
    small.width = 30000;
    small.rgba.resize(std::size_t(30000) * 4);
    metafile::PathItem path;
    path.fill = true;
    path.segs = {metafile::Seg{metafile::Seg::Move, {}}, metafile::Seg{metafile::Seg::Line, {}}};
    pic.items = {wide, path, small};
    auto v = build_vector(std::move(pic));
    ASSERT_EQ(v.pixmaps.size(), 3u);
    EXPECT_FALSE(v.pixmaps[0]);
    EXPECT_FALSE(v.pixmaps[1]);
    ASSERT_TRUE(v.pixmaps[2]);
    EXPECT_EQ(v.pixmaps[2]->width, 30000u);
    EXPECT_EQ(v.picture.items.size(), 3u);
    EXPECT_TRUE(std::get<metafile::BitmapItem>(v.picture.items[0]).rgba.empty()) << "the pixels are released";
}

TEST(RenderMedia, MetafileSignatures) {
    std::vector<std::uint8_t> emf(44, 0);
    emf[0] = 1;
    EXPECT_FALSE(is_metafile(emf));
    emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
    EXPECT_TRUE(is_metafile(emf));
    EXPECT_FALSE(is_metafile(std::vector<std::uint8_t>(emf.begin(), emf.begin() + 43)));
    EXPECT_TRUE(is_metafile(std::vector<std::uint8_t>{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}));
    EXPECT_TRUE(is_metafile(std::vector<std::uint8_t>{1, 0, 9, 0, 0, 3}));
    EXPECT_FALSE(is_metafile(std::vector<std::uint8_t>{1, 0, 9, 0, 0, 2}));
    EXPECT_EQ(sanitize_crop({-0.2f, kNaN, 0.5f, 2}), (std::array<double, 4>{0, 0, 0.5, 0.95}));
}

TEST(RenderShapePath, RoundedRectangleRadiusAndStar) {
    using K = doc::para::ShapeKind;
    auto radius = [](std::optional<std::uint32_t> adj, std::array<double, 4> r) {
        auto p = shape_path(K::roundedRectangle, r, adj);
        return p[0].p[0].x - std::min(r[0], r[2]);  // the path starts at the end of the top-left corner
    };
    EXPECT_NEAR(radius(std::nullopt, {0, 0, 100, 40}), 6.4, 1e-4);
    EXPECT_NEAR(radius(25000u, {0, 0, 100, 40}), 10, 1e-4);
    EXPECT_NEAR(radius(70000u, {0, 0, 100, 40}), 20, 1e-4);
    EXPECT_NEAR(radius(std::nullopt, {100, 0, 0, 40}), 0, 1e-9) << "a mirrored box gets square corners";
    EXPECT_NEAR(radius(std::nullopt, {0, 0, INFINITY, 40}), 0, 1e-9);
    auto star = shape_path(K::star, {0, 0, 100, 100}, std::nullopt);
    ASSERT_EQ(star.size(), 11u);
    EXPECT_NEAR(star[0].p[0].x, 50, 1e-6);
    EXPECT_NEAR(star[0].p[0].y, 0, 1e-6);
    EXPECT_NEAR(star[1].p[0].x, 61.76, 0.01);
    EXPECT_NEAR(star[1].p[0].y, 33.82, 0.01);
    EXPECT_NEAR(star[5].p[0].y, 70, 1e-6);
}

// Curved outlines stay within 0.1 pt of the true curve at any size: a large ellipse and the
// corners of a large rounded rectangle are cut into more pieces than a small one.
TEST(RenderShapePath, CurvesStayWithinATenthOfAPoint) {
    using K = doc::para::ShapeKind;
    auto worst = [](const fonts::GlyphPath& p, double cx, double cy, double r) {
        double err = 0, x = 0, y = 0;
        for (const auto& e : p) {
            if (e.kind == fonts::PathElement::Kind::cubic) {
                for (int i = 1; i <= 32; ++i) {
                    double t = i / 32.0, u = 1 - t;
                    double bx =
                        u * u * u * x + 3 * u * u * t * e.p[0].x + 3 * u * t * t * e.p[1].x + t * t * t * e.p[2].x;
                    double by =
                        u * u * u * y + 3 * u * u * t * e.p[0].y + 3 * u * t * t * e.p[1].y + t * t * t * e.p[2].y;
                    err = std::max(err, std::abs(std::hypot(bx - cx, by - cy) - r));
                }
                x = e.p[2].x, y = e.p[2].y;
            } else if (e.kind != fonts::PathElement::Kind::close) {
                x = e.p[0].x, y = e.p[0].y;
            }
        }
        return err;
    };
    for (double r : {10.0, 300.0, 2000.0, 15000.0}) {
        SCOPED_TRACE(r);
        auto circle = shape_path(K::ellipse, {0, 0, 2 * r, 2 * r}, std::nullopt);
        EXPECT_LE(worst(circle, r, r, r), 0.1);
        EXPECT_EQ(circle.front().kind, fonts::PathElement::Kind::move);
        EXPECT_NE(circle.back().kind, fonts::PathElement::Kind::close) << "the ellipse has no close element";
        // The top-left corner of a rounded square whose radius is r (adjustment 50,000).
        auto rounded = shape_path(K::roundedRectangle, {0, 0, 2 * r, 2 * r}, 50000u);
        EXPECT_LE(worst(rounded, r, r, r), 0.1);
    }
    EXPECT_EQ(shape_path(K::ellipse, {0, 0, 20, 20}, std::nullopt).size(), 5u) << "small: four quarter cubics";
}

struct RenderDraw : ::testing::Test {
    doc::Document doc;
    RenderOptions opt;
    Rendered items(ld::DrawList l, float w = 20, float h = 20, float scale = 1) {
        return render_items(doc, l, opt, 0, 0, w, h, scale);
    }
};

// Pages start from the page colour (dark-mapped like any ink), then the page picture: tiled at
// 0.75 pt a picture pixel when its fill type says "tile" in any case, otherwise stretched over the
// page; a picture missing from the media store leaves the plain page.
TEST(RenderEntry, PageSizeColourAndPicture) {
    doc::Document d;
    RenderOptions o;
    auto sized = render_list(d, {}, 0, 20000, Affine{}, o, 0, 10, 10);
    EXPECT_EQ(sized.width, 1u);
    EXPECT_EQ(sized.height, 16000u);
    EXPECT_EQ(px(render_list(d, {}, 4, 4, Affine{}, o, 0, 4, 4), 1, 1),
              (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    o.dark = true;
    EXPECT_EQ(px(render_list(d, {}, 4, 4, Affine{}, o, 0, 4, 4), 1, 1), (std::array<std::uint8_t, 4>{51, 51, 51, 255}));
    d.settings.pageColor = Rgb{255, 255, 255};
    EXPECT_EQ(px(render_list(d, {}, 4, 4, Affine{}, o, 0, 4, 4), 1, 1), (std::array<std::uint8_t, 4>{51, 51, 51, 255}));
    o.dark = false;
    d.settings.pageColor.reset();

    // A picture of two pixels, red then blue; a page of 3 × 3 pt at 4 pixels a point.
    auto png = picture::encode_png(2, 1, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    ASSERT_TRUE(png.error.empty());
    d.media["bg.png"] = png.bytes;
    auto page = [&](std::string fill) {
        d.settings.pagePicture = doc::PagePicture{"bg.png", std::move(fill), ""};
        return render_list(d, {}, 12, 12, Affine::scale(4, 4), o, 0, 3, 3);
    };
    for (const char* tile : {"tile", "TiLe"}) {
        auto r = page(tile);  // 3 pixels a picture pixel: red 0–2, blue 3–5, red 6–8
        EXPECT_EQ(px(r, 1, 6), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << tile;
        EXPECT_EQ(px(r, 4, 6), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << tile;
        EXPECT_EQ(px(r, 7, 6), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << tile;
    }
    for (const char* stretch : {"", "frame", "tiled"}) {
        auto r = page(stretch);  // half the page each
        EXPECT_EQ(px(r, 1, 6), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << stretch;
        EXPECT_EQ(px(r, 10, 6), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << stretch;
    }
    // A page picture of more than 67,108,864 pixels is skipped on its header alone (it is never
    // handed to the decoder, so the image cache does not hear of it); 8,192 × 8,192 is decoded.
    auto header_only = [](std::uint32_t w, std::uint32_t h) {
        auto bytes = picture::encode_png(1, 1, std::vector<std::uint8_t>{1, 2, 3, 255}).bytes;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + std::size_t(i)] = std::uint8_t(w >> (24 - 8 * i));
            bytes[20 + std::size_t(i)] = std::uint8_t(h >> (24 - 8 * i));
        }
        return bytes;
    };
    for (auto [side, decoded] : {std::pair{10000u, false}, std::pair{8193u, false}, std::pair{8192u, true}}) {
        clear_media_caches();
        d.media["huge.png"] = header_only(side, 8192);
        d.settings.pagePicture = doc::PagePicture{"huge.png", "", ""};
        EXPECT_EQ(px(render_list(d, {}, 4, 4, Affine{}, o, 0, 3, 3), 1, 1),
                  (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
        EXPECT_EQ(image_cache_stats().entries, decoded ? 1u : 0u) << side;
    }
    d.settings.pagePicture = doc::PagePicture{"elsewhere.png", "tile", ""};
    EXPECT_EQ(px(render_list(d, {}, 12, 12, Affine::scale(4, 4), o, 0, 3, 3), 4, 6),
              (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST_F(RenderDraw, FillsAndTransparentBackground) {
    auto r = items({ld::Fill{{5, 5, 10, 10}, 1, {255, 0, 0}, false}});
    EXPECT_EQ(px(r, 10, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(px(r, 1, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    auto half = items({ld::Fill{{0, 0, 20, 20}, 0.5f, {255, 255, 255}, false}});
    EXPECT_NEAR(px(half, 3, 3)[3], 127, 1);
    auto scaled = items({}, 10, 5, kNaN);
    EXPECT_EQ(scaled.width, 10u) << "a NaN scale renders at one pixel per point";
    EXPECT_EQ(scaled.height, 5u);
}

TEST_F(RenderDraw, GroupsTransformAndClip) {
    ld::DrawList inner{ld::Fill{{0, 0, 4, 4}, 1, {0, 0, 255}, false}};
    auto turned = items({ld::Turn{inner, 10, 2, 1}});  // local x runs down the page: fill at x 6..10
    EXPECT_EQ(px(turned, 8, 4)[2], 255);
    EXPECT_EQ(px(turned, 12, 4)[3], 0);
    auto clipped = items({ld::Clip{{ld::Fill{{0, 0, 20, 20}, 1, {0, 255, 0}, false}}, {0, 0, 5, 20}}});
    EXPECT_EQ(px(clipped, 2, 10)[1], 255);
    EXPECT_EQ(px(clipped, 10, 10)[3], 0);
    auto hidden = items({ld::Clip{{ld::Fill{{0, 0, 20, 20}, 1, {0, 255, 0}, false}}, {0, kNaN, 5, 20}}});
    EXPECT_EQ(px(hidden, 2, 10)[3], 0) << "a clip with a NaN coordinate hides its children";
    auto spun = items({ld::Spun{{ld::Fill{{0, 0, 10, 4}, 1, {9, 9, 9}, false}}, ld::raw_spin(-90), 10, 10}});
    EXPECT_EQ(px(spun, 1, 8)[3], 0);
    EXPECT_EQ(px(spun, 1, 15)[3], 255) << "-90 turns as 270: (x, y) goes to (y, 20 - x)";
}

// A polyline keeps its finite points; one point is a round dot; a width that is not a number
// strokes at 1 (the line is still drawn, not culled).
TEST_F(RenderDraw, PolylinesKeepFinitePointsAndStrokeNaNWidthsAtOne) {
    struct Case {
        std::vector<geom::Point> points;
        float width;
        std::uint32_t x, y;  // a pixel that must be inked
    };
    const Case cases[] = {
        {{{2, 10}, {18, 10}}, 2, 10, 10},
        {{{2, 10}, {18, 10}}, kNaN, 10, 10},
        {{{10, 10}}, 4, 10, 10},                                 // a dot
        {{{2, 10}, {kNaN, 0}, {1e6f, 5}, {18, 10}}, 2, 15, 10},  // the bad points are skipped
    };
    for (const auto& c : cases) {
        auto r = items({ld::Polyline{c.points, c.width, 1, {0, 0, 0}}});
        EXPECT_GT(px(r, c.x, c.y)[3], 100) << c.points.size() << " points, width " << c.width;
        EXPECT_EQ(px(r, c.x, 2)[3], 0);
    }
}

// Strokes of widths that are not numbers leave the drawing context usable for what follows.
TEST_F(RenderDraw, StrokesOfNaNWidthLeaveLaterCommandsDrawn) {
    for (auto style : {ld::LineStyle::solid, ld::LineStyle::dotted, ld::LineStyle::double_}) {
        auto r = items({ld::Line{std::nullopt, 0, 5, 20, 5, kNaN, 1, style, {0, 0, 0}},
                        ld::Fill{{0, 10, 20, 10}, 1, {255, 0, 0}, false}});
        EXPECT_EQ(px(r, 10, 15), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << int(style);
    }
}

TEST_F(RenderDraw, WavyLinesEndWhateverTheirGeometry) {
    for (float w : {kNaN, 1e30f, 1.0f})
        for (float x1 : {10.0f, 1e30f, INFINITY}) {
            auto r = items({ld::Line{std::nullopt, 0, 10, x1, 10, w, 1, ld::LineStyle::wavy, {0, 0, 0}}});
            EXPECT_EQ(r.width, 20u);
        }
    auto r = items({ld::Line{std::nullopt, 0, 10, 20, 10, 1, 1, ld::LineStyle::wavy, {0, 0, 0}}});
    int ink = 0;
    for (std::uint32_t x = 0; x < 20; ++x)
        for (std::uint32_t y = 7; y < 14; ++y) ink += px(r, x, y)[3] > 0;
    EXPECT_GT(ink, 10);
}

// Strokes are drawn at their width, also when that is less than a pixel (a text box border of
// 0.057 pt, a 0.5 pt rule at 96 dpi): anti-aliased, so that such a line shows as a faint one and
// no pixel takes its full ink; wider ones keep their width.
TEST_F(RenderDraw, StrokesThinnerThanAPixelKeepTheirWidth) {
    const float s = 96.0f / 72.0f;
    for (float x : {3.0f, 3.3f, 3.6f}) {
        SCOPED_TRACE(x);
        auto box = items({ld::Shape{{},
                                    std::nullopt,
                                    std::nullopt,
                                    Rgb{0, 0, 0},
                                    {x, 3, 10, 10},
                                    0.057f,
                                    doc::para::ShapeKind::rectangle,
                                    std::nullopt}},
                         20, 20, s);
        auto rule = items({ld::Line{std::nullopt, x, 3, x, 15, 0.5f, 1, ld::LineStyle::solid, {0, 0, 0}}}, 20, 20, s);
        for (const auto* r : {&box, &rule}) {
            int full = 0, partial = 0, ink = 0;
            for (std::uint32_t px_x = 0; px_x < r->width; ++px_x) {
                auto a = px(*r, px_x, 10)[3];
                full += a == 255;
                partial += a > 0 && a < 255;
                ink += a;
            }
            EXPECT_EQ(full, 0) << "no pixel in full ink";
            EXPECT_GE(partial, r == &box ? 2 : 1);
            // The coverage a row of pixels takes is the stroke's width in pixels.
            const double width = (r == &box ? 2 * 0.25 : 0.5) * s;  // a shape's stroke is at least 0.25 pt
            EXPECT_NEAR(ink / 255.0, width, 0.1);
        }
    }
    auto wide = items({ld::Line{std::nullopt, 3, 3, 3, 15, 3, 1, ld::LineStyle::solid, {0, 0, 0}}}, 20, 20, s);
    int inked = 0;
    for (std::uint32_t px_x = 0; px_x < wide.width; ++px_x) inked += px(wide, px_x, 10)[3] > 0;
    EXPECT_GE(inked, 4) << "a 3 pt line stays 4 pixels wide";
}

// Shape effects are stacks of bands: the shadow under the shape, offset; a line's glow as
// widened strokes along it; a soft edge fades the fill and leaves the outline out.
TEST_F(RenderDraw, ShapeEffectsPaintAsBands) {
    using K = doc::para::ShapeKind;
    doc::effects::Shadow shadow;
    shadow.color = {0, 0, 0};
    shadow.transparency = 0;
    shadow.blur = 2;
    shadow.distance = 8;
    shadow.angle = 0;  // to the right
    ld::Shape box{{}, std::nullopt, Rgb{255, 0, 0}, std::nullopt, {5, 5, 15, 15}, 1, K::rectangle, std::nullopt};
    box.effects.shadow = shadow;
    auto r = items({box}, 40, 30);
    EXPECT_EQ(px(r, 12, 12), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << "the shape over its shadow";
    auto core = px(r, 26, 12);  // the shadow's core, 8 pt to the right
    EXPECT_LT(core[0], 5);
    EXPECT_GE(core[3], 250);
    EXPECT_EQ(px(r, 2, 12)[3], 0) << "nothing left of the shape";

    // Effects without fill or stroke draw nothing at all.
    ld::Shape bare = box;
    bare.fill.reset();
    auto none = items({bare}, 40, 30);
    int inked = 0;
    for (std::uint32_t y = 0; y < none.height; ++y)
        for (std::uint32_t x = 0; x < none.width; ++x) inked += px(none, x, y)[3] > 0;
    EXPECT_EQ(inked, 0);

    // A line's glow follows the line as strokes, even with a fill; the corner away from it stays bare.
    doc::effects::Glow glow;
    glow.color = {0, 0, 255};
    glow.size = 3;
    glow.transparency = 0;
    ld::Shape line{{}, std::nullopt, Rgb{255, 0, 0}, Rgb{0, 0, 0}, {5, 5, 25, 20}, 1, K::line, std::nullopt};
    line.effects.glow = glow;
    auto g = items({line}, 40, 30);
    auto beside = px(g, 15, 15);  // 1.6 pt from the line's centre, inside the glow
    EXPECT_GT(beside[2], 100);
    EXPECT_GT(beside[3], 100);
    EXPECT_EQ(px(g, 27, 6)[3], 0) << "no filled band over the line's box";

    // A soft edge: the centre keeps the full fill, the edge fades, and the outline is not drawn.
    ld::Shape soft{{}, std::nullopt, Rgb{255, 0, 0}, Rgb{0, 0, 255}, {5, 5, 20, 20}, 2, K::rectangle, std::nullopt};
    soft.effects.softEdge = 4.0f;
    auto f = items({soft}, 40, 30);
    EXPECT_EQ(px(f, 15, 15), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    auto edge = px(f, 5, 15);
    EXPECT_EQ(edge[2], 0) << "no blue outline";
    EXPECT_LT(edge[3], 200) << "the fill fades towards its edge";
}

// Gradient fills in place of the shape's colour: top to bottom when the fill gives no direction,
// from the focus outwards for a circle or a rectangle.
TEST_F(RenderDraw, GradientFills) {
    using doc::fill::GradientPath;
    doc::fill::Gradient g;
    g.stops = {{0, {255, 0, 0}, 1}, {100, {0, 0, 255}, 1}};
    ld::Shape box{
        {},          std::nullopt, Rgb{255, 0, 0}, std::nullopt, {0, 0, 40, 40}, 0, doc::para::ShapeKind::rectangle,
        std::nullopt};
    auto red = [](std::array<std::uint8_t, 4> p) { return int(p[0]) - int(p[2]); };
    box.gradient = base::Shared<doc::fill::Gradient>(g);
    auto linear = items({box}, 40, 40);
    EXPECT_GT(red(px(linear, 20, 1)), 200) << "red at the top";
    EXPECT_LT(red(px(linear, 20, 38)), -200) << "blue at the bottom";
    EXPECT_NEAR(red(px(linear, 2, 20)), red(px(linear, 37, 20)), 2) << "even across";
    EXPECT_EQ(px(linear, 20, 20)[3], 255);

    for (auto path : {GradientPath::circle, GradientPath::rect}) {
        SCOPED_TRACE(int(path));
        g.path = path;
        box.gradient = base::Shared<doc::fill::Gradient>(g);
        auto r = items({box}, 40, 40);
        EXPECT_GT(red(px(r, 20, 20)), 200) << "the focus in the first colour";
        EXPECT_LT(red(px(r, 0, 0)), -100) << "the corners towards the last";
        EXPECT_LT(red(px(r, 20, 0)), red(px(r, 20, 10)));
        EXPECT_NEAR(red(px(r, 20, 2)), red(px(r, 2, 20)), 60) << "the same on every side";
    }

    // A filled path (a free-form drawing) takes the gradient over its drawing's box, not its own
    // bounds: a triangle in the lower half of a box shows only the lower half's colours.
    g.path = GradientPath::linear;
    ld::Path tri;
    tri.segs = {doc::graphic::PathMove{20, 20}, doc::graphic::PathLine{40, 40}, doc::graphic::PathLine{0, 40},
                doc::graphic::PathClose{}};
    tri.fill = Rgb{255, 0, 0};
    tri.gradient = base::Shared<doc::fill::Gradient>(g);
    tri.box = {0, 0, 40, 40};
    auto t = items({tri}, 40, 40);
    EXPECT_NEAR(red(px(t, 20, 22)), 0, 40) << "the middle of the box is half way";
    EXPECT_LT(red(px(t, 20, 38)), -200) << "blue at the bottom";
    tri.gradient.reset();
    EXPECT_GT(red(px(items({tri}, 40, 40), 20, 38)), 200) << "without one, the plain colour";

    // Dark pages ink the gradient's colours as any fill's.
    opt.dark = true;
    g.path = GradientPath::linear;
    g.stops = {{0, {255, 255, 255}, 1}, {100, {255, 255, 255}, 1}};
    box.gradient = base::Shared<doc::fill::Gradient>(g);
    auto dark = items({box}, 40, 40);
    auto white = opt.ink({255, 255, 255});
    EXPECT_NEAR(px(dark, 20, 20)[0], white.r, 1);
}

// ZuvaArt paints its layers over the text outline: a solid fill takes its alpha by the opacity
// rule (0.5 → 127/255, truncated), a gradient runs across the outline's box, and an outline far
// outside the visible area (more than 200 pt) is skipped.
TEST_F(RenderDraw, ZuvaArtLayers) {
    using K = fonts::PathElement::Kind;
    auto square = [](float x0, float y0, float x1, float y1) {
        fonts::GlyphPath p;
        for (auto [k, x, y] : {std::tuple{K::move, x0, y0}, {K::line, x1, y0}, {K::line, x1, y1}, {K::line, x0, y1}}) {
            fonts::PathElement e;
            e.kind = k;
            e.p[0] = {x, y};
            p.push_back(e);
        }
        fonts::PathElement close;
        close.kind = K::close;
        p.push_back(close);
        return p;
    };
    doc::wordart::TextEffects solid;
    solid.fill = (doc::wordart::TextFill{doc::wordart::TextFill::Solid{{255, 0, 0}}});
    auto r = items({ld::ZuvaArt{square(2, 2, 18, 18), solid, 0.5f, {0, 0, 0}}});
    EXPECT_EQ(px(r, 10, 10), (std::array<std::uint8_t, 4>{127, 0, 0, 127}));
    EXPECT_EQ(px(r, 1, 1)[3], 0);

    doc::wordart::TextEffects grad;
    grad.fill =
        (doc::wordart::TextFill{doc::wordart::TextFill::Gradient{{{0, {255, 0, 0}, 0}, {100, {0, 0, 255}, 0}}, 0}});
    auto g = items({ld::ZuvaArt{square(0, 0, 20, 20), grad, 1, {0, 0, 0}}});
    EXPECT_GT(px(g, 1, 10)[0], 230);
    EXPECT_GT(px(g, 18, 10)[2], 230);

    // Drawn 20 pt right of the visible area's edge (the box grows by 200 pt): it paints nothing
    // visible but is not skipped; an empty outline draws nothing.
    auto far = items({ld::ZuvaArt{square(300, 2, 318, 18), solid, 1, {0, 0, 0}}, ld::ZuvaArt{{}, solid, 1, {0, 0, 0}}});
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) ASSERT_EQ(px(far, x, y)[3], 0);
}

TEST_F(RenderDraw, MissingPictureShowsThePlaceholder) {
    auto r = items({ld::Image{"nowhere", "", {2, 2, 10, 10}, {0, 0, 0, 0}, 1}});
    EXPECT_EQ(px(r, 6, 6), (std::array<std::uint8_t, 4>{0xD0, 0xD0, 0xD0, 255}));
    // A picture wider than 65,535 pixels is refused on its header and drawn as the placeholder.
    auto wide = png_of(1, 1, {0, 0, 255, 255});
    const std::uint32_t w = 70000;
    for (int i = 0; i < 4; ++i) wide[16 + std::size_t(i)] = std::uint8_t(w >> (24 - 8 * i));
    doc.media["wide.png"] = wide;
    EXPECT_FALSE(decode_pixmap(wide));
    EXPECT_EQ(px(items({ld::Image{"wide.png", "", {2, 2, 10, 10}, {0, 0, 0, 0}, 1}}), 6, 6),
              (std::array<std::uint8_t, 4>{0xD0, 0xD0, 0xD0, 255}));
    doc.media["p.png"] = png_of(2, 2, {0, 128, 0, 255});
    auto pic = items({ld::Image{"p.png", "", {0, 0, 20, 20}, {0, 0, 0, 0}, 1}});
    EXPECT_EQ(px(pic, 10, 10), (std::array<std::uint8_t, 4>{0, 128, 0, 255}));
}

// Crops cut their share of the picture and stretch the rest over the rectangle, never below a
// twentieth of it; the opacity layer comes only below 1.
TEST_F(RenderDraw, PictureCropsAndOpacity) {
    // 20 pixels across, the fifteenth (index 14) green, the others red.
    std::vector<std::uint8_t> rgba(20 * 4);
    for (int x = 0; x < 20; ++x) {
        const std::array<std::uint8_t, 4> c =
            x == 14 ? std::array<std::uint8_t, 4>{0, 255, 0, 255} : std::array<std::uint8_t, 4>{255, 0, 0, 255};
        std::copy(c.begin(), c.end(), rgba.begin() + x * 4);
    }
    doc.media["row.png"] = picture::encode_png(20, 1, rgba).bytes;
    // Left 0.7 and right 0.7 leave 0.05 visible: 20 times magnified, pixel 14 fills the picture
    // (its neighbours blend in only towards the edges).
    auto cut = items({ld::Image{"row.png", "", {0, 0, 20, 20}, {0.7f, 0, 0.7f, 0}, 1}});
    EXPECT_GT(px(cut, 10, 10)[1], 240);
    EXPECT_GT(px(cut, 1, 10)[1], 100);
    EXPECT_GT(px(cut, 18, 10)[1], 100);
    const std::pair<float, int> opacities[] = {{1, 255}, {1.5f, 255}, {kNaN, 255}, {-0.2f, 0}, {0.5f, 128}};
    for (auto [o, alpha] : opacities) {
        auto r = items({ld::Image{"row.png", "", {0, 0, 20, 20}, {0, 0, 0, 0}, o}});
        EXPECT_NEAR(px(r, 2, 10)[3], alpha, 1) << o;
    }
}

// A clip group with a coordinate that is not a number hides its children; line style codes
// above 4 draw solid; a path stroked with no width, or a negative one, strokes 0.75 pt.
TEST_F(RenderDraw, DegenerateClipsLineStylesAndPathWidths) {
    auto hidden = items({ld::Clip{{ld::Fill{{0, 0, 20, 20}, 1, {255, 0, 0}, false}}, {0, 0, kNaN, 20}}});
    EXPECT_EQ(px(hidden, 10, 10)[3], 0);
    auto line = [&](ld::LineStyle st) { return items({ld::Line{std::nullopt, 2, 10, 18, 10, 2, 1, st, {0, 0, 0}}}); };
    EXPECT_EQ(line(ld::LineStyle(7)).data, line(ld::LineStyle::solid).data);
    auto path = [&](float w) {
        return items(
            {ld::Path{{doc::graphic::PathMove{2, 10}, doc::graphic::PathLine{18, 10}}, std::nullopt, Rgb{0, 0, 0}, w}},
            20, 20, 8);
    };
    const auto thin = path(0.75f);
    EXPECT_EQ(path(0).data, thin.data);
    EXPECT_EQ(path(-3).data, thin.data);
    EXPECT_NE(path(2).data, thin.data);
}

// Small opaque text is thickened a little when the options ask (at most 0.3 pixels each way,
// not above 72 pixels a size, not for a run that is not opaque).
TEST_F(RenderDraw, SmallTextDarkening) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    auto ink = [&](float size, float opacity, bool darken) {
        ld::Glyphs g;
        g.face = face;
        g.size = size;
        g.opacity = opacity;
        g.glyphs = {{face->glyph_for(U'H'), 2, size}};
        opt.darken = darken;
        auto r = items({g}, 100, 100);
        opt.darken = false;
        long sum = 0;
        for (std::size_t i = 3; i < r.data.size(); i += 4) sum += r.data[i];
        return sum;
    };
    EXPECT_GT(ink(10, 1, true), ink(10, 1, false) * 1.05);
    EXPECT_EQ(ink(10, 0.5f, true), ink(10, 0.5f, false));
    EXPECT_EQ(ink(80, 1, true), ink(80, 1, false)) << "above 72 pixels";
}

// Thickened text lays down what filling and then stroking each outline lays down, at the
// glyph's own place to within a fraction of a pixel, whether or not its coverage was drawn for
// an earlier rendering; bold text as thickened text.
TEST_F(RenderDraw, ThickenedTextInksItsOutlinesFilledAndStroked) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    const double scale = 4.0 / 3;
    const float size = 11;
    const std::array<std::pair<char32_t, float>, 6> letters{
        {{U'H', 2.3f}, {U'a', 11.71f}, {U'g', 18.05f}, {U'e', 24.5f}, {U'W', 30.88f}, {U'@', 43.37f}}};
    const double upm = std::max(face->units_per_em, 1.0), k = size / upm;
    // Each glyph drawn on its own: the outline filled, then stroked with round joins and caps.
    auto reference = [&](double width, bool round, float dy) -> std::vector<int> {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 30);
        cairo_t* cr = cairo_create(surface);
        for (auto [ch, x] : letters) {
            auto outline = fonts::FontDb::global().outline(*face, face->glyph_for(ch));
            if (!outline || outline->empty()) return {};
            cairo_matrix_t m;
            cairo_matrix_init(&m, scale * k, 0, 0, scale * k, scale * x, scale * (15.3 + dy));
            cairo_set_matrix(cr, &m);
            cairo_new_path(cr);
            append_path(cr, *outline);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, width);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, 4);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
        std::vector<int> alpha;
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                alpha.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return alpha;
    };
    // The darkening width at 11 pt on 4/3 pixels a point, in font units.
    const double p = scale * size, dpx = (std::min(0.0121 * p, 0.3) + std::min(0.015125 * p, 0.3)) / 2;
    const double darkened = 2 * dpx / (k * scale);
    struct Case {
        const char* name;
        bool darken, bold;
        float dy;
        double width;
        bool round;
    };
    const Case cases[] = {{"thickened", true, false, 0, darkened, true},
                          {"thickened a third of a pixel lower", true, false, 0.25f, darkened, true},
                          {"bold", false, true, 0, 0.03 * upm, false}};
    for (const Case& c : cases) {
        ld::Glyphs g;
        g.face = face;
        g.size = size;
        g.bold = c.bold;
        g.color = {0, 0, 0};
        for (auto [ch, x] : letters) g.glyphs.push_back({face->glyph_for(ch), x, 15.3f + c.dy});
        opt.darken = c.darken;
        const auto first = items({g}, 59.9f, 22.4f, float(scale));
        const auto again = items({g}, 59.9f, 22.4f, float(scale));
        opt.darken = false;
        EXPECT_EQ(first.data, again.data) << c.name;
        ASSERT_EQ(first.width, 80u);
        const auto want = reference(c.width, c.round, c.dy);
        ASSERT_EQ(want.size(), 80u * 30u) << c.name;
        long ink = 0, want_ink = 0;
        int worst = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x) {
                const int got = px(first, std::uint32_t(x), std::uint32_t(y))[3], w = want[std::size_t(y * 80 + x)];
                ink += got;
                want_ink += w;
                worst = std::max(worst, std::abs(got - w));
            }
        EXPECT_GT(want_ink, 20000) << c.name;
        EXPECT_NEAR(double(ink), double(want_ink), 0.02 * double(want_ink)) << c.name;
        EXPECT_LE(worst, 72) << c.name;  // an edge pixel a quarter of a pixel's width apart at most
    }
}

// The coverage of thickened glyphs laid straight into the target's pixels is what the drawing
// context lays down for the same mask: every coverage over pixels opaque, part covered and clear,
// in several colours, masks reaching past the target's edges and a box cutting them.
TEST(RenderCoverage, BlendedAsTheDrawingContextMasksTheColour) {
    constexpr int W = 64, H = 40, MW = 40, MH = 24;
    std::vector<unsigned char> mask(std::size_t(MW) * MH);
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<unsigned char>(i * 37 % 256);
    mask[0] = 0;
    mask[1] = 255;
    // Runs wholly uncovered and wholly covered, as glyph masks have them, of every length up to
    // eleven pixels and at every alignment to the groups of pixels laid at a time.
    for (int row = 2; row < MH; row += 3) {
        int x = row % 5;
        for (int run = 1; run <= 11 && x + run <= MW; x += run + 1, ++run)
            std::fill_n(mask.begin() + row * MW + x, run, static_cast<unsigned char>(row % 2 ? 255 : 0));
    }
    std::vector<std::uint32_t> below(std::size_t(W) * H);
    for (std::size_t i = 0; i < below.size(); ++i) {
        // Premultiplied: no channel above the alpha.
        const std::uint32_t a = i % 5 == 0 ? 255 : i % 5 == 1 ? 0 : std::uint32_t(i * 53 % 256);
        const auto ch = [&](std::uint32_t k) { return a ? std::uint32_t(i * k) % (a + 1) : 0; };
        below[i] = a << 24 | ch(7) << 16 | ch(11) << 8 | ch(13);
    }
    struct Case {
        const char* what;
        std::uint32_t colour;
        int x, y;
        std::array<int, 4> box;  // x0, y0, x1, y1
    };
    const Case cases[] = {{"black, inside", 0xFF000000, 10, 8, {0, 0, W, H}},
                          {"coloured, past the top left", 0xFFC81E5A, -7, -5, {0, 0, W, H}},
                          {"white, past the bottom right", 0xFFFFFFFF, 40, 30, {0, 0, W, H}},
                          {"grey, cut by a box", 0xFF7F7F7F, 5, 3, {12, 6, 30, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> want = below, got = below;
        cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(want.data()),
                                                                      CAIRO_FORMAT_ARGB32, W, H, W * 4);
        cairo_surface_t* cover = cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, MW, MH, MW);
        cairo_t* cr = cairo_create(target);
        cairo_rectangle(cr, c.box[0], c.box[1], c.box[2] - c.box[0], c.box[3] - c.box[1]);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, (c.colour >> 16 & 0xFF) / 255.0, (c.colour >> 8 & 0xFF) / 255.0,
                              (c.colour & 0xFF) / 255.0, 1);
        cairo_mask_surface(cr, cover, c.x, c.y);
        cairo_destroy(cr);
        cairo_surface_destroy(cover);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        blend_coverage(got.data(), W, c.box[0], c.box[1], c.box[2], c.box[3], mask.data(), MW, MH, MW, c.x, c.y,
                       c.colour);
        EXPECT_EQ(got, want);
        EXPECT_NE(got, below) << "the mask reached the target";
    }
}

// A run of thickened glyphs drawn where the drawing context is clipped to a box that is not of
// whole pixels goes through the context; unclipped, or clipped to whole pixels, its masks are
// laid straight into the pixels. Both give the same pixels, over a fill part see-through.
TEST_F(RenderDraw, ThickenedTextLaidStraightIntoThePixelsIsWhatTheContextLays) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    ld::Glyphs g;
    g.face = face;
    g.size = 11;
    g.color = {200, 30, 90};
    float x = 3;
    for (char32_t ch : std::u32string(U"Hagelwurst@19")) {
        g.glyphs.push_back({face->glyph_for(ch), x, 15.3f});
        x += 6.1f;
    }
    opt.darken = true;
    const ld::Fill under{{0, 4, 90, 14}, 0.6f, {20, 160, 40}, false};
    const float scale = 4.0f / 3;
    const auto straight = items({under, g}, 90, 24, scale);
    // The clip's left edge at 0.4 pixels, far from the glyphs.
    const auto through = items({under, ld::Clip{{g}, {0.3f, 0, 89.7f, 24}}}, 90, 24, scale);
    const auto plain = items({under}, 90, 24, scale);
    opt.darken = false;
    EXPECT_EQ(straight.data, through.data);
    EXPECT_NE(straight.data, plain.data);
    // Clipped to whole pixels (20 to 60 across, 4 to 28 down): the glyphs inside, the fill alone outside.
    const auto boxed = [&] {
        opt.darken = true;
        auto r = items({under, ld::Clip{{g}, {15, 3, 30, 18}}}, 90, 24, scale);
        opt.darken = false;
        return r;
    }();
    for (std::uint32_t py = 0; py < straight.height; ++py)
        for (std::uint32_t px_ = 0; px_ < straight.width; ++px_) {
            const bool inside = px_ >= 20 && px_ < 60 && py >= 4 && py < 28;
            ASSERT_EQ(px(boxed, px_, py), px(inside ? straight : plain, px_, py)) << px_ << "," << py;
        }
}

TEST_F(RenderDraw, GlyphRunsInkTheirOutlines) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    ld::Glyphs g;
    g.face = face;
    g.size = 16;
    g.color = {0, 0, 0};
    g.glyphs = {{face->glyph_for(U'H'), 4, 16}};
    auto r = items({g});
    int ink = 0;
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) ink += px(r, x, y)[3] > 128;
    EXPECT_GT(ink, 15);
    g.opacity = 0;
    auto none = items({g});
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) ASSERT_EQ(px(none, x, y)[3], 0);
}

// Each glyph of a run is filled on its own under its glyph transform: a run paints as its
// glyphs painted one after the other, so where two overlap (a mark over its letter, tight
// kerning) the second lays its paint over the first, see-through text darkening there.
TEST_F(RenderDraw, OverlappingGlyphsOfARunEachLayTheirPaint) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    const auto run = [&](std::vector<ld::GlyphPos> at, float opacity) {
        ld::Glyphs g;
        g.face = face;
        g.size = 30;
        g.color = {20, 40, 160};
        g.opacity = opacity;
        g.glyphs = std::move(at);
        return g;
    };
    const ld::GlyphPos o{face->glyph_for(U'O'), 3, 28}, c{face->glyph_for(U'C'), 9, 26};
    for (float opacity : {1.0f, 0.5f}) {
        const auto together = items({run({o, c}, opacity)}, 40, 34, 2);
        const auto apart = items({run({o}, opacity), run({c}, opacity)}, 40, 34, 2);
        EXPECT_EQ(together.data, apart.data) << "opacity " << opacity;
    }
    // The same glyph twice at half opacity: 1 − (1 − 0.5)² of full ink where it is solid.
    const auto once = items({run({o}, 0.5f)}, 40, 34, 2), twice = items({run({o, o}, 0.5f)}, 40, 34, 2);
    std::uint8_t most_once = 0, most_twice = 0;
    for (std::size_t i = 3; i < once.data.size(); i += 4) {
        most_once = std::max(most_once, once.data[i]);
        most_twice = std::max(most_twice, twice.data[i]);
    }
    EXPECT_EQ(most_once, 127);
    EXPECT_NEAR(most_twice, 191, 1);
}

// Glyphs are drawn from 100 pt left of the visible area (the image and 40 pt round it) to its
// right edge and from its top to 200 pt below it; a glyph outside those bounds whose ink reaches
// into the image all the same (large text) is drawn too, alone or in bands, and one whose ink
// stays out is not.
TEST_F(RenderDraw, GlyphsOutsideTheBoundsShowWhereTheirInkReaches) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    struct Case {
        char32_t ch;
        float size, x, y;
        bool shows;
        const char* what;
    } cases[] = {
        {U'H', 400, 20, 550, true, "baseline 250 pt below the image, its top reaching in"},
        {U'W', 400, -150, 80, true, "origin 150 pt left of the image, the glyph reaching across it"},
        {U'g', 400, 20, -60, true, "baseline 60 pt above the image, the descender reaching in"},
        {U'H', 12, 20, 550, false, "small text below the image"},
        {U'W', 12, -150, 80, false, "small text left of the image"},
        {U'H', 60, 20, -45, false, "a letter without descender just above the image"},
    };
    for (const Case& c : cases) {
        ld::Glyphs g;
        g.face = face;
        g.size = c.size;
        g.color = {0, 0, 0};
        g.glyphs = {{face->glyph_for(c.ch), c.x, c.y}};
        for (unsigned workers : {0u, 4u}) {
            const Rendered r = render_list(doc, {g}, 100, 300, Affine{}, opt, workers);
            int ink = 0;
            for (std::uint32_t y = 0; y < r.height; ++y)
                for (std::uint32_t x = 0; x < r.width; ++x) ink += px(r, x, y)[0] < 128;
            EXPECT_EQ(ink > 0, c.shows) << c.what << ", " << workers << " workers";
        }
    }
}

TEST_F(RenderDraw, BandsMatchOneThread) {
    ld::DrawList l;
    for (int i = 0; i < 40; ++i)
        l.push_back(ld::Shape{{},
                              std::nullopt,
                              Rgb{std::uint8_t(i * 6), 90, 200},
                              Rgb{0, 0, 0},
                              {float(i * 7 % 300), float(i * 13), 60, 30},
                              1.5f,
                              doc::para::ShapeKind::ellipse,
                              std::nullopt});
    // Text, fills, a picture, a polyline and a clip group across the edges of the bands (eight
    // bands of 75 rows at 4 workers): every band draws what reaches into its rows.
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    for (int row = 0; row < 24; ++row) {
        ld::Glyphs g;
        g.face = face;
        g.size = float(8 + row % 5 * 6);
        g.color = {20, 20, 20};
        g.bold = row % 3 == 0;
        g.italic = row % 4 == 1;
        for (int i = 0; i < 12; ++i)
            g.glyphs.push_back({face->glyph_for(U"HgjyÉQ"[i % 6]), float(10 + i * 24), float(12 + row * 25)});
        l.push_back(g);
    }
    doc.media["p.png"] = picture::encode_png(2, 2, std::vector<std::uint8_t>(16, 180)).bytes;
    l.push_back(ld::Fill{{0, 74, 320, 2}, 1, {200, 0, 0}, false});
    l.push_back(ld::Image{"p.png", "", {150, 140, 40, 20.5f}, {0, 0, 0, 0}, 1});
    l.push_back(ld::Polyline{{{5, 220}, {300, 226}}, 3, 1, {0, 0, 200}});
    // Lines of every style just above a band's edge (their doubled strokes and waves reach over
    // it), and a stroked path across band edges.
    for (int st = 0; st < 5; ++st)
        l.push_back(ld::Line{std::nullopt,
                             10,
                             146.5f + float(st * 75),
                             300,
                             146.5f + float(st * 75),
                             3,
                             1,
                             ld::LineStyle(st),
                             {90, 0, 90}});
    l.push_back(ld::Path{{doc::graphic::PathMove{20, 70}, doc::graphic::PathCubic{60, 90, 100, 60, 140, 80},
                          doc::graphic::PathLine{140, 300}},
                         std::nullopt,
                         Rgb{0, 90, 0},
                         6});
    l.push_back(ld::Clip{{ld::Fill{{0, 0, 320, 600}, 0.5f, {0, 160, 0}, false}}, {100, 290, 120, 20}});
    // Groups turned, spun and gathered, their text and fills across band edges.
    ld::Glyphs word;
    word.face = face;
    word.size = 18;
    word.color = {0, 60, 120};
    for (int i = 0; i < 6; ++i) word.glyphs.push_back({face->glyph_for(U"Hygjpl"[i]), float(i * 12), 0});
    l.push_back(ld::Turn{{word, ld::Fill{{0, 4, 60, 3}, 1, {120, 0, 0}, false}}, 260, 130, 1});
    const auto moved_to = [&](float x, float y) {
        ld::Glyphs g = word;
        for (auto& gl : g.glyphs) gl.x += x, gl.y += y;
        return g;
    };
    l.push_back(ld::Spun{
        {moved_to(190, 455), ld::Fill{{180, 440, 80, 20}, 0.7f, {0, 0, 160}, false}}, {37, false, true}, 220, 450});
    const ld::Glyphs moved = moved_to(100, 372);
    l.push_back(ld::Graphic{
        "",
        {moved,
         ld::Path{{doc::graphic::PathMove{10, 500}, doc::graphic::PathLine{90, 530}}, std::nullopt, Rgb{0, 0, 0}, 4}}});
    // Slanted glyphs may differ by a level of coverage where a band's offset changes how a
    // coordinate rounds; nothing may be missing or added.
    auto largest_difference = [](const Rendered& a, const Rendered& b) {
        int most = a.data.size() == b.data.size() ? 0 : 256;
        for (std::size_t i = 0; most < 256 && i < a.data.size(); ++i)
            most = std::max(most, std::abs(int(a.data[i]) - int(b.data[i])));
        return most;
    };
    auto one = render_list(doc, l, 320, 600, Affine::scale(1, 1), opt, 0);
    auto many = render_list(doc, l, 320, 600, Affine::scale(1, 1), opt, 4);
    EXPECT_LE(largest_difference(one, many), 2);
    EXPECT_LE(largest_difference(render_list(doc, l, 640, 1200, Affine::scale(2, 2), opt, 0),
                                 render_list(doc, l, 640, 1200, Affine::scale(2, 2), opt, 3)),
              2);
    EXPECT_EQ(px(one, 319, 599), (std::array<std::uint8_t, 4>{255, 255, 255, 255})) << "the paper colour";
    opt.dark = true;
    EXPECT_EQ(px(render_list(doc, {}, 4, 4, Affine{}, opt, 0), 0, 0), (std::array<std::uint8_t, 4>{51, 51, 51, 255}));
}

// A page's display list changed in a few commands is painted again in the bands they reach: those
// rows put over the former image give the image a fresh rendering of the new list gives, byte
// for byte, in a strip of the page.
TEST_F(RenderDraw, ChangedRowsOverTheFormerImageGiveTheFreshImage) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    auto line_of = [&](int row, const char32_t* letters, float size = 11) {
        ld::Glyphs g;
        g.face = face;
        g.size = size;
        g.color = {20, 20, 20};
        g.italic = row % 4 == 1;
        for (int i = 0; letters[i]; ++i)
            g.glyphs.push_back({face->glyph_for(letters[i]), float(20 + i * 9), float(30 + row * 15)});
        return g;
    };
    ld::DrawList before{ld::Fill{{0, 0, 400, 12}, 1, {230, 230, 250}, true}};
    for (int row = 0; row < 30; ++row) before.push_back(line_of(row, U"Hgjy quick QÉ fox"));
    before.push_back(ld::Mark{U'\u00B6', std::nullopt, 180, 30 + 29 * 15, 11});
    struct Case {
        const char* what;
        std::function<void(ld::DrawList&)> change;
    };
    const Case cases[] = {
        {"a letter more on a line", [&](ld::DrawList& l) { l[10] = line_of(9, U"Hgjy quicker QÉ fox"); }},
        {"a line moved down a point",
         [&](ld::DrawList& l) {
             for (auto& gl : std::get<ld::Glyphs>(l[20]).glyphs) gl.y += 1;
         }},
        {"a larger line", [&](ld::DrawList& l) { l[15] = line_of(14, U"Hgjy quick QÉ fox", 30); }},
        {"a line gone", [&](ld::DrawList& l) { l.erase(l.begin() + 5); }},
        {"a wavy underline added",
         [&](ld::DrawList& l) {
             l.insert(l.begin() + 8,
                      ld::Line{std::nullopt, 20, 140, 120, 140, 0.75f, 1, ld::LineStyle::wavy, {255, 0, 0}});
         }},
        {"a shading under a line",
         [&](ld::DrawList& l) {
             l.insert(l.begin() + 12, ld::Fill{{18, 170, 150, 14}, 1, {255, 255, 0}, true});
         }},
        {"the last line and its mark", [&](ld::DrawList& l) {
             l[30] = line_of(29, U"fox");
             std::get<ld::Mark>(l[31]).x = 50;
         }}};
    const std::uint32_t w = 400, h = 600;
    const Affine view = Affine::scale(1, 1);
    const Rendered former = render_list(doc, before, w, h, view, opt, 4);
    for (const Case& c : cases) {
        ld::DrawList after = before;
        c.change(after);
        const auto rows = changed_rows(before, after, w, h, view, 4);
        ASSERT_TRUE(rows.has_value()) << c.what;
        ASSERT_FALSE(rows->empty()) << c.what;
        EXPECT_LE(rows->bottom - rows->top, h / 2) << c.what << ": a strip of the page";
        const Rendered strip = render_rows(doc, after, w, h, view, opt, 4, *rows);
        ASSERT_EQ(strip.width, w) << c.what;
        ASSERT_EQ(strip.height, rows->bottom - rows->top) << c.what;
        Rendered spliced = former;
        std::copy(strip.data.begin(), strip.data.end(), spliced.data.begin() + std::ptrdiff_t(rows->top) * w * 4);
        const Rendered fresh = render_list(doc, after, w, h, view, opt, 4);
        EXPECT_TRUE(spliced.data == fresh.data) << c.what;
    }
    EXPECT_EQ(changed_rows(before, before, w, h, view, 4), RowSpan{}) << "equal lists change nothing";
    ld::DrawList below = before;
    below.push_back(ld::Fill{{0, 700, 400, 20}, 1, {0, 0, 0}, false});
    EXPECT_EQ(changed_rows(before, below, w, h, view, 4), RowSpan{}) << "a change below the image";
    ld::DrawList shaped = before;
    shaped.push_back(ld::Shape{{},
                               std::nullopt,
                               Rgb{0, 90, 200},
                               std::nullopt,
                               {10, 10, 50, 30},
                               1,
                               doc::para::ShapeKind::ellipse,
                               std::nullopt});
    EXPECT_FALSE(changed_rows(before, shaped, w, h, view, 4).has_value()) << "a shape's reach is not known";
    // One thread paints one band: the whole image.
    ld::DrawList one = before;
    one[3] = line_of(2, U"H");
    EXPECT_EQ(changed_rows(before, one, w, h, view, 0), (RowSpan{0, h}));
    EXPECT_EQ(render_rows(doc, one, w, h, view, opt, 0, RowSpan{0, h}).data,
              render_list(doc, one, w, h, view, opt, 0).data);
}

TEST(RenderWorkers, AReusedPixelBufferShowsNothingOfTheLastPage) {
    // Page images of one size reuse the memory of the last one freed: every pixel of the next
    // page must be painted again, by one thread or by bands.
    namespace ld = layout::display;
    doc::Document doc;
    RenderOptions opt;
    ld::DrawList inked{ld::Fill{{0, 0, 700, 900}, 1, {10, 20, 30}, false}};
    ld::DrawList blank;
    // Heights of many bands and of fewer bands than workers (the strip of a page drawn again).
    for (auto [workers, height] : {std::pair{0u, 900u}, {3u, 900u}, {8u, 900u}, {8u, 100u}, {3u, 64u}}) {
        std::uint8_t first = 0;
        {
            auto dark = render_list(doc, inked, 700, height, Affine{}, opt, workers);
            first = dark.data[0];
        }
        auto next = render_list(doc, blank, 700, height, Affine{}, opt, workers);
        ASSERT_EQ(next.data.size(), std::size_t(700) * height * 4);
        EXPECT_EQ(first, 10);
        EXPECT_TRUE(std::all_of(next.data.begin(), next.data.end(), [](std::uint8_t b) { return b == 255; }))
            << "workers " << workers << ", height " << height;
    }
}

TEST(RenderWorkers, PoolSize) {
    EXPECT_EQ(worker_count(0), 2u);
    EXPECT_EQ(worker_count(1), 1u);
    EXPECT_EQ(worker_count(4), 3u);
    EXPECT_EQ(worker_count(64), 8u);
    EXPECT_EQ(clamp_side(0), 1u);
    EXPECT_EQ(clamp_side(20000), 16000u);
    EXPECT_EQ(clamp_side(kNaN), 1u);
}

}  // namespace
}  // namespace quirewell::render

#include "render/background.hpp"
#include "render/color_glyph.hpp"

namespace quirewell::render {
namespace {

TEST(RenderBackground, BlendsCoveringFillsAndShapes) {
    namespace ld = layout::display;
    RenderOptions o;
    const Rgb black{0, 0, 0};
    ld::DrawList l{ld::Fill{{0, 0, 10, 10}, 0.5f, {255, 255, 255}, false}};
    EXPECT_EQ(background_of(l, black, o, 10, 10), (Rgb{128, 128, 128})) << "the right edge counts; 127.5 rounds up";
    l.push_back(ld::Fill{{5, 5, 10, 10}, 1, {0, 0, 255}, false});
    EXPECT_EQ(background_of(l, black, o, 6, 6), (Rgb{0, 0, 255})) << "the later fill is on top";
    ld::DrawList e{ld::Shape{{},
                             std::nullopt,
                             Rgb{255, 0, 0},
                             std::nullopt,
                             {0, 0, 10, 10},
                             1,
                             doc::para::ShapeKind::ellipse,
                             std::nullopt}};
    EXPECT_EQ(background_of(e, black, o, 5, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(background_of(e, black, o, 0.5f, 0.5f), black) << "inside the box, outside the ellipse";
    auto* drawn = std::get_if<ld::Shape>(&e[0]);
    ASSERT_NE(drawn, nullptr);
    drawn->kind = doc::para::ShapeKind::line;
    EXPECT_EQ(background_of(e, black, o, 5, 5), black) << "a line covers nothing, filled or not";
    // Groups are entered down to sixteen levels; what lies deeper is not sampled.
    auto nested = [](int levels) {
        ld::DrawList list{ld::Fill{{0, 0, 10, 10}, 1, {0, 200, 0}, false}};
        for (int i = 0; i < levels; ++i) {
            ld::Graphic g;
            g.items = std::move(list);
            list = ld::DrawList{std::move(g)};
        }
        return list;
    };
    EXPECT_EQ(background_of(nested(16), black, o, 5, 5), (Rgb{0, 200, 0}));
    EXPECT_EQ(background_of(nested(17), black, o, 5, 5), black);
    ld::DrawList t{ld::Turn{{ld::Fill{{0, 0, 10, 10}, 1, {9, 9, 9}, false}}, 0, 0, 0}};
    EXPECT_EQ(background_of(t, black, o, 5, 5), black) << "turned groups are not sampled";
    EXPECT_EQ(background_of(l, black, o, INFINITY, 5), black);
    o.dark = true;
    ld::DrawList h{ld::Fill{{0, 0, 10, 10}, 1, {255, 255, 0}, true}};
    EXPECT_EQ(background_of(h, black, o, 5, 5), o.ink({255, 255, 0})) << "highlights sample through ink";
}

}  // namespace
}  // namespace quirewell::render

#include "render/text.hpp"

namespace quirewell::render {
namespace {

TEST(RenderText, LineImageSizesAndClamps) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    auto r = render_text_line(face, "Liberation Sans", 13, 244, 22, 2, 2);
    EXPECT_EQ(r.width, 488u);
    EXPECT_EQ(r.height, 44u);
    int ink = 0;
    for (std::size_t i = 0; i < r.data.size(); i += 4) ink += r.data[i] < 128;
    EXPECT_GT(ink, 50);
    EXPECT_EQ(render_text_line(face, "x", 12, 10, 10, 0, 40).width, 160u) << "scale 40 is used as 16";
    auto blank = render_text_line(face, "abc", 0, 20, 10, 0, 1);
    for (std::size_t i = 0; i < blank.data.size(); ++i) ASSERT_EQ(blank.data[i], 255) << "size 0 draws nothing";
}

TEST(RenderText, WatermarkCentredOnThePaper) {
    doc::Document d;
    d.settings.watermark = doc::Watermark{"DRAFT", "Liberation Sans", {192, 192, 192}, false, false};
    RenderOptions o;
    auto r = render_list(d, {}, 612, 792, Affine{}, o, 0, 612, 792, 0);
    auto row_ink = [&](std::uint32_t y) {
        int n = 0;
        for (std::uint32_t x = 0; x < r.width; ++x) n += r.data[(std::size_t(y) * r.width + x) * 4] < 250;
        return n;
    };
    EXPECT_GT(row_ink(396 - 10), 20) << "the text crosses the middle of the page";
    EXPECT_EQ(row_ink(100), 0);
    EXPECT_EQ(row_ink(700), 0);
    auto col_ink = [&](std::uint32_t x) {
        int n = 0;
        for (std::uint32_t y = 0; y < r.height; ++y) n += r.data[(std::size_t(y) * r.width + x) * 4] < 250;
        return n;
    };
    EXPECT_EQ(col_ink(100), 0) << "half the page wide: nothing near the edges";
    EXPECT_GT(col_ink(200), 0);
    d.settings.watermark->text = "";
    auto empty = render_list(d, {}, 50, 50, Affine{}, o, 0, 612, 792, 0);
    EXPECT_EQ(empty.data[0], 255);
}

// A line image draws at most 1,000 pt, and 12 pt for sizes that are negative or not numbers.
TEST(RenderText, LineImageSizeLimits) {
    auto face = fonts::word::resolve("Liberation Sans", false, false).face;
    ASSERT_TRUE(face);
    auto twelve = render_text_line(face, "I", 12, 40, 20, 0, 1);
    for (float odd : {-3.0f, NAN}) EXPECT_EQ(render_text_line(face, "I", odd, 40, 20, 0, 1).data, twelve.data) << odd;
    EXPECT_NE(render_text_line(face, "I", 11, 40, 20, 0, 1).data, twelve.data);
    auto huge = render_text_line(face, "I", 5000, 400, 1100, 0, 0.5f);
    EXPECT_EQ(huge.data, render_text_line(face, "I", 1000, 400, 1100, 0, 0.5f).data) << "5,000 pt is drawn as 1,000";
    EXPECT_NE(huge.data, render_text_line(face, "I", 900, 400, 1100, 0, 0.5f).data);
}

// A diagonal watermark rises from the lower left to the upper right of the paper, a markup
// column beside the paper does not move it, and a dark page inks its colour.
TEST(RenderText, WatermarkDiagonalBesideMarkupAndDark) {
    doc::Document d;
    d.settings.watermark = doc::Watermark{"DRAFT", "Liberation Sans", {0, 0, 0}, true, false};
    auto r = render_list(d, {}, 612, 792, Affine{}, RenderOptions{}, 0, 612, 792, 0);
    auto ink = [&](const Rendered& img, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
        int n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) n += img.data[(std::size_t(y) * img.width + x) * 4] < 128;
        return n;
    };
    // The text's ends lie 250 pt either side of the centre along the diagonal, near (153, 594)
    // and (459, 198); the other two corners stay bare.
    EXPECT_GT(ink(r, 150, 260, 480, 620), 500) << "the start at the lower left";
    EXPECT_GT(ink(r, 350, 460, 170, 310), 500) << "the end at the upper right";
    EXPECT_EQ(ink(r, 0, 150, 0, 200), 0);
    EXPECT_EQ(ink(r, 462, 612, 592, 792), 0);

    // With a 216-pt markup column (page 828 wide) the watermark stays centred on the paper: the
    // same pixels over the paper, nothing over the column.
    auto beside = render_list(d, {}, 828, 792, Affine{}, RenderOptions{}, 0, 828, 792, 216);
    EXPECT_EQ(ink(beside, 0, 612, 0, 792), ink(r, 0, 612, 0, 792));
    EXPECT_EQ(ink(beside, 612, 828, 0, 792), 0);

    RenderOptions dark;
    dark.dark = true;
    dark.floor = 51;
    d.settings.watermark = doc::Watermark{"\xE2\x96\x88", "DejaVu Sans", {192, 192, 192}, false, false};
    auto inked = render_list(d, {}, 612, 792, Affine{}, dark, 0, 612, 792, 0);
    const std::size_t at = (std::size_t(420) * inked.width + 306) * 4;
    // The colour is inked to (101, 101, 101) and laid at 204/255 over the dark paper (51).
    const int shown = static_cast<int>(std::lround((101 * 204 + 51 * 51) / 255.0));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(inked.data[at + k], shown, 1);
}

TEST(RenderText, WatermarkGlyphsStandInVisualOrder) {
    auto face = fonts::word::resolve("DejaVu Sans", false, false).face;
    ASSERT_TRUE(face);
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // שלום
    const std::string shel = "\xD7\xA9\xD7\x9C";                    // של
    struct Case {
        std::string text;
        std::vector<std::uint32_t> clusters;  // left to right
    } cases[] = {
        {"DRAFT", {0, 1, 2, 3, 4}},       {shalom, {6, 4, 2, 0}},  // the last letter stands leftmost
        {"ab " + shel, {0, 1, 2, 5, 3}},   // a left-to-right line: the Hebrew word turned in place
        {shel + " ab", {5, 6, 4, 2, 0}},   // a right-to-left line: the Latin word at its left end
        {"(" + shel + ")", {5, 3, 1, 0}},  // a right-to-left line: its brackets mirrored
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> got;
        for (const auto& g : watermark_glyphs(*face, c.text)) got.push_back(g.cluster);
        EXPECT_EQ(got, c.clusters) << c.text;
    }
    auto bracketed = watermark_glyphs(*face, "(" + shel + ")");
    ASSERT_EQ(bracketed.size(), 4u);
    EXPECT_EQ(bracketed.front().glyph_id, face->glyph_for(U'(')) << "the closing bracket drawn opening at the left";
}

TEST(RenderText, WatermarkIsLightOrStrongBehindTheText) {
    // A full block (U+2588) 200 pt high covers the middle of the page, so its pixels show the
    // watermark's opacity over white paper: 89/255 of black when semi-transparent, 204/255 else.
    doc::Document d;
    d.settings.watermark = doc::Watermark{"\xE2\x96\x88", "DejaVu Sans", {0, 0, 0}, false, true};
    auto middle = [&] {
        auto r = render_list(d, {}, 612, 792, Affine{}, RenderOptions{}, 0, 612, 792, 0);
        return r.data[(std::size_t(420) * r.width + 306) * 4];
    };
    EXPECT_NEAR(middle(), 255 - 89, 1) << "semi-transparent";
    d.settings.watermark->semitransparent = false;
    EXPECT_NEAR(middle(), 255 - 204, 1) << "not semi-transparent";
}

}  // namespace
}  // namespace quirewell::render

namespace quirewell::render {
namespace {

TEST(RenderColourGlyphs, EmojiDrawInColour) {
    auto face = fonts::word::resolve("Noto Color Emoji", false, false).face;
    if (!face || !face->has_color_glyphs()) GTEST_SKIP() << "no colour emoji font installed";
    std::uint32_t gid = face->glyph_for(U'\U0001F600');
    ASSERT_NE(gid, 0u);
    EXPECT_EQ(color_glyph::detail::size_bucket(20), 32u);
    EXPECT_EQ(color_glyph::detail::size_bucket(0.2), 1u);
    EXPECT_EQ(color_glyph::detail::size_bucket(NAN), 64u);
    EXPECT_EQ(color_glyph::detail::size_bucket(1e9), 4096u);
    layout::display::Glyphs g;
    g.face = face;
    g.size = 30;
    g.color = {0, 0, 0};
    g.glyphs = {{gid, 5, 35}};
    doc::Document d;
    auto r = render_items(d, {g}, RenderOptions{}, 0, 0, 48, 48, 1);
    int yellow = 0;
    for (std::size_t i = 0; i < r.data.size(); i += 4)
        yellow += r.data[i + 3] > 200 && r.data[i] > 200 && r.data[i + 1] > 150 && r.data[i + 2] < 100;
    EXPECT_GT(yellow, 50) << "the face is yellow, not a black outline";
    auto again = color_glyph::drawable(face, gid, true, 30);
    EXPECT_EQ(again, color_glyph::drawable(face, gid, true, 31)) << "one cache entry per size bucket";
}

}  // namespace
}  // namespace quirewell::render
