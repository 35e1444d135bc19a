// Hostile documents: every one of them lays out in finite time and space.
#include <limits>

#include <gtest/gtest.h>

#include "layout/page/entry.hpp"
#include "layout/page/records_internal.hpp"
#include "layout/page/sections.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace page_bounds_test {

using doc::Document;
using doc::para::InlineObject;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

Paragraph line(std::string_view text) {
    auto p = para10(text);
    p.props.mut().spaceBefore = 0;
    p.props.mut().spaceAfter = 0;
    return p;
}

std::string lines_text(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

Paragraph with_object(std::string_view text, InlineObject o) {
    auto p = line(text);
    EXPECT_TRUE(p.insert_object(p.text.size(), std::move(o), size10()));
    return p;
}

DocLayout lay(const Document& d) {
    LayoutCache cache;
    return layout(d, cache, {});
}

std::size_t count_pieces(const DocLayout& laid, doc::StoryRef story) {
    std::size_t n = 0;
    for (const auto& pg : laid.pages)
        for (const auto& it : pg.items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == story) ++n;
    return n;
}

doc::table::Table one_cell(doc::Blocks blocks) {
    doc::table::Table t(1, 1, 400);
    t.rows[0].cells[0].blocks = std::move(blocks);
    return t;
}

TEST(PageBounds, ARowTallerThanAnyPageIsSplitOrOverflowsOnce) {
    Document d;
    d.body = {doc::SharedBlock(doc::Block(one_cell({doc::para_block(line(lines_text(200)))}))),
              doc::para_block(line("after"))};
    DocLayout laid = lay(d);
    EXPECT_GE(laid.pages.size(), 3u) << "the row is split across pages";

    auto& row = doc::unshare(d.body[0]).table()->rows[0];
    row.props.mut().cantSplit = true;
    laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 2u) << "a row that may not split runs below its page; the next paragraph moves on";
    auto cells = [&](std::size_t page) {
        std::size_t n = 0;
        for (const auto& it : laid.pages[page].items) n += it.get<placed::Cell>() != nullptr;
        return n;
    };
    EXPECT_EQ(cells(0), 1u);
    EXPECT_EQ(cells(1), 0u);
}

// A square-wrapped picture wider than the text column (1,500 points on a 612-point page) stands
// at the column's left, running off the page as it must; the text that cannot stand beside it
// goes below it, on the next page when the picture is taller than the page's body. No line is
// ever placed below the bottom of its page.
TEST(PageBounds, TextThatCannotStandBesideAFloatGoesBelowItOnAPage) {
    struct Case {
        const char* name;
        float w, h;
        std::size_t text_page;
        float text_top;  // at least
    } cases[] = {{"shorter than the page", 1500, 100, 0, 172}, {"taller than the page", 1500, 1125, 1, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj::Image im;
        im.media = "wide";
        im.w = c.w;
        im.h = c.h;
        im.float_.wrap = doc::para::Wrap::square;
        auto first = line("The first line of text stands beside the picture or under it.");
        ASSERT_TRUE(first.insert_object(0, InlineObject(im), size10()));
        Document d;
        d.body = {doc::para_block(first), doc::para_block(line("The second paragraph."))};
        DocLayout laid = lay(d);
        ASSERT_GE(laid.pages.size(), c.text_page + 1);
        std::optional<Rect> picture;
        std::vector<std::pair<std::size_t, float>> text;  // (page, top) of each paragraph's first piece
        for (std::size_t pg = 0; pg < laid.pages.size(); ++pg) {
            const Page& page = laid.pages[pg];
            for (const auto& it : page.items) {
                if (const auto* i = it.get<placed::Image>()) {
                    EXPECT_EQ(pg, 0u) << "the picture stands once, on the first page";
                    picture = i->rect;
                }
                const auto* l = it.get<placed::Lines>();
                if (!l || !l->story.body) continue;
                EXPECT_LE(l->y + lines_height(*l->para, l->l0, l->l1), page.h - 72 + 0.5f) << "page " << pg;
                if (l->l0 == 0) text.emplace_back(pg, l->y);
            }
        }
        ASSERT_TRUE(picture);
        EXPECT_FLOAT_EQ(picture->x, 72);
        EXPECT_FLOAT_EQ(picture->w, c.w);
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(text[0].first, c.text_page);
        EXPECT_GE(text[0].second, c.text_top);
        EXPECT_LT(text[0].second, 200);
        EXPECT_EQ(text[1].first, c.text_page) << "the next paragraph follows";
    }
}

TEST(PageBounds, AnUnbreakableTenThousandCharacterWord) {
    Document d;
    d.body = {doc::para_block(line(std::string(10000, 'w')))};
    DocLayout laid = lay(d);
    EXPECT_GE(laid.pages.size(), 1u);
    EXPECT_LE(laid.pages.size(), 200u);
    EXPECT_EQ(count_pieces(laid, doc::StoryRef::Body()), laid.pages.size());
}

TEST(PageBounds, TextBoxChainsThatLinkBackToThemselves) {
    Document d;
    std::uint32_t a = d.add_part(doc::PartKind::textBox, {doc::para_block(line(lines_text(30)))});
    std::uint32_t b = d.add_part(doc::PartKind::textBox, {doc::para_block(line("b"))});
    d.parts[a].body.next = b;
    d.parts[b].body.next = a;
    // A box whose story shows its own shape.
    std::uint32_t c = d.add_part(doc::PartKind::textBox, {});
    auto shape = [](std::uint32_t story) {
        obj::Shape s;
        s.w = 100;
        s.h = 50;
        s.story = story;
        s.float_.wrap = doc::para::Wrap::square;
        return InlineObject(s);
    };
    d.parts[c].blocks = {doc::para_block(with_object("inner", shape(c)))};
    d.body = {doc::para_block(with_object("a", shape(a))), doc::para_block(with_object("b", shape(b))),
              doc::para_block(with_object("c", shape(c)))};
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    EXPECT_LE(laid.boxes, 8u);
    EXPECT_GE(count_pieces(laid, doc::StoryRef::Part(c)), 1u) << "the box shows its text once";
}

TEST(PageBounds, AFootnoteLongerThanAPageContinuesOverPages) {
    Document d;
    std::uint32_t note = d.add_part(doc::PartKind::footnote, {doc::para_block(line(lines_text(150)))});
    obj::NoteRef ref;
    ref.id = note;
    d.body = {doc::para_block(with_object("text", ref))};
    DocLayout laid = lay(d);
    EXPECT_GE(laid.pages.size(), 3u);
    EXPECT_LE(laid.pages.size(), 5u);
    EXPECT_GE(count_pieces(laid, doc::StoryRef::Part(note)), 3u);
}

// A header taller than the room above the top margin pushes the body down to the header's bottom as
// drawn, also when the section's line grid makes its lines taller (10 pt lines on a 30 pt grid),
// in the first section and in a later one with a grid of its own; the body starts right there.
TEST(PageBounds, TheBodyStartsBelowTheHeaderAsDrawnOnTheLineGrid) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        Document d;
        doc::section::SectionProps sect;
        sect.marginTop = 40;
        sect.header = 20;
        sect.docGrid = doc::section::DocGrid{doc::section::DocGridType::lines, 30, 0};
        sect.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(line("header"))});
        d.body = {doc::para_block(line("first")), doc::para_block(line("second"))};
        if (second) {
            // A first section without a grid, ending with a page break into the gridded one.
            auto first = sect;
            first.docGrid.reset();
            first.headers.default_.reset();
            doc::unshare(d.body[0]).para()->section = first;
        }
        d.lastSection = sect;
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), second ? 2u : 1u);
        const Page& pg = laid.pages.back();
        float header_bottom = 0;
        for (const auto& it : pg.header_items) header_bottom = std::max(header_bottom, v_span(it).second);
        EXPECT_FLOAT_EQ(header_bottom, 50);
        EXPECT_FLOAT_EQ(pg.body.y, 50);
    }
}

// The body of a page starts at its top margin whatever the section's document grid (an A4 page
// with 72 pt margins and a 15.6 pt line pitch, which holds 44 whole lines with 11.5 pt left
// over); in the continuous views at 18 pt.
TEST(PageBounds, TheBodyStartsAtTheTopMarginWhateverTheLineGrid) {
    struct Case {
        std::optional<doc::section::DocGridType> grid;
        ViewMode mode;
        float top;
    } cases[] = {
        {doc::section::DocGridType::lines, ViewMode::print, 72},
        {doc::section::DocGridType::linesAndChars, ViewMode::print, 72},
        {doc::section::DocGridType::default_, ViewMode::print, 72},
        {std::nullopt, ViewMode::print, 72},
        {doc::section::DocGridType::lines, ViewMode::web, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Document d;
        doc::section::SectionProps sect;
        sect.pageW = 595.3f;
        sect.pageH = 841.9f;
        if (c.grid) sect.docGrid = doc::section::DocGrid{*c.grid, 15.6f, 0};
        d.body = {doc::para_block(line("first"))};
        d.lastSection = sect;
        LayoutCache cache;
        LayoutOptions o;
        o.mode = c.mode;
        DocLayout laid = layout(d, cache, o);
        ASSERT_EQ(laid.pages.size(), 1u);
        EXPECT_NEAR(laid.pages[0].body.y, c.top, 1e-3);
        float first_top = std::numeric_limits<float>::max();
        for (const auto& it : laid.pages[0].items) first_top = std::min(first_top, v_span(it).first);
        EXPECT_NEAR(first_top, c.top, 1e-3);
    }
}

// A separator story whose paragraph holds a separator mark shows the mark as a thin rule across
// it, at half the line's height: 144 pt for the separator, the text width for the continuation
// separator, above footnotes and endnotes alike.
TEST(PageBounds, SeparatorStoriesDrawTheirMarksAsRules) {
    struct Case {
        bool endnote, continuation;
        float length;
    } cases[] = {{false, false, 144}, {false, true, 468}, {true, false, 144}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.endnote) + std::to_string(c.continuation));
        Document d;
        std::uint32_t note =
            d.add_part(c.endnote ? doc::PartKind::endnote : doc::PartKind::footnote, {doc::para_block(line("note"))});
        obj::NoteRef ref;
        ref.id = note;
        ref.kind = c.endnote ? doc::para::NoteKind::endnote : doc::para::NoteKind::footnote;
        d.body = {doc::para_block(with_object("text", ref))};
        doc::Blocks sep = {doc::para_block(with_object("", InlineObject::note_separator(c.continuation)))};
        (c.endnote ? d.endnoteSeparators : d.footnoteSeparators).separator = sep;
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), 1u);
        std::vector<const placed::Rule*> rules;
        const placed::Lines* sep_line = nullptr;
        for (const auto& it : laid.pages[0].items) {
            if (const auto* r = it.get<placed::Rule>()) rules.push_back(r);
            if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(kNoStory)) sep_line = l;
        }
        ASSERT_EQ(rules.size(), 1u);
        ASSERT_NE(sep_line, nullptr);
        const auto& ln = sep_line->para->lines[0];
        EXPECT_FLOAT_EQ(rules[0]->x0, 72);
        EXPECT_FLOAT_EQ(rules[0]->x1, 72 + c.length);
        EXPECT_FLOAT_EQ(rules[0]->y0, sep_line->y + ln.height / 2);
        EXPECT_FLOAT_EQ(rules[0]->y1, rules[0]->y0);
        EXPECT_FLOAT_EQ(rules[0]->border.width, 0.5f);
    }
}

TEST(PageBounds, SectionsWithNoWidthOrFortyFiveColumns) {
    for (std::uint32_t cols : {1u, 45u, 1000u}) {
        Document d;
        d.lastSection.pageW = cols == 1 ? 0 : 612;
        d.lastSection.columns.count = cols;
        d.body = {doc::para_block(line(lines_text(100)))};
        DocLayout laid = lay(d);
        ASSERT_GE(laid.pages.size(), 1u) << cols;
        EXPECT_GE(laid.pages[0].body.w, 18.0f);
        EXPECT_LE(laid.pages.size(), 100u) << cols;
    }
}

TEST(PageBounds, TablesNestedFiftyDeepLayOutTheOuterLevels) {
    doc::Blocks inner = {doc::para_block(line("deepest"))};
    for (int i = 0; i < 50; ++i)
        inner = {doc::SharedBlock(doc::Block(one_cell(std::move(inner)))), doc::para_block(line("x"))};
    Document d;
    d.body = std::move(inner);
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    std::size_t deepest = 0;
    for (const auto& it : laid.pages[0].items)
        if (const auto* c = it.get<placed::Cell>()) deepest = std::max(deepest, c->table.size());
    EXPECT_EQ(deepest, 1u + 3 * 15) << "sixteen levels of tables are laid out, no deeper";
}

// Text as deep in nested tables as the model reaches (sixteen levels) is placed on the page with
// room of its own; the level below it, which the model neither counts nor finds, is left out.
TEST(PageBounds, TextInTablesNestedAsDeepAsTheModelReachesIsPlaced) {
    for (std::size_t levels : {9u, 12u, 16u, 17u}) {
        doc::Blocks inner = {doc::para_block(line("deepest"))};
        for (std::size_t i = 0; i < levels; ++i) inner = {doc::SharedBlock(doc::Block(one_cell(std::move(inner))))};
        Document d;
        d.body = std::move(inner);
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), 1u) << levels;
        const placed::Lines* deepest = nullptr;
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->path.ix.size() == 3 * levels + 1) deepest = l;
        if (levels > 16) {
            EXPECT_EQ(deepest, nullptr) << levels;
            continue;
        }
        ASSERT_NE(deepest, nullptr) << levels;
        ASSERT_EQ(deepest->para->lines.size(), 1u) << levels << ": the word fits its cell on one line";
        EXPECT_EQ(deepest->para->lines[0].stop, 7u) << levels;
    }
}

TEST(PageBounds, PageCountsInBodyTextAskForOneMorePassAtMost) {
    Document d;
    obj::Field f;
    f.instr = "NUMPAGES";
    f.result = "1";
    d.body = {doc::para_block(with_object("pages: ", f)), doc::para_block(line(lines_text(150)))};
    auto sections = d.sections();
    PageCounts one{{1}, 1};
    LayoutCache cache;
    auto first = layout_pass(d, cache, {}, {}, one, true);
    ASSERT_TRUE(std::holds_alternative<PageCounts>(first));
    PageCounts found = std::get<PageCounts>(first);
    EXPECT_EQ(found.total, 3u);
    EXPECT_TRUE(std::holds_alternative<DocLayout>(layout_pass(d, cache, {}, {}, found, true)));
    EXPECT_TRUE(std::holds_alternative<DocLayout>(layout_pass(d, cache, {}, {}, one, false)))
        << "without recounts the pass always lays out";
    EXPECT_EQ(layout(d, cache, {}).pages.size(), 3u);
}

}  // namespace page_bounds_test
}  // namespace quirewell::layout::test
