// Text boxes on pages: a box laid out alone clips its text unless it grows with it, and the
// boxes of a chain show their one story in chain order, each line once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace page_textbox_test {

using doc::Document;
using doc::para::InlineObject;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

// One paragraph of n lines ("line 0" ... "line n-1"), 10 pt each.
Paragraph lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    return flat10(s);
}

InlineObject box_shape(std::uint32_t story, float h, float w = 100) {
    obj::Shape s;
    s.w = w;
    s.h = h;
    s.story = story;
    s.float_.wrap = doc::para::Wrap::square;
    return InlineObject(s);
}

Paragraph anchor(InlineObject o) {
    Paragraph p = flat10("anchor");
    EXPECT_TRUE(p.insert_object(0, std::move(o), size10()));
    return p;
}

struct Shown {
    float y = 0;
    std::size_t l0 = 0, l1 = 0;
};

// The pieces of a story on the first page, top to bottom.
std::vector<Shown> shown(const DocLayout& laid, std::uint32_t story) {
    std::vector<Shown> out;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(story))
            out.push_back({l->y, l->l0, l->l1});
    std::sort(out.begin(), out.end(), [](const Shown& a, const Shown& b) { return a.y < b.y; });
    return out;
}

// The frame of the object showing a story.
std::optional<Rect> frame_of(const DocLayout& laid, std::size_t nth) {
    std::size_t n = 0;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* o = it.get<placed::Object>(); o && o->text_box && n++ == nth) return o->rect;
    return std::nullopt;
}

TEST(PageTextBoxes, ABoxAloneClipsItsTextUnlessItGrowsWithIt) {
    for (bool grows : {false, true}) {
        Document d;
        std::uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(8))});
        d.parts[box].body.autoFit = grows;
        d.body = {doc::para_block(anchor(box_shape(box, 3.6f * 2 + 45)))};
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        auto pieces = shown(laid, box);
        ASSERT_EQ(pieces.size(), 1u) << grows;
        EXPECT_EQ(pieces[0].l0, 0u);
        EXPECT_EQ(pieces[0].l1, grows ? 8u : 4u) << "4 lines of 10 pt fit 45 pt (half a point to spare)";
    }
}

TEST(PageTextBoxes, LinkedBoxesShowTheirStoryOnceInChainOrder) {
    Document d;
    std::uint32_t a = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(7))});
    std::uint32_t b = d.add_part(doc::PartKind::textBox, {});
    std::uint32_t c = d.add_part(doc::PartKind::textBox, {});
    d.parts[a].body.next = b;
    d.parts[b].body.next = c;
    // The boxes stand one below another: a and b hold 4 lines each, so c stays empty.
    d.body = {doc::para_block(anchor(box_shape(a, 3.6f * 2 + 45))), doc::para_block(flat10(std::string(8, '\n'))),
              doc::para_block(anchor(box_shape(b, 3.6f * 2 + 45))), doc::para_block(flat10(std::string(8, '\n'))),
              doc::para_block(anchor(box_shape(c, 3.6f * 2 + 45)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_FALSE(laid.pages.empty());
    auto fa = frame_of(laid, 0), fb = frame_of(laid, 1), fc = frame_of(laid, 2);
    ASSERT_TRUE(fa && fb && fc);
    ASSERT_LT(fa->y + fa->h, fb->y);
    // Every box edits the chain's first story.
    for (const auto& it : laid.pages[0].items)
        if (const auto* o = it.get<placed::Object>(); o && o->text_box) {
            EXPECT_EQ(*o->text_box, a);
        }
    auto pieces = shown(laid, a);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].l0, 0u);
    EXPECT_EQ(pieces[0].l1, 4u);
    EXPECT_NEAR(pieces[0].y, fa->y + 3.6f, 0.01);
    EXPECT_EQ(pieces[1].l0, 4u) << "the second box starts with the first line that did not fit";
    EXPECT_EQ(pieces[1].l1, 7u);
    EXPECT_NEAR(pieces[1].y, fb->y + 3.6f, 0.01) << "at the second box's inner top edge";
    EXPECT_TRUE(shown(laid, b).empty());
    EXPECT_TRUE(shown(laid, c).empty());
}

// Six words of 20 pt a line at the first box's inner width (85.6 pt, three words), eight at the
// second's (185.6 pt): the wider box starts with the line of its own layout that holds the
// resume point, so the words before it on that line show in both boxes.
TEST(PageTextBoxes, AWiderNextBoxStartsWithTheLineHoldingTheResumePoint) {
    Document d;
    std::string words;
    for (int i = 0; i < 12; ++i) words += (i ? " " : "") + std::string("w") + char('a' + i) + "xx";
    std::uint32_t a = d.add_part(doc::PartKind::textBox, {doc::para_block(flat10(words))});
    std::uint32_t b = d.add_part(doc::PartKind::textBox, {});
    d.parts[a].body.next = b;
    d.body = {doc::para_block(anchor(box_shape(a, 3.6f * 2 + 20))), doc::para_block(flat10(std::string(4, '\n'))),
              doc::para_block(anchor(box_shape(b, 3.6f * 2 + 50, 200)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    std::vector<const placed::Lines*> pieces;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(a)) pieces.push_back(l);
    ASSERT_EQ(pieces.size(), 2u);
    const auto& narrow = *pieces[0]->para;
    const auto& wide = *pieces[1]->para;
    ASSERT_EQ(pieces[0]->l1, 2u);
    const std::size_t resume = narrow.lines[2].start;
    EXPECT_EQ(resume, words.find("wgxx"));
    EXPECT_EQ(pieces[1]->l0, 0u) << "the wide layout's first line holds the resume point";
    EXPECT_LT(wide.lines[0].start, resume);
    EXPECT_GT(wide.lines[0].stop, resume);
    EXPECT_EQ(pieces[1]->l1, std::min<std::size_t>(wide.lines.size(), 5));
}

// A first line taller than its box stays there and the chain goes on after it; a story that ends
// early leaves the later boxes empty.
TEST(PageTextBoxes, AFirstLineTallerThanItsBoxStaysAndTheChainGoesOn) {
    Document d;
    std::uint32_t a = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(3))});
    std::uint32_t b = d.add_part(doc::PartKind::textBox, {});
    std::uint32_t c = d.add_part(doc::PartKind::textBox, {});
    d.parts[a].body.next = b;
    d.parts[b].body.next = c;
    d.body = {doc::para_block(anchor(box_shape(a, 3.6f * 2 + 4))), doc::para_block(flat10(std::string(2, '\n'))),
              doc::para_block(anchor(box_shape(b, 3.6f * 2 + 45))), doc::para_block(flat10(std::string(6, '\n'))),
              doc::para_block(anchor(box_shape(c, 3.6f * 2 + 45)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    auto pieces = shown(laid, a);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].l0, 0u);
    EXPECT_EQ(pieces[0].l1, 1u) << "the first line stays in a box too low for it";
    EXPECT_EQ(pieces[1].l0, 1u);
    EXPECT_EQ(pieces[1].l1, 3u);
    auto fb = frame_of(laid, 1), fc = frame_of(laid, 2);
    ASSERT_TRUE(fb && fc);
    EXPECT_NEAR(pieces[1].y, fb->y + 3.6f, 0.01);
}

// Box settings of a box laid out alone: a centred anchor never lifts content taller than the
// box above its inner top (a clipped box centres the lines it keeps); stacked text stands one character a line whatever the box's width;
// an inset beyond 1,584 pt (or with its top bit set) counts as 1,584 pt.
TEST(PageTextBoxes, AnchorsStackedTextAndInsetLimits) {
    struct Case {
        const char* what;
        doc::props::VAlign anchor;
        std::uint32_t top_inset;  // EMU; 0 keeps the default insets
        bool grows;
        int lines_in;  // lines of the story
        float h;
        std::size_t pieces_l1;  // lines shown
        float dy;               // first line's top below the frame's top
    };
    const Case cases[] = {
        {"centred, taller", doc::props::VAlign::center, 0, true, 8, 3.6f * 2 + 45, 8, 3.6f},
        {"centred, clipped", doc::props::VAlign::center, 0, false, 8, 3.6f * 2 + 45, 4, 3.6f + 2.5f},
        {"centred, shorter", doc::props::VAlign::center, 0, false, 2, 3.6f * 2 + 40, 2, 3.6f + 10},
        {"bottom, shorter", doc::props::VAlign::bottom, 0, false, 2, 3.6f * 2 + 40, 2, 3.6f + 20},
        {"inset beyond the limit", doc::props::VAlign::top, 30000000u, false, 1, 2000, 1, 1584},
        {"inset with its top bit", doc::props::VAlign::top, 0x80000000u, false, 1, 2000, 1, 1584},
    };
    for (const Case& c : cases) {
        Document d;
        std::uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(c.lines_in))});
        auto& body = d.parts[box].body;
        body.anchor = c.anchor;
        body.autoFit = c.grows;
        if (c.top_inset) body.inset = std::array<std::uint32_t, 4>{91440, c.top_inset, 91440, 45720};
        d.body = {doc::para_block(anchor(box_shape(box, c.h)))};
        d.lastSection.pageH = 4000;
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        auto pieces = shown(laid, box);
        ASSERT_EQ(pieces.size(), 1u) << c.what;
        EXPECT_EQ(pieces[0].l1, c.pieces_l1) << c.what;
        auto f = frame_of(laid, 0);
        ASSERT_TRUE(f) << c.what;
        EXPECT_NEAR(pieces[0].y - f->y, c.dy, 0.01) << c.what;
    }
}

// A box whose lines do not wrap lays its text out as long as its longest line, however narrow
// the box: a long paragraph stays one line, a centred one is centred on that line, and a table
// keeps its grid's width. The same box wrapping breaks them at its width.
TEST(PageTextBoxes, ABoxThatDoesNotWrapKeepsEachLineWhole) {
    const std::string long_text = "one two three four five six seven eight nine";
    for (bool no_wrap : {false, true}) {
        Document d;
        Paragraph centred = flat10("ab");
        centred.props.mut().align = doc::props::Align::center;
        doc::table::Table table(1, 2, 300);
        table.rows[0].cells[1].blocks = {doc::para_block(flat10("x"))};
        std::uint32_t box =
            d.add_part(doc::PartKind::textBox, {doc::para_block(flat10(long_text)), doc::para_block(centred),
                                                doc::SharedBlock(doc::Block(std::move(table)))});
        d.parts[box].body.noWrap = no_wrap;
        d.parts[box].body.autoFit = true;
        d.body = {doc::para_block(anchor(box_shape(box, 200, 60)))};
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        auto f = frame_of(laid, 0);
        ASSERT_TRUE(f) << no_wrap;
        std::vector<const placed::Lines*> paras;
        const placed::Lines* in_cell = nullptr;
        for (const auto& it : laid.pages.at(0).items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(box)) {
                if (l->path.size() == 1) paras.push_back(l);
                if (l->path.size() > 1) in_cell = l;
            }
        ASSERT_EQ(paras.size(), 2u) << no_wrap;
        ASSERT_TRUE(in_cell) << no_wrap;
        const auto& long_lines = paras[0]->para->lines;
        if (!no_wrap) {
            EXPECT_GT(long_lines.size(), 3u);
            EXPECT_LT(in_cell->x, f->x + 150) << "the table squeezed into the box";
            continue;
        }
        ASSERT_EQ(long_lines.size(), 1u);
        auto middle = [](const placed::Lines& l) {
            const auto& line = l.para->lines.at(0);
            auto sp = line.spans(l.para->clusters, line.c0, line.c1);
            EXPECT_FALSE(sp.empty());
            float lo = sp.empty() ? 0 : sp.front().first, hi = sp.empty() ? 0 : sp.back().second;
            for (auto [a, b] : sp) lo = std::min(lo, a), hi = std::max(hi, b);
            return l.x + (lo + hi) / 2;
        };
        // The long line is shorter than the table, which sets the length the lines are laid out at.
        EXPECT_NEAR(middle(*paras[1]), f->x + 7.2f + 150, 1.0f);
        EXPECT_GE(in_cell->x, f->x + 150);
    }
}

TEST(PageTextBoxes, StackedTextStandsOneCharacterALine) {
    Document d;
    std::uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(flat10("abc de"))});
    d.parts[box].body.vert = doc::TextVert::stacked;
    d.parts[box].body.autoFit = true;
    d.body = {doc::para_block(anchor(box_shape(box, 20, 300)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    auto pieces = shown(laid, box);
    ASSERT_EQ(pieces.size(), 1u);
    const placed::Lines* l = nullptr;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* x = it.get<placed::Lines>(); x && x->story == doc::StoryRef::Part(box)) l = x;
    ASSERT_TRUE(l);
    std::vector<std::string> shown_text;
    for (const auto& line : l->para->lines) {
        std::string t = std::string("abc de").substr(line.start, line.stop - line.start);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) shown_text.push_back(t);
    }
    EXPECT_EQ(shown_text, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

// The layout counts the text boxes its pages show: those laid out again while the columns of a
// section are balanced count once, as on a page whose columns are not balanced.
TEST(PageTextBoxes, BoxesAreCountedOnceWhenColumnsAreBalanced) {
    struct Case {
        const char* what;
        std::uint32_t columns;
        doc::section::SectionStart next;
    } cases[] = {
        {"balanced before a continuous section", 2, doc::section::SectionStart::continuous},
        {"two columns, not balanced", 2, doc::section::SectionStart::nextPage},
        {"one column", 1, doc::section::SectionStart::continuous},
    };
    for (const Case& c : cases) {
        Document d;
        std::uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(2))});
        d.parts[box].body.autoFit = true;
        std::vector<doc::SharedBlock> body;
        for (int i = 0; i < 20; ++i) body.push_back(doc::para_block(i == 5 ? anchor(box_shape(box, 40)) : lines(1)));
        Paragraph end = flat10("");
        end.section = doc::section::SectionProps{};
        end.section->columns.count = c.columns;
        body.push_back(doc::para_block(end));
        body.push_back(doc::para_block(flat10("after")));
        d.body = body;
        d.lastSection.start = c.next;
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        EXPECT_EQ(laid.boxes, 1u) << c.what;
        EXPECT_EQ(shown(laid, box).size(), 1u) << c.what;
    }
}

// A group fills the text boxes of its shown shape members only: a hidden member's text stays
// unshown, and a member whose story is not a text box shows none.
TEST(PageTextBoxes, AGroupFillsTheBoxesOfItsShownMembers) {
    Document d;
    const std::uint32_t shown_box = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(1))});
    const std::uint32_t hidden_box = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(1))});
    const std::uint32_t header = d.add_part(doc::PartKind::header, {doc::para_block(lines(1))});
    obj::Group g;
    g.w = g.ch_w = 300;
    g.h = g.ch_h = 100;
    g.float_.wrap = doc::para::Wrap::square;
    float x = 0;
    for (std::uint32_t story : {shown_box, hidden_box, header}) {
        doc::para::GroupChild c;
        c.x = x;
        c.obj = box_shape(story, 50);
        if (story == hidden_box) c.obj.float_()->hidden = true;
        g.children.push_back(std::move(c));
        x += 100;
    }
    d.body = {doc::para_block(anchor(InlineObject(std::move(g))))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    EXPECT_EQ(shown(laid, shown_box).size(), 1u);
    EXPECT_EQ(shown(laid, hidden_box).size(), 0u) << "a hidden member shows no text";
    EXPECT_EQ(shown(laid, header).size(), 0u) << "a story that is not a text box is not filled";
}

}  // namespace page_textbox_test
}  // namespace quirewell::layout::test
