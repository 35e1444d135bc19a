// Pages of sections whose text runs down or up: the turned section, pages turned upright, and
// documents laid out with such sections.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/entry.hpp"
#include "layout/vertical/vertical.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::section::SectionProps;

SectionProps letter(TextDirection dir) {
    SectionProps s;
    s.pageW = 612;
    s.pageH = 792;
    s.textDirection = dir;
    return s;
}

TEST(VerticalPages, TheTurnedSectionTakesItsMarginsFromTheUprightSides) {
    SectionProps s = letter(TextDirection::down);
    s.marginTop = 72;
    s.marginRight = 54;
    s.marginBottom = 60;
    s.marginLeft = 90;
    s.gutter = 18;
    doc::props::Borders b;
    b.top = doc::props::Border{doc::props::BorderStyle::single, 1, std::nullopt, 0};
    b.right = doc::props::Border{doc::props::BorderStyle::double_, 2, std::nullopt, 0};
    s.pageBorders = b;
    struct Case {
        TextDirection dir;
        float top, left, bottom, right;
        doc::props::BorderStyle left_border;
    };
    for (const Case& c : {Case{TextDirection::down, 54, 100, 108, 60, doc::props::BorderStyle::single},
                          Case{TextDirection::up, 108, 60, 54, 100, doc::props::BorderStyle::none}}) {
        s.textDirection = c.dir;
        SectionProps u = vertical::unturned_sect(s, 100);
        EXPECT_EQ(u.pageW, 792);
        EXPECT_EQ(u.pageH, 612);
        EXPECT_EQ(u.gutter, 0);
        EXPECT_EQ(u.marginTop, c.top);
        EXPECT_EQ(u.marginLeft, c.left);
        EXPECT_EQ(u.marginBottom, c.bottom);
        EXPECT_EQ(u.marginRight, c.right);
        ASSERT_TRUE(u.pageBorders);
        EXPECT_EQ(u.pageBorders->left ? u.pageBorders->left->style : doc::props::BorderStyle::none, c.left_border);
    }
    s.textDirection = TextDirection::down;
    EXPECT_EQ(vertical::unturned_sect(s, 100).pageBorders->top->style, doc::props::BorderStyle::double_)
        << "the upright right side is the turned top";
}

Page page_with(std::vector<Placed> items) {
    Page pg;
    pg.w = 792;
    pg.h = 612;
    pg.items = ItemList(std::move(items));
    return pg;
}

Rect rect_of(const Placed& it) {
    if (const auto* f = it.get<placed::Fill>()) return f->rect;
    if (const auto* i = it.get<placed::Image>()) return i->rect;
    if (const auto* c = it.get<placed::Cell>()) return c->rect;
    if (const auto* o = it.get<placed::Object>()) return o->rect;
    return {};
}

void expect_rect(const Rect& r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 0.01f);
    EXPECT_NEAR(r.y, want.y, 0.01f);
    EXPECT_NEAR(r.w, want.w, 0.01f);
    EXPECT_NEAR(r.h, want.h, 0.01f);
}

TEST(VerticalPages, FillsTurnWithThePageAndPicturesStayUpright) {
    placed::Fill fill{{0, 0, 100, 20}, {}};
    placed::Image pic;
    pic.rect = {150, 275, 100, 50};  // centred at (200, 300)
    struct Case {
        TextDirection dir;
        Rect fill, pic;
        float w, h;
    };
    for (const Case& c : {Case{TextDirection::down, {592, 0, 20, 100}, {262, 175, 100, 50}, 612, 792},
                          Case{TextDirection::up, {0, 692, 20, 100}, {250, 567, 100, 50}, 612, 792},
                          Case{TextDirection::horizontal, {0, 0, 100, 20}, {150, 275, 100, 50}, 792, 612}}) {
        SCOPED_TRACE(int(c.dir));
        Page pg = page_with({fill, pic});
        vertical::turn_page(pg, c.dir, letter(c.dir));
        EXPECT_EQ(pg.w, c.w);
        EXPECT_EQ(pg.h, c.h);
        expect_rect(rect_of(pg.items[0]), c.fill);
        expect_rect(rect_of(pg.items[1]), c.pic);
    }
}

TEST(VerticalPages, ATextBoxKeepsItsTextUprightAndMovesItWithIt) {
    placed::Object box;
    box.rect = {100, 100, 200, 100};
    box.text_box = 7;
    para::ParaLayout one;
    one.lines.resize(1);
    one.lines[0].height = 10;
    one.lines[0].right = 50;
    SharedPara pl(std::move(one));
    placed::Lines text{doc::StoryRef::Part(7), doc::Path::top(0), pl, 0, 1, 110, 110, TextDirection::horizontal};
    placed::Cell inner;
    inner.rect = {99.6f, 150, 100, 50.4f};  // within half a point of the box
    placed::Fill beyond{{100, 150, 100, 50.6f}, {}};
    placed::Lines body{doc::StoryRef::Body(), doc::Path::top(1), pl, 0, 1, 400, 300, TextDirection::horizontal};
    Page pg = page_with({box, text, inner, beyond, body});
    vertical::turn_page(pg, TextDirection::down, letter(TextDirection::down));
    // The box's centre (200, 150) turns to (462, 200).
    expect_rect(rect_of(pg.items[0]), {362, 150, 200, 100});
    float dx = 262, dy = 50;
    const auto* moved = pg.items[1].get<placed::Lines>();
    EXPECT_EQ(moved->turn, TextDirection::horizontal);
    EXPECT_NEAR(moved->x, 110 + dx, 0.01f);
    EXPECT_NEAR(moved->y, 110 + dy, 0.01f);
    expect_rect(rect_of(pg.items[2]), {99.6f + dx, 150 + dy, 100, 50.4f});
    expect_rect(rect_of(pg.items[3]), {612 - 150 - 50.6f, 100, 50.6f, 100});
    const auto* turned = pg.items[4].get<placed::Lines>();
    EXPECT_EQ(turned->turn, TextDirection::down);
    EXPECT_NEAR(turned->x, 612 - 300, 0.01f);
    EXPECT_NEAR(turned->y, 400, 0.01f);
}

doc::Document vertical_doc(TextDirection dir) {
    doc::Document d;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "word ";
    d.body = {doc::para_block(para10(text))};
    doc::section::SectionProps sp = letter(dir);
    sp.marginTop = sp.marginBottom = sp.marginLeft = sp.marginRight = 72;
    sp.header = 36;
    sp.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(para10("head"))});
    d.lastSection = sp;
    return d;
}

TEST(VerticalPages, AVerticalSectionIsLaidOutTurnedInPrintAndUprightOnScreen) {
    doc::Document d = vertical_doc(TextDirection::down);
    for (ViewMode mode : {ViewMode::print, ViewMode::web}) {
        SCOPED_TRACE(int(mode));
        LayoutCache cache;
        LayoutOptions o;
        o.mode = mode;
        o.width = 612;
        DocLayout laid = layout(d, cache, o);
        ASSERT_FALSE(laid.pages.empty());
        const Page& pg = laid.pages[0];
        std::size_t down = 0, flat = 0;
        float rightmost = 0;
        for (const auto& it : pg.items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story.body) {
                (l->turn == TextDirection::down ? down : flat)++;
                if (l->turn == TextDirection::down) rightmost = std::max(rightmost, l->x);
            }
        if (mode == ViewMode::print) {
            EXPECT_GT(down, 0u);
            EXPECT_EQ(flat, 0u);
            EXPECT_EQ(pg.w, 612);
            EXPECT_EQ(pg.h, 792);
            EXPECT_NEAR(rightmost, 612 - 72, 0.01f) << "the first line at the right margin";
            ASSERT_FALSE(pg.header_items.empty());
            for (const auto& it : pg.header_items) {
                const auto* l = it.get<placed::Lines>();
                EXPECT_TRUE(!l || l->turn == TextDirection::horizontal);
            }
        } else {
            EXPECT_EQ(down, 0u);
            EXPECT_GT(flat, 0u);
        }
    }
}

// A vertical section that starts continuously after a horizontal one needs a page of its own
// where pages are turned (print), but joins the page in every screen view, read included: there
// text direction does not separate sections.
TEST(VerticalPages, AContinuousVerticalSectionJoinsThePageOnlyInScreenViews) {
    doc::Document d;
    auto first = para10("upright words");
    first.section = letter(TextDirection::horizontal);
    d.body = {doc::para_block(std::move(first)), doc::para_block(para10("turned words"))};
    d.lastSection = letter(TextDirection::down);
    d.lastSection.start = doc::section::SectionStart::continuous;
    struct Case {
        ViewMode mode;
        std::size_t pages;
    };
    for (const Case& c : {Case{ViewMode::print, 2}, Case{ViewMode::read, 1}, Case{ViewMode::web, 1}}) {
        SCOPED_TRACE(int(c.mode));
        LayoutCache cache;
        LayoutOptions o;
        o.mode = c.mode;
        o.width = 612;
        o.height = 792;
        DocLayout laid = layout(d, cache, o);
        EXPECT_EQ(laid.pages.size(), c.pages);
    }
}

// In read view a vertical section is laid out in its unturned screen geometry, whose top is
// measured with the section's default header as on paper.
TEST(VerticalPages, TheReadViewsTurnedTopLeavesRoomForTheHeader) {
    // The highest turned line: its top is the unturned geometry's left margin, the upright top.
    auto text_top = [](const doc::Document& d) {
        LayoutCache cache;
        LayoutOptions o;
        o.mode = ViewMode::read;
        o.width = 612;
        o.height = 792;
        DocLayout laid = layout(d, cache, o);
        float top = 1e9f;
        if (!laid.pages.empty())
            for (const auto& it : laid.pages[0].items)
                if (const auto* l = it.get<placed::Lines>(); l && l->story.body && l->turn == TextDirection::down)
                    top = std::min(top, l->y);
        return top;
    };
    doc::Document with = vertical_doc(TextDirection::down);
    doc::Document without = with;
    without.lastSection.headers.default_.reset();
    const float bare = text_top(without);
    ASSERT_LT(bare, 1e9f) << "the text turned";
    EXPECT_NEAR(bare, 18, 0.01f) << "the screen page's own margin";
    EXPECT_GT(text_top(with), bare + 20) << "below the header, 36 pt down and a line high";
}

TEST(VerticalPages, CaretHitAndSelectionFollowTheTurnedLines) {
    for (TextDirection dir : {TextDirection::down, TextDirection::up}) {
        SCOPED_TRACE(int(dir));
        doc::Document d = vertical_doc(dir);
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        ASSERT_FALSE(laid.pages.empty());
        const Page& pg = laid.pages[0];
        for (std::uint32_t off : {0u, 5u, 60u, 700u}) {
            SCOPED_TRACE(off);
            doc::Pos pos{doc::StoryRef::Body(), doc::Path::top(0), off};
            auto c = hit::caret_on(laid, pos, 0);
            ASSERT_TRUE(c);
            ASSERT_EQ(c->page, 0u);
            EXPECT_EQ(c->height, 0) << "a caret across turned text lies flat";
            EXPECT_GT(c->width, 4);
            EXPECT_TRUE(c->x >= pg.body.x - 0.5f && c->x + c->width <= pg.body.x + pg.body.w + 0.5f);
            EXPECT_TRUE(c->y >= pg.body.y - 0.5f && c->y <= pg.body.y + pg.body.h + 0.5f);
            // A click on the caret's bar finds the caret's position again.
            auto back = hit::hit(laid, 0, doc::StoryRef::Body(), c->x + c->width / 2, c->y);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->off, off);
            EXPECT_EQ(hit::story_at(laid, 0, c->x + c->width / 2, c->y), doc::StoryRef::Body());
        }
        // A selection across lines covers the turned lines with rectangles standing upright.
        doc::Pos a{doc::StoryRef::Body(), doc::Path::top(0), 0}, b{doc::StoryRef::Body(), doc::Path::top(0), 900};
        auto rects = hit::selection_rects(laid, d, a, b, 0);
        ASSERT_GE(rects.size(), 2u);
        for (const auto& [page, r] : rects) {
            EXPECT_EQ(page, 0u);
            EXPECT_GT(r.h, r.w) << "turned lines give tall rectangles";
            EXPECT_TRUE(r.x >= pg.body.x - 0.5f && r.x + r.w <= pg.body.x + pg.body.w + 0.5f);
        }
    }
}

}  // namespace
}  // namespace quirewell::layout::test
