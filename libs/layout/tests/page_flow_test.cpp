// The layout pass over small documents in the measuring face (10 pt lines): pages, breaks,
// spacing between paragraphs, widows and orphans, keep rules, the cache and the bounds that
// keep hostile documents finite.
#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/styles/numbering.hpp"
#include "layout/page/dump.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/pass.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace page_flow_test {

using doc::Document;
using doc::para::Paragraph;

Document doc_of(std::vector<Paragraph> paras) {
    Document d;
    d.body.clear();
    for (auto& p : paras) d.body.push_back(doc::para_block(std::move(p)));
    return d;
}

Paragraph spaced(std::string_view text, float before, float after) {
    auto p = para10(text);
    p.props.mut().spaceBefore = before;
    p.props.mut().spaceAfter = after;
    return p;
}

// A paragraph without spacing around it.
Paragraph line(std::string_view text) { return spaced(text, 0, 0); }

// A line ending in a reference to note `id`.
Paragraph with_ref(std::string_view text, std::uint32_t id) {
    auto p = line(text);
    doc::para::obj::NoteRef r;
    r.id = id;
    EXPECT_TRUE(p.insert_object(p.text.size(), r, size10()));
    return p;
}

DocLayout lay(const Document& d, LayoutOptions o = {}) {
    LayoutCache cache;
    return layout(d, cache, o);
}

// The y of the first line of each body paragraph's first piece.
std::vector<float> tops(const DocLayout& laid) {
    std::vector<float> out;
    for (const auto& pg : laid.pages)
        for (const auto& it : pg.items)
            if (const auto* l = it.get<placed::Lines>(); l && l->l0 == 0) out.push_back(l->y);
    return out;
}

// Numeral modes by name (any case, nothing around it) and the system mode by locale: Hindi
// digits where the language writes them, Arabic ones elsewhere and without a locale.
TEST(PageFlow, NumeralModesByNameAndLocale) {
    EXPECT_EQ(parse_numeral_mode("Arabic"), NumeralMode::arabic);
    EXPECT_EQ(parse_numeral_mode("CONTEXT"), NumeralMode::context);
    EXPECT_EQ(parse_numeral_mode("arabic "), std::nullopt);
    EXPECT_EQ(parse_numeral_mode(""), std::nullopt);
    EXPECT_EQ(resolve_numeral_mode(NumeralMode::system, "fa_IR"), NumeralMode::hindi);
    EXPECT_EQ(resolve_numeral_mode(NumeralMode::system, "ar-EG.UTF-8"), NumeralMode::hindi);
    EXPECT_EQ(resolve_numeral_mode(NumeralMode::system, "en-US"), NumeralMode::arabic);
    EXPECT_EQ(resolve_numeral_mode(NumeralMode::system, std::nullopt), NumeralMode::arabic);
    EXPECT_EQ(resolve_numeral_mode(NumeralMode::context, "ar"), NumeralMode::context);
}

// Pages of a section: a column separator is one rule in the middle of each gap from the body
// top to its bottom; margins that leave no room still give an 18 pt wide and 36 pt high body.
TEST(PageFlow, ColumnSeparatorsAndTheSmallestBody) {
    Document d;
    d.lastSection.columns.count = 2;
    d.lastSection.columns.space = 36;
    d.lastSection.columns.separator = true;
    d.body = {doc::para_block(line("text"))};
    DocLayout laid = lay(d);
    std::vector<placed::Rule> rules;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* r = it.get<placed::Rule>()) rules.push_back(*r);
    ASSERT_EQ(rules.size(), 1u);
    // Two columns of 216 pt in 468: the gap runs from 288 to 324 on the page.
    EXPECT_NEAR(rules[0].x0, 306, 0.01);
    EXPECT_NEAR(rules[0].x1, 306, 0.01);
    EXPECT_NEAR(std::min(rules[0].y0, rules[0].y1), 72, 0.01);
    EXPECT_NEAR(std::max(rules[0].y0, rules[0].y1), 720, 0.01);

    Document tight;
    tight.lastSection.marginLeft = 400;
    tight.lastSection.marginRight = 400;
    tight.lastSection.marginTop = 500;
    tight.lastSection.marginBottom = 400;
    tight.body = {doc::para_block(line("text"))};
    const Rect body = lay(tight).pages.at(0).body;
    EXPECT_FLOAT_EQ(body.w, 18);
    EXPECT_FLOAT_EQ(body.h, 36);
}

// A page's body ends at the smaller of (page height - bottom margin) and the footer's top (at
// least 36 below the body top); a candidate that is not a number is left out.
TEST(PageFlow, ABodyBottomThatIsNotANumberIsLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float page_h, foot_top;
        float bottom;  // the body's bottom
    } cases[] = {
        {"the bottom margin", 792, 730, 720},
        {"the footer's top", 792, 700, 700},
        {"at least 36 below the top", 792, 80, 108},
        {"a page height that is not a number", nan, 700, 700},
        {"a footer top that is not a number", 792, nan, 108},
    };
    for (const Case& c : cases) {
        doc::section::SectionProps sect;
        sect.pageH = c.page_h;
        PageBuilder b(&sect, false);
        b.foot_top = c.foot_top;
        b.new_page(72, 0);
        ASSERT_EQ(b.pages.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(b.body_bottom, c.bottom) << c.what;
        EXPECT_FLOAT_EQ(b.content_limit, c.bottom) << c.what;
        EXPECT_FLOAT_EQ(b.pages[0].body.h, c.bottom - 72) << c.what;
    }
}

TEST(PageFlow, EmptyBodyStillGivesOnePage) {
    Document d;
    d.body.clear();
    d.lastSection.marginTop = 50;
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    EXPECT_FLOAT_EQ(laid.pages[0].body.y, 50);
    EXPECT_TRUE(laid.index.empty());
}

TEST(PageFlow, ParagraphsFillPagesAndSplitWithTheIndexInPageOrder) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 30; ++i) ps.push_back(para10("line one\nline two\nline three"));
    Document d = doc_of(std::move(ps));
    DocLayout laid = lay(d);
    // 90 lines of 10 pt on pages with 648 pt of body.
    ASSERT_EQ(laid.pages.size(), 2u);
    EXPECT_EQ(laid.pages[1].number, 2u);
    std::size_t split = 0;
    for (std::uint32_t b = 0; b < 30; ++b) {
        auto where = laid.pieces(doc::Path::top(b));
        ASSERT_FALSE(where.empty());
        if (where.size() == 2) {
            ++split;
            EXPECT_LT(where[0].first, where[1].first);
        }
    }
    EXPECT_LE(split, 1u);
}

TEST(PageFlow, PageBreakCharactersStartPagesWithoutBlankPages) {
    // A paragraph ending in a page break: the next paragraph starts page 2 without its space.
    Document d = doc_of({para10("first\f"), spaced("second", 30, 0), para10("x\fy")});
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 3u);
    auto t = tops(laid);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_FLOAT_EQ(t[1], 72);  // no space before at the top of the broken page
}

TEST(PageFlow, SpacingBetweenParagraphsCollapsesUnlessSummed) {
    Document d = doc_of({spaced("a", 0, 12), spaced("b", 18, 0)});
    auto t = tops(lay(d));
    EXPECT_FLOAT_EQ(t[1] - t[0], 10 + 18);
    d.settings.sumParagraphSpacing = true;
    t = tops(lay(d));
    EXPECT_FLOAT_EQ(t[1] - t[0], 10 + 30);
}

TEST(PageFlow, ContextualSpacingTakesTheGapBack) {
    auto a = spaced("a", 0, 12), b = spaced("b", 18, 0);
    a.props.mut().contextualSpacing = true;
    Document d = doc_of({a, b});
    auto t = tops(lay(d));
    EXPECT_FLOAT_EQ(t[1] - t[0], 10 + 6);
    d.body[1]->para();
    doc::unshare(d.body[1]).para()->props.mut().contextualSpacing = true;
    t = tops(lay(d));
    EXPECT_FLOAT_EQ(t[1] - t[0], 10);
}

// Automatic spacing (14 pt) between list items: a labelled item after a labelled one takes back
// the space after the one before when that is automatic, and has none before it when its own is
// automatic; without a label the spacing collapses as usual. On the body's first paragraph an
// automatic space before counts as none.
TEST(PageFlow, AutomaticSpacingBetweenListItems) {
    doc::numbering::Level lv;
    lv.text = "%1.";
    struct Case {
        bool first_after_auto, second_before_auto, second_labelled;
        float gap;  // from the first line's top to the second's
    };
    const Case cases[] = {
        {true, true, true, 10},         // both automatic: no space between the items
        {true, false, true, 10 + 18},   // the 12 after is taken back, the 18 before stays
        {false, true, true, 10 + 12},   // the 12 after stays, the automatic space before is none
        {true, true, false, 10 + 14},   // not a list item: the automatic 14 both ways collapse
        {false, false, true, 10 + 18},  // no automatic spacing: collapsed as usual
    };
    for (const auto& c : cases) {
        Document d;
        std::uint32_t list = *d.numbering.try_add_levels({lv}, std::nullopt);
        auto a = spaced("a", 0, 12), b = spaced("b", 18, 0);
        a.props.mut().numbering = doc::props::NumRef{list, 0};
        a.props.mut().spaceAfterAuto = c.first_after_auto;
        b.props.mut().spaceBeforeAuto = c.second_before_auto;
        if (c.second_labelled) b.props.mut().numbering = doc::props::NumRef{list, 0};
        d.body = {doc::para_block(std::move(a)), doc::para_block(std::move(b))};
        auto t = tops(lay(d));
        ASSERT_EQ(t.size(), 2u);
        EXPECT_FLOAT_EQ(t[1] - t[0], c.gap) << c.first_after_auto << c.second_before_auto << c.second_labelled;
    }
    // The body's first paragraph: an automatic space before it counts as none, a plain one stands.
    for (bool automatic : {false, true}) {
        auto a = spaced("a", 18, 0);
        a.props.mut().spaceBeforeAuto = automatic;
        Document d = doc_of({a});
        auto t = tops(lay(d));
        ASSERT_EQ(t.size(), 1u);
        EXPECT_FLOAT_EQ(t[0], automatic ? 72 : 72 + 18) << automatic;
    }
}

TEST(PageFlow, WidowControlMovesLinesTogether) {
    // 63 single lines leave room for one more line on page 1 (64 fit).
    std::vector<Paragraph> ps;
    for (int i = 0; i < 63; ++i) ps.push_back(line("x"));
    ps.push_back(line("a\nb\nc"));
    Document d = doc_of(ps);
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 2u);
    auto where = laid.pieces(doc::Path::top(63));
    ASSERT_EQ(where.size(), 1u) << "the three-line paragraph moves whole";
    EXPECT_EQ(where[0].first, 1u);

    doc::unshare(d.body[63]).para()->props.mut().widowControl = false;
    laid = lay(d);
    where = laid.pieces(doc::Path::top(63));
    EXPECT_EQ(where.size(), 2u) << "without widow control the fitting line stays";
}

// Keep rules: a paragraph kept with a table needs 24 pt more below it; a paragraph kept with the
// next moved to a new page loses its space before (spacing is never negative once resolved); a
// paragraph kept together but taller than a page stays and is split.
TEST(PageFlow, KeepRulesWithTablesSpacingAndTallParagraphs) {
    auto page_of = [](const DocLayout& laid, std::uint32_t block) {
        return laid.pieces(doc::Path::top(block))[0].first;
    };
    for (int fillers : {61, 63}) {
        Document d;
        for (int i = 0; i < fillers; ++i) d.body.push_back(doc::para_block(line("x")));
        auto heading = line("heading");
        heading.props.mut().keepNext = true;
        d.body.push_back(doc::para_block(heading));
        doc::table::Table t(1, 1, 200);
        t.rows[0].cells[0].blocks = {doc::para_block(line("cell"))};
        d.body.push_back(doc::SharedBlock(doc::Block(t)));
        d.body.push_back(doc::para_block(line("after")));
        DocLayout laid = lay(d);
        // 61 lines leave 38 pt for the heading and 24 pt of the table; 63 lines leave 18.
        EXPECT_EQ(page_of(laid, std::uint32_t(fillers)), fillers == 61 ? 0u : 1u) << fillers;
    }
    for (float before : {0.0f, 20.0f}) {
        std::vector<Paragraph> ps;
        for (int i = 0; i < 63; ++i) ps.push_back(line("x"));
        auto heading = spaced("heading", before, 0);
        heading.props.mut().keepNext = true;
        ps.push_back(heading);
        ps.push_back(line("a\nb"));
        DocLayout laid = lay(doc_of(ps));
        auto where = laid.pieces(doc::Path::top(63));
        ASSERT_FALSE(where.empty());
        EXPECT_EQ(where[0].first, 1u) << before;
        const auto* l = laid.pages[where[0].first].items[where[0].second].get<placed::Lines>();
        ASSERT_TRUE(l);
        EXPECT_NEAR(l->y, 72, 0.01) << before;
    }
    std::string tall;
    for (int i = 0; i < 100; ++i) tall += "t\n";
    auto together = line(tall + "t");
    together.props.mut().keepLines = true;
    DocLayout laid = lay(doc_of({line("first"), together}));
    auto where = laid.pieces(doc::Path::top(1));
    ASSERT_GE(where.size(), 2u);
    EXPECT_EQ(where[0].first, 0u) << "stays below the first paragraph and is split";
}

TEST(PageFlow, KeepWithNextMovesTheParagraphToTheNextPage) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 63; ++i) ps.push_back(line("x"));
    auto heading = line("heading");
    heading.props.mut().keepNext = true;
    ps.push_back(heading);
    ps.push_back(line("a\nb"));
    Document d = doc_of(ps);
    DocLayout laid = lay(d);
    auto where = laid.pieces(doc::Path::top(63));
    EXPECT_EQ(where[0].first, 1u);
}

TEST(PageFlow, KeepWithNextEndsWhereTheNextSectionStartsAFreshColumnOrPage) {
    using doc::section::SectionStart;
    for (auto start : {SectionStart::nextPage, SectionStart::nextColumn, SectionStart::oddPage, SectionStart::evenPage,
                       SectionStart::continuous}) {
        std::vector<Paragraph> ps;
        for (int i = 0; i < 62; ++i) ps.push_back(line("x"));
        auto end = line("end");
        end.props.mut().keepNext = true;
        end.props.mut().keepLines = true;
        end.section = doc::section::SectionProps{};
        ps.push_back(end);
        auto next = line("a\nb\nc");
        next.props.mut().keepNext = true;
        next.props.mut().keepLines = true;
        ps.push_back(next);
        Document d = doc_of(ps);
        d.lastSection.start = start;
        DocLayout laid = lay(d);
        auto end_at = laid.pieces(doc::Path::top(62));
        ASSERT_EQ(end_at.size(), 1u);
        if (start == SectionStart::continuous)
            EXPECT_EQ(end_at[0].first, 1u) << "a continuous section keeps the chain";
        else
            EXPECT_EQ(end_at[0].first, 0u) << "no page is left empty before section start " << int(start);
    }
}

// A continuous section goes on right below the one before it, on the same page; an empty
// paragraph that only ends the section before takes no room there. When the page has no room
// left for the new section's first line, that line starts the next page rather than running
// past the foot of the body.
TEST(PageFlow, AContinuousSectionStartsBelowTheOneBeforeOrOnTheNextPage) {
    struct Case {
        int lines;         // 10 pt lines before the break; 64 fill the body (72..712 of 720)
        bool empty_break;  // the section ends with an empty paragraph of its own
        std::size_t page;  // where "after" stands
        float y;
    };
    const Case cases[] = {
        {1, true, 0, 82},  {1, false, 0, 82},  {63, true, 0, 702},
        {64, true, 1, 72}, {64, false, 1, 72}, {65, true, 1, 82},
    };
    for (const auto& c : cases) {
        std::vector<Paragraph> ps;
        for (int i = 0; i < c.lines; ++i) ps.push_back(line("x"));
        if (c.empty_break) ps.push_back(line(""));
        ps.back().section = doc::section::SectionProps{};
        const std::size_t end = ps.size() - 1;
        ps.push_back(line("after"));
        Document d = doc_of(ps);
        d.lastSection.start = doc::section::SectionStart::continuous;
        DocLayout laid = lay(d);
        auto end_at = laid.pieces(doc::Path::top(std::uint32_t(end)));
        ASSERT_EQ(end_at.size(), 1u) << c.lines << c.empty_break;
        EXPECT_EQ(end_at[0].first, c.lines > 64 ? 1u : 0u) << "the section's end stays with its text " << c.lines;
        auto after = laid.pieces(doc::Path::top(std::uint32_t(end + 1)));
        ASSERT_EQ(after.size(), 1u) << c.lines << c.empty_break;
        EXPECT_EQ(after[0].first, c.page) << c.lines << c.empty_break;
        const auto* l = laid.pages.at(after[0].first).items[after[0].second].get<placed::Lines>();
        ASSERT_TRUE(l);
        EXPECT_FLOAT_EQ(l->y, c.y) << c.lines << c.empty_break;
        for (const auto& pg : laid.pages)
            for (const auto& it : pg.items)
                if (const auto* t = it.get<placed::Lines>();
                    t && t->story.body && !(c.empty_break && t->path == doc::Path::top(std::uint32_t(end)))) {
                    EXPECT_LE(t->y + t->para->lines[t->l1 - 1].top + t->para->lines[t->l1 - 1].height -
                                  t->para->lines[t->l0].top,
                              720.01f)
                        << "no text runs past the body's foot " << c.lines << c.empty_break;
                }
    }
}

// Part-way down a page, the first paragraph of a continuous section still starts a page when
// it asks for a page break before it, moves whole to the next page when only its first line
// would fit there, and goes there with the paragraph it is kept with when that does not fit.
TEST(PageFlow, PageBreaksAndOrphansAtTheStartOfAContinuousSection) {
    for (bool page_break : {false, true}) {
        std::vector<Paragraph> ps;
        for (int i = 0; i < (page_break ? 10 : 63); ++i) ps.push_back(line("x"));
        ps.back().section = doc::section::SectionProps{};
        auto first = line("a\nb\nc");
        first.props.mut().widowControl = true;
        first.props.mut().pageBreakBefore = page_break;
        ps.push_back(first);
        Document d = doc_of(ps);
        d.lastSection.start = doc::section::SectionStart::continuous;
        DocLayout laid = lay(d);
        auto where = laid.pieces(doc::Path::top(std::uint32_t(ps.size() - 1)));
        ASSERT_EQ(where.size(), 1u) << page_break << " the paragraph stays whole";
        EXPECT_EQ(where[0].first, 1u) << page_break;
        const auto* l = laid.pages.at(where[0].first).items[where[0].second].get<placed::Lines>();
        ASSERT_TRUE(l);
        EXPECT_FLOAT_EQ(l->y, 72) << page_break;
    }
    // A heading kept with the paragraph after it, where only the heading's line fits: both
    // start the next page.
    std::vector<Paragraph> ps;
    for (int i = 0; i < 63; ++i) ps.push_back(line("x"));
    ps.back().section = doc::section::SectionProps{};
    auto heading = line("h");
    heading.props.mut().keepNext = true;
    ps.push_back(heading);
    ps.push_back(line("a\nb"));
    Document d = doc_of(ps);
    d.lastSection.start = doc::section::SectionStart::continuous;
    DocLayout laid = lay(d);
    auto h = laid.pieces(doc::Path::top(63));
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].first, 1u) << "the heading goes with the text it is kept with";
    auto next = laid.pieces(doc::Path::top(64));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].first, 1u);
}

// A table that a continuous section begins with, part-way down a page, goes on as a line does:
// a row that does not fit below the section break goes to the next page, or is split there
// when it may be; no row runs past the foot of the body unless it is taller than the body.
TEST(PageFlow, ATableAtTheStartOfAContinuousSectionMovesOnWhenItsRowDoesNotFit) {
    struct Case {
        const char* what;
        int lines;           // 10 pt lines before the break; 64 fill the body (72..712 of 720)
        int row_lines;       // lines in the table's one cell
        bool cant_split;     // the row is kept on one page
        std::size_t page;    // where the row's first piece goes
        std::size_t pieces;  // in how many pieces the row is placed
    };
    const Case cases[] = {
        {"a page with room for the row keeps it", 10, 1, false, 0, 1},
        {"a full page: the row starts the next page", 64, 1, false, 1, 1},
        {"less room than a line: the row starts the next page", 63, 3, false, 1, 1},
        {"room for three of five lines: the row is split", 61, 5, false, 0, 2},
        {"room for three of five lines in a row kept whole: it moves", 61, 5, true, 1, 1},
        {"a row kept whole and taller than any page moves on once", 30, 200, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Paragraph> ps;
        for (int i = 0; i < c.lines; ++i) ps.push_back(line("x"));
        ps.back().section = doc::section::SectionProps{};
        Document d = doc_of(ps);
        std::string cell;
        for (int i = 0; i < c.row_lines; ++i) cell += i ? "\nc" : "c";
        doc::table::Table t(1, 1, 200);
        t.rows[0].cells[0].blocks = {doc::para_block(line(cell))};
        t.rows[0].props.mut().cantSplit = c.cant_split;
        d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        d.body.push_back(doc::para_block(line("after")));
        d.lastSection.start = doc::section::SectionStart::continuous;
        const DocLayout laid = lay(d);
        std::vector<std::pair<std::size_t, Rect>> cells;
        for (std::size_t pg = 0; pg < laid.pages.size(); ++pg)
            for (const auto& it : laid.pages[pg].items)
                if (const auto* cl = it.get<placed::Cell>()) cells.emplace_back(pg, cl->rect);
        ASSERT_EQ(cells.size(), c.pieces);
        EXPECT_EQ(cells[0].first, c.page);
        if (c.page == 1) {
            EXPECT_FLOAT_EQ(cells[0].second.y, 72) << "at the top of the next page's body";
        }
        if (c.row_lines <= 64) {
            for (const auto& [pg, r] : cells) EXPECT_LE(r.y + r.h, 720.01f) << "the row runs past the body's foot";
        }
    }
}

TEST(PageFlow, SecondLayoutOfAnUnchangedDocumentComesFromTheCache) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 20; ++i) ps.push_back(para10("some text here"));
    Document d = doc_of(ps);
    LayoutCache cache;
    layout(d, cache, {});
    auto misses = cache.misses;
    layout(d, cache, {});
    EXPECT_EQ(cache.misses, misses);
    d.settings.defaultTab = 20;
    layout(d, cache, {});
    EXPECT_GT(cache.misses, misses) << "a changed default tab empties the cache";
}

std::string words_of(std::size_t n) {
    std::string text;
    while (text.size() < n) text += "lorem ipsum dolor ";
    return text;
}

// Every edit gives a paragraph a new stamp and so a new layout. Once the layouts made since the
// last look outweigh the cache's allowance, those of stamps that no paragraph the pass laid out
// carries are dropped; the paragraphs still in the document keep theirs, at every width.
TEST(PageFlow, LayoutsOfEditedParagraphsLeaveTheCache) {
    Document d = doc_of({para10("first"), para10("second"), para10("third")});
    LayoutCache cache;
    cache.gone_budget = 0;
    layout(d, cache, {});
    LayoutOptions web;
    web.mode = ViewMode::web;
    web.width = 200;
    layout(d, cache, web);
    ASSERT_EQ(cache.paragraphs.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(d.insert_text(doc::Pos::body(1, 0), "y", {}));
        layout(d, cache, {});
    }
    EXPECT_EQ(cache.paragraphs.size(), 5u) << "the edited paragraph's old layouts are gone, in both views";
    auto misses = cache.misses;
    layout(d, cache, web);
    EXPECT_EQ(cache.misses, misses + 1) << "only the edited paragraph is laid out again";
    misses = cache.misses;
    layout(d, cache, {});
    EXPECT_EQ(cache.misses, misses);
}

// With the allowance the cache starts with, a long paragraph's layout outweighs it: typing into
// it keeps one layout of it, not one per keystroke.
TEST(PageFlow, TypingIntoALongParagraphKeepsOneLayoutOfIt) {
    Document d = doc_of({para10("before"), para10(words_of(1000000)), para10("after")});
    LayoutCache cache;
    layout(d, cache, {});
    ASSERT_EQ(cache.paragraphs.size(), 3u);
    std::size_t largest = 0;
    for (const auto& [key, laid] : cache.paragraphs) largest = std::max(largest, laid->bytes());
    ASSERT_GT(largest, cache.gone_budget);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(d.insert_text(doc::Pos::body(1, 100), "z", {}));
        layout(d, cache, {});
    }
    EXPECT_EQ(cache.paragraphs.size(), 3u);
}

// The layout remembers the style sheet of its last pass by sharing the document's style list;
// a changed style must still lay the text out again, and a copy taken before the change (an
// undo step) must still lay out as it did.
TEST(PageFlow, AChangedStyleLaysTheTextOutAgain) {
    Document d = doc_of({para10("one"), para10("two"), para10("three")});
    LayoutCache cache;
    const std::vector<float> before = tops(layout(d, cache, {}));
    ASSERT_EQ(before.size(), 3u);
    const Document undo = d;
    d.styles.get_mut("Normal")->para.spaceAfter = 40;
    auto misses = cache.misses;
    const std::vector<float> after = tops(layout(d, cache, {}));
    EXPECT_GT(cache.misses, misses) << "a changed style empties the cache";
    ASSERT_EQ(after.size(), 3u);
    EXPECT_GT(after[1] - after[0], before[1] - before[0]);
    EXPECT_EQ(after, tops(lay(d)));
    EXPECT_EQ(tops(layout(undo, cache, {})), before);

    // A list unshared for a change that changed nothing lays out from the cache.
    Document again = undo;
    again.styles.get_mut("Normal");
    misses = cache.misses;
    EXPECT_EQ(tops(layout(again, cache, {})), before);
    EXPECT_EQ(cache.misses, misses);
}

// The read view lays pages of the view's size (144 to 20,000 pt a side; 300 by 500 when not
// finite) with 18 pt margins all round and no columns, page borders or line numbers; the web
// view takes the view's width with 18 pt margins left, right and above.
TEST(PageFlow, ScreenViewsTakeTheViewsGeometry) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 60; ++i) ps.push_back(line("x"));
    Document d = doc_of(ps);
    d.lastSection.columns.count = 3;
    d.lastSection.lineNumbers = doc::section::LineNumbering{};
    d.lastSection.marginLeft = 100;
    struct Case {
        float w, h;
        float page_w, page_h;
    } cases[] = {{400, 300, 400, 300},
                 {100, 50000, 144, 20000},
                 {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 300, 500}};
    for (const Case& c : cases) {
        LayoutOptions o;
        o.mode = ViewMode::read;
        o.width = c.w;
        o.height = c.h;
        DocLayout laid = lay(d, o);
        ASSERT_FALSE(laid.pages.empty()) << c.w;
        const Page& pg = laid.pages[0];
        EXPECT_FLOAT_EQ(pg.w, c.page_w) << c.w;
        EXPECT_FLOAT_EQ(pg.h, c.page_h) << c.w;
        EXPECT_FLOAT_EQ(pg.body.x, 18) << c.w;
        EXPECT_FLOAT_EQ(pg.body.y, 18) << c.w;
        EXPECT_FLOAT_EQ(pg.body.w, c.page_w - 36) << "one column: " << c.w;
        EXPECT_FLOAT_EQ(pg.body.y + pg.body.h, c.page_h - 18) << c.w;
        for (const auto& it : pg.items) {
            if (const auto* l = it.get<placed::Lines>()) {
                EXPECT_TRUE(l->story.body) << "no line numbers";
            }
        }
    }
    LayoutOptions web;
    web.mode = ViewMode::web;
    web.width = 500;
    DocLayout laid = lay(d, web);
    ASSERT_EQ(laid.pages.size(), 1u);
    EXPECT_FLOAT_EQ(laid.pages[0].body.x, 18);
    EXPECT_FLOAT_EQ(laid.pages[0].body.y, 18);
    EXPECT_FLOAT_EQ(laid.pages[0].body.w, 500 - 36);
}

TEST(PageFlow, ContinuousViewsLayOneTallPage) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 200; ++i) ps.push_back(line("x"));
    Document d = doc_of(ps);
    LayoutOptions o;
    o.mode = ViewMode::web;
    o.width = 400;
    DocLayout laid = lay(d, o);
    ASSERT_EQ(laid.pages.size(), 1u);
    EXPECT_FLOAT_EQ(laid.pages[0].w, 400);
    EXPECT_FLOAT_EQ(laid.pages[0].h, 18 + 2000 + 36);
}

// 30 lines of 10 pt in a two-column section (line `behind` with a picture behind the text),
// then a continuous section.
Document balanced_doc(int behind);

TEST(PageFlow, ColumnsBeforeAContinuousSectionAreBalanced) {
    Document d = balanced_doc(-1);
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    float left_bottom = 0, right_bottom = 0, after_top = 0;
    for (const auto& it : laid.pages[0].items) {
        const auto* l = it.get<placed::Lines>();
        if (!l) continue;
        float bottom = v_span(it).second;
        if (l->path.ix[0] == 31)
            after_top = l->y;
        else if (l->path.ix[0] == 30)
            continue;  // the section break takes no room
        else if (l->x < 200)
            left_bottom = std::max(left_bottom, bottom);
        else
            right_bottom = std::max(right_bottom, bottom);
    }
    EXPECT_NEAR(left_bottom - 72, 150, 10);
    EXPECT_NEAR(right_bottom - 72, 150, 10);
    EXPECT_GE(after_top, std::max(left_bottom, right_bottom));
    EXPECT_LT(after_top, 72 + 170);
}

Paragraph behind_picture(std::string_view text) {
    auto p = line(text);
    doc::para::obj::Image im;
    im.w = 80;
    im.h = 60;
    im.float_.wrap = doc::para::Wrap::behindText;
    EXPECT_TRUE(p.insert_object(0, im, size10()));
    return p;
}

std::size_t images_on(const Page& pg) {
    std::size_t n = 0;
    for (const auto& it : pg.items) n += it.get<placed::Image>() != nullptr;
    return n;
}

Document balanced_doc(int behind) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 30; ++i) ps.push_back(i == behind ? behind_picture("x") : line("x"));
    auto end = line("");
    end.section = doc::section::SectionProps{};
    end.section->columns.count = 2;
    ps.push_back(end);
    ps.push_back(line("after"));
    Document d = doc_of(ps);
    d.lastSection.start = doc::section::SectionStart::continuous;
    return d;
}

// A layout counts the paragraph layouts its pass made: every paragraph of a first layout, none
// when the cache holds them all already (a balancing trial's own layouts are left out).
TEST(PageFlow, ALayoutCountsTheParagraphLayoutsItsPassMade) {
    const Document d = doc_of({line("one"), line("two"), line("three"), line("four")});
    LayoutCache cache;
    const DocLayout first = layout(d, cache, {});
    EXPECT_EQ(first.layouts, 4u);
    EXPECT_EQ(first.layouts, cache.misses);
    // The keys the pass used stay in the cache, each once, until the next pass.
    EXPECT_EQ(cache.used.size(), 4u);
    const DocLayout again = layout(d, cache, {});
    EXPECT_EQ(again.layouts, 0u) << "every paragraph came from the cache";
    // Balanced columns: the section's 31 paragraphs and the one after it, each laid out once.
    const Document cols = balanced_doc(-1);
    LayoutCache c2;
    const DocLayout balanced = layout(cols, c2, {});
    EXPECT_GE(balanced.layouts, 32u);
    EXPECT_LE(balanced.layouts, c2.misses);
}

// Columns are balanced only before a continuous section, in the print view, when the section has
// several columns, its text stands at the top and no column break was placed on the page.
TEST(PageFlow, ColumnsThatAreNotBalanced) {
    // The lowest line of the section's text in the left column, from the body top.
    auto left_column = [](const DocLayout& laid) {
        float bottom = 0;
        for (const auto& it : laid.pages.at(0).items)
            if (const auto* l = it.get<placed::Lines>(); l && l->path.ix[0] < 30 && l->x < 200)
                bottom = std::max(bottom, v_span(it).second);
        return bottom - 72;
    };
    EXPECT_NEAR(left_column(lay(balanced_doc(-1))), 150, 10) << "balanced";
    struct Case {
        const char* what;
        std::function<void(Document&, LayoutOptions&)> change;
        float left;  // height of the left column's text
    } cases[] = {
        {"one column", [](Document& d, LayoutOptions&) { doc::unshare(d.body[30]).para()->section->columns.count = 1; },
         300},
        {"the next section starts a page",
         [](Document& d, LayoutOptions&) { d.lastSection.start = doc::section::SectionStart::nextPage; }, 300},
        {"text centred on the page",
         [](Document& d, LayoutOptions&) {
             doc::unshare(d.body[30]).para()->section->valign = doc::section::PageVAlign::center;
         },
         300},
        {"a column break",
         [](Document& d, LayoutOptions&) {
             auto& p = *doc::unshare(d.body[24]).para();
             ASSERT_TRUE(p.insert_text(p.text.size(), "\x0E", size10()));
         },
         250},
    };
    for (const Case& c : cases) {
        Document d = balanced_doc(-1);
        LayoutOptions o;
        c.change(d, o);
        DocLayout laid = lay(d, o);
        EXPECT_NEAR(left_column(laid), c.left, 12) << c.what;
    }
}

TEST(PageFlow, BalancedColumnsKeepPicturesBehindTheTextOnce) {
    Document d = balanced_doc(20);
    doc::props::Borders b;
    b.top = b.left = b.bottom = b.right = doc::props::Border{doc::props::BorderStyle::single, 1, std::nullopt, 0};
    doc::unshare(d.body[30]).para()->section->pageBorders = b;
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    EXPECT_EQ(images_on(laid.pages[0]), 1u) << "the balancing trials leave one picture";
    std::size_t rules = 0;
    for (const auto& it : laid.pages[0].items) rules += it.get<placed::Rule>() != nullptr;
    EXPECT_EQ(rules, 4u) << "and the page borders";
    std::set<std::uint32_t> shown;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story.body) shown.insert(l->path.ix[0]);
    EXPECT_EQ(shown.size(), 32u) << "and every paragraph";
}

TEST(PageFlow, VerticallyCentredPagesMoveTheTextNotThePageBorders) {
    std::vector<Paragraph> ps{line("one"), behind_picture("two"), line("three")};
    Document d = doc_of(ps);
    doc::props::Borders b;
    b.top = b.left = b.bottom = b.right = doc::props::Border{doc::props::BorderStyle::single, 1, std::nullopt, 0};
    d.lastSection.pageBorders = b;
    DocLayout top = lay(d);
    d.lastSection.valign = doc::section::PageVAlign::center;
    DocLayout centred = lay(d);
    auto rules = [](const Page& pg) {
        std::vector<std::pair<float, float>> out;
        for (const auto& it : pg.items)
            if (const auto* r = it.get<placed::Rule>()) out.emplace_back(r->y0, r->y1);
        return out;
    };
    auto image_y = [](const Page& pg) {
        for (const auto& it : pg.items)
            if (const auto* im = it.get<placed::Image>()) return im->rect.y;
        return -1.0f;
    };
    ASSERT_EQ(rules(top.pages[0]).size(), 4u);
    EXPECT_EQ(rules(centred.pages[0]), rules(top.pages[0]));
    EXPECT_GT(image_y(centred.pages[0]), image_y(top.pages[0]) + 100) << "the picture moves with its paragraph";
}

TEST(PageFlow, JustifiedPagesShareTheFreeSpaceBetweenParagraphs) {
    Document d = doc_of({line("one"), line("two"), line("three"), line("four")});
    DocLayout top = lay(d);
    d.lastSection.valign = doc::section::PageVAlign::justify;
    DocLayout justified = lay(d);
    auto before = tops(top), after = tops(justified);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(after.size(), 4u);
    const Page& pg = justified.pages[0];
    const float free = pg.body.y + pg.body.h - (before[3] + 10);
    ASSERT_GT(free, 100);
    // The first paragraph stays, the last one ends at the body's bottom, the others in steps.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(after[i] - before[i], free * float(i) / 3, 0.01) << i;
}

// An inline picture in a lowered or raised run (as equation pictures are set, so that their own
// baseline meets the text's) moves with the run: its bottom lies that far below or above the
// line's baseline, and the line makes room for it, so that it covers neither the line above nor
// the one below.
TEST(PageFlow, InlinePictureMovesWithItsRunsShift) {
    struct Case {
        float shift;
        float below;  // of the picture's bottom under the baseline
    } cases[] = {{0, 0}, {-14, 14}, {5, -5}};
    for (const Case& c : cases) {
        auto p = line("ab");
        doc::para::obj::Image im;
        im.media = "eq";
        im.w = 20;
        im.h = 30;
        auto run = size10();
        run.position = c.shift;
        ASSERT_TRUE(p.insert_object(1, im, run));
        Document d = doc_of({line("above"), p, line("below")});
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), 1u);
        std::vector<std::pair<float, float>> spans;  // each paragraph's top and bottom
        float baseline = 0;
        std::optional<Rect> pic;
        for (const auto& it : laid.pages[0].items) {
            if (const auto* l = it.get<placed::Lines>()) {
                spans.push_back(v_span(it));
                if (l->path.ix[0] == 1) baseline = l->y + l->para->lines[0].baseline - l->para->lines[0].top;
            } else if (const auto* img = it.get<placed::Image>()) {
                pic = img->rect;
            }
        }
        ASSERT_EQ(spans.size(), 3u);
        ASSERT_TRUE(pic);
        SCOPED_TRACE(c.shift);
        EXPECT_NEAR(pic->y + pic->h - baseline, c.below, 0.01);
        EXPECT_GE(pic->y, spans[0].second - 0.01) << "clear of the line above";
        EXPECT_LE(pic->y + pic->h, spans[2].first + 0.01) << "clear of the line below";
    }
}

// A paragraph holding floating pictures, in text order: (media name, wrap, stacking number or 0).
Paragraph with_pictures(std::string_view text,
                        std::vector<std::tuple<std::string, doc::para::Wrap, std::uint32_t>> pics) {
    auto p = line(text);
    for (std::size_t i = pics.size(); i-- > 0;) {
        doc::para::obj::Image im;
        im.media = std::get<0>(pics[i]);
        im.w = 80;
        im.h = 60;
        im.float_.wrap = std::get<1>(pics[i]);
        if (std::get<2>(pics[i]) != 0) im.float_.relativeHeight = std::get<2>(pics[i]);
        EXPECT_TRUE(p.insert_object(0, im, size10()));
    }
    return p;
}

TEST(PageFlow, FloatingObjectsAreDrawnInStackingOrderWithinTheirLayer) {
    using W = doc::para::Wrap;
    Document d = doc_of({with_pictures("one", {{"a", W::inFrontOfText, 30}, {"p", W::behindText, 2}}),
                         with_pictures("two", {{"i", W::inline_, 1}}),
                         with_pictures("three", {{"b", W::square, 10},
                                                 {"n", W::inFrontOfText, 0},
                                                 {"c", W::inFrontOfText, 20},
                                                 {"q", W::behindText, 5}})});
    for (bool again : {false, true}) {
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        if (again) laid = layout(d, cache, {});  // pages taken over from the first pass stay in order
        ASSERT_EQ(laid.pages.size(), 1u);
        const auto& items = laid.pages[0].items;
        std::string order;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (const auto* im = items[i].get<placed::Image>()) {
                order += *im->media;
                if (*im->media != "p" && *im->media != "q") {
                    // Each object's frame item moves with its picture.
                    ASSERT_LT(i + 1, items.size());
                    const auto* ob = items[i + 1].get<placed::Object>();
                    ASSERT_TRUE(ob) << *im->media;
                    EXPECT_EQ(ob->rect.x, im->rect.x);
                    EXPECT_EQ(ob->rect.y, im->rect.y);
                }
            }
        }
        // Behind the text: lowest number first; in front: after all of the text, lowest number
        // first and the unnumbered one last; the picture in the line keeps its place in the text.
        EXPECT_EQ(order, "pqibcan") << again;
        EXPECT_TRUE(items[0].get<placed::Image>()) << "behind-text pictures stay before the text";
        std::size_t last_lines = 0, first_in_front = items.size();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].get<placed::Lines>()) last_lines = i;
            if (const auto* im = items[i].get<placed::Image>();
                im && *im->media != "p" && *im->media != "q" && *im->media != "i")
                first_in_front = std::min(first_in_front, i);
        }
        EXPECT_GT(first_in_front, last_lines) << "objects in front of the text are drawn over the later paragraphs";
    }
}

// An empty paragraph whose mark is hidden (the way two tables are kept apart without a line
// between them) takes no room while hidden text is not shown; shown, or as the story's last
// block, it takes its line. A deleted one does the same while deletions take no room.
TEST(PageFlow, EmptyParagraphsWithAHiddenMarkTakeNoRoom) {
    auto hidden_mark = [] {
        Paragraph p = line("");
        p.mark.mut().hidden = true;
        return p;
    };
    auto hidden_text = [&] {
        Paragraph p = line("gone");
        p.mark.mut().hidden = true;
        p.runs[0].props.mut().hidden = true;
        return p;
    };
    auto half_hidden = [&] {
        Paragraph p = line("shown");
        p.mark.mut().hidden = true;
        return p;
    };
    Document d = doc_of({line("one"), hidden_mark(), hidden_text(), line("two"), half_hidden(), hidden_mark()});
    auto ys = tops(lay(d));
    ASSERT_EQ(ys.size(), 4u);
    EXPECT_FLOAT_EQ(ys[1] - ys[0], 10);  // "two" right below "one"
    EXPECT_FLOAT_EQ(ys[2] - ys[1], 10);  // visible text keeps its line
    EXPECT_FLOAT_EQ(ys[3] - ys[2], 10);  // the last block keeps its line

    LayoutOptions shown;
    shown.hidden_text = true;
    EXPECT_EQ(tops(lay(d, shown)).size(), 6u);

    // In a table cell, the same.
    doc::table::Table t(1, 1, 200);
    t.rows[0].cells[0].blocks = {doc::para_block(line("a")), doc::para_block(hidden_mark()),
                                 doc::para_block(line("b"))};
    Document dt;
    dt.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(line("after"))};
    std::vector<float> cell_ys;
    const DocLayout laid_table = lay(dt);
    for (const auto& it : laid_table.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->path.size() > 1) cell_ys.push_back(l->y);
    ASSERT_EQ(cell_ys.size(), 2u);
    EXPECT_FLOAT_EQ(cell_ys[1] - cell_ys[0], 10);

    // A deleted empty paragraph while deletions take no room.
    Paragraph del = line("");
    del.mark.mut().del = 1;
    Document dd = doc_of({line("one"), std::move(del), line("two")});
    LayoutOptions no_deleted;
    no_deleted.hide_deleted = true;
    EXPECT_EQ(tops(lay(dd, no_deleted)).size(), 2u);
    EXPECT_EQ(tops(lay(dd)).size(), 3u);
}

TEST(PageFlow, DumpOfASmallDocument) {
    auto a = spaced("first paragraph of the page", 0, 6);
    a.props.mut().indentLeft = 10;
    Document d = doc_of({a, para10("second\nline")});
    d.lastSection.pageW = 300;
    d.lastSection.pageH = 200;
    d.lastSection.marginTop = d.lastSection.marginBottom = 20;
    expect_dump("../page/small", dump(d, lay(d)));
}

// Odd and even section starts insert a blank page when the next number has the wrong parity;
// a restart that has the wrong parity is raised by one; a nextPage restart inserts a blank page
// only under even/odd headers.
TEST(PageFlow, SectionStartsOnOddAndEvenPagesAndNumberRestarts) {
    using doc::section::SectionStart;
    struct Case {
        const char* what;
        SectionStart start;
        std::optional<std::uint32_t> restart;
        bool even_odd;
        std::vector<std::uint32_t> numbers;
    };
    const Case cases[] = {
        {"odd page after page 3", SectionStart::oddPage, std::nullopt, false, {1, 2, 3, 4, 5}},
        {"even page after page 3", SectionStart::evenPage, std::nullopt, false, {1, 2, 3, 4}},
        {"odd page restarting at 2", SectionStart::oddPage, 2, false, {1, 2, 3, 3}},
        // The blank page belongs to the first section and goes on with its numbers.
        {"next page restarting at 1, even/odd headers", SectionStart::nextPage, 1, true, {1, 2, 3, 4, 1}},
        {"next page restarting at 1", SectionStart::nextPage, 1, false, {1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        // 150 lines fill three pages (64 a page); the second section holds one line.
        std::string text;
        for (int i = 0; i < 150; ++i) text += "x\n";
        auto first = line(text + "end");
        first.section = doc::section::SectionProps{};
        Document d = doc_of({first, line("second")});
        d.lastSection.start = c.start;
        d.lastSection.pageNumStart = c.restart;
        d.settings.evenOddHeaders = c.even_odd;
        DocLayout laid = lay(d);
        std::vector<std::uint32_t> numbers;
        for (const auto& pg : laid.pages) numbers.push_back(pg.number);
        EXPECT_EQ(numbers, c.numbers) << c.what;
        ASSERT_FALSE(laid.pieces(doc::Path::top(1)).empty()) << c.what;
        EXPECT_EQ(laid.pieces(doc::Path::top(1))[0].first, laid.pages.size() - 1) << c.what;
    }
}

// Line numbers stand left of the left margin, every countBy-th counted line shows its number,
// start 0 counts as 1, and paragraphs that suppress numbers neither show nor count them.
// Mirrored indents swap sides on even-numbered pages: a paragraph indented 36 pt on the left
// stands 36 pt further left there (further right when it runs right to left), and not on odd pages.
TEST(PageFlow, MirroredIndentsOnEvenPages) {
    for (bool rtl : {false, true}) {
        auto mirrored = [&](std::string_view text) {
            auto p = line(text);
            p.props.mut().mirrorIndents = true;
            p.props.mut().indentLeft = 36;
            p.props.mut().indentRight = 0;
            p.props.mut().bidi = rtl;
            return p;
        };
        Document d = doc_of({line("one\f"), mirrored("two\f"), mirrored("three")});
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), 3u);
        auto x_on = [&](std::size_t page, std::uint32_t block) {
            for (const auto& it : laid.pages[page].items)
                if (const auto* l = it.get<placed::Lines>(); l && l->path == doc::Path::top(block)) return l->x;
            return -1.0f;
        };
        EXPECT_FLOAT_EQ(x_on(1, 1), rtl ? 108 : 36) << rtl;
        EXPECT_FLOAT_EQ(x_on(2, 2), 72) << rtl;
    }
}

TEST(PageFlow, LineNumbersCountByStartAndDistance) {
    auto numbers_of = [](const DocLayout& laid) {
        // (digits, x) of each number shown.
        std::vector<std::pair<std::size_t, float>> out;
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>(); l && !l->story.body) out.emplace_back(l->para->text_len, l->x);
        return out;
    };
    auto quiet = line("q\nq");
    quiet.props.mut().suppressLineNumbers = true;
    Document d = doc_of({line("1\n2\n3\n4"), quiet, line("5\n6\n7\n8\n9\n10\n11")});
    d.lastSection.lineNumbers = doc::section::LineNumbering{5, 0, -3};
    auto shown = numbers_of(lay(d));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, 1u);  // 5
    EXPECT_EQ(shown[1].first, 2u);  // 10
    // 18 pt from the margin (the distance is not positive) plus the number's width.
    EXPECT_FLOAT_EQ(shown[0].second, 72 - 18 - 5);
    EXPECT_FLOAT_EQ(shown[1].second, 72 - 18 - 10);
    // An endless distance counts as none too: taken as it is, every number would stand at an
    // infinite x and none would be seen.
    d.lastSection.lineNumbers = doc::section::LineNumbering{5, 0, std::numeric_limits<float>::infinity()};
    shown = numbers_of(lay(d));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FLOAT_EQ(shown[0].second, 72 - 18 - 5);
    d.lastSection.lineNumbers = doc::section::LineNumbering{1, 3, 30};
    shown = numbers_of(lay(d));
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown.front().first, 1u);  // 3
    EXPECT_EQ(shown[7].first, 2u);       // 10
    EXPECT_EQ(shown.back().first, 2u);   // 13
    EXPECT_FLOAT_EQ(shown.front().second, 72 - 30 - 5);

    // In three columns the numbers of every column stand left of the page's left margin, and
    // the count runs on from column to column.
    std::string many = "l";
    for (int i = 1; i < 150; ++i) many += "\nl";
    Document cols = doc_of({line(many)});
    cols.lastSection.columns.count = 3;
    cols.lastSection.lineNumbers = doc::section::LineNumbering{1, 1, 20};
    const DocLayout laid = lay(cols);
    std::set<float> text_x;
    std::vector<std::pair<std::size_t, float>> numbers;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>()) {
            if (l->story.body)
                text_x.insert(l->x);
            else
                numbers.emplace_back(l->para->text_len, l->x);
        }
    ASSERT_EQ(text_x.size(), 3u) << "the paragraph runs through three columns";
    ASSERT_EQ(numbers.size(), 150u);
    for (const auto& [digits, x] : numbers) EXPECT_FLOAT_EQ(x, 72 - 20 - 5.0f * float(digits));
    EXPECT_EQ(numbers.back().first, 3u) << "150";
}

// A paragraph in the style "Header" (as a header's text pasted into the body is) is neither
// numbered nor counted; a style that merely looks like it is numbered as any other.
TEST(PageFlow, LineNumbersPassOverHeaderParagraphs) {
    // The y of each number shown and of the last paragraph's line.
    auto numbers = [](std::string_view style, std::uint32_t count_by) {
        auto styled = line("h\nh");
        styled.props.mut().style = std::string(style);
        Document d = doc_of({line("1\n2"), styled, line("3")});
        d.lastSection.lineNumbers = doc::section::LineNumbering{count_by, 1, 0};
        const DocLayout laid = lay(d);
        std::pair<std::vector<float>, float> out{{}, -1.0f};
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>()) {
                if (!l->story.body)
                    out.first.push_back(l->y);
                else if (l->path == doc::Path::top(2))
                    out.second = l->y;
            }
        return out;
    };
    const std::pair<std::string_view, std::size_t> cases[] = {{"Header", 3}, {"header", 5}, {"HeaderChar", 5}};
    for (const auto& [style, shown] : cases) {
        const auto [ys, last] = numbers(style, 1);
        ASSERT_EQ(ys.size(), shown) << style;
        // The last number's baseline meets the last paragraph's line.
        EXPECT_NEAR(ys.back(), last, 1.0f) << style;
    }
    // Counting by 3, the third counted line is the last paragraph's: the header did not count.
    const auto [ys, last] = numbers("Header", 3);
    ASSERT_EQ(ys.size(), 1u);
    EXPECT_NEAR(ys[0], last, 1.0f);
}

// A picture in the middle of the column cuts the bands beside it in two: each band gets one
// number, and its second piece neither shows one nor counts.
TEST(PageFlow, LineNumbersGiveABandCutByAFloatOneNumber) {
    doc::para::obj::Shape shape;
    shape.w = 120;
    shape.h = 40;
    shape.float_.wrap = doc::para::Wrap::square;
    shape.float_.hRel = doc::para::Anchor::margin;
    shape.float_.hAlign = doc::para::FloatAlign::center;
    shape.float_.vRel = doc::para::Anchor::paragraph;
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    auto p = line(words);
    ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(shape), p.runs.front().props.get()));
    Document d = doc_of({std::move(p)});
    // The numbers shown (their digit counts) and the paragraph's lines.
    auto laid_out = [&](std::uint32_t start) {
        d.lastSection.lineNumbers = doc::section::LineNumbering{1, start, 0};
        const DocLayout laid = lay(d);
        std::pair<std::vector<std::size_t>, std::vector<para::Line>> out;
        for (const auto& it : laid.pages.at(0).items)
            if (const auto* l = it.get<placed::Lines>()) {
                if (l->story.body)
                    out.second.assign(l->para->lines.begin(), l->para->lines.end());
                else
                    out.first.push_back(l->para->text_len);
            }
        return out;
    };
    const auto [numbers, lines] = laid_out(1);
    const auto bands =
        std::uint32_t(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return !l.beside; }));
    ASSERT_LT(bands, lines.size()) << "the picture cuts some bands in two";
    ASSERT_EQ(numbers.size(), bands);
    // Started so that the last band is numbered 99: had the pieces beside counted, it would
    // show three digits.
    const auto high = laid_out(100 - bands).first;
    ASSERT_EQ(high.size(), bands);
    EXPECT_EQ(high.back(), 2u);
}

// A page break before a paragraph at the column top starts no page; below it, a page starts
// and the space before is dropped from compatibility mode 15 on, kept (less the space after
// of the paragraph before) under 14.
TEST(PageFlow, PageBreakBeforeAndItsSpaceBefore) {
    auto broken = spaced("broken", 30, 0);
    broken.props.mut().pageBreakBefore = true;
    Document d = doc_of({broken});
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 1u) << "at the top no page is started";

    d = doc_of({spaced("a", 0, 12), broken});
    d.settings.compatMode = 15;
    laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 2u);
    EXPECT_FLOAT_EQ(tops(laid)[1], 72);
    d.settings.compatMode = 14;
    EXPECT_FLOAT_EQ(tops(lay(d))[1], 72 + 30 - 12);
}

// Widow and orphan control on the last lines of a page: of four lines of which three fit, two
// stay and two move.
// Splitting over pages: a paragraph starting with a page break leaves that line on the page and
// starts the next one with its space before; a line taller than a page is placed at the top of
// the next one all the same; a PAGE field in a paragraph's continuation shows the new page; the
// space after a paragraph's last line counts only on a page with notes.
TEST(PageFlow, SplitsAtBreaksTallLinesPageFieldsAndSpaceAfter) {
    {
        Document d = doc_of({line("before"), spaced("\frest", 30, 0)});
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), 2u);
        auto where = laid.pieces(doc::Path::top(1));
        ASSERT_EQ(where.size(), 2u);
        EXPECT_EQ(where[0].first, 0u);
        EXPECT_EQ(where[1].first, 1u);
        const auto* rest = laid.pages[1].items[where[1].second].get<placed::Lines>();
        ASSERT_TRUE(rest);
        EXPECT_NEAR(rest->y, 72 + 30, 0.01);
    }
    {
        auto tall = line("");
        doc::para::obj::Image im;
        im.w = 50;
        im.h = 1000;
        ASSERT_TRUE(tall.insert_object(0, im, size10()));
        DocLayout laid = lay(doc_of({line("before"), tall, line("after")}));
        ASSERT_EQ(laid.pages.size(), 3u);
        auto where = laid.pieces(doc::Path::top(1));
        ASSERT_EQ(where.size(), 1u);
        EXPECT_EQ(where[0].first, 1u) << "at the top of an empty page, overflowing it";
        EXPECT_EQ(laid.pieces(doc::Path::top(2))[0].first, 2u);
    }
    {
        std::string text;
        for (int i = 0; i < 70; ++i) text += "l\n";
        auto p = line(text + "page ");
        doc::para::obj::Field f;
        f.instr = "PAGE";
        f.result = "?";
        ASSERT_TRUE(p.insert_object(p.text.size(), f, size10()));
        DocLayout laid = lay(doc_of({p}));
        ASSERT_EQ(laid.pages.size(), 2u);
        auto where = laid.pieces(doc::Path::top(0));
        ASSERT_EQ(where.size(), 2u);
        const auto* cont = laid.pages[1].items[where[1].second].get<placed::Lines>();
        ASSERT_TRUE(cont);
        ASSERT_EQ(cont->para->extras().shown.size(), 1u);
        EXPECT_EQ(cont->para->extras().shown[0].text, "2");
    }
    for (bool note : {false, true}) {
        Document d;
        auto first = line("x");
        if (note) {
            doc::para::obj::NoteRef r;
            r.id = d.add_part(doc::PartKind::footnote, {doc::para_block(flat10("n"))});
            ASSERT_TRUE(first.insert_object(first.text.size(), r, size10()));
        }
        d.body = {doc::para_block(first)};
        for (int i = 1; i < 60; ++i) d.body.push_back(doc::para_block(line("x")));
        // Its lines end 28 pt above the body's foot; the note area takes 22 pt (12 + 10).
        d.body.push_back(doc::para_block(spaced("a\nb", 0, 12)));
        d.body.push_back(doc::para_block(line("next")));
        DocLayout laid = lay(d);
        EXPECT_EQ(laid.pieces(doc::Path::top(60))[0].first, note ? 1u : 0u) << note;
    }
}

TEST(PageFlow, WidowControlLeavesTwoLinesOfFour) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 61; ++i) ps.push_back(line("x"));
    ps.push_back(line("a\nb\nc\nd"));
    Document d = doc_of(ps);
    DocLayout laid = lay(d);
    auto where = laid.pieces(doc::Path::top(61));
    ASSERT_EQ(where.size(), 2u);
    const auto* first = laid.pages[where[0].first].items[where[0].second].get<placed::Lines>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->l1 - first->l0, 2u);
}

// How widow and orphan control splits one paragraph over pages that hold only a few lines: a
// first line alone at a page's foot moves on, a last line alone at a page's head takes one more
// with it, also where the piece before it is a paragraph's middle.
TEST(PageFlow, WidowAndOrphanSplitsOnShortPages) {
    struct Case {
        const char* what;
        float body;  // the height the page gives the text
        int fillers;
        int lines;
        std::vector<std::uint32_t> pieces;  // lines of the paragraph in each piece
    };
    const Case cases[] = {
        {"a widow after a middle piece", 25, 0, 5, {2, 1, 2}},
        {"a widow after a full page", 35, 0, 7, {3, 2, 2}},
        {"no widow", 35, 0, 6, {3, 3}},
        {"an orphan at the foot moves on", 35, 2, 3, {3}},
        {"two lines at the foot stay", 35, 1, 4, {2, 2}},
    };
    for (const auto& c : cases) {
        std::vector<Paragraph> ps;
        for (int i = 0; i < c.fillers; ++i) ps.push_back(line("x"));
        std::string text = "l";
        for (int i = 1; i < c.lines; ++i) text += "\nl";
        ps.push_back(line(text));
        Document d = doc_of(ps);
        d.lastSection.marginTop = d.lastSection.marginBottom = 20;
        d.lastSection.pageH = 40 + c.body;
        DocLayout laid = lay(d);
        std::vector<std::uint32_t> got;
        for (auto [page, item] : laid.pieces(doc::Path::top(std::uint32_t(c.fillers)))) {
            const auto* l = laid.pages[page].items[item].get<placed::Lines>();
            ASSERT_TRUE(l) << c.what;
            got.push_back(l->l1 - l->l0);
        }
        EXPECT_EQ(got, c.pieces) << c.what;
    }
}

// A heading kept with a two-line paragraph that widow control keeps whole goes with it when only
// the paragraph's first line would fit below the heading.
TEST(PageFlow, KeepWithNextCountsBothLinesOfAParagraphThatCannotSplit) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 62; ++i) ps.push_back(line("x"));
    auto heading = line("heading");
    heading.props.mut().keepNext = true;
    ps.push_back(heading);
    ps.push_back(line("a\nb"));
    DocLayout laid = lay(doc_of(ps));
    EXPECT_EQ(laid.pieces(doc::Path::top(62))[0].first, 1u);
    EXPECT_EQ(laid.pieces(doc::Path::top(63))[0].first, 1u);
}

// A chain of two-line paragraphs that all keep with the next, far longer than a page (648 pt of
// body), below one line: each looks ahead over at most nine paragraphs, eight of them whole and
// the ninth by what has to stay with the one before it (its first line; both lines under widow
// control or when it keeps them together), so a paragraph goes to the next page once those no
// longer fit below it and the page ends that much short. With no limit on the look-ahead the
// chain would fit no page and the pages would fill.
TEST(PageFlow, AKeepChainLongerThanAPageLooksAheadOverNineParagraphs) {
    struct Case {
        bool keep_lines, widow_control;
        std::uint32_t first_on_page_2;  // 20 pt a paragraph: 20 + 8 x 20 + the ninth's 10 or 20
    };
    for (const Case c : {Case{false, false, 24}, Case{false, true, 23}, Case{true, false, 23}}) {
        std::vector<Paragraph> ps{line("x")};
        for (int i = 0; i < 100; ++i) {
            auto p = line("a\nb");
            p.props.mut().keepNext = true;
            p.props.mut().keepLines = c.keep_lines;
            p.props.mut().widowControl = c.widow_control;
            ps.push_back(p);
        }
        DocLayout laid = lay(doc_of(ps));
        const std::uint32_t k = c.first_on_page_2;
        const auto at = [&](std::uint32_t block) { return laid.pieces(doc::Path::top(block)); };
        EXPECT_EQ(at(k - 1).size(), 1u) << k;
        EXPECT_EQ(at(k - 1)[0].first, 0u) << k;
        EXPECT_EQ(at(k)[0].first, 1u) << k;
        EXPECT_EQ(at(k + 22)[0].first, 1u) << k;
        EXPECT_EQ(at(k + 23)[0].first, 2u) << k;
    }
}

// Footnote numbers restart in each section when the section says so; a repeated reference keeps
// the number of its last place; a reference in deleted text takes no number while deletions take
// no room.
// A page's notes without separator stories: a 144 pt rule 6 pt below the area's top, the notes
// 12 pt below it, the area at the foot of the body, or right below the text when notes stand
// beneath it; a note too long for the room left is cut between its lines.
TEST(PageFlow, NoteAreasAtTheFootOrBeneathTheText) {
    auto note_pieces = [](const Page& pg, std::uint32_t id) {
        std::vector<const placed::Lines*> out;
        for (const auto& it : pg.items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(id)) out.push_back(l);
        return out;
    };
    auto rules = [](const Page& pg) {
        std::vector<placed::Rule> out;
        for (const auto& it : pg.items)
            if (const auto* r = it.get<placed::Rule>()) out.push_back(*r);
        return out;
    };
    for (bool beneath : {false, true}) {
        Document d;
        std::uint32_t id = d.add_part(doc::PartKind::footnote, {doc::para_block(flat10("n1\nn2\nn3\nn4"))});
        d.body = {doc::para_block(with_ref("text", id))};
        if (beneath) d.lastSection.footnotePr.pos = doc::section::NotePos::beneathText;
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), 1u);
        const Page& pg = laid.pages[0];
        auto notes = note_pieces(pg, id);
        ASSERT_EQ(notes.size(), 1u) << beneath;
        // Body 72..720; the note is 40 pt, the built-in separator 12.
        const placed::Lines* text = nullptr;
        for (const auto& it : pg.items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story.body) text = l;
        ASSERT_TRUE(text);
        const float top = beneath ? text->y + text->para->height : 720 - 52;
        EXPECT_NEAR(notes[0]->y, top + 12, 0.01) << beneath;
        auto rs = rules(pg);
        ASSERT_EQ(rs.size(), 1u) << beneath;
        EXPECT_NEAR(rs[0].y0, top + 6, 0.01) << beneath;
        EXPECT_NEAR(rs[0].y1, top + 6, 0.01) << beneath;
        EXPECT_NEAR(rs[0].x0, 72, 0.01);
        EXPECT_NEAR(rs[0].x1 - rs[0].x0, 144, 0.01);
    }
    // Body text filling all but 67 pt of the page, then a reference to a note of six lines: the
    // line stays since the note's first line fits under it, and the note is cut after the five
    // lines that fit; its last line goes on under the next page's continuation separator, which
    // spans the text width.
    Document d;
    std::uint32_t a = d.add_part(doc::PartKind::footnote, {doc::para_block(flat10("a1\na2\na3\na4\na5\na6"))});
    std::string body;
    for (int i = 0; i < 56; ++i) body += "x\n";
    d.body = {doc::para_block(line(body + "x")), doc::para_block(with_ref("ref", a)), doc::para_block(line("next"))};
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 2u);
    auto first_a = note_pieces(laid.pages[0], a);
    ASSERT_EQ(first_a.size(), 1u);
    EXPECT_EQ(first_a[0]->l0, 0u);
    EXPECT_EQ(first_a[0]->l1, 5u);
    auto rest_a = note_pieces(laid.pages[1], a);
    ASSERT_EQ(rest_a.size(), 1u);
    EXPECT_EQ(rest_a[0]->l0, 5u);
    EXPECT_EQ(rest_a[0]->l1, 6u);
    auto rs = rules(laid.pages[1]);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_NEAR(rs[0].x1 - rs[0].x0, 468, 0.01);
}

// A line whose note fits only by being cut counts the separator above the notes also when the
// page holds notes already: the area under the text is the separator and every note.
TEST(PageFlow, ALineFittingByACutNoteCountsTheSeparatorOfNotesAlreadyThere) {
    // Body 72..720; a line with a reference is 10.67 pt high. Note a (10 pt) on the page leaves
    // 720 - 12 - 10 = 698 for the text; the line referring to note b (six lines, cut after the
    // first) ends at 682.67 + 6.5 + 10.67 = 699.84 and needs 12 + 699.84 + 10 + 10 pt, more than
    // the page: it goes to the next page with its note.
    for (float before : {6.5f, 0.0f}) {
        Document d;
        std::uint32_t a = d.add_part(doc::PartKind::footnote, {doc::para_block(flat10("a1"))});
        std::uint32_t b = d.add_part(doc::PartKind::footnote, {doc::para_block(flat10("b1\nb2\nb3\nb4\nb5\nb6"))});
        std::string body;
        const int lines = before > 0 ? 61 : 59;
        for (int i = 1; i < lines; ++i) body += "x\n";
        auto second = with_ref("ref", b);
        second.props.mut().spaceBefore = before;
        d.body = {doc::para_block(with_ref(body + "x", a)), doc::para_block(std::move(second))};
        DocLayout laid = lay(d);
        ASSERT_EQ(laid.pages.size(), 2u) << before << dump(d, laid, false);
        std::size_t ref_page = 9;
        for (std::size_t pi = 0; pi < laid.pages.size(); ++pi)
            for (const auto& it : laid.pages[pi].items)
                if (const auto* l = it.get<placed::Lines>(); l && l->story.body && l->path.ix[0] == 1) ref_page = pi;
        // With 59 lines the line ends at 673.33 and its note's first line fits below it.
        EXPECT_EQ(ref_page, before > 0 ? 1u : 0u) << before << dump(d, laid, false);
    }
}

TEST(PageFlow, FootnoteNumbersFollowTheirSectionsRestartRule) {
    Document d;
    auto note = [&](std::string_view text) {
        return d.add_part(doc::PartKind::footnote, {doc::para_block(flat10(text))});
    };
    const std::uint32_t a = note("a"), b = note("b"), c = note("c");
    auto second = with_ref("two", b);
    second.section = doc::section::SectionProps{};
    second.section->start = doc::section::SectionStart::continuous;
    second.section->footnotePr.numRestart = doc::section::NoteRestart::eachSect;
    d.body = {doc::para_block(with_ref("one", a)), doc::para_block(second), doc::para_block(with_ref("three", c))};
    d.lastSection.footnotePr.numRestart = doc::section::NoteRestart::eachSect;
    auto marks = [](const DocLayout& laid) {
        std::vector<std::string> out;
        for (const auto& pg : laid.pages)
            for (const auto& it : pg.items)
                if (const auto* l = it.get<placed::Lines>(); l && l->story.body)
                    for (const auto& s : l->para->extras().shown) out.push_back(s.text);
        return out;
    };
    EXPECT_EQ(marks(lay(d)), (std::vector<std::string>{"1", "2", "1"}));
    d.lastSection.footnotePr.numRestart = doc::section::NoteRestart::continuous;
    EXPECT_EQ(marks(lay(d)), (std::vector<std::string>{"1", "2", "3"}));

    // Restarting on every page: the later passes number each page's notes from 1; a reference
    // inside a deletion is not numbered while deletions are hidden.
    Document pages;
    auto pnote = [&](std::string_view text) {
        return pages.add_part(doc::PartKind::footnote, {doc::para_block(flat10(text))});
    };
    const std::uint32_t p1 = pnote("p1"), p2 = pnote("p2"), p3 = pnote("p3"), gone = pnote("gone");
    std::string filler;
    for (int i = 0; i < 70; ++i) filler += "f\n";
    auto deleted = with_ref("deleted ", gone);
    for (auto& r : deleted.runs) r.props.mut().del = 1u;
    pages.body = {doc::para_block(with_ref("a", p1)), doc::para_block(deleted), doc::para_block(with_ref("b", p2)),
                  doc::para_block(line(filler + "f")), doc::para_block(with_ref("c", p3))};
    pages.lastSection.footnotePr.numRestart = doc::section::NoteRestart::eachPage;
    LayoutOptions hide;
    hide.hide_deleted = true;
    DocLayout laid = lay(pages, hide);
    ASSERT_EQ(laid.pages.size(), 2u);
    EXPECT_EQ(marks(laid), (std::vector<std::string>{"1", "2", "1"}));
}

// Endnotes at the end of the document follow the last paragraph: without a separator story a
// 144 pt line stands 12 pt below the text and the notes start 8 pt below the line.
TEST(PageFlow, EndnotesFollowTheTextBelowTheBuiltInLine) {
    Document d;
    const std::uint32_t id = d.add_part(doc::PartKind::endnote, {doc::para_block(flat10("note"))});
    auto p = line("text");
    doc::para::obj::NoteRef r;
    r.kind = doc::para::NoteKind::endnote;
    r.id = id;
    ASSERT_TRUE(p.insert_object(p.text.size(), r, size10()));
    d.body = {doc::para_block(std::move(p))};
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 1u);
    const placed::Rule* rule = nullptr;
    const placed::Lines *note = nullptr, *text = nullptr;
    for (const auto& it : laid.pages[0].items) {
        if (const auto* ru = it.get<placed::Rule>()) rule = ru;
        if (const auto* l = it.get<placed::Lines>()) (l->story.body ? text : note) = l;
    }
    ASSERT_TRUE(rule && note && text);
    // The raised reference mark makes the text's line a little taller than 10 pt.
    const float bottom = text->y + text->para->height;
    EXPECT_FLOAT_EQ(rule->y0, bottom + 12);
    EXPECT_FLOAT_EQ(rule->x0, 72);
    EXPECT_FLOAT_EQ(rule->x1 - rule->x0, 144);
    EXPECT_FLOAT_EQ(note->y, bottom + 12 + 8);

    // Without endnotes nothing is placed after the text, not even the line.
    d.body = {doc::para_block(line("text"))};
    laid = lay(d);
    for (const auto& it : laid.pages[0].items) EXPECT_FALSE(it.get<placed::Rule>());
}

// An endnote longer than the room left on the page is cut between its lines: the first part
// fills the page down to the body's bottom, the rest goes on at the top of the next page, and no
// line is lost or drawn twice.
TEST(PageFlow, ALongEndnoteGoesOnOnTheNextPage) {
    Document d;
    std::string text;
    for (int i = 0; i < 99; ++i) text += "n\n";
    const std::uint32_t id = d.add_part(doc::PartKind::endnote, {doc::para_block(flat10(text + "n"))});
    auto p = line("text");
    doc::para::obj::NoteRef r;
    r.kind = doc::para::NoteKind::endnote;
    r.id = id;
    ASSERT_TRUE(p.insert_object(p.text.size(), r, size10()));
    d.body = {doc::para_block(std::move(p))};
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 2u);
    const float bottom = d.lastSection.pageH - d.lastSection.marginBottom;
    std::size_t lines = 0;
    for (std::size_t k = 0; k < laid.pages.size(); ++k) {
        float top = 1e9f, low = 0;
        for (const auto& it : laid.pages[k].items) {
            const auto* l = it.get<placed::Lines>();
            if (!l || l->story.body) continue;
            lines += l->l1 - l->l0;
            // A piece's y is the top of its first line.
            const auto& ls = l->para->lines;
            top = std::min(top, l->y);
            low = std::max(low, l->y + ls[l->l1 - 1].top - ls[l->l0].top + ls[l->l1 - 1].height);
        }
        EXPECT_LE(low, bottom + 0.01f) << "page " << k;
        if (k == 1) {
            EXPECT_NEAR(top, d.lastSection.marginTop, 0.01f) << "the rest starts at the top";
        }
    }
    EXPECT_EQ(lines, 100u);
}

// Thirty one-line paragraphs ending a section, then a section begun by a continuous break whose
// one paragraph refers to a note of `note_lines` lines of 10 pt.
Document note_after_continuous_break(doc::PartKind part, doc::para::NoteKind kind, int note_lines) {
    std::string text;
    for (int i = 1; i < note_lines; ++i) text += "n\n";
    Document d;
    const std::uint32_t id = d.add_part(part, {doc::para_block(flat10(text + "n"))});
    d.body.clear();
    for (int i = 0; i < 30; ++i) d.body.push_back(doc::para_block(line("x")));
    auto end = line("x");
    end.section = doc::section::SectionProps{};
    d.body.back() = doc::para_block(std::move(end));
    auto p = line("text");
    doc::para::obj::NoteRef r;
    r.kind = kind;
    r.id = id;
    EXPECT_TRUE(p.insert_object(p.text.size(), r, size10()));
    d.body.push_back(doc::para_block(std::move(p)));
    d.lastSection.start = doc::section::SectionStart::continuous;
    return d;
}

// A section that starts part-way down a page (a continuous break) puts its endnotes there, at
// the end of the section or of the document; the pages an endnote goes on to start at the top
// of their body, not as far down as the section began on its first page.
TEST(PageFlow, EndnotesGoOnAtTheTopOfThePagesAfterAContinuousBreak) {
    for (auto pos : {doc::section::NotePos::docEnd, doc::section::NotePos::sectEnd}) {
        SCOPED_TRACE(int(pos));
        Document d = note_after_continuous_break(doc::PartKind::endnote, doc::para::NoteKind::endnote, 100);
        d.lastSection.endnotePr.pos = pos;
        DocLayout laid = lay(d);
        // Below 30 lines of text, the section's line and the separator the page holds 31 lines of
        // the note, the next one 64 and the last the remaining five.
        ASSERT_EQ(laid.pages.size(), 3u);
        std::size_t lines = 0;
        for (std::size_t k = 0; k < laid.pages.size(); ++k) {
            if (k > 0) {
                EXPECT_FLOAT_EQ(laid.pages[k].body.y, 72) << "page " << k;
            }
            for (const auto& it : laid.pages[k].items)
                if (const auto* l = it.get<placed::Lines>(); l && !l->story.body) {
                    lines += l->l1 - l->l0;
                    if (k > 0) {
                        EXPECT_FLOAT_EQ(l->y, 72) << "the rest starts at the top of page " << k;
                    }
                }
        }
        EXPECT_EQ(lines, 100u);
    }
}

// A footnote still going on after the last paragraph of a section that began part-way down a
// page goes on over whole pages: each page it takes starts its body at the top, and the note
// fills it from there (below the 12 pt of the continuation line) rather than only its lower half.
TEST(PageFlow, FootnotesAfterTheLastTextFillWholePagesAfterAContinuousBreak) {
    Document d = note_after_continuous_break(doc::PartKind::footnote, doc::para::NoteKind::footnote, 150);
    DocLayout laid = lay(d);
    // The first page holds 31 lines of the note below the text, the second 63 from its top and
    // the third the remaining 56.
    ASSERT_EQ(laid.pages.size(), 3u);
    EXPECT_FLOAT_EQ(laid.pages[1].body.y, 72);
    EXPECT_FLOAT_EQ(laid.pages[2].body.y, 72);
    std::size_t lines = 0;
    for (std::size_t k = 0; k < laid.pages.size(); ++k)
        for (const auto& it : laid.pages[k].items)
            if (const auto* l = it.get<placed::Lines>(); l && !l->story.body) {
                lines += l->l1 - l->l0;
                if (k == 1) {
                    EXPECT_FLOAT_EQ(l->y, 84);
                    EXPECT_EQ(l->l1 - l->l0, 63u);
                }
            }
    EXPECT_EQ(lines, 150u);
}

// Placing endnotes takes at most 10,000 steps in all, each note placed whole counting one as each
// cut or move on does: a long endnote after 10,000 short ones is placed whole where it stands;
// after a hundred it is cut.
TEST(PageFlow, EndnotesStopBeingCutAfterTenThousandSteps) {
    for (int shorts : {100, 10000}) {
        Document d;
        auto p = line("text");
        auto refer = [&](std::uint32_t id) {
            doc::para::obj::NoteRef r;
            r.kind = doc::para::NoteKind::endnote;
            r.id = id;
            ASSERT_TRUE(p.insert_object(p.text.size(), r, size10()));
        };
        for (int i = 0; i < shorts; ++i) refer(d.add_part(doc::PartKind::endnote, {doc::para_block(flat10("n"))}));
        std::string text;
        for (int i = 0; i < 99; ++i) text += "n\n";
        const std::uint32_t last = d.add_part(doc::PartKind::endnote, {doc::para_block(flat10(text + "n"))});
        refer(last);
        d.body = {doc::para_block(std::move(p))};
        DocLayout laid = lay(d);
        std::size_t pieces = 0;
        for (const auto& pg : laid.pages)
            for (const auto& it : pg.items)
                if (const auto* l = it.get<placed::Lines>(); l && !l->story.body && l->story.id == last) ++pieces;
        if (shorts < 10000)
            EXPECT_GE(pieces, 2u) << "cut after " << shorts << " short notes";
        else
            EXPECT_EQ(pieces, 1u) << "placed whole after " << shorts << " short notes";
    }
}

// Display equations made of an equation array number the rows that carry the number mark "#"
// from the pass's running count: each paragraph is laid out from the count before it, once
// however often it is laid out again (a move to the next page, a table cell measured first),
// and a literal "#", an inline equation or one that is no array takes no number.
TEST(PageFlow, NumberedEquationsCountOnThroughTheBody) {
    namespace dm = doc::math;
    auto run = [](std::string t, bool lit = false) {
        dm::MRun r(std::move(t));
        r.lit = lit;
        return dm::MNode{r};
    };
    auto with_eq = [](Paragraph p, dm::Row nodes, bool display) {
        doc::para::obj::Equation eq;
        eq.display = display;
        eq.math.nodes = std::move(nodes);
        EXPECT_TRUE(p.insert_object(p.text.size(), doc::para::InlineObject(eq), size10()));
        return p;
    };
    auto array = [](std::vector<dm::Row> rows) { return dm::Row{dm::MNode{dm::EqArr{std::move(rows)}}}; };
    // Rows with a number mark: a#, c#(9) → two numbers.
    dm::Row two = array({{run("a#")}, {run("b")}, {run("c"), run("#"), run("(9)")}});
    dm::Row one = array({{run("x#")}});
    Document d;
    d.body.clear();
    for (int i = 0; i < 60; ++i) d.body.push_back(doc::para_block(line("x")));
    auto first = with_eq(line("first "), two, true);
    first.props.mut().keepNext = true;  // moves with the next paragraph to page 2: laid out twice
    Paragraph tall = line("1\n2\n3\n4\n5\n6\n7\n8");
    tall.props.mut().keepLines = true;
    std::vector<std::pair<std::string, Paragraph>> named = {
        {"first", first},
        {"tall", tall},
        {"literal", with_eq(line("literal "), array({{run("y#", true)}}), true)},
        {"inline", with_eq(line("inline "), one, false)},
        {"row", with_eq(line("row "), {run("z#")}, true)},
    };
    for (auto& [n, p] : named) d.body.push_back(doc::para_block(p));
    doc::table::Table t(1, 1, 200);
    Paragraph in_cell = with_eq(line("cell "), one, true);
    t.rows[0].cells[0].blocks = {doc::para_block(in_cell)};
    d.body.push_back(doc::SharedBlock(doc::Block(t)));
    Paragraph last = with_eq(line("last "), two, true);
    d.body.push_back(doc::para_block(last));

    LayoutCache cache;
    for (int round = 0; round < 2; ++round) {
        DocLayout laid = layout(d, cache, {});
        ASSERT_EQ(laid.pieces(doc::Path::top(60))[0].first, 1u) << "the kept paragraph moved";
        std::map<std::uint64_t, std::set<std::uint32_t>> bases;
        for (const auto& [key, pl] : cache.paragraphs) bases[key.stamp].insert(key.eq_base);
        auto base_of = [&](const Paragraph& p) {
            const auto& b = bases[p.rev];
            return b.size() == 1 ? int(*b.begin()) : -int(b.size());
        };
        EXPECT_EQ(base_of(first), 0) << round;
        for (auto& [n, p] : named) {
            if (n == "first") continue;
            EXPECT_EQ(base_of(p), 0) << n << " takes no number";
        }
        EXPECT_EQ(base_of(in_cell), 2) << round;
        EXPECT_EQ(base_of(last), 3) << round;
    }
}

// Paragraphs share their property records: here every paragraph has the same mark and run
// records, and half of them the record of a style that hides its text. Those fold away (they
// are not the last block of their story) and the others show, in the body and in a cell alike,
// however often the pass meets each pair of records.
TEST(PageFlow, ParagraphsSharingTheirTextsRecordsFoldAwayByTheirOwnStyle) {
    Document d;
    doc::styles::Style concealed;
    concealed.id = concealed.name = "Concealed";
    concealed.chr.hidden = true;
    d.styles.upsert(std::move(concealed));
    const Paragraph shown = para10("shown text");
    Paragraph hidden = shown;  // the same text, run and mark records
    hidden.props.mut().style = "Concealed";
    ASSERT_TRUE(doc::Cow<doc::props::CharProps>::same(hidden.mark, shown.mark));
    doc::table::Table t(1, 1, 300);
    t.rows[0].cells[0].blocks = doc::Blocks({doc::para_block(Paragraph(hidden)), doc::para_block(Paragraph(shown)),
                                             doc::para_block(Paragraph(hidden)), doc::para_block(Paragraph(shown))});
    d.body.clear();
    for (int i = 0; i < 6; ++i) d.body.push_back(doc::para_block(Paragraph(i % 2 == 0 ? hidden : shown)));
    d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
    d.body.push_back(doc::para_block(Paragraph(shown)));
    LayoutCache cache;
    const DocLayout laid = layout(d, cache, {});
    std::set<std::string> placed;
    std::function<void(const Placed&)> visit = [&](const Placed& it) {
        if (const auto* l = it.get<placed::Lines>(); l && l->story.body) placed.insert(l->path.text());
        if (const auto* c = it.get<placed::Clip>())
            for (const auto& child : c->items) visit(child);
    };
    for (const auto& pg : laid.pages)
        for (const auto& it : pg.items) visit(it);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(placed.contains(doc::Path::top(i).text()), i % 2 == 1) << "body paragraph " << i;
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(placed.contains(doc::Path{6, 0, 0, i}.text()), i % 2 == 1) << "cell paragraph " << i;
    EXPECT_TRUE(placed.contains(doc::Path::top(7).text()));
}

// A line above or below a paragraph takes room: the text moves down by the line's width and its
// distance from the text, and what follows by those of the line below; the lines are drawn in
// that room, clear of the paragraphs around. A line of no style or no width takes none.
TEST(PageFlow, ParagraphLinesTakeTheirRoom) {
    using doc::props::Border;
    using doc::props::BorderStyle;
    struct Case {
        std::optional<Border> top, bottom;
        float moved, next_moved;  // of the bordered paragraph's text, of the one after it
    };
    const Case cases[] = {
        {Border{BorderStyle::single, 2, std::nullopt, 10}, Border{BorderStyle::single, 1, std::nullopt, 6}, 12, 19},
        {Border{BorderStyle::single, 0.5f, std::nullopt, 0}, std::nullopt, 0.5f, 0.5f},
        {std::nullopt, Border{BorderStyle::double_, 3, std::nullopt, 4}, 0, 7},
        {Border{BorderStyle::none, 2, std::nullopt, 10}, Border{BorderStyle::single, 0, std::nullopt, 6}, 0, 0},
    };
    const DocLayout plain = lay(doc_of({line("a"), spaced("b", 5, 5), line("c")}));
    const auto base = tops(plain);
    ASSERT_EQ(base.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        Paragraph b = spaced("b", 5, 5);
        doc::props::Borders lines;
        lines.top = c.top;
        lines.bottom = c.bottom;
        b.props.mut().borders = lines;
        const DocLayout laid = lay(doc_of({line("a"), b, line("c")}));
        const auto t = tops(laid);
        ASSERT_EQ(t.size(), 3u);
        EXPECT_FLOAT_EQ(t[0], base[0]);
        EXPECT_NEAR(t[1] - base[1], c.moved, 0.01);
        EXPECT_NEAR(t[2] - base[2], c.next_moved, 0.01);
        // Each line drawn lies between the paragraphs around it.
        float a_bottom = 0;
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->path.ix[0] == 0) a_bottom = l->y + l->para->height;
        for (const auto& it : laid.pages[0].items)
            if (const auto* r = it.get<placed::Rule>()) {
                EXPECT_GE(r->y0, a_bottom - 0.01);
                EXPECT_LE(r->y0, t[2] + 0.01);
            }
    }

    // A paragraph that starts a page keeps the room of its line above, though not its spacing;
    // one after a paragraph with space below keeps its room whole.
    Paragraph broken = spaced("b", 5, 0);
    broken.props.mut().pageBreakBefore = true;
    doc::props::Borders lines;
    lines.top = Border{BorderStyle::single, 2, std::nullopt, 10};
    broken.props.mut().borders = lines;
    const auto plain_broken = [&] {
        Paragraph q = spaced("b", 5, 0);
        q.props.mut().pageBreakBefore = true;
        return tops(lay(doc_of({line("a"), q})));
    }();
    const auto with_line = tops(lay(doc_of({line("a"), broken})));
    ASSERT_EQ(plain_broken.size(), 2u);
    ASSERT_EQ(with_line.size(), 2u);
    EXPECT_NEAR(with_line[1] - plain_broken[1], 12, 0.01);
    Paragraph after = spaced("b", 0, 0);
    after.props.mut().borders = lines;
    const auto shared = tops(lay(doc_of({spaced("a", 0, 20), after})));
    const auto unshared = tops(lay(doc_of({spaced("a", 0, 20), line("b")})));
    ASSERT_EQ(shared.size(), 2u);
    ASSERT_EQ(unshared.size(), 2u);
    EXPECT_NEAR(shared[1] - unshared[1], 12, 0.01);
}

// A framed paragraph in the body is laid out at its frame's width and stands where the frame
// says: aligned or offset against the margins, the page or the column, at the paragraph's place
// or on the page. The text after it starts at the same height and runs beside it.
TEST(PageFlow, FramedParagraphsTakeTheirWidthAndPlace) {
    struct Case {
        const char* name;
        doc::props::TextFrame frame;
        float x, y, w;  // where the frame's lines stand and how wide they are laid out
        bool beside;    // the next paragraph's first line shares the frame's top
    };
    auto fr = [](std::optional<float> w, const char* h_anchor, const char* v_anchor, std::optional<std::string> x_align,
                 float x, float y) {
        doc::props::TextFrame f;
        f.w = w;
        f.hAnchor = h_anchor;
        f.vAnchor = v_anchor;
        f.xAlign = std::move(x_align);
        f.x = x;
        f.y = y;
        f.wrap = "around";
        return f;
    };
    // The paragraph before the frame is one 10 pt line high plus its leading (y 72 + line).
    const std::vector<Case> cases = {
        {"right of the margins", fr(144, "margin", "text", "right", 0, 0), 612 - 72 - 144, -1, 144, true},
        {"centred on the page", fr(144, "page", "text", "center", 0, 0), (612 - 144) / 2.0f, -1, 144, true},
        {"offset on the page", fr(100, "page", "page", std::nullopt, 300, 500), 300, 500, 100, false},
        {"offset in the column", fr(100, "text", "text", std::nullopt, 36, 0), 72 + 36, -1, 100, true},
    };
    for (const auto& c : cases) {
        std::string words;
        for (int k = 0; k < 80; ++k) words += "word ";
        Paragraph framed_para = line("framed words");
        framed_para.props.mut().frame = c.frame;
        Document d = doc_of({line("before"), std::move(framed_para), line(words)});
        DocLayout laid = lay(d);
        ASSERT_FALSE(laid.pages.empty()) << c.name;
        std::map<std::uint32_t, const placed::Lines*> first;
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->l0 == 0 && l->path.size() == 1)
                first.emplace(l->path.last(), l);
        ASSERT_EQ(first.count(0) + first.count(1) + first.count(2), 3u) << c.name;
        const auto* before = first[0];
        const auto* framed = first[1];
        const auto* after = first[2];
        const float para_y = before->y + before->para->height;
        EXPECT_NEAR(framed->x, c.x, 0.01f) << c.name;
        EXPECT_NEAR(framed->y, c.y < 0 ? para_y : c.y, 0.01f) << c.name;
        // Laid out at the frame's width: no line is wider.
        for (std::size_t k = 0; k < framed->para->lines.size(); ++k) {
            auto a = framed->para->x_of(k, framed->para->lines[k].start);
            auto b = framed->para->x_of(k, framed->para->lines[k].stop);
            ASSERT_TRUE(a && b) << c.name;
            EXPECT_LE(std::fabs(*b - *a), c.w + 0.01f) << c.name;
        }
        // The text after the frame does not move down by it.
        EXPECT_NEAR(after->y, para_y, 0.01f) << c.name;
        if (c.beside) {
            // Its first line keeps clear of the frame.
            const auto& pl = *after->para;
            auto a = pl.x_of(0, pl.lines[0].start), b = pl.x_of(0, pl.lines[0].stop);
            ASSERT_TRUE(a && b) << c.name;
            const float l = after->x + std::min(*a, *b), r = after->x + std::max(*a, *b);
            EXPECT_TRUE(r <= c.x + 0.5f || l >= c.x + c.w - 0.5f) << c.name << " " << l << ".." << r;
        }
    }
}

// Framed paragraphs one after another with equal frames share one frame, in the body and in a
// table cell: the second stands under the first, the frame's height rule applies to the two
// together and the text after keeps clear of the whole frame. Unequal frames each stand alone.
TEST(PageFlow, FramedParagraphsWithEqualFramesShareOneFrame) {
    struct Case {
        const char* name;
        std::optional<float> h;  // the frame's height, exact or at least
        bool exact;
        float second_w;  // the second frame's width (100: equal to the first's)
        bool in_cell;
    };
    const Case cases[] = {
        {"equal frames stack", std::nullopt, false, 100, false},
        {"unequal frames do not", std::nullopt, false, 120, false},
        {"an exact height is the two's", 15, true, 100, false},
        {"an at-least height grows with the two", 15, false, 100, false},
        {"equal frames stack in a cell", std::nullopt, false, 100, true},
    };
    for (const auto& c : cases) {
        auto framed = [&](std::string_view text, float w) {
            Paragraph p = line(text);
            doc::props::TextFrame f;
            f.w = w;
            f.h = c.h;
            f.hExact = c.exact;
            f.hAnchor = "text";
            f.vAnchor = "text";
            f.wrap = "notBeside";
            p.props.mut().frame = f;
            return p;
        };
        doc::Blocks blocks{doc::para_block(framed("picture\nline", 100)),
                           doc::para_block(framed("caption", c.second_w)), doc::para_block(line("after the frame"))};
        Document d;
        d.body.clear();
        if (c.in_cell) {
            doc::table::Table t(1, 1, 300);
            t.rows[0].cells[0].blocks = blocks;
            d.body.push_back(doc::SharedBlock(doc::Block(t)));
        } else {
            d.body = blocks;
        }
        DocLayout laid = lay(d);
        ASSERT_FALSE(laid.pages.empty()) << c.name;
        std::map<std::uint32_t, const placed::Lines*> first;
        for (const auto& it : laid.pages[0].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->l0 == 0 && (l->path.size() > 1) == c.in_cell)
                first.emplace(l->path.last(), l);
        ASSERT_EQ(first.size(), 3u) << c.name;
        const auto *a = first[0], *b = first[1], *after = first[2];
        const float ha = a->para->height, hb = b->para->height;
        const bool shared = c.second_w == 100;
        EXPECT_NEAR(b->x, a->x, 0.01f) << c.name;
        EXPECT_NEAR(b->y, shared ? a->y + ha : a->y, 0.01f) << c.name;
        const float text = shared ? ha + hb : std::max(ha, hb);
        const float frame = !c.h ? text : c.exact ? *c.h : std::max(*c.h, text);
        EXPECT_NEAR(after->y, a->y + frame, 0.01f) << c.name;
    }
}

// A layout asked for its first pages stops once they are complete, and they are those of the
// whole layout; one given up ends at once and leaves the cache fit for the next.
TEST(PageFlow, AWatchedLayoutStopsAtItsFirstPagesOrWhenGivenUp) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 400; ++i) ps.push_back(para10("line one\nline two\nline three"));
    Document d = doc_of(std::move(ps));
    const DocLayout whole = lay(d);
    ASSERT_GT(whole.pages.size(), 10u);
    EXPECT_FALSE(whole.cut);

    LayoutCache cache;
    LayoutWatch first;
    first.page_limit = 3;
    const DocLayout part = layout(d, cache, {}, first);
    EXPECT_TRUE(part.cut);
    ASSERT_EQ(part.pages.size(), 3u);
    const std::vector<float> part_tops = tops(part), whole_tops = tops(whole);
    ASSERT_LT(part_tops.size(), whole_tops.size());
    EXPECT_EQ(part_tops, std::vector<float>(whole_tops.begin(), whole_tops.begin() + long(part_tops.size())));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(part.pages[i].items.size(), whole.pages[i].items.size()) << i;

    std::atomic<bool> stop{true};
    std::atomic<std::size_t> pages{0};
    LayoutWatch given_up;
    given_up.stop = &stop;
    given_up.pages = &pages;
    const DocLayout none = layout(d, cache, {}, given_up);
    EXPECT_TRUE(none.cut);
    EXPECT_TRUE(none.pages.empty());

    stop = false;
    const DocLayout after = layout(d, cache, {}, given_up);
    EXPECT_FALSE(after.cut);
    EXPECT_EQ(dump(d, after), dump(d, whole));
    EXPECT_EQ(pages.load(), whole.pages.size()) << "the pages begun, written as the walk went";
    EXPECT_EQ(cache.watch, nullptr);
}

}  // namespace page_flow_test
}  // namespace quirewell::layout::test
