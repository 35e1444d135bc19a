// Boxes that never break (cells, text boxes, headers, notes): blocks stacked top to bottom with
// their spacing, tables within the nesting limit, framed paragraphs that text flows around.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "layout/limits.hpp"
#include "layout/page/floats.hpp"
#include "layout/page/pass.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::para::Paragraph;

Paragraph spaced(std::string_view text, float before, float after) {
    auto p = flat10(text);
    p.props.mut().spaceBefore = before;
    p.props.mut().spaceAfter = after;
    return p;
}

struct Box : ::testing::Test {
    doc::Document d;
    LayoutCache cache;
    LayoutOptions options;

    Boxed lay(std::vector<Paragraph> paras, float width = 300, std::size_t depth = 0) {
        doc::Blocks blocks;
        for (auto& p : paras) blocks.push_back(doc::para_block(std::move(p)));
        return lay_blocks(blocks, width, depth);
    }
    Boxed lay_blocks(const doc::Blocks& blocks, float width = 300, std::size_t depth = 0) {
        Ctx ctx(d, cache, options);
        return layout_box(ctx, doc::StoryRef::Part(1), blocks, {}, width, depth);
    }
};

// The y of each paragraph's lines in the box.
std::vector<float> tops(const Boxed& b) {
    std::vector<float> out;
    for (const auto& it : b.items)
        if (const auto* l = it.get<placed::Lines>()) out.push_back(l->y);
    return out;
}

TEST_F(Box, SpaceBeforeAtTheTopAndBetweenParagraphs) {
    Boxed empty = lay({});
    EXPECT_TRUE(empty.items.empty());
    EXPECT_FLOAT_EQ(empty.height, 0);
    EXPECT_FLOAT_EQ(empty.float_bottom, 0);

    auto automatic = spaced("a", 12, 0);
    automatic.props.mut().spaceBeforeAuto = true;
    EXPECT_EQ(tops(lay({automatic})), std::vector<float>{0});
    EXPECT_EQ(tops(lay({spaced("a", 12, 0)})), std::vector<float>{12});
    EXPECT_EQ(tops(lay({spaced("a", -6, 0)})), std::vector<float>{0}) << "spacing is never negative";

    // Spacing collapses to the larger of the two unless summed.
    EXPECT_EQ(tops(lay({spaced("a", 0, 12), spaced("b", 8, 0)})), (std::vector<float>{0, 22}));
    d.settings.sumParagraphSpacing = true;
    EXPECT_EQ(tops(lay({spaced("a", 0, 12), spaced("b", 8, 0)})), (std::vector<float>{0, 30}));
    d.settings.sumParagraphSpacing = false;
    // Contextual spacing of one style takes both spaces away.
    auto a = spaced("a", 0, 10), b = spaced("b", 8, 0);
    a.props.mut().contextualSpacing = b.props.mut().contextualSpacing = true;
    EXPECT_EQ(tops(lay({a, b})), (std::vector<float>{0, 10}));

    // An automatic space after counts in the middle of the box, not at its end.
    auto last = spaced("a", 0, 14);
    last.props.mut().spaceAfterAuto = true;
    EXPECT_FLOAT_EQ(lay({last}).height, 10);
    EXPECT_FLOAT_EQ(lay({last, spaced("b", 0, 0)}).height, 34);
}

TEST_F(Box, TablesBeyondTheNestingLimitPlaceNothing) {
    doc::table::Table t(1, 1, 100);
    t.rows[0].cells[0].blocks = {doc::para_block(flat10("cell"))};
    doc::Blocks blocks{doc::SharedBlock(doc::Block(t))};
    // A box at depth d holds tables of level d + 1: sixteen levels are laid out, as the model
    // reaches.
    EXPECT_FALSE(lay_blocks(blocks, 300, limits::kTableDepth - 1).items.empty());
    Boxed deep = lay_blocks(blocks, 300, limits::kTableDepth);
    EXPECT_TRUE(deep.items.empty());
    EXPECT_FLOAT_EQ(deep.height, 0);
}

// A framed paragraph stands at its frame, takes its frame's width and no height in the box, and
// the next paragraph flows around it.
TEST_F(Box, FramedParagraphsStandAsideAndTextFlowsAroundThem) {
    auto framed = flat10("frame");
    doc::props::TextFrame fr;
    fr.w = 100;
    fr.hAnchor = "text";
    fr.vAnchor = "text";
    fr.wrap = "around";
    framed.props.mut().frame = fr;
    Boxed b = lay({framed, flat10("text beside the frame")});
    std::vector<const placed::Lines*> lines;
    for (const auto& it : b.items)
        if (const auto* l = it.get<placed::Lines>()) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0]->y, 0);
    EXPECT_FLOAT_EQ(lines[1]->y, 0) << "the frame takes no height";
    EXPECT_GE(lines[1]->para->lines[0].xs.front(), 100) << "the text starts right of the frame";
    EXPECT_FLOAT_EQ(b.float_bottom, 10);

    // A frame at least 20 high holding 50 pt of text is 50 high.
    auto tall = flat10("1\n2\n3\n4\n5");
    fr.h = 20;
    tall.props.mut().frame = fr;
    EXPECT_FLOAT_EQ(lay({tall}).float_bottom, 50);
    fr.hExact = true;
    tall.props.mut().frame = fr;
    cache = LayoutCache();  // the paragraph changed without a new change stamp
    EXPECT_FLOAT_EQ(lay({tall}).float_bottom, 20);

    // Only the width is held to 1,584 points: a frame 2,000 high, by its height or by its
    // text's, is that high.
    fr.h = 2000;
    tall.props.mut().frame = fr;
    cache = LayoutCache();
    EXPECT_FLOAT_EQ(lay({tall}).float_bottom, 2000);
    std::string lines200 = "1";
    for (int i = 0; i < 199; ++i) lines200 += "\n1";
    auto long_text = flat10(lines200);
    fr.h.reset();
    fr.hExact = false;
    long_text.props.mut().frame = fr;
    EXPECT_FLOAT_EQ(lay({long_text}).float_bottom, 2000);
}

// A floating table in a box with no page (a text box, a table cell) stands at its offset from
// where the box's flow reached it, takes no height, and the text after it flows beside it.
TEST_F(Box, FloatingTablesStandAtTheirOffsetAndTextFlowsAroundThem) {
    d.settings.compatMode = 15;
    doc::table::Table t(1, 1, 100);
    t.rows[0].cells[0].blocks = {doc::para_block(flat10("cell"))};
    doc::props::TableFloat fl;
    fl.hRel = doc::para::Anchor::column;
    fl.vRel = doc::para::Anchor::paragraph;
    fl.x = 50;
    fl.y = 20;
    t.props.mut().float_ = fl;
    std::string many;
    for (int n = 0; n < 60; ++n) many += "word ";
    auto blocks_with = [&](doc::table::Table table) {
        return doc::Blocks{doc::para_block(flat10("before")), doc::SharedBlock(doc::Block(std::move(table))),
                           doc::para_block(flat10(many))};
    };
    // The cells of the box's own tables (nested: false) or of the tables inside their cells.
    auto cell_rects = [](const Boxed& b, bool nested) {
        std::vector<Rect> out;
        for (const auto& it : b.items)
            if (const auto* c = it.get<placed::Cell>(); c && (c->table.ix.size() > 1) == nested) out.push_back(c->rect);
        return out;
    };

    Boxed b = lay_blocks(blocks_with(t));
    auto cells = cell_rects(b, false);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_FLOAT_EQ(cells[0].y, 10 + 20) << "the box's y below the first paragraph, plus the offset";
    EXPECT_NEAR(cells[0].x, 50, 0.5);
    std::vector<const placed::Lines*> lines;
    for (const auto& it : b.items)
        if (const auto* l = it.get<placed::Lines>(); l && l->path.ix.size() == 1) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[1]->y, 10) << "the table takes no room in the flow";
    const float bottom = cells[0].y + cells[0].h;
    int beside = 0;
    for (const auto& ln : lines[1]->para->lines) {
        float top = lines[1]->y + ln.top;
        if (ln.xs.empty() || top + ln.height <= cells[0].y || top >= bottom) continue;
        const bool left = ln.xs.back() <= cells[0].x + 0.5f, right = ln.xs.front() >= cells[0].x + cells[0].w - 0.5f;
        EXPECT_TRUE(left || right) << "text beside the table keeps off it: " << ln.xs.front() << ".." << ln.xs.back();
        if (right) ++beside;
    }
    EXPECT_GT(beside, 0) << "text flows on the table's right";
    EXPECT_NEAR(b.float_bottom, bottom, 0.5);

    // The same table in a cell of an outer table: placed at the cell's own y plus its offset.
    doc::table::Table outer(1, 1, 300);
    outer.rows[0].cells[0].blocks = blocks_with(t);
    Boxed nested = lay_blocks({doc::SharedBlock(doc::Block(std::move(outer)))});
    auto outer_cells = cell_rects(nested, false), inner_cells = cell_rects(nested, true);
    ASSERT_EQ(outer_cells.size(), 1u);
    ASSERT_EQ(inner_cells.size(), 1u);
    EXPECT_NEAR(inner_cells[0].y - outer_cells[0].y, 10 + 20, 1) << "the offset counts from the cell's flow";
    EXPECT_GE(outer_cells[0].h, inner_cells[0].y + inner_cells[0].h - outer_cells[0].y - 0.5)
        << "the cell grows to hold the table";
}

// A floating table placed against the page or its margin stands there when the box knows its
// page (a header), and where the box's flow reached it when it does not (a text box): its
// vertical offset and alignment need a page. The margin frame is at least 18 pt high.
TEST_F(Box, FloatingTablesAgainstThePageNeedTheBoxsPage) {
    d.settings.compatMode = 15;
    doc::section::SectionProps s;
    s.pageW = 612;
    s.pageH = 792;
    s.marginTop = 72;
    s.marginBottom = 72;
    const PageFrame page{&s, 90, 36, 1, false};
    using doc::para::Anchor;
    using doc::para::FloatAlign;
    struct Case {
        const char* what;
        Anchor vRel;
        std::optional<FloatAlign> align;
        float y;
        bool paged;
        float margin_bottom;
        float top;         // the cell's y in the box,
        bool less_height;  // less the table's height
    };
    const Case cases[] = {
        {"page, offset, no page", Anchor::page, std::nullopt, 100, false, 72, 10, false},
        {"margin, centred, no page", Anchor::margin, FloatAlign::center, 0, false, 72, 10, false},
        {"margin, at its end, no page", Anchor::margin, FloatAlign::end, 0, false, 72, 10, false},
        {"paragraph, offset, no page", Anchor::paragraph, std::nullopt, 20, false, 72, 30, false},
        {"page, offset", Anchor::page, std::nullopt, 100, true, 72, 100 - 36, false},
        {"margin, at its end", Anchor::margin, FloatAlign::end, 0, true, 72, 720 - 36, true},
        // 792 - 72 - 710 leaves 10 pt of margin frame: counted 18 high.
        {"margin, at the end of a low frame", Anchor::margin, FloatAlign::end, 0, true, 710, 72 + 18 - 36, true},
    };
    for (const auto& c : cases) {
        s.marginBottom = c.margin_bottom;
        doc::table::Table t(1, 1, 100);
        t.rows[0].cells[0].blocks = {doc::para_block(flat10("cell"))};
        doc::props::TableFloat fl;
        fl.hRel = doc::para::Anchor::column;
        fl.vRel = c.vRel;
        fl.vAlign = c.align;
        fl.y = c.y;
        t.props.mut().float_ = fl;
        doc::Blocks blocks{doc::para_block(flat10("before")), doc::SharedBlock(doc::Block(std::move(t)))};
        Ctx ctx(d, cache, options);
        Boxed b = layout_box(ctx, doc::StoryRef::Part(1), blocks, {}, 300, 0, nullptr, c.paged ? &page : nullptr);
        std::optional<Rect> cell;
        for (const auto& it : b.items)
            if (const auto* item = it.get<placed::Cell>()) cell = item->rect;
        ASSERT_TRUE(cell) << c.what;
        EXPECT_FLOAT_EQ(cell->y, c.top - (c.less_height ? cell->h : 0.0f)) << c.what;
    }
}

}  // namespace
}  // namespace quirewell::layout::test
