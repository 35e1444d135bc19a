// Real documents other programs wrote, laid out and compared with the page counts an
// independent office suite gives them.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc/drawing/gradient.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "docbin/docbin.hpp"
#include "docx/read/read.hpp"
#include "layout/display/page.hpp"
#include "layout/page/dump.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::map<std::string, int> reference_pages() {
    std::map<std::string, int> out;
    std::istringstream in(slurp(std::string(quirewell::testing::testdata_dir()) + "/layout/reference_pages.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string file, format, pages;
        std::getline(row, file, '\t');
        std::getline(row, format, '\t');
        std::getline(row, pages, '\t');
        if (format == "docx") out[file] = std::atoi(pages.c_str());
    }
    return out;
}

// Documents whose page count differs from the reference by more than one page, with the
// largest difference accepted and why.
const std::map<std::string, std::pair<int, const char*>> kDiffer = {
    {"bug65649.docx",
     {2,
      "most paragraphs keep with the next and their lines together: a chain that fits a fresh page moves there "
      "whole, leaving the page before it part empty; a page break followed by a section's last (empty) paragraph "
      "gives that paragraph a page of its own before the next section; and the estimate tables' grid columns "
      "narrower than 4 pt are widened to 4 pt and the table brought back to its width, so that figures such as "
      "\"16 026,14\" wrap in their 53 pt cells. The reference breaks the chains elsewhere (its second page holds "
      "only the title), gives the empty paragraph no page and keeps such figures on one line (180 pages, ours 182)"}},
    {"test_2006ml.docx",
     {2,
      "the reference adds a blank page after the title page, whose numbering starts at 0 with even and odd headers, "
      "where only a page break stands, and puts the endnote on a page of its own (9 pages, ours 7)"}},
};
// Differences of one page, for the record: endnote_section_restart and ftEdNote put their
// endnotes right after the last paragraph, where the reference starts a page of its own for
// them. equation-1 (6 pages against 5) holds 136 Equation Editor objects shown by their
// metafile pictures, which the reference leaves out entirely, so its pages carry more text than
// ours; its page size (10433 x 14742 twips) is the one the file gives and the reference shows.
// Strict01 (12 against 13): the reference leaves out every drawing, equation and embedded object
// of this Strict file (the shapes above its chart, the cover page art, the sheet beside the text
// box), starts a page for the cover page's anchor paragraph, which wraps nothing here, and puts
// the endnote on a page of its own.

TEST(PageCorpus, EveryDocumentLaysOutNearTheReferencePageCount) {
    RealFonts fonts;
    const std::string dir = std::string(quirewell::testing::testdata_dir()) + "/docx/";
    std::string table;
    for (const auto& [file, expected] : reference_pages()) {
        auto doc = docx::read::read(slurp(dir + file));
        ASSERT_TRUE(doc) << file;
        LayoutCache cache;
        DocLayout laid = layout(*doc, cache, LayoutOptions{});
        int ours = int(laid.pages.size());
        table += file + "\t" + std::to_string(ours) + "\t" + std::to_string(expected) + "\n";
        auto known = kDiffer.find(file);
        int allowed = known == kDiffer.end() ? 1 : known->second.first;
        EXPECT_LE(std::abs(ours - expected), allowed) << file << ": " << ours << " pages, reference " << expected;
    }
    std::cout << table;
}

// A fixture of testdata/docx read.
doc::Document fixture(const std::string& name) {
    auto doc = docx::read::read(slurp(std::string(quirewell::testing::testdata_dir()) + "/docx/" + name));
    EXPECT_TRUE(doc) << name;
    return doc ? std::move(*doc) : doc::Document{};
}

// A fixture of testdata/docbin read.
doc::Document binary_fixture(const std::string& name) {
    const std::string bytes = slurp(std::string(quirewell::testing::testdata_dir()) + "/docbin/" + name);
    auto doc = docbin::read_with_password(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                          std::nullopt);
    EXPECT_TRUE(doc) << name;
    return doc ? std::move(*doc) : doc::Document{};
}

// bib-chernigovka's tables give 15 twips of spacing between their cells, which a table has no
// place for: every two neighbouring cells of a row abut on the grid line between them, and each
// row starts where the one above it ends.
TEST(PageCorpus, TheCellsOfARealTableWithCellSpacingAbut) {
    RealFonts fonts;
    const doc::Document doc = fixture("bib-chernigovka_17459.docx");
    LayoutCache cache;
    DocLayout laid = layout(doc, cache, LayoutOptions{});
    ASSERT_GE(laid.pages.size(), 8u);
    std::map<std::size_t, std::vector<Rect>> rows;  // the cells of each row of page 8's table
    for (const auto& it : laid.pages[7].items)
        if (const auto* c = it.get<placed::Cell>(); c && c->table.ix.size() == 1) rows[c->row].push_back(c->rect);
    ASSERT_GT(rows.size(), 10u);
    std::size_t pairs = 0;
    for (const auto& [r, cells] : rows)
        for (std::size_t k = 1; k < cells.size(); ++k, ++pairs)
            EXPECT_NEAR(cells[k].x, cells[k - 1].x + cells[k - 1].w, 0.01) << "row " << r;
    EXPECT_GT(pairs, 10u);
    for (auto it = rows.begin(); std::next(it) != rows.end(); ++it) {
        const Rect& above = it->second.front();
        const Rect& below = std::next(it)->second.front();
        if (std::next(it)->first == it->first + 1) {
            EXPECT_NEAR(below.y, above.y + above.h, 0.01) << "row " << it->first;
        }
    }
}

// Two files python-docx wrote: lines of text, a continuous section break and a three-row table.
// After 50 lines the office suite keeps the table's first row on page 1; after 51 lines that
// row no longer fits and the whole table starts page 2. So here, and no row runs past the foot
// of a page's body.
TEST(PageCorpus, ATableAfterAContinuousBreakAtThePageFootGoesWhereTheOfficeSuitePutsIt) {
    RealFonts fonts;
    const std::pair<const char*, std::size_t> cases[] = {{"continuous-break-then-table-50-lines.docx", 1},
                                                         {"continuous-break-then-table-51-lines.docx", 0}};
    for (const auto& [name, rows_on_first] : cases) {
        SCOPED_TRACE(name);
        auto doc = docx::read::read(slurp(std::string(quirewell::testing::testdata_dir()) + "/layout/" + name));
        ASSERT_TRUE(doc);
        LayoutCache cache;
        DocLayout laid = layout(*doc, cache, LayoutOptions{});
        ASSERT_EQ(laid.pages.size(), 2u);
        std::set<std::size_t> first_rows;
        for (std::size_t pg = 0; pg < laid.pages.size(); ++pg) {
            const Page& page = laid.pages[pg];
            for (const auto& it : page.items)
                if (const auto* c = it.get<placed::Cell>()) {
                    if (pg == 0) first_rows.insert(c->row);
                    EXPECT_LE(c->rect.y + c->rect.h, page.body.y + page.body.h + 0.01f) << "page " << pg;
                }
        }
        EXPECT_EQ(first_rows.size(), rows_on_first);
    }
}

// testWORD_diagramData's SmartArt draws its three blocks and two arrows with their gradient
// fills, as its drawing part gives them, not in one flat colour.
TEST(PageCorpus, SmartArtShapesKeepTheirGradients) {
    const doc::Document doc = fixture("testWORD_diagramData.docx");
    LayoutCache cache;
    DocLayout laid = layout(doc, cache, LayoutOptions{});
    ASSERT_EQ(laid.pages.size(), 1u);
    std::set<std::pair<float, float>> shaded;  // the shapes' places
    std::function<void(const display::DrawList&)> walk = [&](const display::DrawList& list) {
        for (const auto& cmd : list) {
            if (const auto* s = std::get_if<display::Shape>(&cmd))
                if (s->gradient && (*s->gradient)->stops.size() == 3) shaded.emplace(s->rect.x, s->rect.y);
            if (const auto* g = std::get_if<display::Graphic>(&cmd)) walk(g->items);
            if (const auto* sp = std::get_if<display::Spun>(&cmd)) walk(sp->items);
        }
    };
    walk(display::page_display(doc, laid.pages[0], {}));
    EXPECT_EQ(shaded.size(), 5u);
}

// The shapes a page draws, in the order they are drawn (inside graphics and turned groups too).
std::vector<display::Shape> drawn_shapes(const doc::Document& doc, const Page& page) {
    std::vector<display::Shape> out;
    std::function<void(const display::DrawList&)> walk = [&](const display::DrawList& list) {
        for (const auto& cmd : list) {
            if (const auto* s = std::get_if<display::Shape>(&cmd)) out.push_back(*s);
            if (const auto* g = std::get_if<display::Graphic>(&cmd)) walk(g->items);
            if (const auto* sp = std::get_if<display::Spun>(&cmd)) walk(sp->items);
        }
    };
    walk(display::page_display(doc, page, {}));
    return out;
}

// Where the first shape of size w × h stands in `shapes`, or the count when none is.
std::size_t shape_sized(const std::vector<display::Shape>& shapes, float w, float h) {
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (std::fabs(shapes[i].rect.w - w) < 0.1f && std::fabs(shapes[i].rect.h - h) < 0.1f) return i;
    return shapes.size();
}

// The cover page of test_2006ml holds the dark abstract box (226.45 × 237.6 pt) before the tall
// white frame (244.8 × 554.4 pt) that it stands on; only the boxes' stacking numbers put the
// dark box in front, as the reference draws it. Drawn in the order of the file, the frame would
// hide it.
TEST(PageCorpus, TheCoverPageBoxesStandInTheirStackingOrder) {
    const doc::Document doc = fixture("test_2006ml.docx");
    LayoutCache cache;
    DocLayout laid = layout(doc, cache, LayoutOptions{});
    ASSERT_FALSE(laid.pages.empty());
    const auto shapes = drawn_shapes(doc, laid.pages[0]);
    const std::size_t dark = shape_sized(shapes, 226.45f, 237.6f);
    const std::size_t frame = shape_sized(shapes, 244.8f, 554.4f);
    ASSERT_LT(dark, shapes.size());
    ASSERT_LT(frame, shapes.size());
    EXPECT_GT(dark, frame) << "the abstract box is drawn over the frame";
}

// The backdrop of the same cover page (495.3 × 640.2 pt, behind the text) is filled with its
// two-stop gradient, light at the top and darker below as in the reference, not with one colour.
TEST(PageCorpus, TheCoverPageBackdropKeepsItsGradient) {
    const doc::Document doc = fixture("test_2006ml.docx");
    LayoutCache cache;
    DocLayout laid = layout(doc, cache, LayoutOptions{});
    ASSERT_FALSE(laid.pages.empty());
    const auto shapes = drawn_shapes(doc, laid.pages[0]);
    const std::size_t backdrop = shape_sized(shapes, 495.3f, 640.2f);
    ASSERT_LT(backdrop, shapes.size());
    ASSERT_TRUE(shapes[backdrop].gradient);
    const auto& stops = (*shapes[backdrop].gradient)->stops;
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_FALSE(stops.front().color == stops.back().color);
    EXPECT_EQ((*shapes[backdrop].gradient)->angle.value_or(90.0f), 90.0f) << "top to bottom";
}

// The text of the first paragraph with any of the header a page shows; empty without one.
std::string header_text(const doc::Document& d, const Page& page) {
    if (!page.header) return "";
    auto part = d.parts.find(*page.header);
    if (part == d.parts.end()) return "";
    for (const auto& block : part->second.blocks)
        if (const auto* p = block->para(); p && !p->text.empty()) return p->text;
    return "";
}

// Which header each page shows, with the reference's headers where the two agree. test_2006ml
// numbers its pages from 0 with even and odd headers on: the page numbered 1 (the second) is odd.
// Its last section starts continuously on the sixth page, so the seventh is not its title page.
// Headers mixes title pages, a continuous section, and even and odd headers; its even pages
// without an even header show none.
TEST(PageCorpus, EveryPageShowsTheHeaderOfItsKind) {
    RealFonts fonts;
    const std::string dir = std::string(quirewell::testing::testdata_dir()) + "/docx/";
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"test_2006ml.docx",
         {"First page header", "Odd page header", "Even page header", "Odd page header", "Even page header",
          "Odd page header", "Even page header"}},
        {"Headers.docx",
         {"First page header.", "", "First page header.", "", "Just a plain header.", "", "ODD/even \u2026 BLACK.",
          "Odd/EVEN.. white"}},
    };
    for (const auto& [file, expected] : cases) {
        auto doc = docx::read::read(slurp(dir + file));
        ASSERT_TRUE(doc) << file;
        LayoutCache cache;
        DocLayout laid = layout(*doc, cache, LayoutOptions{});
        std::vector<std::string> shown;
        for (const auto& page : laid.pages) shown.push_back(header_text(*doc, page));
        EXPECT_EQ(shown, expected) << file;
    }
}

// Two framed paragraphs in the body: one 2 in wide at the right margin where the text stands,
// one 1.5 in wide at (1 in, 7 in) on the page. The office suite draws the first at x 396 beside
// the start of the next paragraph and the second at (72, 504); the text runs on beside both.
TEST(PageCorpus, FramedParagraphsStandWhereTheOfficeSuitePutsThem) {
    RealFonts fonts;
    auto doc =
        docx::read::read(slurp(std::string(quirewell::testing::testdata_dir()) + "/layout/framed-paragraphs.docx"));
    ASSERT_TRUE(doc);
    LayoutCache cache;
    DocLayout laid = layout(*doc, cache, LayoutOptions{});
    ASSERT_EQ(laid.pages.size(), 1u);
    std::map<std::uint32_t, const placed::Lines*> first;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->l0 == 0 && l->path.size() == 1 && l->story.is_body())
            first.emplace(l->path.last(), l);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NEAR(first[1]->x, 396, 0.1);
    // 1 twip below the place of the paragraph, where the next one starts.
    EXPECT_GE(first[1]->y, first[0]->y + first[0]->para->height);
    EXPECT_NEAR(first[1]->y, first[2]->y + 0.05, 0.01);
    EXPECT_NEAR(first[3]->x, 72, 0.1);
    EXPECT_NEAR(first[3]->y, 504, 0.1);
    // Each laid out at its frame's width.
    for (auto [k, w] : {std::pair{1u, 144.0f}, std::pair{3u, 108.0f}}) {
        const auto& pl = *first[k]->para;
        EXPECT_GE(pl.lines.size(), 2u) << k;
        for (std::size_t n = 0; n < pl.lines.size(); ++n) {
            auto a = pl.x_of(n, pl.lines[n].start), b = pl.x_of(n, pl.lines[n].stop);
            ASSERT_TRUE(a && b);
            EXPECT_LE(std::fabs(*b - *a), w + 0.01f) << k;
        }
    }
}

// A picture and its caption, two paragraphs with the same frame (2 in square, exact, at 3 in by
// 5 in on the page): one frame, the caption under the picture, as the office suite draws them.
TEST(PageCorpus, ACaptionWithThePicturesFrameStandsUnderThePicture) {
    RealFonts fonts;
    const doc::Document doc = fixture("FramesWithoutAnchors.docx");
    LayoutCache cache;
    DocLayout laid = layout(doc, cache, LayoutOptions{});
    ASSERT_FALSE(laid.pages.empty());
    std::map<std::uint32_t, const placed::Lines*> first;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->l0 == 0 && l->path.size() == 1 && l->story.is_body())
            first.emplace(l->path.last(), l);
    ASSERT_TRUE(first.count(1) && first.count(2));
    const auto *picture = first[1], *caption = first[2];
    EXPECT_NEAR(picture->x, 216, 0.1);
    EXPECT_GE(picture->para->height, 108);
    EXPECT_NEAR(caption->x, picture->x, 0.1);
    EXPECT_GE(caption->y, picture->y + picture->para->height - 0.01f);
}

// A drop cap as Word writes it: the letter alone in a paragraph with the drop-cap frame, stored
// at the size Word drew it (57.5 pt, lowered 4 pt), before 12 pt text. The letter spans the
// first three lines at the size those lines give it, and stays within the paragraph's top.
TEST(PageCorpus, DropCapStoredAtItsDrawnSizeSpansThreeLines) {
    RealFonts fonts;
    auto doc =
        docx::read::read(slurp(std::string(quirewell::testing::testdata_dir()) + "/layout/drop-cap-letter-frame.docx"));
    ASSERT_TRUE(doc);
    LayoutCache cache;
    DocLayout laid = layout(*doc, cache, LayoutOptions{});
    ASSERT_EQ(laid.pages.size(), 1u);
    const placed::Lines* first = nullptr;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->l0 == 0 && l->path.size() == 1 && l->path.last() == 0)
            first = l;
    ASSERT_TRUE(first);
    const para::ParaLayout& pl = *first->para;
    ASSERT_TRUE(pl.extras().drop_cap);
    EXPECT_EQ(pl.extras().drop_cap->lines, 3);
    ASSERT_GE(pl.lines.size(), 5u);
    const auto letter = pl.clusters[0];
    const para::StyleRun& big = pl.styles[letter.style];
    // (1.2 × 12 × 2 + 0.7 × 12) / 0.7
    EXPECT_NEAR(big.size, 53.14f, 0.01f);
    EXPECT_EQ(big.shift, 0);
    // Every line has the text's height; the letter's baseline is the third line's and its top (the
    // face's ascent) no more than a few points above the first line's.
    for (const auto& line : pl.lines) EXPECT_NEAR(line.height, pl.lines[0].height, 0.01f);
    ASSERT_LT(letter.g0, letter.g1);
    const float baseline = first->y + pl.lines[0].baseline - pl.glyphs[letter.g0].dy;
    EXPECT_NEAR(baseline, first->y + pl.lines[2].baseline, 0.01f);
    EXPECT_GT(baseline - big.ascent, first->y - 10);
    // The first three lines start beside the letter, the rest at the margin.
    for (std::size_t n = 0; n < 3; ++n) EXPECT_NEAR(pl.lines[n].left, pl.extras().drop_cap->room, 0.01f) << n;
    EXPECT_GT(pl.extras().drop_cap->room, 36);
    EXPECT_LT(pl.extras().drop_cap->room, 60);
    for (std::size_t n = 3; n < pl.lines.size(); ++n) EXPECT_EQ(pl.lines[n].left, 0) << n;
}

// test_2006ml's word art: a 2 in square text box whose text does not wrap (growing to its text),
// holding a 36 pt line and a table. Its lines are as long as their text, as the office suite draws
// the .doc twin: "This is some serious word art" is one line, and the table keeps its grid. The
// .docx's box says the same ("wrap" none in its body properties).
TEST(PageCorpus, TheWordArtBoxThatDoesNotWrapKeepsItsLineWhole) {
    RealFonts fonts;
    const doc::Document twins[] = {fixture("test_2006ml.docx"), binary_fixture("test_2006ml.doc")};
    for (const doc::Document& doc : twins) {
        SCOPED_TRACE(&doc == &twins[0] ? "docx" : "doc");
        std::optional<std::uint32_t> box;
        for (const auto& [id, part] : doc.parts)
            if (part.kind == doc::PartKind::textBox && !part.blocks.empty())
                if (const auto* p = part.blocks.front()->para();
                    p && p->plain_text() == "This is some serious word art")
                    box = id;
        ASSERT_TRUE(box);
        EXPECT_TRUE(doc.parts.at(*box).body.noWrap);
        LayoutCache cache;
        DocLayout laid = layout(doc, cache, LayoutOptions{});
        std::vector<const placed::Lines*> first, in_table;
        for (const auto& page : laid.pages)
            for (const auto& it : page.items)
                if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(*box)) {
                    if (l->path.size() == 1 && l->path.last() == 0) first.push_back(l);
                    if (l->path.size() > 1) in_table.push_back(l);
                }
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0]->para->lines.size(), 1u);
        ASSERT_FALSE(in_table.empty());
        // "Wordartr1c1" in the first cell, one line too.
        EXPECT_EQ(in_table[0]->para->lines.size(), 1u);
    }
}

// chart.docx ends the paragraph of its floating X-y chart with a line break that clears both
// sides: the office suite puts "Radar:" after it below the chart, at the margin. Laid out beside
// the chart, the caption and the radar chart under it stand to the right of the X-y chart.
TEST(PageCorpus, TheTextAfterAClearingBreakGoesBelowTheFloatingChart) {
    RealFonts fonts;
    const doc::Document doc = fixture("chart.docx");
    LayoutCache cache;
    DocLayout laid = layout(doc, cache, LayoutOptions{});
    ASSERT_GE(laid.pages.size(), 2u);
    const placed::Lines* lines = nullptr;
    std::optional<Rect> chart;
    for (const auto& it : laid.pages[1].items) {
        if (const auto* l = it.get<placed::Lines>(); l && l->story.is_body() && l->para->lines.size() == 2)
            if (const auto* p = doc.para(l->story, l->path); p && p->plain_text().find("Radar:") != std::string::npos)
                lines = l;
        if (const auto* o = it.get<placed::Object>(); o && o->wrap != doc::para::Wrap::inline_) chart = o->rect;
    }
    ASSERT_NE(lines, nullptr);
    ASSERT_TRUE(chart);
    const auto& pl = *lines->para;
    EXPECT_EQ(pl.lines[0].end, para::LineEnd::LineBreak);
    const float radar_top = lines->y + pl.lines[1].top - pl.lines[0].top;
    EXPECT_GE(radar_top, chart->y + chart->h - 0.01f) << "below the chart";
    EXPECT_NEAR(lines->x + pl.lines[1].left, laid.pages[1].body.x, 0.01) << "at the margin, not beside the chart";
}

// Writes the page dump of QW_LAYOUT_DOC to standard output, for looking at a document's layout:
// QW_LAYOUT_DOC=file.docx layout_tests --gtest_also_run_disabled_tests --gtest_filter=*DumpOne
// bullet-picture's list shows a picture from the file as its bullet: each label is the picture's
// box (no glyphs, the picture's width) and the page draws the picture, not the level's fallback
// Symbol bullet.
TEST(PageCorpus, APictureBulletIsDrawnAsItsPicture) {
    RealFonts fonts;
    const doc::Document doc = fixture("bullet-picture.docx");
    LayoutCache cache;
    DocLayout laid = layout(doc, cache, LayoutOptions{});
    ASSERT_FALSE(laid.pages.empty());
    std::size_t labels = 0;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->para->label) {
            ++labels;
            EXPECT_TRUE(l->para->label->glyphs.empty()) << "a picture bullet has no glyphs";
            EXPECT_GT(l->para->label->width, 0.0f);
        }
    EXPECT_GT(labels, 0u);
    std::size_t images = 0;
    std::function<void(const display::DrawList&)> walk = [&](const display::DrawList& list) {
        for (const auto& cmd : list) {
            if (std::holds_alternative<display::Image>(cmd)) ++images;
            if (const auto* c = std::get_if<display::Clip>(&cmd)) walk(c->items);
        }
    };
    walk(display::page_display(doc, laid.pages[0], {}));
    EXPECT_GE(images, labels) << "every picture bullet is drawn";
}

TEST(PageCorpus, DISABLED_DumpOne) {
    RealFonts fonts;
    const char* file = std::getenv("QW_LAYOUT_DOC");
    ASSERT_TRUE(file);
    auto doc = docx::read::read(slurp(file));
    ASSERT_TRUE(doc);
    LayoutCache cache;
    std::cout << dump(*doc, layout(*doc, cache, LayoutOptions{}));
}

}  // namespace
}  // namespace quirewell::layout::test
