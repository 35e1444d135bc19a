// When the canvas keeps a page's image and when it draws the page again: every change of what a
// page shows, in one of its placed items or in the document's page background, draws it again;
// what draws nothing keeps the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_look.hpp"
#include "engine/session.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/host.hpp"
#include "layout/display/page.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "render/render.hpp"
#include "texture_host.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace placed = layout::placed;

// One item of every kind that draws, and the two kinds that draw nothing of their own.
layout::Page page_of_every_kind(const layout::Page& with_text) {
    layout::Page page;
    page.w = 612;
    page.h = 792;
    page.body = with_text.body;
    for (const auto& item : with_text.items.get())
        if (item.get<placed::Lines>()) page.items.push_back(item);
    page.items.push_back(placed::Fill{{10, 10, 50, 20}, {200, 30, 30}});
    doc::props::Border border;
    border.style = doc::props::BorderStyle::single;
    border.width = 1;
    page.items.push_back(placed::Rule{10, 40, 200, 40, border});
    placed::Image image;
    image.rect = {300, 300, 80, 60};
    image.media = std::string("image1.png");
    page.items.push_back(image);
    placed::Shape shape;
    shape.rect = {100, 500, 80, 40};
    shape.fill = doc::props::Rgb{0, 100, 200};
    shape.stroke = doc::props::Rgb{0, 0, 0};
    shape.stroke_width = 1;
    page.items.push_back(shape);
    placed::Shape drawn = shape;
    drawn.rect = {250, 500, 80, 40};
    drawn.kind = doc::para::ShapeKind::freeform;
    doc::freeform::Freeform ink;
    ink.w = 80;
    ink.h = 40;
    ink.paths.push_back({{{0, 0}, {40, 30}, {80, 10}}, false});
    drawn.freeform = base::Shared<doc::freeform::Freeform>(ink);
    page.items.push_back(drawn);
    placed::Graphic graphic;
    graphic.rect = {400, 500, 60, 60};
    doc::graphic::Graphic g;
    g.w = 60;
    g.h = 60;
    graphic.graphic = base::Shared<doc::graphic::Graphic>(g);
    page.items.push_back(graphic);
    placed::Clip clip;
    clip.rect = {20, 600, 100, 100};
    clip.items.push_back(placed::Fill{{30, 610, 40, 40}, {10, 150, 10}});
    page.items.push_back(clip);
    placed::Cell cell;
    cell.rect = {20, 720, 100, 30};
    page.items.push_back(cell);
    placed::Object frame;
    frame.rect = {300, 300, 80, 60};
    page.items.push_back(frame);
    return page;
}

template <class T>
T& first(layout::Page& page, int skip = 0) {
    for (auto& item : page.items)
        if (auto* it = item.get<T>())
            if (skip-- == 0) return *it;
    throw std::logic_error("no such item");
}

TEST(PageImages, EveryDrawnPropertyOfAPlacedItemDrawsThePageAgain) {
    engine::Session s(doc::Document::from_text("Some words on the page.\nAnd a second paragraph."));
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(s.doc, cache, {});
    const layout::Page base = page_of_every_kind(laid.pages.at(0));
    const auto shown = [&](const layout::Page& p) { return layout::display::page_display(s.doc, p, {}); };
    layout::Page copy = base;
    copy.items.mut();  // a list of its own holding the same items
    ASSERT_FALSE(copy.items.same(base.items));
    ASSERT_TRUE(same_look(base, copy)) << "equal pages keep their image";

    struct Change {
        const char* what;
        std::function<void(layout::Page&)> change;
        bool draws;  // the change shows on the page
    };
    using Rgb = doc::props::Rgb;
    const Change changes[] = {
        {"page width", [](layout::Page& p) { p.w = 600; }, false},
        {"page height", [](layout::Page& p) { p.h = 800; }, false},
        {"page number", [](layout::Page& p) { p.number = 2; }, false},
        {"an item more",
         [](layout::Page& p) {
             p.items.push_back(placed::Fill{{0, 0, 5, 5}, {}});
         },
         true},
        {"lines: the paragraph's layout",
         [](layout::Page& p) {
             auto& l = first<placed::Lines>(p);
             l.para = layout::SharedPara(*l.para);
         },
         false},
        {"lines: first line", [](layout::Page& p) { first<placed::Lines>(p).l0 = 1; }, true},
        {"lines: last line", [](layout::Page& p) { first<placed::Lines>(p).l1 = 0; }, true},
        {"lines: x", [](layout::Page& p) { first<placed::Lines>(p).x += 3; }, true},
        {"lines: y", [](layout::Page& p) { first<placed::Lines>(p).y += 3; }, true},
        {"lines: turn", [](layout::Page& p) { first<placed::Lines>(p).turn = doc::props::TextDirection::down; }, true},
        {"lines: shading under them",
         [](layout::Page& p) {
             first<placed::Lines>(p).under = Rgb{0, 0, 0};
         },
         false},
        {"fill: rectangle", [](layout::Page& p) { first<placed::Fill>(p).rect.w = 60; }, true},
        {"fill: colour",
         [](layout::Page& p) {
             first<placed::Fill>(p).color = Rgb{1, 2, 3};
         },
         true},
        {"rule: start", [](layout::Page& p) { first<placed::Rule>(p).x0 = 12; }, true},
        {"rule: end", [](layout::Page& p) { first<placed::Rule>(p).y1 = 44; }, true},
        {"rule: border", [](layout::Page& p) { first<placed::Rule>(p).border.width = 3; }, true},
        {"image: rectangle", [](layout::Page& p) { first<placed::Image>(p).rect.x = 310; }, true},
        {"image: picture", [](layout::Page& p) { first<placed::Image>(p).media = std::string("image2.png"); }, true},
        {"image: crop", [](layout::Page& p) { first<placed::Image>(p).crop[1] = 0.25f; }, true},
        {"image: turn", [](layout::Page& p) { first<placed::Image>(p).spin = geom::Spin(30); }, true},
        {"shape: rectangle", [](layout::Page& p) { first<placed::Shape>(p).rect.h = 50; }, true},
        {"shape: kind", [](layout::Page& p) { first<placed::Shape>(p).kind = doc::para::ShapeKind::ellipse; }, true},
        {"shape: fill", [](layout::Page& p) { first<placed::Shape>(p).fill.reset(); }, true},
        {"shape: outline",
         [](layout::Page& p) {
             first<placed::Shape>(p).stroke = Rgb{255, 0, 0};
         },
         true},
        {"shape: outline width", [](layout::Page& p) { first<placed::Shape>(p).stroke_width = 4; }, true},
        {"shape: turn", [](layout::Page& p) { first<placed::Shape>(p).spin = geom::Spin(45); }, true},
        {"shape: effects and settings",
         [](layout::Page& p) {
             doc::para::ShapeLook look;
             look.effects.shadow.emplace();
             first<placed::Shape>(p).look_ = base::Shared<doc::para::ShapeLook>(look);
         },
         true},
        {"drawing: its paths",
         [](layout::Page& p) {
             auto& sh = first<placed::Shape>(p, 1);
             doc::freeform::Freeform f = **sh.freeform;
             f.paths[0].pts[1].y = 5;
             sh.freeform = base::Shared<doc::freeform::Freeform>(f);
         },
         true},
        {"graphic: rectangle", [](layout::Page& p) { first<placed::Graphic>(p).rect.w = 70; }, false},
        {"graphic: its drawing",
         [](layout::Page& p) {
             doc::graphic::Graphic g = *first<placed::Graphic>(p).graphic;
             doc::graphic::ShapeItem box;
             box.rect = {0, 0, 10, 10};
             box.fill = Rgb{5, 5, 5};
             g.items.push_back(box);
             first<placed::Graphic>(p).graphic = base::Shared<doc::graphic::Graphic>(g);
         },
         true},
        {"graphic: turn", [](layout::Page& p) { first<placed::Graphic>(p).spin = geom::Spin(10); }, false},
        {"clip: rectangle", [](layout::Page& p) { first<placed::Clip>(p).rect.w = 30; }, true},
        {"clip: turn", [](layout::Page& p) { first<placed::Clip>(p).spin = geom::Spin(20); }, true},
        {"clip: an item inside",
         [](layout::Page& p) {
             first<placed::Clip>(p).items[0].get<placed::Fill>()->color = Rgb{9, 9, 9};
         },
         true},
    };
    for (const Change& c : changes) {
        layout::Page changed = base;
        c.change(changed);
        EXPECT_FALSE(same_look(base, changed)) << c.what;
        // Changes that the page's commands do not show draw it again all the same: the page's
        // size (the image's), a paragraph's layout made again (known by identity), an empty
        // graphic drawn larger or turned, automatic text on another shading where it stays black.
        if (c.draws) {
            EXPECT_TRUE(shown(base) != shown(changed)) << c.what << " is drawn";
        }
    }

    // Table cells and object frames draw nothing; where an item came from draws nothing either.
    const Change kept[] = {
        {"cell: rectangle", [](layout::Page& p) { first<placed::Cell>(p).rect.w = 10; }, false},
        {"cell: covered", [](layout::Page& p) { first<placed::Cell>(p).covered = true; }, false},
        {"object frame", [](layout::Page& p) { first<placed::Object>(p).rect.x = 0; }, false},
        {"image: its place in the story", [](layout::Page& p) { first<placed::Image>(p).off = 7; }, false},
        {"graphic: its place in the story", [](layout::Page& p) { first<placed::Graphic>(p).off = 7; }, false},
        {"stacking number",
         [](layout::Page& p) {
             p.items[1].set_stack(placed::Stack{3, false});
         },
         false},
    };
    for (const Change& c : kept) {
        layout::Page changed = base;
        c.change(changed);
        EXPECT_TRUE(same_look(base, changed)) << c.what;
        EXPECT_TRUE(shown(base) == shown(changed)) << c.what;
    }
}

// A clipped group (a text box, a drawing canvas) holds whole item lists: what changes at any depth
// inside it draws the page again, paragraph pieces included.
TEST(PageImages, EveryLevelInsideAClippedGroupCounts) {
    engine::Session s(doc::Document::from_text("Words inside a text box."));
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(s.doc, cache, {});
    placed::Clip inner;
    inner.rect = {40, 40, 60, 60};
    inner.items.push_back(placed::Fill{{45, 45, 10, 10}, {10, 150, 10}});
    placed::Clip outer;
    outer.rect = {20, 20, 300, 300};
    outer.items.push_back(inner);
    for (const auto& item : laid.pages.at(0).items.get())
        if (item.get<placed::Lines>()) outer.items.push_back(item);
    layout::Page base;
    base.w = 612;
    base.h = 792;
    base.items.push_back(outer);
    auto outer_of = [](layout::Page& p) -> placed::Clip& { return first<placed::Clip>(p); };
    auto lines_in = [&](layout::Page& p) -> placed::Lines& {
        for (auto& item : outer_of(p).items)
            if (auto* l = item.get<placed::Lines>()) return *l;
        throw std::logic_error("no paragraph piece in the group");
    };
    ASSERT_NO_THROW(lines_in(base));
    layout::Page copy = base;
    copy.items.mut();
    EXPECT_TRUE(same_look(base, copy));

    const std::pair<const char*, std::function<void(layout::Page&)>> changes[] = {
        {"a fill in the inner group",
         [&](layout::Page& p) {
             outer_of(p).items[0].get<placed::Clip>()->items[0].get<placed::Fill>()->color = doc::props::Rgb{1, 1, 1};
         }},
        {"the inner group's rectangle",
         [&](layout::Page& p) { outer_of(p).items[0].get<placed::Clip>()->rect.h = 61; }},
        {"an item more in the inner group",
         [&](layout::Page& p) {
             outer_of(p).items[0].get<placed::Clip>()->items.push_back(placed::Fill{{0, 0, 1, 1}, {}});
         }},
        {"the piece's lines", [&](layout::Page& p) { lines_in(p).l1 = lines_in(p).l0; }},
        {"the piece's place", [&](layout::Page& p) { lines_in(p).y += 1; }},
        {"the piece's paragraph laid out again",
         [&](layout::Page& p) { lines_in(p).para = layout::SharedPara(*lines_in(p).para); }},
    };
    for (const auto& [what, change] : changes) {
        layout::Page changed = base;
        change(changed);
        EXPECT_FALSE(same_look(base, changed)) << what;
    }
}

// Waits until page 0's image is the current one.
bool drawn_current(PageImages& images) {
    for (int i = 0; i < 2000; ++i) {
        images.upload_ready();
        if (images.current(0)) return true;
        images.ask(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The page background is the document's, not an item of the page: changing it draws every page
// again although the laid-out pages stay the same.
TEST(PageImages, ThePageBackgroundDrawsEveryPageAgain) {
    struct Change {
        const char* what;
        const char* id;
        Json args;
        bool draws;
    };
    const Change changes[] = {
        {"page colour", "design.pageColor", {{"color", "FFEECC"}}, true},
        {"watermark", "design.watermark", {{"text", "DRAFT"}}, true},
        {"the theme's body font", "design.themeFonts", {{"heading", "Georgia"}, {"body", "Verdana"}}, true},
        {"a command that changes no page",
         "caret.set",
         {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}},
         false},
    };
    for (const Change& c : changes) {
        engine::Session s(doc::Document::from_text("Some words on the page."));
        layout::LayoutCache cache;
        TextureHost host;
        PageImages images(&host);
        auto before = std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {}));
        images.show(s.doc, before, 1.0, PageView{});
        ASSERT_TRUE(drawn_current(images)) << c.what;
        ASSERT_TRUE(s.run(c.id, c.args)) << c.what;
        auto after = std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {}));
        images.show(s.doc, after, 1.0, PageView{});
        EXPECT_EQ(images.current(0), !c.draws) << c.what;
    }
}

// What a paragraph's layout holds of its resolved paragraph and character properties shows on
// its page: a change of a style that reaches only those records (the text, its stamps and its
// glyphs stay as they were) lays the paragraph out again and draws the page again, while laying
// the unchanged document out again keeps the image.
TEST(PageImages, AStylesResolvedPropertiesDrawThePageAgain) {
    struct Change {
        const char* what;
        Json chr, para;
        bool draws;
    };
    const Change changes[] = {
        {"text colour", {{"color", "C00000"}}, nullptr, true},
        {"underline", {{"underline", "single"}}, nullptr, true},
        {"character shading", {{"shading", "FFFF00"}}, nullptr, true},
        {"paragraph shading", nullptr, {{"shading", "DDEEFF"}}, true},
        {"indent", nullptr, {{"indentLeft", 36}}, true},
        {"no change at all", nullptr, nullptr, false},
    };
    for (const Change& c : changes) {
        engine::Session s(doc::Document::from_text("Some words on the page."));
        layout::LayoutCache cache;
        TextureHost host;
        PageImages images(&host);
        images.show(s.doc, std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {})), 1.0,
                    PageView{});
        ASSERT_TRUE(drawn_current(images)) << c.what;
        Json args = {{"style", "Normal"}};
        if (!c.chr.is_null()) args["chr"] = c.chr;
        if (!c.para.is_null()) args["para"] = c.para;
        if (c.draws) {
            ASSERT_TRUE(s.run("styles.modify", args)) << c.what;
        }
        images.show(s.doc, std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {})), 1.0,
                    PageView{});
        EXPECT_EQ(images.current(0), !c.draws) << c.what;
    }
}

// A new page colour reaches every pixel of the page: the image is drawn again whole, not patched
// in the rows whose items changed (none did).
TEST(PageImages, ANewPageColourFillsTheWholeImageDrawnAgain) {
    engine::Session s(doc::Document::from_text("Some words on the page."));
    layout::LayoutCache cache;
    TextureHost host;
    PageImages images(&host);
    images.show(s.doc, std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {})), 1.0, PageView{});
    ASSERT_TRUE(drawn_current(images));
    const auto corner = [&] {
        const std::uint64_t tex = images.texture(0);
        const auto& t = host.textures.at(tex);
        const std::size_t at = (std::size_t(t.h - 2) * t.w + 2) * 4;  // near the bottom left, far from the text
        return std::array<std::uint8_t, 3>{t.rgba[at], t.rgba[at + 1], t.rgba[at + 2]};
    };
    EXPECT_EQ(corner(), (std::array<std::uint8_t, 3>{255, 255, 255}));
    const std::uint64_t patched = images.patched();
    ASSERT_TRUE(s.run("design.pageColor", Json{{"color", "FFEECC"}}));
    images.show(s.doc, std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {})), 1.0, PageView{});
    ASSERT_TRUE(drawn_current(images));
    EXPECT_EQ(corner(), (std::array<std::uint8_t, 3>{0xFF, 0xEE, 0xCC})) << "the page shows its new colour";
    EXPECT_EQ(images.patched(), patched);
}

// The pages a frame asks for are drawn once they are handed over (the frame shown, or the next
// frame's uploads), never while the frame that asked still runs; a page let go before then is
// not drawn at all.
TEST(PageImages, WhatAFrameAsksIsDrawnOnceItIsHandedOver) {
    engine::Session s(doc::Document::from_text("Some words on the page."));
    layout::LayoutCache cache;
    TextureHost host;
    auto laid = std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {}));
    auto drawn_within = [](PageImages& images, std::uint64_t count) {
        for (int i = 0; i < 2000 && images.drawn() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return images.drawn() >= count;
    };
    {
        PageImages images(&host);
        images.show(s.doc, laid, 1.0, PageView{});
        EXPECT_EQ(images.texture(0), 0u) << "no image yet";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(images.drawn(), 0u) << "drawn before the frame that asked was shown";
        images.start();
        ASSERT_TRUE(drawn_within(images, 1));
        ASSERT_TRUE(drawn_current(images));
        EXPECT_EQ(images.drawn(), 1u);
    }
    {
        // Not handed over by the frame: the next frame's uploads hand it on.
        PageImages images(&host);
        images.show(s.doc, laid, 1.0, PageView{});
        images.ask(0);
        images.upload_ready();
        EXPECT_TRUE(drawn_within(images, 1));
    }
    {
        PageImages images(&host);
        images.show(s.doc, laid, 1.0, PageView{});
        images.ask(0);
        images.keep_only([](std::size_t) { return false; });
        images.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(images.drawn(), 0u) << "a page let go before the hand-over is drawn";
        // Asked again, it is drawn.
        ASSERT_TRUE(drawn_current(images));
    }
}

// A page drawn while the next layout came (a key typed on another page) takes its image when it
// looks the same in the new layout and is drawn the same way; otherwise it is drawn again.
TEST(PageImages, APageDrawnFromAnEarlierLayoutKeepsItsImageWhileItLooksTheSame) {
    engine::Session s(doc::Document::from_text("Some words on the page."));
    layout::LayoutCache cache;
    TextureHost host;
    auto laid = std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, {}));
    auto renumbered = std::make_shared<layout::DocLayout>(*laid);
    renumbered->pages[0].number += 1;
    struct Case {
        const char* what;
        std::shared_ptr<const layout::DocLayout> next;
        double scale;
        bool kept;
    };
    const Case cases[] = {
        {"the same page in a new layout", std::make_shared<const layout::DocLayout>(*laid), 1.0, true},
        {"the page changed", renumbered, 1.0, false},
        {"another scale", std::make_shared<const layout::DocLayout>(*laid), 2.0, false},
    };
    for (const Case& c : cases) {
        PageImages images(&host);
        images.show(s.doc, laid, 1.0, PageView{});
        EXPECT_EQ(images.texture(0), 0u) << c.what;
        images.start();
        for (int i = 0; i < 2000 && images.drawn() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(images.drawn(), 1u) << c.what;
        images.show(s.doc, c.next, c.scale, PageView{});
        images.upload_ready();
        EXPECT_EQ(images.current(0), c.kept) << c.what;
        EXPECT_EQ(images.texture(0) != 0, c.kept) << c.what;
    }
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// The one long page of the Draft view, far taller than one image may be, is drawn in bands of
// rows: each band's image holds exactly the rows of the page a drawing of the whole page would
// give there, the last band only the rows left, and only the bands asked for are drawn and kept.
TEST(PageImages, ALongPageIsDrawnInBandsOfItsOwnRows) {
    std::string text;
    for (int i = 0; i < 700; ++i) text += "Paragraph " + std::to_string(i) + " of a long document in the Draft view.\n";
    engine::Session s(doc::Document::from_text(text));
    layout::LayoutCache cache;
    layout::LayoutOptions options;
    options.mode = layout::ViewMode::draft;
    auto laid = std::make_shared<const layout::DocLayout>(layout::layout(s.doc, cache, options));
    ASSERT_EQ(laid->pages.size(), 1u);
    const layout::Page& page = laid->pages[0];
    const double scale = 1.0;
    const auto rows = static_cast<std::uint32_t>(std::ceil(page.h * scale));
    ASSERT_GT(rows, 2 * PageImages::kWholeRows);
    TextureHost host;
    PageImages images(&host);
    images.show(s.doc, laid, scale, PageView{});
    const std::size_t bands = images.bands(0);
    ASSERT_EQ(bands, (rows + PageImages::kBandRows - 1) / PageImages::kBandRows);

    const auto draws = layout::display::page_display(s.doc, page, PageView{}.display);
    const auto width = static_cast<std::uint32_t>(std::ceil(page.w * scale));
    for (std::size_t band : {std::size_t(3), bands - 1}) {
        SCOPED_TRACE(band);
        std::uint64_t tex = 0;
        for (int i = 0; i < 2000 && !(tex && images.current(0)); ++i) {
            images.upload_ready();
            tex = images.texture(0, band);
            images.start();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(tex && images.current(0));
        EXPECT_TRUE(images.exact(0, band));
        const auto row0 = static_cast<std::uint32_t>(band * PageImages::kBandRows);
        const std::uint32_t height = std::min(PageImages::kBandRows, rows - row0);
        const auto& t = host.textures.at(tex);
        ASSERT_EQ(t.w, width);
        ASSERT_EQ(t.h, height);
        const auto [top, bottom] = images.span(0, band);
        EXPECT_DOUBLE_EQ(top, row0 / scale);
        EXPECT_DOUBLE_EQ(bottom, std::min(double(page.h), (row0 + height) / scale));
        const auto whole =
            render::render_list(s.doc, draws, width, height,
                                render::Affine::translate(0, -double(row0)) * render::Affine::scale(scale, scale),
                                render_options(PageView{}), 0, page.w, page.h, page.markup_w);
        ASSERT_EQ(whole.data.size(), t.rgba.size());
        std::size_t differ = 0, ink = 0;
        for (std::size_t k = 0; k < t.rgba.size(); ++k) {
            differ += t.rgba[k] != whole.data[k];
            ink += k % 4 == 0 && t.rgba[k] < 128;
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(ink, band == 3 ? 1000u : 0u) << "the band holds text";
    }
    // Two band images, no whole-page one; letting a band go frees its image only.
    EXPECT_EQ(host.textures.size(), 2u);
    images.keep_only([&](std::size_t, std::size_t band) { return band == 3; });
    images.upload_ready();
    images.upload_ready();
    EXPECT_TRUE(images.texture(0, 3));
    EXPECT_FALSE(images.texture(0, bands - 1));
}

}  // namespace
}  // namespace quirewell::interface
