/*
 * Checks the outlines that text wraps around. Test pixels are painted by a predicate, encoded in
 * memory as PNG or BMP and handed to picture_outline with a crop; what comes back, if anything, is
 * a list of points in fractions of the picture. wrap_outline sits above that: it takes an inline
 * object, finds its picture's bytes by name and keeps the traced result in an OutlineCache. The
 * cache tests count entries after each call, so the order of their calls is part of what they
 * check.
 */
#include "layout/contour/outline.hpp"

#include "doc/drawing/graphic.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/model/inline_object.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>
#include <png.h>

#include "picture/picture.hpp"

namespace quirewell::layout::contour {
namespace {

// A w × h picture whose pixels are opaque where `inside` says so.
template <class F>
std::vector<std::uint8_t> rgba(std::uint32_t w, std::uint32_t h, F inside) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = 200;
            p[3] = inside(x, y) ? 255 : 0;
        }
    return px;
}

// `px` holds four bytes a pixel in either case; without `alpha` each fourth byte is dropped before
// encoding, so the file has no alpha channel at all rather than an opaque one.
std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& px, bool alpha) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<std::uint8_t> src = px;
    if (!alpha) {
        src.clear();
        for (std::size_t i = 0; i < px.size(); i += 4) src.insert(src.end(), {px[i], px[i + 1], px[i + 2]});
    }
    // The first call has no buffer and just reports the size needed; the second writes, and `size`
    // then holds the bytes really used, to which `out` is cut.
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, src.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, src.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Low byte first, as BMP stores its numbers: 108 becomes 6C 00 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 32-bit BMP with a V4 header and an alpha mask, stored bottom-up.
std::vector<std::uint8_t> bmp(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& px) {
    std::vector<std::uint8_t> b{'B', 'M'};
    put32(b, 14 + 108 + w * h * 4);
    put32(b, 0);
    put32(b, 14 + 108);
    put32(b, 108);
    put32(b, w);
    put32(b, h);
    b.insert(b.end(), {1, 0, 32, 0});
    put32(b, 3);
    put32(b, w * h * 4);
    for (int i = 0; i < 4; ++i) put32(b, 2835);
    // Masks for red, green, blue and alpha. Stored low byte first, a pixel therefore lies in
    // memory as blue, green, red, alpha, the order the loop below writes.
    put32(b, 0x00FF0000);
    put32(b, 0x0000FF00);
    put32(b, 0x000000FF);
    put32(b, 0xFF000000);
    while (b.size() < 14 + 108) b.push_back(0);
    // A positive height means the bottom row comes first, so y runs from h - 1 down to 0.
    for (std::uint32_t y = h; y-- > 0;)
        for (std::uint32_t x = 0; x < w; ++x) {
            const auto* p = &px[(std::size_t(y) * w + x) * 4];
            b.insert(b.end(), {p[2], p[1], p[0], p[3]});
        }
    return b;
}

// Tests pixel centres against a radius of 0.8 of half the side (0.64 is 0.8 squared): for n = 96
// the centre is 48 and the radius 38.4, which is 0.4 of the width.
auto disc(std::uint32_t n) {
    return [n](std::uint32_t x, std::uint32_t y) {
        float c = n / 2.0f, dx = x + 0.5f - c, dy = y + 0.5f - c;
        return dx * dx + dy * dy <= c * c * 0.64f;
    };
}

TEST(PictureOutline, DiscTracedAsConvexOutline) {
    auto px = rgba(96, 96, disc(96));
    for (const auto& bytes : {png(96, 96, px, true), bmp(96, 96, px)}) {
        auto o = picture_outline(bytes, {0, 0, 0, 0});
        ASSERT_TRUE(o);
        EXPECT_LE((*o)->size(), 64u);
        EXPECT_GE((*o)->size(), 8u);
        for (auto [x, y] : **o) {
            // The disc's radius is 0.4 here, so 0.3 to 0.5 leaves room for simplifying the
            // outline.
            float r = std::hypot(x - 0.5f, y - 0.5f);
            EXPECT_GT(r, 0.3f);
            EXPECT_LT(r, 0.5f);
        }
    }
}

TEST(PictureOutline, NoOutlineCases) {
    auto px = rgba(64, 32, disc(32));
    EXPECT_FALSE(picture_outline(png(64, 32, px, false), {0, 0, 0, 0})) << "no alpha channel";
    // Columns 0-2 and 37-39 are opaque: the hole between them does not count, as the outer ends of
    // each row already reach both sides.
    auto full_rows = rgba(40, 40, [](std::uint32_t x, std::uint32_t) { return x < 3 || x > 36; });
    EXPECT_FALSE(picture_outline(png(40, 40, full_rows, true), {0, 0, 0, 0})) << "every row solid at both ends";
    EXPECT_FALSE(picture_outline(png(64, 32, px, true), {0.6f, 0, 0.4f, 0})) << "crop leaves nothing";
    auto wide = rgba(9000, 10, [](std::uint32_t x, std::uint32_t) { return x < 100; });
    EXPECT_FALSE(picture_outline(png(9000, 10, wide, true), {0, 0, 0, 0})) << "over 8192 pixels";
    std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 0};
    EXPECT_FALSE(picture_outline(jpeg, {0, 0, 0, 0}));
    std::vector<std::uint8_t> broken{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
    EXPECT_FALSE(picture_outline(broken, {0, 0, 0, 0}));
}

TEST(PictureOutline, HugeDeclaredSizeIsRefusedWithoutAllocating) {
    // A BMP header claiming 60000 × 60000 pixels with no data behind it.
    std::vector<std::uint8_t> px(4 * 4, 255);
    auto b = bmp(2, 2, px);
    // The width is at bytes 18-21 and the height at 22-25, after the 14-byte file header and a
    // 4-byte header size. Low byte first, 0x60 0xEA reads as 0xEA60 = 60000.
    b[18] = 0x60;
    b[19] = 0xEA;
    b[20] = 0;
    b[21] = 0;
    b[22] = 0x60;
    b[23] = 0xEA;
    b[24] = 0;
    b[25] = 0;
    EXPECT_FALSE(picture_outline(b, {0, 0, 0, 0}));
}

doc::para::InlineObject picture(std::string media, doc::para::Wrap wrap, std::array<float, 4> crop = {}) {
    doc::para::obj::Image im;
    im.media = std::move(media);
    im.w = 100;
    im.h = 100;
    im.float_.wrap = wrap;
    im.crop = crop;
    return im;
}

TEST(WrapOutline, CachedPerPictureBytesAndCrop) {
    auto bytes = png(48, 48, rgba(48, 48, disc(48)), true);
    std::map<std::string, doc::Bytes> media{{"a.png", doc::Bytes(bytes)}, {"b.png", doc::Bytes(bytes)}};
    OutlineCache cache;
    using doc::para::Wrap;
    ASSERT_TRUE(wrap_outline(picture("a.png", Wrap::tight), media, cache));
    EXPECT_TRUE(wrap_outline(picture("a.png", Wrap::through), media, cache));
    EXPECT_EQ(cache.entries.size(), 1u);
    // The wrap kind made no new entry above, but another name with equal bytes does, and so does
    // another crop: 1 + 2 = 3.
    wrap_outline(picture("b.png", Wrap::tight), media, cache);
    wrap_outline(picture("a.png", Wrap::tight, {0.1f, 0, 0, 0}), media, cache);
    EXPECT_EQ(cache.entries.size(), 3u);
    // New bytes under the old name miss, even when the old buffer's memory is reused.
    media["a.png"] = doc::Bytes(png(48, 48, rgba(48, 48, [](auto, auto) { return true; }), true));
    // A fully opaque picture has no outline, and that answer is cached too, beside the entry of
    // the old bytes. A name with no bytes, below, adds nothing.
    EXPECT_FALSE(wrap_outline(picture("a.png", Wrap::tight), media, cache));
    EXPECT_EQ(cache.entries.size(), 4u);
    EXPECT_FALSE(wrap_outline(picture("missing.png", Wrap::tight), media, cache));
    EXPECT_EQ(cache.entries.size(), 4u);
    // b.png does give an outline when wrapped tight, so the wrap kind alone decides here.
    for (Wrap w : {Wrap::inline_, Wrap::square, Wrap::topAndBottom, Wrap::behindText, Wrap::inFrontOfText})
        EXPECT_FALSE(wrap_outline(picture("b.png", w), media, cache));
}

TEST(WrapOutline, CacheEmptiesBeyond256Entries) {
    auto bytes = png(8, 8, rgba(8, 8, disc(8)), true);
    std::map<std::string, doc::Bytes> media;
    OutlineCache cache;
    for (int i = 0; i < 257; ++i) {
        std::string name = "p" + std::to_string(i);
        media[name] = doc::Bytes(bytes);
        wrap_outline(picture(name, doc::para::Wrap::tight), media, cache);
    }
    // Names p0 to p255 fill the cache; p256 finds it full, and is the one entry left after the
    // emptying.
    EXPECT_EQ(cache.entries.size(), 1u);
}

TEST(WrapOutline, PolygonsAndShapes) {
    doc::para::obj::Graphic g;
    g.float_.wrap = doc::para::Wrap::tight;
    OutlineCache cache;
    std::map<std::string, doc::Bytes> media;
    EXPECT_FALSE(wrap_outline(g, media, cache));
    doc::wrap::WrapPolygon poly;
    // More points than an outline keeps: 2000 are cut to 1024. Polygon coordinates count in
    // 21600ths, so y = 21600 comes out as 1.0.
    for (int i = 0; i < 2000; ++i) poly.points.push_back({i, 21600});
    g.float_.wrapPolygon = base::Shared<doc::wrap::WrapPolygon>(poly);
    auto o = wrap_outline(g, media, cache);
    ASSERT_TRUE(o);
    EXPECT_EQ((*o)->size(), 1024u);
    EXPECT_FLOAT_EQ((*o)->back().second, 1.0f);
    doc::para::obj::Shape s;
    s.kind = doc::para::ShapeKind::ellipse;
    s.w = s.h = 50;
    s.float_.wrap = doc::para::Wrap::through;
    EXPECT_EQ((*wrap_outline(s, media, cache))->size(), 48u);
    // Polygons and shapes bypass the cache, which holds traced pictures.
    EXPECT_TRUE(cache.entries.empty());
}

}  // namespace
}  // namespace quirewell::layout::contour
