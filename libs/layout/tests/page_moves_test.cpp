// Edits that move later page breaks: the paragraphs after the edit that only changed their place
// are placed again from what the last pass recorded of them (`placed_again`), and the layout
// must be exactly what a fresh layout gives, to the bit of every position.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <string>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/page/dump.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace page_moves_test {

using doc::Document;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i % 5 == 4 ? "wordier " : "word ";
    return s;
}

std::string bits(float v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08x", std::bit_cast<std::uint32_t>(v));
    return b;
}

std::uint32_t numbered_list = 0;  // the numbered list of `mixed`

std::string rect_bits(const Rect& r) { return bits(r.x) + "," + bits(r.y) + "," + bits(r.w) + "," + bits(r.h); }

// Every item of every body list with its exact position, what it shows and the list label.
std::string exact(const DocLayout& laid) {
    std::string out;
    std::function<void(const Placed&)> item = [&](const Placed& it) {
        out += " [" + std::to_string(it.v.index());
        if (const auto* l = it.get<placed::Lines>()) {
            out += " lines " + l->path.text() + " " + std::to_string(l->l0) + "-" + std::to_string(l->l1) + " " +
                   bits(l->x) + "," + bits(l->y) + " h" + bits(l->para->height) + " n" +
                   std::to_string(l->para->lines.size());
            if (l->para->label) out += " label " + l->para->label->text;
        } else if (const auto* f = it.get<placed::Fill>()) {
            out += " fill " + rect_bits(f->rect);
        } else if (const auto* r = it.get<placed::Rule>()) {
            out += " rule " + bits(r->x0) + "," + bits(r->y0) + "," + bits(r->x1) + "," + bits(r->y1);
        } else if (const auto* c = it.get<placed::Cell>()) {
            out += " cell " + c->table.text() + " " + std::to_string(c->row) + "/" + std::to_string(c->cell) + " " +
                   rect_bits(c->rect);
        } else if (const auto* k = it.get<placed::Clip>()) {
            for (const auto& child : k->items) item(child);
        }
        out += "]";
    };
    for (std::size_t pi = 0; pi < laid.pages.size(); ++pi) {
        const auto& pg = laid.pages[pi];
        out += "page " + std::to_string(pi) + " number " + std::to_string(pg.number) + " first " +
               std::to_string(pg.first_block) + ":";
        for (const auto& it : pg.items) item(it);
        for (const auto& it : pg.footer_items) item(it);
        out += "\n";
    }
    return out;
}

void expect_same_as_fresh(const Document& d, const DocLayout& relaid, const std::string& what) {
    LayoutCache fresh_cache;
    DocLayout fresh = layout(d, fresh_cache, {});
    ASSERT_EQ(relaid.pages.size(), fresh.pages.size()) << what;
    EXPECT_EQ(dump(d, relaid), dump(d, fresh)) << what;
    EXPECT_EQ(exact(relaid), exact(fresh)) << what;
}

// About twenty-five pages of a repeating pattern: a heading kept with the next paragraph, paragraphs
// of two to nine lines under widow control (one kept whole, one shaded and bordered), a
// bulleted and a numbered item with contextual or automatic spacing, a table every other time and a
// footnote every fifth; a second section with other margins and a third of two columns that
// a continuous one follows (its columns are balanced), and a page break before one heading.
Document mixed() {
    Document d;
    d.body.clear();
    doc::numbering::Level bullet, number;
    bullet.indent = number.indent = 36;
    bullet.hanging = number.hanging = 18;
    bullet.format = doc::NumFormat::bullet;
    bullet.text = "\u2022";
    number.text = "%1.";
    const std::uint32_t bullets = *d.numbering.try_add_levels({bullet}, std::nullopt);
    const std::uint32_t numbers = *d.numbering.try_add_levels({number}, std::nullopt);
    numbered_list = numbers;
    for (int i = 0; i < 60; ++i) {
        Paragraph heading = para10("Section " + std::to_string(i + 1));
        heading.props.mut().keepNext = true;
        heading.props.mut().spaceBefore = 12;
        heading.props.mut().spaceAfter = 3;
        if (i == 47) heading.props.mut().pageBreakBefore = true;
        d.body.push_back(doc::para_block(std::move(heading)));
        for (int k = 0; k < 3; ++k) {
            Paragraph p = para10(words(25 + 19 * ((i + k) % 5)));
            p.props.mut().spaceAfter = 6;
            p.props.mut().widowControl = true;
            if (k == 1 && i % 3 == 0) p.props.mut().keepLines = true;
            if (k == 2 && i % 4 == 1) {
                p.props.mut().shading = doc::props::Rgb{230, 230, 240};
                doc::props::Border line;
                line.style = doc::props::BorderStyle::single;
                line.width = 1;
                line.space = 2;
                doc::props::Borders box;
                box.top = box.bottom = box.left = line;
                p.props.mut().borders = box;
            }
            if (k == 0 && i % 5 == 2) {
                obj::NoteRef ref;
                ref.id = d.add_part(doc::PartKind::footnote, {doc::para_block(para10("A note. " + words(30)))});
                EXPECT_TRUE(p.insert_object(p.text.size(), ref, size10()));
            }
            d.body.push_back(doc::para_block(std::move(p)));
        }
        for (std::uint32_t list : {bullets, numbers}) {
            Paragraph item = para10("an item of the list " + words(i % 3 * 6));
            item.props.mut().numbering = doc::props::NumRef{list, 0};
            item.props.mut().spaceAfter = 4;
            item.props.mut().contextualSpacing = i % 2 == 0;
            if (i % 2 == 1) {
                item.props.mut().spaceBeforeAuto = true;
                item.props.mut().spaceAfterAuto = true;
            }
            d.body.push_back(doc::para_block(std::move(item)));
        }
        if (i % 2 == 0) {
            doc::table::Table t(3, 3, 300);
            for (auto& row : t.rows)
                for (auto& cell : row.cells) cell.blocks = doc::Blocks({doc::para_block(para10("cell"))});
            d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        }
        Paragraph end = para10(words(12));
        if (i == 19) {
            doc::section::SectionProps first;
            end.section = first;
        } else if (i == 33) {
            doc::section::SectionProps second;
            second.marginLeft = 110;
            second.marginRight = 90;
            end.section = second;
        } else if (i == 39) {
            doc::section::SectionProps third;
            third.start = doc::section::SectionStart::nextPage;
            third.columns.count = 2;
            third.columns.space = 24;
            end.section = third;
        }
        d.body.push_back(doc::para_block(std::move(end)));
    }
    d.lastSection.start = doc::section::SectionStart::continuous;
    return d;
}

void type_at(Document& d, std::size_t block, std::size_t off, std::string_view text) {
    while (!d.body[block]->para()) ++block;
    ASSERT_TRUE(d.insert_text(doc::Pos::body(std::uint32_t(block), off), text, {}));
}

struct Step {
    const char* what;
    std::function<void(Document&)> apply;
};

const Step kSteps[] = {
    {"a line's worth typed at the start", [](Document& d) { type_at(d, 1, 0, words(16)); }},
    {"another line's worth at the start", [](Document& d) { type_at(d, 1, 0, words(16)); }},
    {"a third line's worth at the start", [](Document& d) { type_at(d, 1, 0, words(16)); }},
    {"half a line's worth at the start", [](Document& d) { type_at(d, 1, 0, words(8)); }},
    {"another half at the start", [](Document& d) { type_at(d, 1, 0, words(8)); }},
    {"a fourth line's worth at the start", [](Document& d) { type_at(d, 1, 0, words(16)); }},
    {"two lines' worth in the second paragraph", [](Document& d) { type_at(d, 2, 3, words(32)); }},
    {"the first paragraph split", [](Document& d) { ASSERT_TRUE(d.split_paragraph(doc::Pos::body(1, 10))); }},
    {"a paragraph near the start removed",
     [](Document& d) { ASSERT_TRUE(d.remove_block(doc::StoryRef::Body(), doc::Path::top(3))); }},
    {"a numbered item near the start leaves its list (the later numbers change)",
     [](Document& d) {
         std::size_t i = 0;
         while (!(d.body[i]->para() && d.body[i]->para()->props->numbering &&
                  d.body[i]->para()->props->numbering->num == numbered_list))
             ++i;
         doc::unshare(d.body[i]).para()->props.mut().numbering.reset();
     }},
    {"a heading near the start loses keep-with-next",
     [](Document& d) { doc::unshare(d.body[0]).para()->props.mut().keepNext = false; }},
    {"a line's worth typed in the middle of the second section", [](Document& d) { type_at(d, 200, 0, words(16)); }},
    {"a line's worth typed before the columns", [](Document& d) { type_at(d, 280, 0, words(16)); }},
    {"a letter typed at the start", [](Document& d) { type_at(d, 1, 0, "x"); }},
};

TEST(PageMoves, EditsThatMoveLaterPageBreaksEqualAFreshLayout) {
    Document d = mixed();
    LayoutCache cache;
    DocLayout before = layout(d, cache, {});
    ASSERT_GE(before.pages.size(), 20u);
    ASSERT_EQ(cache.placed_again, 0u);
    expect_same_as_fresh(d, before, "the first layout");
    for (const auto& step : kSteps) {
        step.apply(d);
        expect_same_as_fresh(d, layout(d, cache, {}), step.what);
    }
    // Lines typed into paragraphs further and further down the first section, one relayout
    // after the other: each resumes from a checkpoint the last one put in place.
    for (int key = 0; key < 8; ++key) {
        type_at(d, std::size_t(40 + 12 * key), 0, words(key % 2 == 0 ? 16 : 3));
        expect_same_as_fresh(d, layout(d, cache, {}), "after " + std::to_string(key + 1) + " insertions in the middle");
    }
    // Words typed at the start a few at a time: the lines they add bring the paragraphs after
    // to every height of their pages, the headings kept with the next paragraph included.
    for (int key = 0; key < 16; ++key) {
        type_at(d, 1, 0, words(6));
        expect_same_as_fresh(d, layout(d, cache, {}), "after " + std::to_string(key + 1) + " more insertions");
    }
    // Several of the edits moved the page breaks over many pages.
    EXPECT_GE(cache.placed_again, 400u);
}

// The paragraphs placed again keep their own layouts, and the ones that did change in the
// edit (the numbers after a list item left its list) get new ones.
TEST(PageMoves, ParagraphsPlacedAgainShowTheirLayoutsAndChangedLabelsAreLaidOutAgain) {
    Document d = mixed();
    LayoutCache cache;
    (void)layout(d, cache, {});
    type_at(d, 1, 0, words(16));
    (void)layout(d, cache, {});
    const std::uint64_t again0 = cache.placed_again;
    // The first numbered item leaves its list: every later number drops by one.
    std::size_t i = 0;
    while (!(d.body[i]->para() && d.body[i]->para()->props->numbering &&
             d.body[i]->para()->props->numbering->num == numbered_list))
        ++i;
    doc::unshare(d.body[i]).para()->props.mut().numbering.reset();
    DocLayout after = layout(d, cache, {});
    EXPECT_GT(cache.placed_again, again0);
    expect_same_as_fresh(d, after, "the numbers after a list item left its list");
    int numbered = 0;
    for (const auto& pg : after.pages)
        for (const auto& it : pg.items)
            if (const auto* l = it.get<placed::Lines>();
                l && l->l0 == 0 && l->para->label && l->para->label->text != "\u2022") {
                ++numbered;
                EXPECT_EQ(l->para->label->text, std::to_string(numbered) + ".");
            }
    EXPECT_GT(numbered, 50);
}

// A heading kept with the paragraph after it, near the foot of the page, while that paragraph's
// first lines grow taller: what the heading's keep rule asked of the paragraph before does not
// hold any more, so the heading follows the paragraph to the next page as a fresh layout has it.
TEST(PageMoves, AHeadingKeptWithAParagraphWhoseLinesGrewGoesWithIt) {
    int moved = 0;
    for (int filler = 10; filler < 40; ++filler) {
        Document d;
        d.body.clear();
        for (int i = 0; i < filler; ++i) d.body.push_back(doc::para_block(para10(words(14 + i % 3))));
        Paragraph heading = para10("A heading");
        heading.props.mut().keepNext = true;
        d.body.push_back(doc::para_block(std::move(heading)));
        d.body.push_back(doc::para_block(para10(words(30))));
        for (int i = 0; i < 12; ++i) d.body.push_back(doc::para_block(para10(words(60))));
        LayoutCache cache;
        const DocLayout before = layout(d, cache, {});
        doc::props::CharProps big;
        big.size = 30;
        auto taller = Paragraph::with_text(words(30), big);
        taller.mark = big;
        d.body[std::size_t(filler) + 1] = doc::para_block(std::move(taller));
        const DocLayout after = layout(d, cache, {});
        expect_same_as_fresh(d, after, std::to_string(filler) + " paragraphs before the heading");
        auto page_of = [](const DocLayout& laid, std::uint32_t block) {
            for (std::size_t i = 0; i < laid.pages.size(); ++i)
                for (const auto& it : laid.pages[i].items)
                    if (const auto* l = it.get<placed::Lines>(); l && l->path == doc::Path::top(block)) return i;
            return laid.pages.size();
        };
        moved += page_of(after, std::uint32_t(filler)) != page_of(before, std::uint32_t(filler)) ? 1 : 0;
    }
    // Some of the headings went to the next page with the taller paragraph.
    EXPECT_GT(moved, 0);
}

// Paragraphs that an edit takes from a section without a document grid into one with a line
// grid (the section break between them removed, or one put in further down) are not placed
// again from the record the last pass made under the other grid: their lines snap to the
// pitch as a fresh layout has them.
TEST(PageMoves, ParagraphsThatEnterASectionWithAnotherGridAreLaidOutAgain) {
    auto two_sections = [] {
        Document d;
        d.body.clear();
        for (int i = 0; i < 90; ++i) {
            Paragraph p = para10(words(20 + 7 * (i % 4)));
            if (i == 44) p.section = doc::section::SectionProps{};
            d.body.push_back(doc::para_block(std::move(p)));
        }
        doc::section::DocGrid grid;
        grid.type = doc::section::DocGridType::lines;
        grid.linePitch = 17;
        d.lastSection.docGrid = grid;
        return d;
    };
    const Step edits[] = {
        {"the section break removed", [](Document& d) { doc::unshare(d.body[44]).para()->section.reset(); }},
        {"a section break put in after the first section's paragraphs",
         [](Document& d) {
             Paragraph end = para10(words(5));
             end.section = doc::section::SectionProps{};
             ASSERT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path::top(70), doc::Block(std::move(end))));
         }},
        {"a paragraph typed into before the break", [](Document& d) { type_at(d, 43, 0, words(16)); }},
    };
    for (const auto& edit : edits) {
        Document d = two_sections();
        LayoutCache cache;
        (void)layout(d, cache, {});
        edit.apply(d);
        expect_same_as_fresh(d, layout(d, cache, {}), edit.what);
    }
}

}  // namespace page_moves_test
}  // namespace quirewell::layout::test
