// Crop mode without a window: which pictures it works on, `ui.crop`, the crop a handle drag
// makes (limits, mirrored pictures), and the pointer's presses, drags, releases and Escape.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/canvas/objects.hpp"
#include "interface/tests/texture_host.hpp"
#include "interface/tests/toolkit_context.hpp"
#include "interface/widgets/memory.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "picture/picture.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::crop::detail {
// A picture's pixels as the live preview shows them: decoded and, when wider or taller than
// 1024 pixels, scaled down to fit within 1024 × 1024 keeping its shape (straight RGBA); none when
// the decoders do not take the bytes.
std::optional<picture::Image> source_image(std::span<const uint8_t> bytes);
// The texture of the picture `media` of the session's document for the live preview, made the
// first time its name and byte length are asked for; 0 when it has none or there is no host.
uint64_t source_texture(canvas::CanvasContext& ctx, const std::string& media);
bool pointer_event(canvas::CanvasContext& ctx, const PointerEvent& e, const layout::DocLayout& laid,
                   const std::vector<ScreenRect>& pages, float scale);
}  // namespace quirewell::interface::crop::detail
namespace quirewell::interface::crop {
using detail::pointer_event;
using detail::source_image;
using detail::source_texture;
}  // namespace quirewell::interface::crop

namespace quirewell::interface {
namespace crop_test {

// USB HID usage numbers, as SDL's scancodes give them.
constexpr int kA = 4, kReturn = 40, kEscape = 41;

namespace obj = doc::para::obj;
using engine::Json;

obj::Image floating_picture(float w, float h) {
    obj::Image p;
    p.media = "image1.png";
    p.w = w;
    p.h = h;
    p.float_.wrap = doc::para::Wrap::square;
    p.float_.hRel = doc::para::Anchor::page;
    p.float_.vRel = doc::para::Anchor::page;
    p.float_.x = 200;
    p.float_.y = 300;
    return p;
}

struct Fixture {
    std::unique_ptr<ZuvaApp> app;
    layout::DocLayout laid;
    std::vector<ScreenRect> pages;
    doc::Pos at = doc::Pos::body(0, 5);

    engine::Session& s() { return *app->session; }
    void select() { s().selection = engine::Selection{at, doc::Pos{at.story, at.path, at.off + 3}}; }
    void relayout() {
        layout::LayoutCache cache;
        laid = layout::layout(s().doc, cache, {});
    }
    const obj::Image& image() { return *s().doc.para(at.story, at.path)->object_at(at.off)->as<obj::Image>(); }
    bool event(float x, float y, bool pressed, bool down, bool escape = false) {
        return crop::pointer_event(*app, crop::PointerEvent{{x, y}, true, pressed, down, escape}, laid, pages, 1.0f);
    }
};

// A page on screen at (10, 20), scale 1: the picture's visible part spans (210, 320)–(210 + w, 320 + h).
Fixture with_picture(obj::Image p) {
    doc::Document d = doc::Document::from_text("Some text with a picture anchored here.\nMore text.");
    auto para = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    EXPECT_TRUE(para && (*para)->insert_object(5, std::move(p), {}));
    Fixture f;
    f.app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    f.relayout();
    for (const auto& page : f.laid.pages) f.pages.push_back(ScreenRect{10, 20, page.w, page.h});
    f.select();
    return f;
}

TEST(CropMode, CroppedOnScreenKeepsItsLimits) {
    const crop::Fractions none{0, 0, 0, 0};
    struct Case {
        const char* name;
        crop::Fractions start;
        bool flip_h;
        frame::Handle handle;
        float dx, dy;
        crop::Fractions crop;
        float w, h, shift_x, shift_y;
    };
    const Case cases[] = {
        {"right handle 20 pt in", none, false, {1, 0}, -20, 0, {0, 0, 0.2f, 0}, 80, 50, 0, 0},
        {"left handle 10 pt in shifts the visible part", none, false, {-1, 0}, 10, 0, {0.1f, 0, 0, 0}, 90, 50, 10, 0},
        {"mirrored: the right handle moves the stored left crop",
         {0.2f, 0, 0, 0},
         true,
         {1, 0},
         10,
         0,
         {0.12f, 0, 0, 0},
         110,
         50,
         0,
         0},
        {"at most 0.45 a side", none, false, {1, 1}, -90, -40, {0, 0, 0.45f, 0.45f}, 55, 27.5f, 0, 0},
        {"a crop beyond the limit is not pulled back by a small drag",
         {0, 0, 0.6f, 0},
         false,
         {1, 0},
         -1,
         0,
         {0, 0, 0.45f, 0},
         100,
         50,
         0,
         0},
        {"no movement changes nothing", {0.1f, 0, 0, 0}, false, {1, 0}, 0, 0, {0.1f, 0, 0, 0}, 100, 50, 0, 0},
        {"the middle handle leaves the other axis", none, false, {0, 1}, 30, -10, {0, 0, 0, 0.2f}, 100, 40, 0, 0},
    };
    for (const Case& c : cases) {
        const auto r = crop::cropped_on_screen(c.start, c.flip_h, false, c.handle, 100, 50, c.dx, c.dy);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.crop[i], c.crop[i], 1e-5) << c.name << " side " << i;
        EXPECT_NEAR(r.size.w, c.w, 1e-3) << c.name;
        EXPECT_NEAR(r.size.h, c.h, 1e-3) << c.name;
        EXPECT_NEAR(r.shift.dx, c.shift_x, 1e-3) << c.name;
        EXPECT_NEAR(r.shift.dy, c.shift_y, 1e-3) << c.name;
    }
    // Growing the visible part: a left crop of 0.4 let out 300 pt stops at no crop.
    const auto out = crop::cropped_on_screen({0.4f, 0, 0, 0}, false, false, {-1, 0}, 60, 50, -300, 0);
    EXPECT_NEAR(out.crop[0], 0, 1e-6);
    EXPECT_NEAR(out.size.w, 100, 1e-3);
    EXPECT_NEAR(out.shift.dx, -40, 1e-3);
    // The visible part never gets narrower than 1 pt (here the 0.45 limit comes first) and
    // non-finite input is taken as nothing.
    const auto nan = crop::cropped_on_screen({NAN, 0, 0, 0}, false, false, {1, 0}, NAN, 50, 5, 0);
    EXPECT_EQ(nan.crop[0], 0);
    EXPECT_EQ(nan.size.w, 0);
}

TEST(CropMode, OnlyUnturnedPicturesOfTheBodyHeadersAndFootersQualify) {
    struct Case {
        float rotation;
        bool ok;
    };
    for (const Case c : {Case{0, true}, Case{360, true}, Case{-720, true}, Case{0.5f, false}, Case{NAN, true}}) {
        obj::Image p = floating_picture(100, 50);
        p.float_.rot = c.rotation;
        Fixture f = with_picture(p);
        EXPECT_EQ(crop::picture(*f.app).has_value(), c.ok) << c.rotation;
        EXPECT_TRUE(crop::can_toggle(*f.app)) << "the button is enabled; ui.crop refuses turned pictures itself";
        const auto r = f.app->run("ui.crop", Json::object());
        ASSERT_EQ(r.has_value(), c.ok) << c.rotation;
        if (c.ok) {
            EXPECT_EQ(*r, (Json{{"crop", true}}));
            EXPECT_EQ(crop::active(*f.app), f.at);
            EXPECT_EQ(*f.app->run("ui.crop", Json::object()), (Json{{"crop", false}}));
            EXPECT_FALSE(crop::active(*f.app));
        } else {
            EXPECT_EQ(
                r.error(),
                "Crop on the page works on unturned pictures: set Rotation to 0\u00B0 first, or use the crop boxes");
        }
    }
    Fixture f = with_picture(floating_picture(100, 50));
    f.s().selection = engine::Selection::caret(doc::Pos::body(1, 0));
    EXPECT_FALSE(crop::can_toggle(*f.app));
    EXPECT_EQ(f.app->run("ui.crop", Json::object()).error(), "select a picture first");
    EXPECT_FALSE(f.app->canvas.crop_target);
}

TEST(CropMode, EndsWhenTheSelectionMovesAndWithEscapeOrEnter) {
    Fixture f = with_picture(floating_picture(100, 50));
    ASSERT_TRUE(f.app->run("ui.crop", Json::object()));
    EXPECT_FALSE(crop::key(*f.app, kA)) << "other keys are left alone";
    EXPECT_TRUE(crop::key(*f.app, kReturn));
    EXPECT_FALSE(crop::active(*f.app));
    ASSERT_TRUE(f.app->run("ui.crop", Json::object()));
    EXPECT_TRUE(crop::key(*f.app, kEscape));
    EXPECT_FALSE(crop::active(*f.app));

    ASSERT_TRUE(f.app->run("ui.crop", Json::object()));
    f.s().selection = engine::Selection::caret(doc::Pos::body(1, 0));
    EXPECT_FALSE(crop::active(*f.app)) << "another selection ends crop mode in effect";
    f.select();
    EXPECT_TRUE(crop::active(*f.app));
    f.s().selection = engine::Selection::caret(doc::Pos::body(1, 0));
    EXPECT_FALSE(crop::key(*f.app, kEscape));
    EXPECT_FALSE(f.app->canvas.crop_target) << "the next key clears it";
}

TEST(CropMode, AHandleDragCommitsOneCropAndAClickCommitsNothing) {
    Fixture f = with_picture(floating_picture(100, 50));
    ASSERT_TRUE(f.app->run("ui.crop", Json::object()));
    const auto placed = crop::laid_out(*f.app, f.laid);
    ASSERT_TRUE(placed);
    EXPECT_FLOAT_EQ(placed->rect.w, 100);
    const float x0 = 10 + placed->rect.x, y0 = 20 + placed->rect.y, x1 = x0 + 100, ym = y0 + 25;

    // A press on the right handle and a release within the dead zone: nothing.
    EXPECT_TRUE(f.event(x1 - 1, ym, true, true));
    ASSERT_TRUE(f.app->canvas.crop_drag);
    EXPECT_EQ(crop::cursor(*f.app, f.laid, f.pages, 1.0f, x1, ym), objects::Cursor::resize_ew);
    EXPECT_TRUE(f.event(x1 - 2, ym, false, true));
    EXPECT_TRUE(f.event(x1 - 2, ym, false, false));
    EXPECT_FALSE(f.app->canvas.crop_drag);
    EXPECT_EQ(f.image().crop, (crop::Fractions{0, 0, 0, 0}));

    // Escape during a drag drops it and ends crop mode, in whichever order the key and the
    // pointer see it; nothing is committed.
    for (const bool key_first : {true, false}) {
        EXPECT_TRUE(f.event(x1, ym, true, true));
        EXPECT_TRUE(f.event(x1 - 30, ym, false, true));
        EXPECT_TRUE(f.app->canvas.crop_drag->moved);
        if (key_first) {
            EXPECT_TRUE(crop::key(*f.app, kEscape)) << "the key is crop mode's";
        }
        f.event(x1 - 30, ym, false, true, true);
        if (!key_first) {
            EXPECT_TRUE(crop::key(*f.app, kEscape)) << "the key is crop mode's";
        }
        EXPECT_FALSE(f.app->canvas.crop_drag);
        EXPECT_FALSE(crop::active(*f.app)) << "crop mode ends";
        EXPECT_EQ(f.image().crop, (crop::Fractions{0, 0, 0, 0}));
        ASSERT_TRUE(f.app->run("ui.crop", Json::object()));
    }

    // Dragging the right handle 20 px in crops a fifth and narrows the picture in one step.
    EXPECT_TRUE(f.event(x1, ym, true, true));
    EXPECT_TRUE(f.event(x1 - 20, ym, false, true));
    EXPECT_TRUE(f.event(x1 - 20, ym, false, false));
    EXPECT_NEAR(f.image().crop[2], 0.2f, 1e-5);
    EXPECT_NEAR(f.image().w, 80, 1e-3);
    EXPECT_NEAR(f.image().float_.x, 200, 1e-3) << "a right crop leaves the left edge in place";
    EXPECT_TRUE(crop::active(*f.app));

    // The top-left corner: the picture moves by what the left and top crops trim.
    f.relayout();
    EXPECT_TRUE(f.event(x0, y0, true, true));
    EXPECT_TRUE(f.event(x0 + 8, y0 + 10, false, true));
    EXPECT_TRUE(f.event(x0 + 8, y0 + 10, false, false));
    EXPECT_NEAR(f.image().crop[0], 0.08f, 1e-4);
    EXPECT_NEAR(f.image().crop[1], 0.2f, 1e-4);
    EXPECT_NEAR(f.image().float_.x, 208, 1e-2);
    EXPECT_NEAR(f.image().float_.y, 310, 1e-2);

    ASSERT_TRUE(f.app->run("edit.undo", Json::object()));
    EXPECT_NEAR(f.image().crop[0], 0, 1e-6) << "each drag is one undo step";
    EXPECT_NEAR(f.image().crop[2], 0.2f, 1e-5);
}

TEST(CropMode, APressInsideIsTakenAndOneOutsideEndsCropMode) {
    Fixture f = with_picture(floating_picture(100, 50));
    ASSERT_TRUE(f.app->run("ui.crop", Json::object()));
    const auto placed = crop::laid_out(*f.app, f.laid);
    ASSERT_TRUE(placed);
    const float cx = 10 + placed->rect.x + 50, cy = 20 + placed->rect.y + 25;
    EXPECT_TRUE(f.event(cx, cy, true, true)) << "inside: the click is crop mode's";
    EXPECT_EQ(crop::cursor(*f.app, f.laid, f.pages, 1.0f, cx, cy), objects::Cursor::arrow);
    EXPECT_FALSE(f.app->canvas.crop_drag);
    EXPECT_TRUE(crop::active(*f.app));
    EXPECT_FALSE(f.event(cx + 300, cy, true, true)) << "outside: the click goes on to the canvas";
    EXPECT_FALSE(crop::active(*f.app));
}

TEST(CropMode, NarrowPicturesHaveNoTopAndBottomMiddleHandles) {
    Fixture f = with_picture(floating_picture(30, 80));
    ASSERT_TRUE(f.app->run("ui.crop", Json::object()));
    const auto placed = crop::laid_out(*f.app, f.laid);
    ASSERT_TRUE(placed);
    const float x0 = 10 + placed->rect.x, y0 = 20 + placed->rect.y;
    EXPECT_EQ(crop::cursor(*f.app, f.laid, f.pages, 1.0f, x0 + 15, y0), objects::Cursor::arrow)
        << "no handle in the middle of a 30 pt top side";
    EXPECT_EQ(crop::cursor(*f.app, f.laid, f.pages, 1.0f, x0 + 3, y0 - 3), objects::Cursor::resize_nwse);
    EXPECT_EQ(crop::cursor(*f.app, f.laid, f.pages, 1.0f, x0 + 30, y0 + 40), objects::Cursor::resize_ew);
}

// The live preview's source picture fits within 1024 × 1024 pixels keeping its shape exactly
// (4000 × 1000 becomes 1024 × 256, not 1000 × 250); a smaller one is its own pixels; colours stay
// straight where a pixel is partly clear; bytes that are no picture give none.
TEST(CropMode, SourcePictureFitsWithin1024) {
    const auto png = [](uint32_t w, uint32_t h, std::array<uint8_t, 4> c) {
        std::vector<uint8_t> px(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) std::copy(c.begin(), c.end(), px.begin() + std::ptrdiff_t(i));
        return picture::encode_png(w, h, px, true).bytes;
    };
    struct Case {
        uint32_t w, h, want_w, want_h;
    } cases[] = {{4000, 1000, 1024, 256},  {1000, 4000, 256, 1024}, {3000, 2000, 1024, 683},
                 {1025, 1025, 1024, 1024}, {1024, 300, 1024, 300},  {800, 600, 800, 600}};
    for (const Case& c : cases) {
        const auto image = crop::source_image(png(c.w, c.h, {255, 0, 0, 128}));
        ASSERT_TRUE(image) << c.w << " x " << c.h;
        EXPECT_EQ(image->w, c.want_w) << c.w << " x " << c.h;
        EXPECT_EQ(image->h, c.want_h) << c.w << " x " << c.h;
        const std::size_t mid = (std::size_t(image->h / 2) * image->w + image->w / 2) * 4;
        EXPECT_EQ(
            std::vector<uint8_t>(image->px.begin() + std::ptrdiff_t(mid), image->px.begin() + std::ptrdiff_t(mid) + 4),
            (std::vector<uint8_t>{255, 0, 0, 128}))
            << c.w << " x " << c.h;
    }
    const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    EXPECT_FALSE(crop::source_image(text));
}

// The preview's texture of each picture is made once by its name and byte length and kept: going
// back to a picture cropped before finds its texture, a picture given new bytes of another length
// gets a new one beside it, and bytes that are no picture get none, and are not tried again.
TEST(CropMode, EachPictureKeepsItsSourceTexture) {
    ToolkitContext toolkit;  // the textures are kept in its memory
    Fixture f = with_picture(floating_picture(200, 100));
    TextureHost host;
    f.app->host = &host;
    auto& media = f.s().doc.media;
    const auto png = [](uint32_t w, uint32_t h) {
        return picture::encode_png(w, h, std::vector<uint8_t>(std::size_t(w) * h * 4, 200)).bytes;
    };
    media["a.png"] = png(40, 20);
    media["b.png"] = png(2048, 512);
    media["c.bin"] = std::vector<uint8_t>{1, 2, 3, 4, 5};
    const uint64_t a = crop::source_texture(*f.app, "a.png");
    ASSERT_NE(a, 0u);
    EXPECT_EQ(host.textures.at(a).w, 40u);
    EXPECT_EQ(host.names.at(a), "crop_source_a.png");
    const uint64_t b = crop::source_texture(*f.app, "b.png");
    ASSERT_NE(b, 0u);
    EXPECT_EQ(host.textures.at(b).w, 1024u);
    EXPECT_EQ(host.textures.at(b).h, 256u);
    EXPECT_EQ(crop::source_texture(*f.app, "a.png"), a) << "kept while another picture was cropped";
    EXPECT_EQ(host.textures.size(), 2u);
    EXPECT_EQ(crop::source_texture(*f.app, "c.bin"), 0u);
    EXPECT_EQ(crop::source_texture(*f.app, "c.bin"), 0u);
    EXPECT_EQ(host.textures.size(), 2u);
    media["a.png"] = png(30, 20);
    const uint64_t a2 = crop::source_texture(*f.app, "a.png");
    EXPECT_NE(a2, a);
    EXPECT_EQ(host.textures.size(), 3u) << "the texture of the old bytes stays";
    EXPECT_EQ(crop::source_texture(*f.app, "missing.png"), 0u);
    f.app->host = nullptr;
    memory::forget();
}

}  // namespace crop_test
}  // namespace quirewell::interface
