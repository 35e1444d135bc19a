// When the canvas keeps a page's image and when it renders the page again: the page's key (its
// content, the view settings, the render scale), and the page pass that renders visible pages
// whose key changed under a budget per frame, snaps current images to pixels and lets go of
// images far from the view.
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
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/canvas/page_keys.hpp"
#include "interface/canvas/state.hpp"
#include "interface/host.hpp"
#include "layout/display/page.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "render/render.hpp"
#include "texture_host.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
// The render scale of a page W × H points at `display` image pixels per point with textures at
// most `max_side` pixels a side.
float render_scale(float display, float max_side, float w, float h);
// The pixmap sides of a page rendered at `s` pixels per point.
std::pair<std::uint32_t, std::uint32_t> pixmap_size(float s, float w, float h);
std::optional<Stretch> tall_page_stretch(float display, float max_side, float page_w, float page_h, float view_top,
                                         float view_height);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::pixmap_size;
using detail::render_scale;
using detail::tall_page_stretch;
}  // namespace quirewell::interface::canvas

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

// Whether two pages get the same content hash.
bool same_look(const layout::Page& a, const layout::Page& b) {
    canvas::Identities ids;
    return canvas::content_hash(a, ids) == canvas::content_hash(b, ids);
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
        {"shape: effects", [](layout::Page& p) { first<placed::Shape>(p).effects.shadow.emplace(); }, true},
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
    // The page's number is not of the key.
    const Change kept[] = {
        {"page number", [](layout::Page& p) { p.number = 2; }, false},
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
        const std::string_view what = c.what;
        if (what != "page number" && what != "lines: shading under them") {
            EXPECT_TRUE(shown(base) == shown(changed)) << c.what;
        }
    }
}

// A clipped group (a text box, a drawing canvas) holds whole item lists, compared by content: what
// changes at any depth inside it draws the page again, paragraph pieces included; a paragraph
// laid out again the same inside it keeps the page's key, while outside groups the identity of
// its layout counts.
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
    outer.items.push_back(placed::Cell{});
    outer.items.push_back(placed::Object{});
    placed::Graphic graphic;
    doc::graphic::Graphic drawing;
    drawing.w = 60;
    graphic.graphic = base::Shared<doc::graphic::Graphic>(drawing);
    outer.items.push_back(graphic);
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
        {"the piece's glyphs",
         [&](layout::Page& p) {
             layout::para::ParaLayout para = *lines_in(p).para;
             para.lines.at(0).left += 1;
             lines_in(p).para = layout::SharedPara(para);
         }},
        {"the piece's proofing marks",
         [&](layout::Page& p) {
             layout::para::ParaLayout para = *lines_in(p).para;
             para.issues = std::vector<layout::para::Issue>{{0, 5, false}};
             lines_in(p).para = layout::SharedPara(para);
         }},
        {"the piece's note marks",
         [&](layout::Page& p) {
             layout::para::ParaLayout para = *lines_in(p).para;
             para.extras_mut().notes.push_back({0, 3});
             lines_in(p).para = layout::SharedPara(para);
         }},
        {"a cell's covered flag in the group",
         [&](layout::Page& p) {
             for (auto& item : outer_of(p).items)
                 if (auto* c = item.get<placed::Cell>()) c->covered = true;
         }},
        {"an object frame's wrapping in the group",
         [&](layout::Page& p) {
             for (auto& item : outer_of(p).items)
                 if (auto* o = item.get<placed::Object>()) o->wrap = doc::para::Wrap::square;
         }},
        {"a graphic's drawing in the group",
         [&](layout::Page& p) {
             for (auto& item : outer_of(p).items)
                 if (auto* g = item.get<placed::Graphic>()) {
                     doc::graphic::Graphic wider = *g->graphic;
                     wider.w = 61;
                     g->graphic = base::Shared<doc::graphic::Graphic>(wider);
                 }
         }},
        {"the piece's hyphenation points",
         [&](layout::Page& p) {
             layout::para::ParaLayout para = *lines_in(p).para;
             para.extras_mut().hyph_after.push_back(2);
             lines_in(p).para = layout::SharedPara(para);
         }},
    };
    for (const auto& [what, change] : changes) {
        layout::Page changed = base;
        change(changed);
        EXPECT_FALSE(same_look(base, changed)) << what;
    }
    layout::Page again = base;
    lines_in(again).para = layout::SharedPara(*lines_in(again).para);
    EXPECT_TRUE(same_look(base, again)) << "a paragraph inside a group laid out again the same";
    for (auto& item : outer_of(again).items)
        if (auto* g = item.get<placed::Graphic>()) g->graphic = base::Shared<doc::graphic::Graphic>(*g->graphic);
    EXPECT_TRUE(same_look(base, again)) << "a graphic inside a group made again the same";
    layout::Page apart = base;
    {
        layout::para::ParaLayout para = *lines_in(apart).para;
        para.rp = base::Shared<doc::resolve::ResolvedPara>(*para.rp);
        auto runs = para.styles.to_vector();
        for (auto& r : runs) r.rc = base::Shared<doc::resolve::ResolvedChar>(*r.rc);
        para.styles = runs;
        lines_in(apart).para = layout::SharedPara(para);
    }
    EXPECT_TRUE(same_look(base, apart)) << "resolved properties count by their content, not the record holding them";
    layout::Page outside;
    outside.items.push_back(lines_in(base));
    layout::Page outside_again = outside;
    first<placed::Lines>(outside_again).para = layout::SharedPara(*lines_in(base).para);
    EXPECT_FALSE(same_look(outside, outside_again)) << "outside groups a paragraph counts by its layout's identity";
}

// The hash itself: SipHash-1-3 under the zero key, as published (values of the reference
// implementation for these inputs).
TEST(PageKeys, TheHashIsSipHashOneThreeWithAZeroKey) {
    auto hash = [](const std::vector<std::uint8_t>& bytes) {
        canvas::SipHash13 h;
        h.bytes(bytes.data(), bytes.size());
        return h.finish();
    };
    std::vector<std::uint8_t> fifteen(15), sixty_four(64);
    for (std::size_t i = 0; i < sixty_four.size(); ++i) sixty_four[i] = std::uint8_t(i);
    for (std::size_t i = 0; i < fifteen.size(); ++i) fifteen[i] = std::uint8_t(i);
    EXPECT_EQ(hash({'a', 'b', 'c'}), 13851880170939887858ull);
    EXPECT_EQ(hash(fifteen), 17514137373579004394ull);
    EXPECT_EQ(hash(sixty_four), 8493894268803903686ull);
    // Written in pieces, the same bytes hash the same.
    canvas::SipHash13 parts;
    parts.bytes(sixty_four.data(), 7);
    parts.bytes(sixty_four.data() + 7, 50);
    parts.bytes(sixty_four.data() + 57, 7);
    EXPECT_EQ(parts.finish(), 8493894268803903686ull);
}

std::shared_ptr<const layout::DocLayout> laid_out(const doc::Document& d, layout::LayoutCache& cache) {
    return std::make_shared<const layout::DocLayout>(layout::layout(d, cache, {}));
}

std::string pages_of_text(int paragraphs) {
    std::string text;
    for (int i = 0; i < paragraphs; ++i)
        text += "Paragraph " + std::to_string(i) + " of a document long enough for several pages of text.\n";
    return text;
}

// The key of a page: its content hash computed once per layout, mixed with the view hash and the
// render scale; a new layout empties the hashes, and its unchanged pages hash as before.
TEST(PageKeys, AContentHashIsComputedOncePerPageAndLayout) {
    engine::Session s(doc::Document::from_text(pages_of_text(150)));
    layout::LayoutCache cache;
    auto first_layout = laid_out(s.doc, cache);
    ASSERT_GE(first_layout->pages.size(), 3u);
    // The key of view hash 7 at scale 1.5 over a content hash.
    auto key_of = [](std::uint64_t content) {
        canvas::SipHash13 h;
        h.u64(7);
        h.f32(1.5f);
        h.u64(content);
        return h.finish();
    };
    canvas::PageKeys keys;
    const std::uint64_t k0 = canvas::page_key(keys, first_layout, 0, 7, 1.5f);
    ASSERT_EQ(keys.hashes.size(), first_layout->pages.size());
    ASSERT_TRUE(keys.hashes[0]) << "the first page's content hash is kept";
    EXPECT_FALSE(keys.hashes[1]) << "the others are not computed yet";
    EXPECT_EQ(k0, key_of(*keys.hashes[0]));
    EXPECT_EQ(canvas::page_key(keys, first_layout, 0, 7, 1.5f), k0) << "the same layout, the same page";
    EXPECT_NE(canvas::page_key(keys, first_layout, 0, 8, 1.5f), k0) << "another view hash";
    EXPECT_NE(canvas::page_key(keys, first_layout, 0, 7, 2.0f), k0) << "another render scale";
    const std::uint64_t content0 = *keys.hashes[0];
    keys.hashes[0] = content0 + 1;
    EXPECT_EQ(canvas::page_key(keys, first_layout, 0, 7, 1.5f), key_of(content0 + 1)) << "the stored hash is used";
    keys.hashes[0] = content0;
    const std::uint64_t last0 = canvas::page_key(keys, first_layout, first_layout->pages.size() - 1, 7, 1.5f);

    // The last paragraph changes: a new layout, the same pages. The first page keeps its key.
    const std::size_t last_para = 149;
    ASSERT_TRUE(s.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {last_para}}, {"off", 3}}}}));
    ASSERT_TRUE(s.run("text.insert", Json{{"text", "x"}}));
    auto second_layout = laid_out(s.doc, cache);
    ASSERT_EQ(second_layout->pages.size(), first_layout->pages.size());
    keys.hashes[0] = content0 + 1;  // the first layout's: no key of the new layout reads them
    EXPECT_EQ(canvas::page_key(keys, second_layout, 0, 7, 1.5f), k0) << "an unchanged page, computed again";
    std::size_t set = 0;
    for (const auto& h : keys.hashes) set += h.has_value();
    EXPECT_EQ(set, 1u) << "the other entries were emptied";
    EXPECT_NE(canvas::page_key(keys, second_layout, second_layout->pages.size() - 1, 7, 1.5f), last0)
        << "the page typed on";

    // Beyond the pages: content hash 0, nothing stored, the view hash and scale still mixed.
    const std::size_t beyond = second_layout->pages.size() + 3;
    canvas::SipHash13 expect;
    expect.u64(7);
    expect.f32(1.5f);
    expect.u64(0);
    EXPECT_EQ(canvas::page_key(keys, second_layout, beyond, 7, 1.5f), expect.finish());
    EXPECT_EQ(keys.hashes.size(), second_layout->pages.size());
    EXPECT_NE(canvas::page_key(keys, second_layout, beyond, 9, 1.5f), expect.finish());
}

// A paragraph layout counts by its identity, which no later object takes: a page hashed with one
// paragraph layout and one hashed with another never share a hash, even when the first was let go
// before the second was made (and the second took its memory).
TEST(PageKeys, AnIdentityIsNeverGivenToALaterObject) {
    engine::Session s(doc::Document::from_text("Some words on the page."));
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(s.doc, cache, {});
    const placed::Lines* lines = nullptr;
    for (const auto& item : laid.pages.at(0).items.get())
        if (auto* l = item.get<placed::Lines>()) lines = l;
    ASSERT_TRUE(lines);
    canvas::Identities ids;
    auto page_with = [&](const layout::para::ParaLayout& content) {
        layout::Page page;
        placed::Lines piece = *lines;
        piece.para = layout::SharedPara(content);
        page.items.push_back(piece);
        return page;
    };
    std::vector<std::uint64_t> hashes;
    const layout::para::ParaLayout content = *lines->para;
    for (int i = 0; i < 20; ++i) {
        {
            layout::Page page = page_with(content);
            hashes.push_back(canvas::content_hash(page, ids));
        }
        ids.sweep();  // the page is gone: only the table held its paragraph
    }
    EXPECT_EQ(ids.size(), 0u) << "the table lets go of what only it holds";
    std::sort(hashes.begin(), hashes.end());
    EXPECT_EQ(std::adjacent_find(hashes.begin(), hashes.end()), hashes.end()) << "two paragraphs took one identity";
    // While held, an object keeps its number.
    layout::Page kept = page_with(content);
    EXPECT_EQ(canvas::content_hash(kept, ids), canvas::content_hash(kept, ids));
    ids.sweep();
    EXPECT_EQ(canvas::content_hash(kept, ids), canvas::content_hash(kept, ids));
}

// ---- the page pass ----

// A document laid out, its pages stacked one above the other at `scale`, and a page pass over a
// clip of the given height.
struct Pass {
    engine::Session s;
    layout::LayoutCache cache;
    std::shared_ptr<const layout::DocLayout> laid;
    TextureHost host;
    canvas::CanvasState state;
    canvas::PageCache pages{&host};
    std::vector<CornerRect> placements;
    float scale = 1, ppp = 1, max_side = 16384;
    float clip_h = 800, scroll = 0;
    std::size_t extra_placements = 0;

    explicit Pass(const std::string& text) : s(doc::Document::from_text(text)) { relayout(); }
    void relayout() {
        laid = laid_out(s.doc, cache);
        place();
    }
    void place() {
        placements.clear();
        float y = 0;
        for (const auto& p : laid->pages) {
            placements.push_back(CornerRect{{10, y}, {10 + p.w * scale, y + p.h * scale}});
            y += p.h * scale + 10;
        }
        for (std::size_t i = 0; i < extra_placements; ++i) placements.push_back(CornerRect{{10, y}, {110, y + 100}});
    }
    canvas::PassInput input() {
        canvas::PassInput in;
        in.doc = &s.doc;
        in.layout = laid;
        in.placements = &placements;
        in.scale = scale;
        in.ppp = ppp;
        in.max_side = max_side;
        in.clip = ScreenRect{0, 0, 1000, clip_h};
        in.origin_x = 0;
        in.origin_y = -scroll;
        in.view_key = canvas::view_options_key(s, false);
        in.options = canvas::page_render_options(canvas::page_view(s, false));
        in.start_ms = canvas::pass_clock_ms();
        return in;
    }
    // One frame: the pass, then the eviction.
    canvas::PassResult frame() {
        const canvas::PassInput in = input();
        canvas::PassResult r = canvas::page_pass(state, pages, &host, in);
        canvas::evict(pages, in);
        return r;
    }
};

// Small pages, so that many stand in view at once.
const float kSmall = 0.25f;

// Four pages with no image render in one frame; of six, four render and a repaint is asked for,
// the other two render in the next frame; a steady frame renders nothing.
TEST(PagePass, AFrameRendersAtMostFourPagesWithoutImages) {
    for (std::size_t want : {4u, 6u}) {
        Pass p(pages_of_text(int(want) * 40));
        p.scale = kSmall;
        p.place();
        ASSERT_GE(p.laid->pages.size(), want);
        p.clip_h = p.placements[want - 1].max.y - 200;  // within the margin, not beyond
        const int repaints = p.host.repaints;
        canvas::PassResult r = p.frame();
        std::size_t visible = 0;
        for (const auto& pp : r.pages) visible += pp.visible;
        ASSERT_EQ(visible, want);
        EXPECT_EQ(r.renders, 4u) << want;
        EXPECT_EQ(p.pages.size(), 4u);
        EXPECT_EQ(r.repaint, want > 4) << want;
        EXPECT_EQ(p.host.repaints - repaints, want > 4 ? 1 : 0);
        EXPECT_GT(p.state.render_ms, 0.0);
        r = p.frame();
        EXPECT_EQ(r.renders, want - 4) << want;
        EXPECT_FALSE(r.repaint);
        for (const auto& pp : r.pages) EXPECT_EQ(pp.current, pp.visible) << want << " page " << pp.index;
        p.state.render_ms = -1;
        EXPECT_EQ(p.frame().renders, 0u) << "a steady frame";
        EXPECT_EQ(p.state.render_ms, -1) << "the render time stays when nothing rendered";
    }
}

// A page's texture is named "page" and the page's index.
TEST(PagePass, PageTexturesAreNamedByTheirPage) {
    Pass p(pages_of_text(120));
    p.scale = kSmall;
    p.place();
    ASSERT_GE(p.laid->pages.size(), 3u);
    p.frame();
    ASSERT_GE(p.pages.size(), 3u);
    std::size_t named = 0;
    for (std::size_t i = 0; i < p.laid->pages.size(); ++i)
        if (const auto* e = p.pages.find(i)) {
            EXPECT_EQ(p.host.names[e->texture], "page" + std::to_string(i));
            ++named;
        }
    EXPECT_EQ(named, p.pages.size());
    EXPECT_EQ(p.host.names.size(), p.pages.size());
}

// After a zoom, pages that have images render again two per frame: the third keeps its former
// image, stretched (not snapped), until the next frame.
TEST(PagePass, PagesWithImagesRenderAgainTwoPerFrame) {
    Pass p(pages_of_text(120));
    p.scale = kSmall;
    p.place();
    ASSERT_GE(p.laid->pages.size(), 3u);
    p.clip_h = p.placements[2].max.y - 250;  // the fourth page beyond the margin
    p.frame();
    ASSERT_EQ(p.pages.size(), 3u);
    const std::uint64_t third = p.pages.find(2)->texture;
    p.scale = kSmall * 1.1f;  // the pages stay in view
    p.place();
    canvas::PassResult r = p.frame();
    EXPECT_EQ(r.renders, 2u);
    EXPECT_TRUE(r.repaint);
    ASSERT_EQ(r.pages.size(), p.laid->pages.size());
    EXPECT_TRUE(r.pages[0].current && r.pages[1].current);
    EXPECT_FALSE(r.pages[2].current);
    EXPECT_EQ(r.pages[2].texture, third) << "the stale image is shown";
    EXPECT_FALSE(r.pages[2].snapped);
    EXPECT_FLOAT_EQ(r.pages[2].rect.w, p.placements[2].width()) << "stretched over its place";
    r = p.frame();
    EXPECT_EQ(r.renders, 1u);
    EXPECT_TRUE(r.pages[2].current);
}

// Typing a character on one page renders that page only, in the same frame.
TEST(PagePass, TypingRendersOnlyThePageTypedOn) {
    Pass p(pages_of_text(400));
    p.scale = kSmall;
    p.place();
    ASSERT_GE(p.laid->pages.size(), 6u);
    p.clip_h = 100000;  // every page in view
    while (p.frame().renders > 0) {}
    // A paragraph in the middle of page 3 (index 2).
    const auto& index = p.laid->pages[2];
    const std::size_t para = index.first_block + 5;
    ASSERT_TRUE(p.s.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {para}}, {"off", 4}}}}));
    ASSERT_TRUE(p.s.run("text.insert", Json{{"text", "x"}}));
    p.relayout();
    const canvas::PassResult r = p.frame();
    EXPECT_EQ(r.renders, 1u);
    EXPECT_TRUE(r.pages[2].current);
    for (const auto& pp : r.pages) EXPECT_TRUE(pp.current) << pp.index;
}

// Typing in a paragraph that runs over several pages draws again only the page whose display list
// changed, and only the bands of its image the change reaches; each page then shows the image a
// fresh rendering of the new layout gives, byte for byte, after each edit.
TEST(PagePass, TypingDrawsWhatAFreshRenderingDraws) {
    std::string text;
    for (int i = 0; text.size() < 9000; ++i)
        text += "Word" + std::to_string(i) + " of one long paragraph that runs over several pages ";
    Pass p(text);
    p.scale = 0.5f;
    p.place();
    ASSERT_GE(p.laid->pages.size(), 3u);
    p.clip_h = 100000;  // every page in view
    while (p.frame().renders > 0) {}
    const std::size_t page_chars = text.size() / p.laid->pages.size();
    auto fresh_matches = [&](const char* what) {
        const canvas::PassInput in = p.input();
        for (std::size_t i = 0; i < p.laid->pages.size(); ++i) {
            const layout::Page& page = p.laid->pages[i];
            const canvas::PageCache::Entry* e = p.pages.find(i);
            ASSERT_TRUE(e) << what << ", page " << i;
            const float rs = canvas::render_scale(p.scale * p.ppp, p.max_side, page.w, page.h);
            const auto [w, h] = canvas::pixmap_size(rs, page.w, page.h);
            const render::Rendered fresh =
                render::render_region(p.s.doc, page, w, h, render::Affine::scale(rs, rs), in.options);
            const auto& t = p.host.textures.at(e->texture);
            ASSERT_EQ(t.w, fresh.width) << what;
            ASSERT_EQ(t.h, fresh.height) << what;
            EXPECT_TRUE(t.rgba == std::vector<std::uint8_t>(fresh.data.begin(), fresh.data.end()))
                << what << ": page " << i << " as a fresh rendering draws it";
        }
    };
    struct Edit {
        const char* what;
        std::size_t off;
        const char* command;
        Json args;
        std::size_t drawn;  // pages drawn again at most
    };
    const Edit edits[] = {
        {"a letter on the first page", page_chars / 2, "text.insert", {{"text", "x"}}, 1},
        {"another letter beside it", page_chars / 2 + 1, "text.insert", {{"text", "y"}}, 1},
        {"a letter taken away", page_chars / 2 + 2, "text.backspace", Json::object(), 1},
        {"a word on the second page", page_chars + page_chars / 3, "text.insert", {{"text", "wonderful "}}, 1},
        {"words that push lines onto every later page",
         page_chars - 40,
         "text.insert",
         {{"text", std::string(300, 'w') + " "}},
         100},
    };
    for (const Edit& e : edits) {
        ASSERT_TRUE(p.s.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", e.off}}}})) << e.what;
        ASSERT_TRUE(p.s.run(e.command, e.args)) << e.what;
        p.relayout();
        const std::uint64_t drawn = p.pages.rendered();
        canvas::PassResult r = p.frame();
        while (r.repaint) r = p.frame();
        EXPECT_GE(p.pages.rendered() - drawn, 1u) << e.what;
        EXPECT_LE(p.pages.rendered() - drawn, e.drawn) << e.what << ": the pages after it keep their images";
        for (const auto& pp : r.pages) EXPECT_TRUE(pp.current) << e.what << ", page " << pp.index;
        fresh_matches(e.what);
    }
}

// The view settings that change how pages look re-key every visible page; so do the page colour,
// the page picture, the watermark and a new picture in the document.
TEST(PagePass, ViewSettingsAndThePageBackgroundReKeyEveryPage) {
    struct Change {
        const char* what;
        std::function<void(engine::Session&)> change;
    };
    const Change changes[] = {
        {"formatting marks", [](engine::Session& s) { s.view.marks = true; }},
        {"the tab marks", [](engine::Session& s) { s.prefs.marks.tabs = true; }},
        {"dark pages", [](engine::Session& s) { s.view.darkMode = true; }},
        {"markup shown", [](engine::Session& s) { s.view.showMarkup = !s.view.showMarkup; }},
        {"ink hidden", [](engine::Session& s) { s.view.hideInk = true; }},
        {"an ink replay", [](engine::Session& s) { s.view.draw.replay = true; }},
        {"deletions shown",
         [](engine::Session& s) { s.prefs.markup.deleteMark = layout::display::DeleteMark::hidden; }},
        {"the insertion colour",
         [](engine::Session& s) {
             s.prefs.markup.insertColor = doc::props::Rgb{1, 2, 3};
         }},
        {"page colour",
         [](engine::Session& s) {
             ASSERT_TRUE(s.run("design.pageColor", {{"color", "FFEECC"}}));
         }},
        {"watermark",
         [](engine::Session& s) {
             ASSERT_TRUE(s.run("design.watermark", {{"text", "DRAFT"}}));
         }},
        {"page picture",
         [](engine::Session& s) {
             s.doc.settings.pagePicture = doc::PagePicture{"media/bg.png", "tile", ""};
         }},
        {"a picture more", [](engine::Session& s) { s.doc.media["media/new.png"] = {}; }},
    };
    for (const Change& c : changes) {
        Pass p(pages_of_text(80));
        p.scale = kSmall;
        p.place();
        ASSERT_GE(p.laid->pages.size(), 2u) << c.what;
        p.clip_h = p.placements[1].max.y;
        while (p.frame().renders > 0) {}
        const std::uint64_t view = canvas::view_options_key(p.s, false);
        c.change(p.s);
        EXPECT_NE(canvas::view_options_key(p.s, false), view) << c.what;
        p.relayout();
        EXPECT_EQ(p.frame().renders, 2u) << c.what;
    }
    // Nothing changed: nothing renders, and the caret moved in a header or footer re-keys.
    Pass p(pages_of_text(10));
    while (p.frame().renders > 0) {}
    p.relayout();
    EXPECT_EQ(p.frame().renders, 0u);
    EXPECT_NE(canvas::view_options_key(p.s, true), canvas::view_options_key(p.s, false));
}

// A page 20,000 points tall at a large zoom renders at a reduced scale: its image stays within
// the largest texture side and 16,000 pixels; pages of no size render 1 × 1.
TEST(PagePass, ATallPageRendersWithinTheTextureLimits) {
    // With textures of 16,384 pixels the pixmap's 16,000 decide: the whole page is in the image.
    EXPECT_FLOAT_EQ(canvas::render_scale(8, 16384, 612, 20000), 16000.0f / 20000);
    const auto [w, h] = canvas::pixmap_size(canvas::render_scale(8, 16384, 612, 20000), 612, 20000);
    EXPECT_EQ(h, 16000u);
    EXPECT_EQ(w, std::uint32_t(std::ceil(612 * 16000.0 / 20000)));
    EXPECT_FLOAT_EQ(canvas::render_scale(8, 4096, 612, 20000), 4096.0f / 20000);
    EXPECT_FLOAT_EQ(canvas::render_scale(0.001f, 16384, 612, 792), 0.05f) << "at least 0.05";
    EXPECT_FLOAT_EQ(canvas::render_scale(NAN, 8000, 612, 792), 8000.0f / 792) << "a NaN leaves the limits";
    EXPECT_FLOAT_EQ(canvas::render_scale(2, NAN, 612, 792), 2.0f) << "a NaN limit leaves the display scale";
    EXPECT_FLOAT_EQ(canvas::render_scale(NAN, NAN, 612, 792), 0.05f);
    EXPECT_FLOAT_EQ(canvas::render_scale(2, 16384, NAN, 0), 2.0f);
    EXPECT_EQ(canvas::pixmap_size(2, 0, -5), std::make_pair(1u, 1u));
    EXPECT_EQ(canvas::pixmap_size(2, NAN, 10), std::make_pair(1u, 20u));
    EXPECT_EQ(canvas::pixmap_size(0, 10, 10), std::make_pair(10u, 10u)) << "a scale not normal renders at 1";
    EXPECT_EQ(canvas::pixmap_size(1, 1e9f, 1e9f), std::make_pair(16000u, 16000u));
    // A page of 612 × 792 points at 100 % (4/3 pixels a point, as a float) is 816 × 1056 pixels.
    EXPECT_EQ(canvas::pixmap_size(4.0f / 3.0f, 612, 792), std::make_pair(816u, 1056u));

    // A page that would not fit a texture at the display scale renders the stretch of it around
    // the view at that scale: the view and one view's height above and below it.
    EXPECT_FALSE(canvas::tall_page_stretch(6, 16384, 612, 2000, 0, 100)) << "a page that fits renders whole";
    EXPECT_FALSE(canvas::tall_page_stretch(40, 16384, 612, 20000, 0, 100)) << "too wide as well: reduced";
    const auto top = canvas::tall_page_stretch(6, 16384, 612, 20000, 0, 400.0f / 6);
    ASSERT_TRUE(top);
    EXPECT_FLOAT_EQ(top->top, 0);
    EXPECT_FLOAT_EQ(top->height, 3 * 400.0f / 6);
    const auto near_end = canvas::tall_page_stretch(6, 16384, 612, 20000, 19990, 400.0f / 6);
    ASSERT_TRUE(near_end);
    EXPECT_FLOAT_EQ(near_end->top + near_end->height, 20000) << "kept within the page";
    const auto steady = canvas::tall_page_stretch(6, 16384, 612, 20000, 1010, 100);
    ASSERT_TRUE(steady);
    EXPECT_FLOAT_EQ(steady->top, 900);
    EXPECT_FLOAT_EQ(canvas::tall_page_stretch(6, 16384, 612, 20000, 1090, 100)->top, 900)
        << "scrolling within a step keeps the stretch";

    Pass p("A page of words.");
    layout::DocLayout tall = *p.laid;
    tall.pages[0].h = 20000;
    p.laid = std::make_shared<const layout::DocLayout>(tall);
    p.scale = 6;
    p.place();
    p.clip_h = 400;
    const canvas::PassResult r = p.frame();
    ASSERT_EQ(r.renders, 1u);
    const auto& texture = p.host.textures.at(p.pages.find(0)->texture);
    EXPECT_EQ(texture.w, 612u * 6) << "at the display scale";
    EXPECT_EQ(texture.h, 1200u) << "the view and a view's height below it";
    EXPECT_FLOAT_EQ(r.pages[0].image.y, r.pages[0].rect.y);
    EXPECT_FLOAT_EQ(r.pages[0].image.h, 1200);
}

// Text at the foot of a page 400,000 points tall (a long document in Draft view) is drawn at the
// display scale when scrolled to, and scrolling within a view's height renders nothing again.
TEST(PagePass, TheFootOfAVeryTallPageIsDrawnAtTheDisplayScale) {
    Pass p("Words at the very end of a long page.");
    layout::DocLayout tall = *p.laid;
    layout::Page& page = tall.pages[0];
    page.h = 400'000;
    std::vector<layout::Placed> items = page.items.get();
    for (auto& item : items)
        if (auto* lines = item.get<placed::Lines>()) lines->y += 399'000;
    page.items = std::move(items);
    p.laid = std::make_shared<const layout::DocLayout>(tall);
    p.scale = 4.0f / 3;
    p.place();
    p.scroll = 398'460 * p.scale;
    const canvas::PassResult r = p.frame();
    ASSERT_EQ(r.renders, 1u);
    const canvas::PassPage& shown = r.pages[0];
    EXPECT_LE(shown.image.y, 0) << "the image covers the view";
    EXPECT_GE(shown.image.y + shown.image.h, p.clip_h);
    const auto& texture = p.host.textures.at(shown.texture);
    EXPECT_EQ(texture.w, 816u);
    // The text is in the image: dark pixels where the lines stand.
    std::size_t ink = 0;
    for (std::size_t i = 0; i + 3 < texture.rgba.size(); i += 4) ink += texture.rgba[i] < 128;
    EXPECT_GT(ink, 200u) << "the text at the page's foot is drawn";
    p.scroll += 100;
    EXPECT_EQ(p.frame().renders, 0u) << "within the stretch";
}

// Placements beyond the layout's pages add no page rectangle.
TEST(PagePass, PlacementsBeyondTheLayoutAddNoRectangle) {
    Pass p("A page of words.");
    p.extra_placements = 2;
    p.place();
    ASSERT_EQ(p.placements.size(), p.laid->pages.size() + 2);
    const canvas::PassResult r = p.frame();
    EXPECT_EQ(r.rects.size(), p.laid->pages.size());
    EXPECT_EQ(r.pages.size(), p.laid->pages.size());
}

// A cached page scrolled more than three views away loses its image; scrolled back, it renders
// again. Within three views it keeps it.
TEST(PagePass, ImagesFarFromTheViewAreLetGo) {
    Pass p(pages_of_text(600));
    p.scale = kSmall;
    p.place();
    ASSERT_GE(p.laid->pages.size(), 12u);
    p.clip_h = p.placements[0].height();  // one page a view
    p.frame();
    ASSERT_TRUE(p.pages.find(0));
    const float step = p.placements[1].min.y - p.placements[0].min.y;
    p.scroll = 3 * step;  // page 0 ends about three views above the clip
    p.frame();
    EXPECT_TRUE(p.pages.find(0)) << "within three views above";
    p.scroll = 6 * step;
    p.frame();
    EXPECT_FALSE(p.pages.find(0)) << "let go";
    EXPECT_EQ(p.host.unknown_destroyed, 0);
    EXPECT_EQ(p.host.textures.size(), p.pages.size()) << "every texture freed with its entry";
    p.scroll = 0;
    EXPECT_GE(p.frame().renders, 1u);
    EXPECT_TRUE(p.pages.find(0)) << "rendered again";
    // A layout with fewer pages lets the images of the pages gone go.
    Pass q(pages_of_text(600));
    q.scale = kSmall;
    q.place();
    q.clip_h = 100000;
    while (q.frame().renders > 0) {}
    const std::size_t before = q.pages.size();
    layout::DocLayout fewer = *q.laid;
    fewer.pages.resize(2);
    q.laid = std::make_shared<const layout::DocLayout>(fewer);
    q.frame();
    EXPECT_LT(q.pages.size(), before);
    EXPECT_EQ(q.pages.size(), 2u);
}

// A jump far from the view (Go To, Mod+End) renders the pages it comes to into the textures of
// the pages it leaves, which the pass lets go anyway: no texture is made for them, each is named
// by its new page and holds what a fresh rendering holds, and the pages left are told as current
// as before, whether they come before the pages rendered or after them.
TEST(PagePass, AJumpRendersIntoTheTexturesOfThePagesLeft) {
    Pass p(pages_of_text(600));
    p.scale = kSmall;
    p.place();
    ASSERT_GE(p.laid->pages.size(), 12u);
    p.clip_h = p.placements[0].height();  // one page a view
    auto cached = [](Pass& q) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < q.laid->pages.size(); ++i)
            if (q.pages.find(i)) out.push_back(i);
        return out;
    };
    // The same view rendered by a pass of its own.
    auto fresh = [&](float scroll, std::size_t page) {
        Pass q(pages_of_text(600));
        q.scale = kSmall;
        q.place();
        q.clip_h = p.clip_h;
        q.scroll = scroll;
        q.frame();
        return q.host.textures.at(q.pages.find(page)->texture).rgba;
    };
    for (const float to : {p.placements[p.laid->pages.size() - 2].min.y, 0.0f}) {
        while (p.frame().renders > 0) {}
        const std::vector<std::size_t> left = cached(p);
        ASSERT_FALSE(left.empty());
        const uint64_t made = p.host.next;
        p.scroll = to;
        const canvas::PassResult r = p.frame();
        ASSERT_GE(r.renders, 1u);
        // A texture is made only for each page rendered beyond the pages left.
        EXPECT_EQ(p.host.next - made, r.renders > left.size() ? r.renders - left.size() : 0) << "jumping to " << to;
        EXPECT_EQ(p.host.unknown_destroyed, 0);
        EXPECT_EQ(p.host.textures.size(), p.pages.size()) << "no texture kept without its page";
        for (const std::size_t i : cached(p)) {
            const uint64_t texture = p.pages.find(i)->texture;
            EXPECT_EQ(p.host.names[texture], "page" + std::to_string(i));
            EXPECT_TRUE(r.pages[i].current) << i;
            EXPECT_EQ(p.host.textures.at(texture).rgba, fresh(to, i)) << "page " << i << ", jumping to " << to;
        }
        for (const std::size_t j : left) EXPECT_TRUE(r.pages[j].current) << "page " << j << " as it was";
    }
}

// Each page texture made asks the host to make the next one of its size ahead, for the next page
// that comes into view with no image to take over; an image written again into its own texture
// asks nothing, and neither does a document whose every page has its image. A page drawn ahead
// tells its size before it is drawn, so that the texture of the frame that shows it can be made
// meanwhile.
TEST(PagePass, ANewPageTextureAsksForTheNextOfItsSizeAhead) {
    Pass p(pages_of_text(120));
    p.scale = kSmall;
    p.place();
    ASSERT_GE(p.laid->pages.size(), 3u);
    p.clip_h = p.placements[1].max.y - 200;
    const canvas::PassResult r = p.frame();
    ASSERT_GE(r.renders, 2u);
    const canvas::PageCache::Entry* first = p.pages.find(0);
    ASSERT_TRUE(first);
    const std::pair<uint32_t, uint32_t> size{first->width, first->height};
    EXPECT_EQ(p.host.spares_wanted, std::vector(r.renders, size)) << "one for each texture made";
    p.s.view.marks = true;  // every page drawn again, into its own texture
    const uint64_t made = p.host.next;
    EXPECT_EQ(p.frame().renders, r.renders);
    EXPECT_EQ(p.host.next, made) << "no texture made";
    EXPECT_EQ(p.host.spares_wanted.size(), r.renders) << "none asked for";

    Pass one("a page of its own");
    ASSERT_EQ(one.laid->pages.size(), 1u);
    EXPECT_EQ(one.frame().renders, 1u);
    EXPECT_TRUE(one.host.spares_wanted.empty()) << "every page has its image";

    std::vector<std::pair<uint32_t, uint32_t>> told;
    const auto ahead = canvas::prepare_page(p.s.doc, p.laid, 0, p.scale * p.ppp, p.max_side, p.input().options,
                                            [&](uint32_t w, uint32_t h) { told.emplace_back(w, h); });
    ASSERT_TRUE(ahead);
    EXPECT_EQ(told, std::vector(1, std::pair(ahead->image.width, ahead->image.height)));
}

// A page drawn ahead (where a file is read) holds what the pass draws, and the pass shows it in
// place of drawing the page, as one of its renderings, only when it was drawn from the layout
// shown, for that page, at the pass's scale, with its options: otherwise the page is drawn.
TEST(PagePass, APageDrawnAheadIsShownOnlyWhereItIsWhatThePassWouldDraw) {
    auto texture_of = [](Pass& p, std::size_t page) { return p.host.textures.at(p.pages.find(page)->texture).rgba; };
    Pass fresh(pages_of_text(120));
    const std::size_t renders = fresh.frame().renders;
    const std::vector<std::uint8_t> drawn = texture_of(fresh, 0);
    {
        Pass p(pages_of_text(120));
        const auto ahead = canvas::prepare_page(p.s.doc, p.laid, 0, p.scale * p.ppp, p.max_side, p.input().options);
        ASSERT_TRUE(ahead);
        EXPECT_EQ(
            std::vector<std::uint8_t>(ahead->image.data.data(), ahead->image.data.data() + ahead->image.data.size()),
            drawn)
            << "drawn ahead as the pass draws it";
    }
    struct Case {
        const char* name;
        bool taken;
        std::function<void(Pass&, canvas::PreparedPage&)> change;
    };
    const std::vector<Case> cases = {
        {"as the pass would draw it", true, [](Pass&, canvas::PreparedPage&) {}},
        {"of another layout", false, [](Pass& p, canvas::PreparedPage&) { p.relayout(); }},
        {"of another page", false, [](Pass&, canvas::PreparedPage& a) { a.index = 1; }},
        {"at another scale", false, [](Pass&, canvas::PreparedPage& a) { a.scale *= 2; }},
        {"with other options", false, [](Pass&, canvas::PreparedPage& a) { a.options.dark = true; }},
        {"of another list", false,
         [](Pass&, canvas::PreparedPage& a) { a.draws = std::make_shared<const layout::display::DrawList>(); }},
    };
    for (const Case& c : cases) {
        Pass p(pages_of_text(120));
        canvas::PassInput in = p.input();
        auto ahead = std::make_shared<canvas::PreparedPage>(
            *canvas::prepare_page(p.s.doc, p.laid, 0, p.scale * p.ppp, p.max_side, in.options));
        // Marked, so that the texture tells whether it was shown or the page drawn.
        std::fill(ahead->image.data.data(), ahead->image.data.data() + ahead->image.data.size(), std::uint8_t(0x5a));
        const std::vector<std::uint8_t> marked(ahead->image.data.data(),
                                               ahead->image.data.data() + ahead->image.data.size());
        c.change(p, *ahead);
        in = p.input();
        in.prepared = ahead;
        const canvas::PassResult r = canvas::page_pass(p.state, p.pages, &p.host, in);
        EXPECT_EQ(r.took_prepared, c.taken) << c.name;
        ASSERT_TRUE(p.pages.find(0)) << c.name;
        EXPECT_TRUE(r.pages[0].current) << c.name;
        EXPECT_EQ(texture_of(p, 0), c.taken ? marked : drawn) << c.name;
        EXPECT_EQ(r.renders, renders) << c.name << ": counted as a rendering";
    }
}

// At two pixels a point an image made for the display scale stands on a whole pixel and is its
// texture's size in points, one texel a pixel.
TEST(PagePass, ACurrentImageIsSnappedToWholePixels) {
    Pass p("A page of words.");
    p.ppp = 2;
    p.scale = 0.6f;
    p.place();
    for (auto& r : p.placements) {
        r.max.x += 10.3f - r.min.x;
        r.min.x = 10.3f;
    }
    p.scroll = 0.1f;
    const canvas::PassResult r = p.frame();
    ASSERT_EQ(r.renders, 1u);
    const canvas::PassPage& page = r.pages[0];
    ASSERT_TRUE(page.snapped);
    const auto& texture = p.host.textures.at(page.texture);
    EXPECT_FLOAT_EQ(page.rect.x * 2, std::round(page.rect.x * 2));
    EXPECT_FLOAT_EQ(page.rect.y * 2, std::round(page.rect.y * 2));
    EXPECT_FLOAT_EQ(page.rect.x, 10.5f);
    EXPECT_FLOAT_EQ(page.rect.y, 0.0f);
    EXPECT_FLOAT_EQ(page.rect.w, texture.w / 2.0f);
    EXPECT_FLOAT_EQ(page.rect.h, texture.h / 2.0f);
    EXPECT_EQ(texture.w, std::uint32_t(std::ceil(612 * 1.2)));
    EXPECT_EQ(r.rects[0].x, page.rect.x) << "the page rectangles are the snapped ones";
}

// A new page colour reaches every pixel of the page image rendered again.
TEST(PagePass, ANewPageColourFillsTheWholeImage) {
    Pass p("Some words on the page.");
    p.frame();
    const auto corner = [&] {
        const auto& t = p.host.textures.at(p.pages.find(0)->texture);
        const std::size_t at = (std::size_t(t.h - 2) * t.w + 2) * 4;  // near the bottom left, far from the text
        return std::array<std::uint8_t, 3>{t.rgba[at], t.rgba[at + 1], t.rgba[at + 2]};
    };
    EXPECT_EQ(corner(), (std::array<std::uint8_t, 3>{255, 255, 255}));
    ASSERT_TRUE(p.s.run("design.pageColor", Json{{"color", "FFEECC"}}));
    p.relayout();
    ASSERT_EQ(p.frame().renders, 1u);
    EXPECT_EQ(corner(), (std::array<std::uint8_t, 3>{0xFF, 0xEE, 0xCC})) << "the page shows its new colour";
}

// What a paragraph's layout holds of its resolved paragraph and character properties shows on
// its page: a change of a style that reaches only those records renders the page again, while
// laying the unchanged document out again keeps the image.
TEST(PagePass, AStylesResolvedPropertiesRenderThePageAgain) {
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
        Pass p("Some words on the page.");
        ASSERT_EQ(p.frame().renders, 1u) << c.what;
        Json args = {{"style", "Normal"}};
        if (!c.chr.is_null()) args["chr"] = c.chr;
        if (!c.para.is_null()) args["para"] = c.para;
        if (c.draws) {
            ASSERT_TRUE(p.s.run("styles.modify", args)) << c.what;
        }
        p.relayout();
        EXPECT_EQ(p.frame().renders, c.draws ? 1u : 0u) << c.what;
    }
}

// A page taller than any image of it can hold, even at the smallest render scale (a long
// document in the draft view is one page), shows its bottom: the part in view is drawn at the
// display scale, its text at the page's foot in its place, one texel on each pixel.
TEST(PagePass, TheFootOfAPageTallerThanAnyImageShowsAtFullScale) {
    Pass p("Words at the foot of a very tall page.");
    auto tall = std::make_shared<layout::DocLayout>(*p.laid);
    ASSERT_FALSE(tall->pages.empty());
    tall->pages.resize(1);
    layout::Page& page = tall->pages[0];
    const float drop = 400000 - page.h;
    page.h = 400000;
    float text_y = 0;
    for (layout::Placed& item : page.items)
        if (auto* l = item.get<placed::Lines>()) {
            l->y += drop;
            text_y = l->y;
        }
    ASSERT_GT(text_y, 399000);
    p.laid = tall;
    p.ppp = 2;
    p.place();
    const float bottom = p.placements[0].max.y;
    p.scroll = bottom - p.clip_h;
    canvas::PassResult r = p.frame();
    ASSERT_EQ(r.pages.size(), 1u);
    const canvas::PassPage& shown = r.pages[0];
    ASSERT_TRUE(shown.visible && shown.current && shown.texture);
    EXPECT_FLOAT_EQ(shown.rect.h, 400000) << "the page keeps its place";
    const TextureHost::Texture& image = p.host.textures.at(shown.texture);
    EXPECT_TRUE(shown.snapped);
    EXPECT_FLOAT_EQ(shown.image.w * p.ppp, float(image.w));
    EXPECT_FLOAT_EQ(shown.image.h * p.ppp, float(image.h));
    // The text's line, on screen and in the image: dark texels there and nowhere far above it.
    const float line_on_screen = shown.rect.y + text_y * p.scale;
    ASSERT_GE(line_on_screen, shown.image.y);
    ASSERT_LE(line_on_screen, shown.image.y + shown.image.h);
    auto darkest = [&](float from, float to) {
        int least = 255;
        const auto y0 = std::uint32_t(std::max(0.0f, (from - shown.image.y) * p.ppp));
        const auto y1 = std::min(image.h, std::uint32_t(std::max(0.0f, (to - shown.image.y) * p.ppp)));
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = 0; x < image.w; ++x)
                least = std::min<int>(least, image.rgba[(y * image.w + x) * 4 + 1]);
        return least;
    };
    EXPECT_LT(darkest(line_on_screen - 14, line_on_screen + 4), 100) << "the text at the foot is drawn";
    EXPECT_GT(darkest(line_on_screen - 200, line_on_screen - 40), 230) << "and nothing above it";
    // Scrolled up a long way, the part then in view is drawn instead.
    p.scroll = bottom / 2;
    r = p.frame();
    ASSERT_TRUE(r.pages[0].current);
    EXPECT_LE(r.pages[0].image.y, 0.0f);
    EXPECT_GE(r.pages[0].image.y + r.pages[0].image.h, p.clip_h);
}

}  // namespace
}  // namespace quirewell::interface
