// The outline view: levels and hidden blocks, indents by depth, symbols, first lines only,
// list numbers of hidden paragraphs and paragraphs shown without formatting.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/styles/numbering.hpp"
#include "layout/outline/outline.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::Document;
using doc::para::Paragraph;

Paragraph heading(int level, std::string_view text) {
    auto p = flat10(text);
    p.props.mut().outlineLevel = std::uint8_t(level - 1);
    return p;
}

// H1, H2, H3, body, H2, body.
Document sample() {
    Document d;
    d.body = {doc::para_block(heading(1, "One")),   doc::para_block(heading(2, "Two")),
              doc::para_block(heading(3, "Three")), doc::para_block(flat10("text under three")),
              doc::para_block(heading(2, "Again")), doc::para_block(flat10("text under again"))};
    return d;
}

DocLayout lay(const Document& d, OutlineView view, float width = 600) {
    LayoutCache cache;
    LayoutOptions o;
    o.mode = ViewMode::outline;
    o.width = width;
    o.outline = std::move(view);
    return layout(d, cache, o);
}

// The shown pieces of the body in order: (block, x, y, lines shown).
struct Shown {
    std::uint32_t block;
    float x, y;
    std::size_t lines;
};
std::vector<Shown> shown(const DocLayout& laid) {
    std::vector<Shown> out;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story.body && l->path.ix.size() == 1)
            out.push_back({l->path.ix[0], l->x, l->y, l->l1 - l->l0});
    return out;
}

TEST(OutlineView, CollapsedHeadingsAndTheShownLevelHideBlocks) {
    Document d = sample();
    auto lv = outline::levels(d.body, d);
    EXPECT_EQ(lv, (std::vector<std::uint8_t>{1, 2, 3, 10, 2, 10}));
    struct Case {
        std::set<std::size_t> collapsed;
        std::uint8_t level;
        std::vector<bool> hidden;
    };
    const Case cases[] = {
        {{}, 0, {false, false, false, false, false, false}},
        {{}, 12, {false, false, false, false, false, false}},
        {{}, 1, {false, true, true, true, true, true}},
        {{}, 2, {false, false, true, true, false, true}},
        {{1}, 0, {false, false, true, true, false, false}},
        {{3, 5, 40}, 0, {false, false, false, false, false, false}},  // body text collapses nothing
        {{2}, 2, {false, false, true, true, false, true}},            // hidden by the level: no collapse
        {{0, 1}, 0, {false, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        OutlineView v;
        v.collapsed = c.collapsed;
        v.show_level = c.level;
        EXPECT_EQ(outline::hidden(lv, v), c.hidden) << "level " << int(c.level);
    }
}

TEST(OutlineView, ParagraphsAreIndentedByTheirDepthWithTheirSymbols) {
    Document d = sample();
    d.body.insert(d.body.begin(), doc::para_block(flat10("before any heading")));
    OutlineView v;
    v.collapsed = {2};  // the first level-2 heading
    DocLayout laid = lay(d, v);
    auto s = shown(laid);
    ASSERT_EQ(s.size(), 5u);
    float x0 = s[0].x - 16;
    const std::pair<std::uint32_t, float> expected[] = {{0, 0}, {1, 0}, {2, 21.6f}, {5, 21.6f}, {6, 43.2f}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s[i].block, expected[i].first);
        EXPECT_NEAR(s[i].x, x0 + 16 + expected[i].second, 0.01f) << "block " << s[i].block;
        if (i > 0) {
            EXPECT_GT(s[i].y, s[i - 1].y);
        }
    }

    // Symbols: dots for body text; a minus for the heading; a plus for headings with
    // children; the wavy line only under the collapsed one.
    std::size_t dots = 0, discs = 0, bars = 0, waves = 0;
    for (const auto& it : laid.pages[0].items) {
        if (const auto* sh = it.get<placed::Shape>(); sh && sh->kind == doc::para::ShapeKind::ellipse) {
            (sh->rect.w < 5 ? dots : discs)++;
        }
        if (const auto* r = it.get<placed::Rule>()) {
            if (r->border.style == doc::props::BorderStyle::wave)
                ++waves;
            else if (r->x0 == r->x1)
                ++bars;
        }
    }
    EXPECT_EQ(dots, 2u);
    EXPECT_EQ(discs, 3u);
    EXPECT_EQ(bars, 3u) << "every heading here has something under it";
    EXPECT_EQ(waves, 1u);
}

TEST(OutlineView, FirstLineOnlyShowsOneLineOfBodyTextAndAllOfHeadings) {
    Document d;
    std::string long_text;
    for (int i = 0; i < 200; ++i) long_text += "word ";
    auto h = heading(1, long_text);
    auto p = flat10(long_text);
    p.props.mut().spaceAfter = 6;
    d.body = {doc::para_block(h), doc::para_block(p), doc::para_block(flat10("next"))};
    OutlineView v;
    v.first_line_only = true;
    DocLayout laid = lay(d, v);
    auto s = shown(laid);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_GT(s[0].lines, 1u);
    EXPECT_EQ(s[1].lines, 1u);
    EXPECT_NEAR(s[2].y, s[1].y + 10 + 6, 0.01f) << "right below the one line and the space after";
}

TEST(OutlineView, HiddenListParagraphsKeepTheirNumbersAndPlainTextKeepsItsLabel) {
    Document d;
    doc::numbering::Level lv;
    lv.text = "%1.";
    std::uint32_t list = *d.numbering.try_add_levels({lv}, std::nullopt);
    auto numbered = [&](Paragraph p) {
        p.props.mut().numbering = doc::props::NumRef{list, 0};
        return p;
    };
    auto big = heading(1, "Big");
    big.runs[0].props.mut().size = 30;
    big.mark.mut().size = 30;
    d.body = {doc::para_block(numbered(heading(1, "First"))), doc::para_block(numbered(flat10("hidden item"))),
              doc::para_block(numbered(big))};
    OutlineView v;
    v.show_level = 1;
    v.hide_formatting = true;
    DocLayout laid = lay(d, v);
    auto s = shown(laid);
    ASSERT_EQ(s.size(), 2u);
    const placed::Lines* last = nullptr;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->path.ix == std::vector<std::uint32_t>{2}) last = l;
    ASSERT_TRUE(last && last->para->label);
    EXPECT_EQ(last->para->label->text, "3.") << "the hidden paragraph took number 2";
    EXPECT_LT(last->para->lines[0].height, 20) << "shown without its 30 pt size";
}

// In a narrow window deep paragraphs keep 72 pt of text width, however far their indent and
// symbol gutter reach past the column.
TEST(OutlineView, ANarrowWindowKeepsSeventyTwoPointsOfText) {
    Document d;
    d.body = {doc::para_block(heading(9, "Deep")), doc::para_block(flat10("word word word word word word"))};
    DocLayout laid = lay(d, OutlineView{}, 144);
    auto s = shown(laid);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[1].x - s[0].x, 21.6f, 0.01f) << "body text one level below the level-9 heading";
    const placed::Lines* body = nullptr;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->path.ix == std::vector<std::uint32_t>{1}) body = l;
    ASSERT_TRUE(body);
    // Four 5 pt letters and a space a word: three words to a 72 pt line.
    ASSERT_EQ(body->para->lines.size(), 2u);
    for (const auto& ln : body->para->lines) EXPECT_LE(ln.right, 72.01f);
}

// Floating objects of an outline paragraph: those behind the text go under everything on the
// page, the headings placed before them included; the others follow the paragraph's lines.
TEST(OutlineView, ObjectsBehindTheTextGoUnderEverythingOnThePage) {
    namespace obj = doc::para::obj;
    auto floating = [](doc::para::Wrap wrap, float y) {
        obj::Image im;
        im.w = im.h = 20;
        im.float_.wrap = wrap;
        im.float_.hRel = doc::para::Anchor::page;
        im.float_.vRel = doc::para::Anchor::page;
        im.float_.x = 200;
        im.float_.y = y;
        return doc::para::InlineObject(im);
    };
    auto p = flat10("text with pictures");
    ASSERT_TRUE(p.insert_object(4, floating(doc::para::Wrap::inFrontOfText, 40), size10()));
    ASSERT_TRUE(p.insert_object(0, floating(doc::para::Wrap::behindText, 20), size10()));
    Document d;
    d.body = {doc::para_block(heading(1, "Head")), doc::para_block(std::move(p))};
    DocLayout laid = lay(d, OutlineView{});
    // The pictures as drawn, told apart by their height on the page.
    const auto& items = laid.pages.at(0).items;
    std::optional<std::size_t> behind, front, head, body;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (const auto* im = items[i].get<placed::Image>()) {
            (im->rect.y < 30 ? behind : front) = i;
        } else if (const auto* l = items[i].get<placed::Lines>(); l && l->story.body) {
            (l->path.ix == std::vector<std::uint32_t>{0} ? head : body) = i;
        }
    }
    ASSERT_TRUE(behind && front && head && body);
    EXPECT_EQ(*behind, 0u) << "under the heading placed before it";
    EXPECT_LT(*head, *body);
    EXPECT_GT(*front, *body) << "in front: after the paragraph's lines";
}

}  // namespace
}  // namespace quirewell::layout::test
