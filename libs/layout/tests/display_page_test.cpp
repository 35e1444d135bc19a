// Page display lists: header and footer before the body, the dimming of the part of the page
// not being edited, the change bars beside changed lines, and placed items as commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "layout/display/page.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::display {
namespace {

struct PageDisplay : ::testing::Test {
    test::RealFonts fonts;
    doc::Document d;
    LayoutCache cache;
    DocLayout laid;
    void lay() { laid = layout(d, cache, {}); }
    // The body becomes one paragraph holding a 200 × 100 text box whose shape bends the text of
    // `story` into an upward arch, laid out.
    void lay_arched_box(std::uint32_t story) {
        doc::para::obj::Shape shape;
        shape.w = 200;
        shape.h = 100;
        shape.story = story;
        shape.float_.wrap = doc::para::Wrap::square;
        doc::wordart::TextWarp warp;
        warp.preset = "textArchUp";
        shape.extra.warp = warp;
        auto p = test::para10("x");
        ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(shape), test::size10()));
        d.body = {doc::para_block(std::move(p))};
        lay();
    }
};

// Opacity of the first glyph run whose text is `text`, and its place in the list; -1 when none.
std::pair<float, int> run_of(const DrawList& l, const std::string& text) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (const auto* g = std::get_if<Glyphs>(&l[i]); g && g->text == text) return {g->opacity, int(i)};
    return {-1, -1};
}

TEST_F(PageDisplay, HeaderFirstAndTheUneditedPartDimmed) {
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(test::para10("top"))});
    d.body = {doc::para_block(test::para10("body"))};
    lay();
    ASSERT_FALSE(laid.pages.empty());
    struct Case {
        bool dim_hf, dim_body;
        float header, body;
    } cases[] = {{false, false, 1, 1}, {true, false, 0.45f, 1}, {false, true, 1, 0.45f}, {true, true, 0.45f, 0.45f}};
    for (const auto& c : cases) {
        DisplayOptions o;
        o.dim_header_footer = c.dim_hf;
        o.dim_body = c.dim_body;
        auto list = page_display(d, laid.pages[0], o);
        auto [ho, hi] = run_of(list, "top");
        auto [bo, bi] = run_of(list, "body");
        ASSERT_GE(hi, 0);
        ASSERT_GE(bi, 0);
        EXPECT_LT(hi, bi) << "the body paints over the header";
        EXPECT_FLOAT_EQ(ho, c.header) << c.dim_hf << c.dim_body;
        EXPECT_FLOAT_EQ(bo, c.body) << c.dim_hf << c.dim_body;
    }
}

// The lines of a cell in a row of exact height that its text overflows are drawn inside one
// clip of the cell's rectangle each; the paragraph after the table is not clipped.
TEST_F(PageDisplay, TheTextOfAnOverflowingExactRowIsClippedToItsCell) {
    doc::table::Table t(1, 1, 200);
    t.props.mut().style.reset();
    t.rows[0].props.mut().height = 12.0f;
    t.rows[0].props.mut().heightRule = doc::props::HeightRule::exact;
    t.rows[0].cells[0].blocks = {doc::para_block(test::flat10("first")), doc::para_block(test::flat10("second")),
                                 doc::para_block(test::flat10("third"))};
    t.props.mut().cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    d.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(test::flat10("after"))};
    lay();
    ASSERT_FALSE(laid.pages.empty());
    const placed::Cell* cell = nullptr;
    for (const auto& it : laid.pages[0].items)
        if (const auto* c = it.get<placed::Cell>(); c && c->clip) cell = c;
    ASSERT_NE(cell, nullptr) << "the row clips its overflowing text";

    const auto list = page_display(d, laid.pages[0], {});
    EXPECT_GE(run_of(list, "after").second, 0) << "the paragraph after the table is drawn unclipped";
    std::vector<std::string> clipped;
    for (const auto& c : list) {
        const auto* clip = std::get_if<Clip>(&c);
        if (!clip) continue;
        EXPECT_EQ((std::array<float, 4>{clip->rect.x, clip->rect.y, clip->rect.w, clip->rect.h}),
                  (std::array<float, 4>{cell->rect.x, cell->rect.y, cell->rect.w, cell->rect.h}));
        for (const auto& inner : clip->items)
            if (const auto* g = std::get_if<Glyphs>(&inner)) clipped.push_back(g->text);
    }
    for (const char* text : {"first", "second", "third"}) {
        EXPECT_EQ(run_of(list, text).second, -1) << text << " is drawn outside the clip";
        EXPECT_NE(std::find(clipped.begin(), clipped.end(), text), clipped.end()) << text << " is not in a clip";
    }
}

// A field shows its result in its run's own style: a reference's `\h` switch adds no link to
// the result, while a result inside a hyperlink run keeps the run's link.
TEST_F(PageDisplay, AReferenceFieldShowsItsResultInItsRunsStyle) {
    const struct {
        const char* instr;
        std::optional<std::string> run_link;
    } cases[] = {
        {"PAGEREF _Toc123 \\h", std::nullopt},
        {"REF figure1 \\h", std::nullopt},
        {"PAGEREF _Toc123", std::nullopt},
        {"PAGEREF _Toc123 \\h", "#_Toc123"},
    };
    for (const auto& c : cases) {
        auto p = test::para10("Introduction\t");
        doc::para::obj::Field f;
        f.instr = c.instr;
        f.result = "7";
        doc::props::CharProps run = test::size10();
        run.link = c.run_link;
        ASSERT_TRUE(p.insert_object(p.text.size(), f, run));
        d.body = {doc::para_block(std::move(p))};
        lay();
        ASSERT_FALSE(laid.pages.empty());
        // Runs of one style are drawn together: the result is the end of the run that shows it.
        std::optional<std::string> field_link_drawn, text_link;
        bool drawn = false;
        for (const auto& cmd : page_display(d, laid.pages[0], {}))
            if (const auto* g = std::get_if<Glyphs>(&cmd)) {
                if (g->text.ends_with("7")) drawn = true, field_link_drawn = g->link;
                if (g->text.starts_with("Introduction")) text_link = g->link;
            }
        EXPECT_TRUE(drawn) << c.instr;
        EXPECT_EQ(field_link_drawn, c.run_link) << c.instr;
        EXPECT_FALSE(text_link) << "the text before the field is no link";
    }
}

TEST_F(PageDisplay, ChangeBarsBesideChangedLines) {
    auto inserted = test::para10("new");
    inserted.mark.mut().ins = 0;
    d.body = {doc::para_block(test::para10("old")), doc::para_block(std::move(inserted))};
    lay();
    ASSERT_FALSE(laid.pages.empty());
    const Page& page = laid.pages[0];
    const float left = page.body.x - 9, right = page.body.x + page.body.w + 9;
    struct Case {
        ChangeBar side;
        bool mirror;
        std::uint32_t number;
        float x;  // NaN: no bar
    } cases[] = {
        {ChangeBar::outside, true, 3, right}, {ChangeBar::outside, true, 4, left}, {ChangeBar::outside, false, 3, left},
        {ChangeBar::right, false, 2, right},  {ChangeBar::left, true, 3, left},    {ChangeBar::none, true, 3, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.side) * 100 + c.mirror * 10 + int(c.number));
        d.settings.mirrorMargins = c.mirror;
        Page numbered = page;
        numbered.number = c.number;
        DisplayOptions o;
        o.markup = true;
        o.markup_options.changedLines = c.side;
        auto list = page_display(d, numbered, o);
        std::vector<const Line*> bars;
        for (const auto& cmd : list)
            if (const auto* l = std::get_if<Line>(&cmd); l && l->x0 == l->x1 && l->width == 0.75f) bars.push_back(l);
        if (std::isnan(c.x)) {
            EXPECT_TRUE(bars.empty());
            continue;
        }
        // One bar, beside the inserted paragraph's only line (its mark is inserted), in grey.
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_FLOAT_EQ(bars[0]->x0, c.x);
        EXPECT_EQ(bars[0]->color, (doc::props::Rgb{80, 80, 80}));
        EXPECT_GT(bars[0]->y0, page.body.y + 5) << "not beside the first paragraph";
        EXPECT_GT(bars[0]->y1, bars[0]->y0);
    }
    // Markup hidden: no bars.
    DisplayOptions hidden;
    auto list = page_display(d, page, hidden);
    for (const auto& cmd : list) {
        if (const auto* l = std::get_if<Line>(&cmd)) {
            EXPECT_FALSE(l->x0 == l->x1 && l->width == 0.75f);
        }
    }
}

// Change bars come from the marked text and paragraph marks alone: a row that is itself marked
// inserted or deleted, with cells that hold no marked text, gets no bars, nor do the rows
// around it, nor a table nested in a cell of the row.
TEST_F(PageDisplay, NoChangeBarsBesideATrackedRowWithoutMarkedText) {
    struct Case {
        bool ins, del, nested;
    } cases[] = {{true, false, false}, {false, true, false}, {true, false, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ins * 100 + c.del * 10 + c.nested);
        doc::table::Table t(3, 2, 200);
        for (auto& row : t.rows)
            for (auto& cell : row.cells) cell.blocks = {doc::para_block(test::para10("cell"))};
        for (auto& cell : t.rows[1].cells) cell.blocks = {doc::para_block(test::para10(""))};
        if (c.nested) {
            doc::table::Table inner(1, 1, 80);
            inner.rows[0].cells[0].blocks = {doc::para_block(test::para10(""))};
            t.rows[1].cells[0].blocks = {doc::SharedBlock(doc::Block(std::move(inner))),
                                         doc::para_block(test::para10(""))};
        }
        if (c.ins) t.rows[1].props.mut().ins = 0;
        if (c.del) t.rows[1].props.mut().del = 0;
        d.body = {doc::para_block(test::para10("before")), doc::SharedBlock(doc::Block(std::move(t))),
                  doc::para_block(test::para10("after"))};
        lay();
        ASSERT_FALSE(laid.pages.empty());
        // The vertical extent of the middle row: the lines of the paragraphs in it.
        float top = INFINITY, bottom = -INFINITY;
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->path.ix.size() >= 4 && l->path.ix[1] == 1) {
                const auto& lines = l->para->lines;
                ASSERT_LT(l->l0, l->l1);
                top = std::min(top, l->y);
                bottom = std::max(bottom, l->y + lines[l->l1 - 1].top + lines[l->l1 - 1].height - lines[l->l0].top);
            }
        ASSERT_LT(top, bottom);
        DisplayOptions o;
        o.markup = true;
        std::size_t bars = 0;
        for (const auto& cmd : page_display(d, laid.pages[0], o))
            if (const auto* l = std::get_if<Line>(&cmd); l && l->x0 == l->x1 && l->width == 0.75f) {
                ++bars;
                EXPECT_FLOAT_EQ(l->x0, laid.pages[0].body.x - 9);
                EXPECT_GE(l->y0, top - 0.01f) << "beside a row that was not changed";
                EXPECT_LE(l->y1, bottom + 0.01f) << "beside a row that was not changed";
            }
        EXPECT_EQ(bars, 0u);
    }
}

// The preview of a text box whose shape bends its text shows the text bent, as the page does:
// outlines, and no plain glyph run of the bent text.
TEST_F(PageDisplay, ObjectPreviewOfAWarpedTextBoxBendsItsText) {
    std::uint32_t story = d.add_part(doc::PartKind::textBox, {doc::para_block(test::para10("ARCH"))});
    lay_arched_box(story);
    Rect box;
    for (const auto& it : laid.pages[0].items)
        if (const auto* o = it.get<placed::Object>(); o && o->text_box) box = o->rect;
    ASSERT_GT(box.w, 0);
    const auto* object = d.body[0]->para()->object_at(0);
    ASSERT_TRUE(object);
    auto preview = object_display(d, laid.pages[0], *object, box, story, {});
    std::size_t outlines = 0;
    for (const auto& c : preview) {
        outlines += std::holds_alternative<ZuvaArt>(c);
        if (const auto* g = std::get_if<Glyphs>(&c)) {
            EXPECT_NE(g->text, "ARCH") << "drawn straight";
        }
    }
    EXPECT_GT(outlines, 0u);
}

// A bent text box whose frame stands at a position that is not a number bends its text from 0
// rather than to nowhere.
TEST_F(PageDisplay, AWarpedTextBoxFrameNowhereBendsItsTextFromZero) {
    std::uint32_t story = d.add_part(doc::PartKind::textBox,
                                     {doc::para_block(test::para10("ARCH")), doc::para_block(test::para10("WIDE"))});
    lay_arched_box(story);
    ASSERT_FALSE(laid.pages.empty());
    const auto* object = d.body[0]->para()->object_at(0);
    ASSERT_TRUE(object);
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        float Rect::*member;
    };
    for (const Case& c : {Case{"x", &Rect::x}, Case{"y", &Rect::y}}) {
        std::vector<Placed> items(laid.pages[0].items.begin(), laid.pages[0].items.end());
        Rect box;
        for (auto& it : items)
            if (auto* o = it.get<placed::Object>(); o && o->text_box) {
                o->rect.*c.member = nan;
                box = o->rect;
            }
        Page page = laid.pages[0];
        page.items = std::move(items);
        std::size_t bent = 0;
        for (const auto& cmd : object_display(d, page, *object, box, story, {})) {
            const auto* z = std::get_if<ZuvaArt>(&cmd);
            if (!z) continue;
            ++bent;
            for (const auto& e : z->path)
                for (const auto& pt : e.p) EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y)) << c.name;
        }
        EXPECT_EQ(bent, 2u) << c.name;
    }
}

// Rules become lines at least 0.25 pt wide (1.5 pt when thick), black when the border has no
// colour, in the line style of the border; cell and object frames draw nothing.
TEST(ItemIn, RulesCellsAndObjects) {
    using B = doc::props::BorderStyle;
    const float nan = std::nanf("");
    struct Case {
        B style;
        float width;
        float line_width;
        LineStyle line;
    } cases[] = {{B::single, 0.1f, 0.25f, LineStyle::solid}, {B::thick, 1, 1.5f, LineStyle::solid},
                 {B::wave, 2, 2, LineStyle::wavy},           {B::dotDash, 1, 1, LineStyle::dashed},
                 {B::triple, 1, 1, LineStyle::double_},      {B::dotted, nan, 0.25f, LineStyle::dotted},
                 {B::none, 3, 3, LineStyle::solid}};
    doc::Document d;
    for (const auto& c : cases) {
        placed::Rule r{1, 2, 30, 2, {}};
        r.border.style = c.style;
        r.border.width = c.width;
        DrawList out;
        item_in(d, Placed(r), {}, {}, 0.5f, out);
        ASSERT_EQ(out.size(), 1u);
        const auto& l = std::get<Line>(out[0]);
        EXPECT_FLOAT_EQ(l.width, c.line_width) << int(c.style);
        EXPECT_EQ(l.style, c.line) << int(c.style);
        EXPECT_EQ(l.color, (Rgb{0, 0, 0}));
        EXPECT_FLOAT_EQ(l.opacity, 0.5f);
        EXPECT_FALSE(l.bg);
        EXPECT_EQ((std::array<float, 4>{l.x0, l.y0, l.x1, l.y1}), (std::array<float, 4>{1, 2, 30, 2}));
    }
    DrawList out;
    item_in(d, Placed(placed::Cell{}), {}, {}, 1, out);
    item_in(d, Placed(placed::Object{}), {}, {}, 1, out);
    EXPECT_TRUE(out.empty());
}

// A line turned a quarter clockwise stands its East Asian characters upright: each ideograph
// and the ideographic full stop is a group turned back by 270 degrees, Latin letters stay one
// run along the line; the full stop is moved into the upper right of its cell. Turned the other
// way nothing is stood up, and links go in both cases.
TEST_F(PageDisplay, UprightCharactersInTurnedLines) {
    doc::props::CharProps c;
    c.size = 10;
    c.font = "Noto Sans CJK JP";
    c.link = "https://example.com/";
    auto p = doc::para::Paragraph::with_text("\u4E00\u4E8CABC\u3002", c);
    d.body = {doc::para_block(p)};
    lay();
    const placed::Lines* found = nullptr;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>()) found = l;
    ASSERT_NE(found, nullptr);
    for (auto turn : {doc::props::TextDirection::down, doc::props::TextDirection::up}) {
        placed::Lines turned = *found;
        turned.turn = turn;
        turned.x = 100, turned.y = 50;
        DrawList out;
        item_in(d, Placed(turned), {}, {}, 1, out);
        ASSERT_EQ(out.size(), 1u);
        const auto* t = std::get_if<Turn>(&out[0]);
        ASSERT_NE(t, nullptr);
        std::vector<const Spun*> spun;
        std::vector<const Glyphs*> flat;
        for (const auto& cmd : t->items) {
            if (const auto* s = std::get_if<Spun>(&cmd)) spun.push_back(s);
            if (const auto* g = std::get_if<Glyphs>(&cmd)) flat.push_back(g);
        }
        for (const auto* g : flat) EXPECT_FALSE(g->link) << "links are not kept in turned lines";
        if (turn == doc::props::TextDirection::up) {
            EXPECT_EQ(t->turns, 2);
            EXPECT_TRUE(spun.empty());
            continue;
        }
        EXPECT_EQ(t->turns, 1);
        ASSERT_EQ(spun.size(), 3u) << "two ideographs and the full stop";
        std::string latin;
        for (const auto* g : flat) latin += g->text;
        EXPECT_EQ(latin, "ABC");
        for (const auto* s : spun) {
            EXPECT_FLOAT_EQ(s->spin.deg, 270);
            ASSERT_EQ(s->items.size(), 1u);
            const auto& g = std::get<Glyphs>(s->items[0]);
            ASSERT_EQ(g.glyphs.size(), 1u);
            EXPECT_FALSE(g.link);
        }
        const auto& stop = std::get<Glyphs>(spun[2]->items[0]);
        EXPECT_EQ(stop.text, "\u3002");
        // The last glyph's cell is one size wide: the centre lies half a size on from its own
        // origin and 0.38 of the size above it; the glyph itself moves 0.55 of the size right and up.
        EXPECT_NEAR(stop.glyphs[0].x, spun[2]->cx - 5 + 5.5f, 1e-3);
        EXPECT_NEAR(stop.glyphs[0].y, spun[2]->cy + 3.8f - 5.5f, 1e-3);
    }
}

}  // namespace
}  // namespace quirewell::layout::display
