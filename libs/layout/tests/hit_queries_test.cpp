// Queries of a finished layout: caret and line geometry, moves between lines and pages,
// selection rectangles, the selection bar, header and footer zones, the text under a point and
// the geometry of objects found on a page.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/model/block.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::Document;
using doc::Pos;
using doc::para::Paragraph;

Pos at(std::uint32_t block, std::uint64_t off) { return Pos::body(block, off); }

std::string many_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + std::string("row ") + std::to_string(i);
    return s;
}

// A header "Head" over the pages of one paragraph of 200 lines: its id.
std::uint32_t paged_with_header(Document& d) {
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(flat10("Head"))});
    d.lastSection.headers.default_ = h;
    d.body = {doc::para_block(flat10(many_lines(200)))};
    return h;
}

TEST(HitQueries, HeaderCaretsFollowTheHintPage) {
    Document d;
    const std::uint32_t h = paged_with_header(d);
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_GE(laid.pages.size(), 3u);
    Pos in_header{doc::StoryRef::Part(h), doc::Path::top(0), 2};
    auto on_second = hit::caret_on(laid, in_header, 1);
    ASSERT_TRUE(on_second);
    EXPECT_EQ(on_second->page, 1u);
    EXPECT_EQ(on_second->width, 0);
    EXPECT_GE(on_second->height, 4);
    auto past = hit::caret_on(laid, in_header, 99);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->page, 0u) << "a hint past the last page: the first page that shows it";
    EXPECT_FALSE(hit::caret_on(laid, Pos{doc::StoryRef::Part(h), doc::Path::top(5), 0}, 0));
}

TEST(HitQueries, LineBoundsEndBeforeAManualBreakAndSpansReachTheNextLine) {
    Document d;
    d.body = {doc::para_block(flat10("alpha\nbeta"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    auto bounds = hit::line_bounds(laid, at(0, 2), 0);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->first.off, 0u);
    EXPECT_EQ(bounds->second.off, 5u) << "before the break character";
    auto span = hit::line_span(laid, at(0, 2), 0);
    ASSERT_TRUE(span);
    EXPECT_EQ(std::get<1>(*span).off, 6u) << "the next line's start";
    EXPECT_FALSE(std::get<2>(*span));
    // An offset at the next line's start belongs to the next line.
    auto second = hit::line_bounds(laid, at(0, 6), 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first.off, 6u);
    EXPECT_EQ(second->second.off, 10u);
    auto last = hit::line_span(laid, at(0, 10), 0);
    ASSERT_TRUE(last);
    EXPECT_TRUE(std::get<2>(*last));
    // Visual steps stop at the line's edge instead of going to another line.
    auto edge = hit::visual_step(laid, at(0, 0), true, 0);
    ASSERT_TRUE(std::holds_alternative<hit::LineEdge>(edge));
    EXPECT_EQ(std::get<hit::LineEdge>(edge).start, 0u);
    EXPECT_FALSE(std::get<hit::LineEdge>(edge).last);
    auto step = hit::visual_step(laid, at(0, 0), false, 0);
    ASSERT_TRUE(std::holds_alternative<Pos>(step));
    EXPECT_EQ(std::get<Pos>(step).off, 1u);
}

// A paragraph of 200 lines over several pages: each line is found among the 200 by its offsets.
TEST(HitQueries, EachOfManyLinesIsFoundByItsOffsets) {
    const std::string text = many_lines(200);
    Document d;
    d.body = {doc::para_block(flat10(text))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_GE(laid.pages.size(), 3u);
    for (int row : {0, 1, 57, 150, 198}) {
        const std::size_t start = text.find("row " + std::to_string(row) + "\n");
        SCOPED_TRACE(row);
        auto bounds = hit::line_bounds(laid, at(0, start + 2), 0);
        ASSERT_TRUE(bounds);
        EXPECT_EQ(bounds->first.off, start);
        EXPECT_EQ(bounds->second.off, start + 4 + std::to_string(row).size()) << "before the break";
    }
}

TEST(HitQueries, ZonesAroundTheBodyAndMovesAcrossPages) {
    Document d;
    const std::uint32_t h = paged_with_header(d);
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_GE(laid.pages.size(), 2u);
    const Rect body = laid.pages[0].body;
    EXPECT_FALSE(hit::header_footer_zone(laid, 0, body.y)) << "the body's top edge is in neither zone";
    auto above = hit::header_footer_zone(laid, 0, body.y - 1);
    ASSERT_TRUE(above);
    EXPECT_TRUE(above->second);
    EXPECT_EQ(above->first, doc::StoryRef::Part(h));
    auto below = hit::header_footer_zone(laid, 0, body.y + body.h + 1);
    ASSERT_TRUE(below);
    EXPECT_FALSE(below->second);
    EXPECT_FALSE(below->first) << "no footer";
    EXPECT_FALSE(hit::header_footer_zone(laid, 9, body.y - 1));
    EXPECT_FALSE(hit::header_footer_zone(laid, 0, NAN));

    // Down from the last line of page 0 goes to the top line of page 1 at the goal x; up from
    // the first line of the document goes nowhere.
    const placed::Lines* piece = nullptr;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>()) piece = l;
    ASSERT_TRUE(piece);
    const auto& first_piece = *piece;
    const std::size_t last_line = first_piece.l1 - 1;
    Pos end_of_page = at(0, first_piece.para->lines[last_line].start);
    auto down = hit::vertical(laid, end_of_page, false, 1, 0, 0);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->first.off, first_piece.para->lines[last_line + 1].start);
    auto caret = hit::caret_on(laid, down->first, 0);
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->page, 1u);
    EXPECT_FALSE(hit::vertical(laid, at(0, 0), false, -1, 0, 0));
    // The body line at a height of a page.
    auto line = hit::body_line_at(laid, 1, laid.pages[1].body.y + 1);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->off, down->first.off);
}

// Up and down between the rows of a table whose second cell is taller than the first: the caret
// goes to the cell above or below that covers its x, not to the nearer last line of the tall
// neighbour, and from there on to the paragraphs around the table.
TEST(HitQueries, VerticalMovesKeepToTheColumnOfATable) {
    Document d;
    doc::table::Table t(2, 2, 300);
    t.rows[0].cells[0].blocks = {doc::para_block(flat10("short"))};
    t.rows[0].cells[1].blocks = {doc::para_block(flat10("tall\ntall\ntall\ntall"))};
    t.rows[1].cells[0].blocks = {doc::para_block(flat10("below"))};
    t.rows[1].cells[1].blocks = {doc::para_block(flat10("right"))};
    d.body = {doc::para_block(flat10("before")), doc::SharedBlock(doc::Block(std::move(t))),
              doc::para_block(flat10("after"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    const doc::Path short_cell{1, 0, 0, 0}, tall_cell{1, 0, 1, 0}, below_cell{1, 1, 0, 0}, right_cell{1, 1, 1, 0};
    const Pos in_below{doc::StoryRef::Body(), below_cell, 2};
    struct Case {
        const char* what;
        Pos from;
        std::int32_t dir;
        doc::Path to;
    };
    const Case cases[] = {
        {"up from the second row's first cell", in_below, -1, short_cell},
        {"down from the first row's first cell", {doc::StoryRef::Body(), short_cell, 2}, 1, below_cell},
        {"down from the tall cell's last line", {doc::StoryRef::Body(), tall_cell, 17}, 1, right_cell},
        {"up from the first row", {doc::StoryRef::Body(), short_cell, 2}, -1, doc::Path::top(0)},
        {"down from the last row", in_below, 1, doc::Path::top(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto moved = hit::vertical(laid, c.from, false, c.dir, 0, 0);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->first.path.text(), c.to.text());
        auto from = hit::caret_on(laid, c.from, 0);
        ASSERT_TRUE(from);
        EXPECT_EQ(moved->second, from->x) << "the goal x is the caret's";
    }
    // Up from the tall cell's last line stays in the tall cell, a line higher.
    auto up = hit::vertical(laid, Pos{doc::StoryRef::Body(), tall_cell, 17}, false, -1, 0, 0);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->first.path.text(), tall_cell.text());
    EXPECT_EQ(up->first.off, 12u);
}

// A caret is never shorter than 4 pt, even on a line squeezed to 2 pt.
TEST(HitQueries, ACaretOnAVeryLowLineIsStillVisible) {
    Document d;
    auto low = flat10("");
    low.props.mut().lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::exactly, 2};
    d.body = {doc::para_block(std::move(low)), doc::para_block(flat10("next"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    auto lines = hit::page_lines(laid.pages[0], doc::StoryRef::Body());
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_FLOAT_EQ(lines[0].bottom - lines[0].top, 2.0f);
    auto caret = hit::caret_on(laid, at(0, 0), 0);
    ASSERT_TRUE(caret);
    EXPECT_FLOAT_EQ(caret->height, 4.0f);
    EXPECT_FLOAT_EQ(caret->y, lines[0].top);
    EXPECT_EQ(caret->width, 0);
}

TEST(HitQueries, SelectionsMarkTheParagraphEndsTheyRunPast) {
    Document d;
    d.body = {doc::para_block(flat10("aaaa bbbb")), doc::para_block(flat10("")), doc::para_block(flat10("cccc dddd"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    auto rects = hit::selection_rects(laid, d, at(2, 2), at(0, 2), 0);
    auto lines = hit::page_lines(laid.pages[0], doc::StoryRef::Body());
    ASSERT_EQ(lines.size(), 3u);
    // What the rectangles cover on each line: the span and the end mark may come as one
    // rectangle or two.
    auto covered = [&](const std::vector<std::pair<std::size_t, Rect>>& rs, const hit::LineHit& l) {
        float lo = 1e9f, hi = -1e9f;
        for (const auto& [page, r] : rs)
            if (page == 0 && std::fabs(r.y - l.top) < 0.01f) {
                EXPECT_NEAR(r.h, l.bottom - l.top, 0.01);
                lo = std::min(lo, r.x);
                hi = std::max(hi, r.x + r.w);
            }
        return std::pair(lo, hi);
    };
    const float x = lines[0].x;
    // The first paragraph from offset 2 to its end ("aaaa bbbb" is 42.5 pt), then 5 pt more
    // for its end.
    EXPECT_EQ(covered(rects, lines[0]), std::pair(x + 10, x + 42.5f + 5));
    // The empty paragraph shows its 5 pt end alone.
    EXPECT_EQ(covered(rects, lines[1]), std::pair(x, x + 5));
    // The last paragraph up to offset 2 and no end.
    EXPECT_EQ(covered(rects, lines[2]), std::pair(x, x + 10));
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(flat10("Head"))});
    EXPECT_TRUE(hit::selection_rects(laid, d, at(0, 0), Pos{doc::StoryRef::Part(h), doc::Path::top(0), 1}, 0).empty())
        << "two stories";
    // An empty last paragraph of the selection shows nothing.
    auto to_empty = hit::selection_rects(laid, d, at(0, 9), at(1, 0), 0);
    EXPECT_EQ(covered(to_empty, lines[0]), std::pair(x + 42.5f, x + 42.5f + 5));
    for (const auto& [page, r] : to_empty) EXPECT_LT(r.y, lines[1].top);
}

TEST(HitQueries, TheSelectionBarSelectsBodyLinesOnly) {
    Document d;
    doc::table::Table t(1, 1, 300);
    t.rows[0].cells[0].blocks = {doc::para_block(flat10("in a cell"))};
    d.body = {doc::para_block(flat10("plain line")), doc::SharedBlock(doc::Block(std::move(t))),
              doc::para_block(flat10("after"))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    const Rect body = laid.pages[0].body;
    auto lines = hit::page_lines(laid.pages[0], doc::StoryRef::Body());
    ASSERT_EQ(lines.size(), 3u);
    const float mid0 = (lines[0].top + lines[0].bottom) / 2, mid_cell = (lines[1].top + lines[1].bottom) / 2;
    auto bar = hit::selection_bar_at(laid, 0, body.x - 10, mid0);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->path, doc::Path::top(0));
    EXPECT_EQ(bar->off, 0u);
    EXPECT_FALSE(hit::selection_bar_at(laid, 0, body.x - 10, mid_cell)) << "beside a table cell";
    EXPECT_FALSE(hit::selection_bar_at(laid, 0, body.x - 10, body.y - 1)) << "above the body";
    EXPECT_FALSE(hit::selection_bar_at(laid, 0, body.x + 1, mid0)) << "in the text";
}

TEST(HitQueries, VerticalDistanceWeighsFourTimesHorizontal) {
    // A long line, 2 pt of space, a line narrowed by its indent: a point level with the narrow
    // line but 11 pt right of it scores 7 there and 8 on the long line 2 pt above.
    Document d;
    Paragraph first = flat10("a long first line of text");
    first.props.mut().spaceAfter = 2;
    Paragraph narrow = flat10("x");
    narrow.props.mut().indentRight = 400;
    d.body = {doc::para_block(std::move(first)), doc::para_block(std::move(narrow))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    auto lines = hit::page_lines(laid.pages[0], doc::StoryRef::Body());
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_NEAR(lines[1].top - lines[0].bottom, 2, 0.01);
    auto pos = hit::hit(laid, 0, doc::StoryRef::Body(), lines[1].right + 11, lines[1].top);
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->path, doc::Path::top(1));
    EXPECT_EQ(pos->off, 1u) << "past the end of its text";
    ASSERT_LT(lines[1].right + 13, lines[0].right);
    pos = hit::hit(laid, 0, doc::StoryRef::Body(), lines[1].right + 13, lines[1].top);
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->path, doc::Path::top(0)) << "9 against 8";
    EXPECT_FALSE(hit::hit(laid, 3, doc::StoryRef::Body(), 0, 0));
}

// An empty paragraph that ends a section before a continuous one takes no room, and the line
// after it stands over it: a click on that line lands in it, not in the hidden paragraph, and so
// does a move down from the line before. An empty paragraph that takes its room is hit, and
// moved into, where it stands.
TEST(HitQueries, AClickOrAMoveOntoTheLineOverAnEmptySectionEndIsThatLines) {
    for (const bool section_end : {true, false}) {
        SCOPED_TRACE(section_end);
        Document d;
        Paragraph end = flat10("");
        if (section_end) end.section = doc::section::SectionProps{};
        d.body = {doc::para_block(flat10("before")), doc::para_block(std::move(end)),
                  doc::para_block(flat10("after the break"))};
        d.lastSection.start = doc::section::SectionStart::continuous;
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        const auto empty = hit::caret_on(laid, at(1, 0), 0), after = hit::caret_on(laid, at(2, 0), 0);
        ASSERT_TRUE(empty && after);
        EXPECT_EQ(empty->y == after->y, section_end) << "the section's end takes no room";
        for (const float dx : {0.0f, 20.0f}) {
            const auto pos = hit::hit(laid, after->page, doc::StoryRef::Body(), after->x + dx, after->y + 2);
            ASSERT_TRUE(pos) << dx;
            EXPECT_EQ(pos->path, doc::Path::top(2)) << dx;
        }
        const auto on_empty = hit::hit(laid, empty->page, doc::StoryRef::Body(), empty->x, empty->y + 2);
        ASSERT_TRUE(on_empty);
        EXPECT_EQ(on_empty->path, doc::Path::top(section_end ? 2 : 1));
        const auto down = hit::vertical(laid, at(0, 2), false, 1, 0, 0);
        ASSERT_TRUE(down);
        EXPECT_EQ(down->first.path, doc::Path::top(section_end ? 2 : 1)) << "down from the line before";
        const auto up = hit::vertical(laid, at(2, 2), false, -1, 0, 0);
        ASSERT_TRUE(up);
        EXPECT_EQ(up->first.path, doc::Path::top(section_end ? 0 : 1)) << "up from the line";
    }
}

TEST(HitQueries, ObjectGeometryUndoesRotationAndFlips) {
    hit::ObjectHit o;
    o.rect = {100, 100, 100, 50};
    for (float deg : {90.0f, -90.0f}) {
        o.spin.deg = deg;
        Rect b = o.bounds();
        EXPECT_NEAR(b.w, 50, 0.01) << deg;
        EXPECT_NEAR(b.h, 100, 0.01) << deg;
        EXPECT_NEAR(b.x + b.w / 2, 150, 0.01) << deg;
        EXPECT_NEAR(b.y + b.h / 2, 125, 0.01) << deg;
    }
    o.spin = {};
    o.spin.flip_h = true;
    Point p = o.unspin({160, 125});
    EXPECT_NEAR(p.x, 140, 0.01);
    EXPECT_NEAR(p.y, 125, 0.01);
    Point c = o.unspin({150, 125});
    EXPECT_NEAR(c.x, 150, 0.01);
    o.spin = {};
    o.spin.deg = NAN;
    EXPECT_NEAR(o.bounds().w, 100, 0.01) << "an angle that is not finite counts as 0";
}

// The body piece a point is near: up to 40 pt beside a line's right end and 2 pt above or below
// the piece; outline symbols stand in the 16 pt left of a heading, at least 8 pt tall; a column
// selection stops at its limit.
TEST(HitQueries, TextNearAPieceOutlineSymbolsAndColumnLimits) {
    Document d;
    d.body = {doc::para_block(flat10("alpha")), doc::para_block(flat10(many_lines(10)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    const placed::Lines* first = nullptr;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* l = it.get<placed::Lines>(); l && l->path == doc::Path::top(0)) first = l;
    ASSERT_TRUE(first);
    const float right = first->x + first->para->lines[0].right;
    const Page& page = laid.pages[0];
    EXPECT_EQ(hit::text_at(page, 0, right + 30, first->y + 5), doc::StoryRef::Body());
    EXPECT_FALSE(hit::text_at(page, 0, right + 50, first->y + 5));
    EXPECT_EQ(hit::text_at(page, 0, first->x - 40, first->y - 2), doc::StoryRef::Body());
    EXPECT_FALSE(hit::text_at(page, 0, first->x - 40.5f, first->y + 5));
    EXPECT_FALSE(hit::text_at(page, 0, first->x, first->y - 2.5f));

    auto columns = hit::column_segments(laid, d, at(1, 0), at(1, d.body[1]->para()->text.size()), 0, 0, 1000, 3);
    EXPECT_EQ(columns.size(), 3u);
    EXPECT_EQ(hit::column_segments(laid, d, at(1, 0), at(1, 59), 0, 0, 1000, 100).size(), 10u);

    // A 5 pt heading over body text in outline view.
    Document o;
    doc::props::CharProps small;
    small.size = 5;
    auto head = doc::para::Paragraph::with_text("Head", small);
    head.mark = small;
    head.props.mut().outlineLevel = 0;
    head.props.mut().spaceBefore = 0;
    head.props.mut().spaceAfter = 0;
    head.props.mut().lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, 1};
    o.body = {doc::para_block(std::move(head)), doc::para_block(flat10("text"))};
    LayoutOptions view;
    view.mode = ViewMode::outline;
    view.width = 600;
    view.outline = OutlineView{};
    LayoutCache oc;
    DocLayout outlined = layout(o, oc, view);
    const placed::Lines* h = nullptr;
    for (const auto& it : outlined.pages.at(0).items)
        if (const auto* l = it.get<placed::Lines>(); l && l->path == doc::Path::top(0)) h = l;
    ASSERT_TRUE(h);
    ASSERT_LT(h->para->lines[0].height, 8);
    EXPECT_EQ(hit::outline_symbol_at(outlined, 0, h->x - 16, h->y + 1), std::optional<std::size_t>(0));
    EXPECT_FALSE(hit::outline_symbol_at(outlined, 0, h->x - 16.5f, h->y + 1));
    EXPECT_EQ(hit::outline_symbol_at(outlined, 0, h->x - 8, h->y + 7.5f), std::optional<std::size_t>(0))
        << "the zone is 8 pt tall";
    EXPECT_FALSE(hit::outline_symbol_at(outlined, 0, h->x - 8, h->y + 8.5f));
    EXPECT_FALSE(hit::outline_symbol_at(outlined, 1, h->x - 8, h->y + 1)) << "no such page";
}

// Objects under a point: a text box is grabbed by its border band (the margin on either side of
// its edge) and lets clicks inside through to its text, unless it is too small for that; an
// object behind the text is found only where no text lies over it; past the last page nothing.
TEST(HitQueries, ObjectsUnderAPointByTheirBorderAndBehindTheText) {
    namespace obj = doc::para::obj;
    Document d;
    auto at_page = [](float x, float y, doc::para::Wrap wrap) {
        doc::para::Float f;
        f.wrap = wrap;
        f.hRel = doc::para::Anchor::page;
        f.vRel = doc::para::Anchor::page;
        f.x = x;
        f.y = y;
        return f;
    };
    std::uint32_t big = d.add_part(doc::PartKind::textBox, {doc::para_block(flat10("boxed"))});
    std::uint32_t small = d.add_part(doc::PartKind::textBox, {doc::para_block(flat10("s"))});
    obj::Shape box;
    box.w = 100;
    box.h = 80;
    box.story = big;
    box.float_ = at_page(300, 300, doc::para::Wrap::inFrontOfText);
    obj::Shape tiny = box;
    tiny.w = tiny.h = 5;
    tiny.story = small;
    tiny.float_ = at_page(300, 500, doc::para::Wrap::inFrontOfText);
    obj::Image under_text, alone;
    under_text.w = under_text.h = 50;
    under_text.float_ = at_page(72, 72, doc::para::Wrap::behindText);
    alone = under_text;
    alone.float_ = at_page(100, 600, doc::para::Wrap::behindText);
    auto p = flat10("anchor text over a picture");
    for (doc::para::InlineObject o : {doc::para::InlineObject(box), doc::para::InlineObject(tiny),
                                      doc::para::InlineObject(under_text), doc::para::InlineObject(alone)})
        ASSERT_TRUE(p.insert_object(0, std::move(o), size10()));
    d.body = {doc::para_block(std::move(p))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    const float m = 2;
    auto found = [&](float x, float y) { return hit::object_at_in(laid, 0, doc::StoryRef::Body(), x, y, m); };
    // The big box at (300, 300, 100, 80).
    EXPECT_FALSE(found(350, 340)) << "its inside goes to its text";
    auto edge = found(301, 340);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->text_box, std::optional<std::uint32_t>(big));
    EXPECT_TRUE(found(298.5f, 340)) << "within the margin outside the edge";
    EXPECT_TRUE(found(400, 380)) << "its right and bottom edges";
    EXPECT_FALSE(found(297, 340));
    // The tiny box is grabbed anywhere.
    auto t = found(302.5f, 502.5f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text_box, std::optional<std::uint32_t>(small));
    // Behind the text: found where no text lies over it.
    EXPECT_TRUE(found(125, 625));
    EXPECT_FALSE(found(80, 76)) << "the text over the picture claims the point";
    EXPECT_FALSE(hit::object_at_in(laid, 1, doc::StoryRef::Body(), 125, 625, m)) << "no such page";
}

// The story under a point: a text box in front of the text wins over the body text under it,
// the body text over a box behind it; and the placed box that shows a story is the one drawn
// last, on the first page that shows it.
TEST(HitQueries, StoriesUnderAPointAndThePlacedBoxOfAStory) {
    namespace obj = doc::para::obj;
    auto at_page = [](float x, float y, doc::para::Wrap wrap) {
        doc::para::Float f;
        f.wrap = wrap;
        f.hRel = doc::para::Anchor::page;
        f.vRel = doc::para::Anchor::page;
        f.x = x;
        f.y = y;
        return f;
    };
    Document d;
    std::uint32_t front = d.add_part(doc::PartKind::textBox, {doc::para_block(flat10("front"))});
    std::uint32_t behind = d.add_part(doc::PartKind::textBox, {doc::para_block(flat10("behind"))});
    std::uint32_t head = d.add_part(doc::PartKind::textBox, {doc::para_block(flat10("chained"))});
    std::uint32_t tail = d.add_part(doc::PartKind::textBox, {});
    d.parts[head].body.next = tail;
    auto shape = [](std::uint32_t story, doc::para::Float f) {
        obj::Shape s;
        s.w = 100;
        s.h = 40;
        s.story = story;
        s.float_ = f;
        return doc::para::InlineObject(s);
    };
    // The body's lines run from y 72 across the text area (x 72..540, and 40 pt beside it); the
    // front box covers them at x 72..172, the box behind at x 500..600 reaches past them.
    auto p = flat10("a line of body text that runs on across the width of the page\nsecond line");
    for (auto o : {shape(front, at_page(72, 70, doc::para::Wrap::inFrontOfText)),
                   shape(behind, at_page(500, 70, doc::para::Wrap::behindText)),
                   shape(head, at_page(72, 400, doc::para::Wrap::inFrontOfText)),
                   shape(tail, at_page(300, 400, doc::para::Wrap::inFrontOfText))})
        ASSERT_TRUE(p.insert_object(0, std::move(o), size10()));
    d.body = {doc::para_block(std::move(p)), doc::para_block(flat10(many_lines(120)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_GE(laid.pages.size(), 2u);
    using doc::StoryRef;
    const std::optional<StoryRef> body = StoryRef::Body();
    EXPECT_EQ(hit::story_at(laid, 0, 100, 75), std::optional(StoryRef::Part(front))) << "in front of the text";
    EXPECT_EQ(hit::story_at(laid, 0, 172, 90), std::optional(StoryRef::Part(front))) << "on its right edge";
    EXPECT_EQ(hit::story_at(laid, 0, 520, 75), body) << "the text over the box behind it";
    EXPECT_EQ(hit::story_at(laid, 0, 595, 75), std::optional(StoryRef::Part(behind))) << "where no text lies";
    EXPECT_EQ(hit::story_at(laid, laid.pages.size(), 100, 75), std::nullopt) << "no such page";
    // Both boxes of the chain edit its first story; the lookup finds the one drawn later.
    std::optional<Rect> last;
    for (const auto& it : laid.pages[0].items)
        if (const auto* o = it.get<placed::Object>(); o && o->text_box == head) last = o->rect;
    ASSERT_TRUE(last);
    EXPECT_EQ(hit::story_at(laid, 0, 350, 420), std::optional(StoryRef::Part(head)));
    for (std::size_t hint : {std::size_t{0}, std::size_t{1}, laid.pages.size()}) {
        auto h = hit::text_box(laid, head, hint);
        ASSERT_TRUE(h) << hint;
        EXPECT_EQ(h->page, 0u);
        EXPECT_EQ(h->rect.x, last->x) << hint;
        EXPECT_EQ(h->rect.y, last->y) << hint;
    }
    EXPECT_FALSE(hit::text_box(laid, tail, 0)) << "the second box shows the chain's story, not its own";
    // The object anchored at a position: the front box stands at offset 9 (three placeholders
    // before it).
    auto o = hit::object(laid, at(0, 9), 1);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->page, 0u);
    EXPECT_EQ(o->text_box, std::optional<std::uint32_t>(front));
    EXPECT_NEAR(o->rect.x, 72, 0.01);
    EXPECT_FALSE(hit::object(laid, at(1, 0), 0)) << "no object there";
}

}  // namespace
}  // namespace quirewell::layout::test

namespace quirewell::layout::test {
namespace {

// A block selection gives one range per line from the line of the first position to the line
// of the last, cut at the two x bounds, and never more ranges than the caller's limit.
TEST(HitQueries, ColumnSegmentsCutEachLineAtTheTwoBounds) {
    Document d;
    d.body = {doc::para_block(flat10(many_lines(10)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    auto lines = hit::page_lines(laid.pages[0], doc::StoryRef::Body());
    ASSERT_EQ(lines.size(), 10u);
    const float x = lines[0].x;
    // "row k" starts at byte 6k; letters are 5 pt wide, so 5..15 pt covers "ow".
    auto segs = hit::column_segments(laid, d, at(0, 6 * 7 + 2), at(0, 6 * 2 + 4), 0, x + 15, x + 5, 100000);
    ASSERT_EQ(segs.size(), 6u) << "lines 2 to 7";
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const std::uint64_t line_start = 6 * (i + 2);
        EXPECT_EQ(segs[i].first, at(0, line_start + 1)) << i;
        EXPECT_EQ(segs[i].second, at(0, line_start + 3)) << i;
    }
    auto capped = hit::column_segments(laid, d, at(0, 0), at(0, 59), 0, x, x + 100, 3);
    ASSERT_EQ(capped.size(), 3u);
    EXPECT_EQ(capped[2].first, at(0, 12));
    EXPECT_TRUE(hit::column_segments(laid, d, at(0, 0), at(0, 59), 0, x, std::nanf(""), 100000).empty());
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(flat10("Head"))});
    EXPECT_TRUE(
        hit::column_segments(laid, d, at(0, 0), Pos{doc::StoryRef::Part(h), doc::Path::top(0), 1}, 0, x, x + 9, 10)
            .empty())
        << "two stories";
}

}  // namespace
}  // namespace quirewell::layout::test
