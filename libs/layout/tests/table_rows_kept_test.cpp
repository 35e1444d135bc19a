// Table rows kept between layouts: after an edit inside a long table the relayout takes the
// unchanged rows over from the last pass, moved to their new row numbers, and must give exactly
// what a fresh layout gives, whatever the edit was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/page/dump.hpp"
#include "layout/page/entry.hpp"
#include "layout/para/types.hpp"
#include "layout/table/memo.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::Document;
using doc::para::Paragraph;

constexpr std::uint32_t kTableAt = 1;

std::uint32_t kept_rows_list(Document& d) {
    doc::numbering::Level lv;
    lv.text = "%1.";
    lv.indent = 20;
    lv.hanging = 10;
    return *d.numbering.try_add_levels({lv}, std::nullopt);
}

Paragraph numbered_para(std::string_view text, std::uint32_t list) {
    Paragraph p = flat10(text);
    p.props.mut().numbering = doc::props::NumRef{list, 0};
    return p;
}

// A paragraph, a table of 120 rows over several pages (two header rows, a list numbered across
// its rows and on after it, cells of several lines, a vertical merge, a nested table), and a
// paragraph of the list after it. A cell shows the page number, so its row depends on where
// the table starts. With `banded` the table's style fills every other row and
// the header rows, so a row inserted or removed changes the look of the rows after it.
Document kept_rows_doc(bool banded) {
    Document d;
    d.body.clear();
    const std::uint32_t list = kept_rows_list(d);
    doc::table::Table t(120, 3, 420);
    if (banded) {
        doc::styles::Style st;
        st.id = st.name = "Bands";
        st.kind = doc::styles::StyleKind::table;
        doc::styles::TableStyleParts parts;
        parts.bandFill = doc::props::Rgb{220, 220, 240};
        parts.headerFill = doc::props::Rgb{40, 40, 120};
        doc::props::CharProps head;
        head.bold = true;
        parts.headerChr = head;
        st.table = parts;
        d.styles.upsert(std::move(st));
        t.props.mut().style = "Bands";
    }
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            std::string text = "Row " + std::to_string(r) + " column " + std::to_string(c);
            if (r % 13 == 5 && c == 2) text += " and a longer text that runs over more than one line of its cell";
            doc::Blocks blocks{doc::para_block(flat10(text))};
            if (r % 7 == 3 && c == 1) blocks.push_back(doc::para_block(numbered_para("item", list)));
            t.rows[r].cells[c].blocks = std::move(blocks);
        }
    t.rows[0].props.mut().header = t.rows[1].props.mut().header = true;
    t.merge(40, 43, 0, 0);
    doc::table::Table inner(2, 2, 100);
    for (auto& row : inner.rows)
        for (auto& cell : row.cells) cell.blocks = {doc::para_block(flat10("inner"))};
    t.rows[60].cells[2].blocks.push_back(doc::SharedBlock(doc::Block(std::move(inner))));
    Paragraph page = flat10("Page ");
    doc::para::obj::Field field;
    field.instr = "PAGE";
    EXPECT_TRUE(page.insert_object(page.text.size(), field, size10()));
    t.rows[100].cells[1].blocks = {doc::para_block(std::move(page))};
    d.body = {doc::para_block(flat10("Before the table")), doc::SharedBlock(doc::Block(std::move(t))),
              doc::para_block(numbered_para("after the table", list)), doc::para_block(flat10("The end"))};
    return d;
}

// The table, wherever it stands now.
doc::table::Table& table_in(Document& d) {
    std::size_t at = 0;
    while (!d.body[at]->table()) ++at;
    return *doc::unshare(d.body[at]).table();
}

void type_in_cell(Document& d, std::uint32_t row, std::uint32_t cell, std::string_view text) {
    (void)d.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{kTableAt, row, cell, 0}, 0}, text, {});
}

// What the dump does not show: every cell's table path, row and cell, the colours of the fills,
// and the body paths, list labels and glyphs (field results among them) of the paragraph
// pieces, per page.
std::string cells_and_paths(const DocLayout& laid) {
    std::string out;
    for (std::size_t pi = 0; pi < laid.pages.size(); ++pi) {
        out += "page " + std::to_string(pi) + ":";
        for (const auto& it : laid.pages[pi].items) {
            if (const auto* c = it.get<placed::Cell>())
                out += " cell " + c->table.text() + "/" + std::to_string(c->row) + "/" + std::to_string(c->cell) +
                       (c->covered ? "c" : "");
            else if (const auto* f = it.get<placed::Fill>())
                out += " fill " + std::to_string(f->color.r) + "," + std::to_string(f->color.g) + "," +
                       std::to_string(f->color.b);
            else if (const auto* l = it.get<placed::Lines>(); l && l->story.body) {
                out += " " + l->path.text() + (l->para->label ? " (" + l->para->label->text + ")" : "") + " [";
                for (const auto& g : l->para->glyphs) out += std::to_string(g.gid) + ",";
                out += "]";
            }
        }
        out += "\n";
    }
    return out;
}

void expect_as_fresh(const Document& d, const DocLayout& relaid, const std::string& what) {
    LayoutCache fresh_cache;
    DocLayout fresh = layout(d, fresh_cache, {});
    ASSERT_EQ(relaid.pages.size(), fresh.pages.size()) << what;
    EXPECT_EQ(dump(d, relaid), dump(d, fresh)) << what;
    EXPECT_EQ(cells_and_paths(relaid), cells_and_paths(fresh)) << what;
}

struct TableEdit {
    const char* what;
    std::function<void(Document&)> apply;
};

const TableEdit kTableEdits[] = {
    {"a row inserted in the middle", [](Document& d) { table_in(d).insert_row(70, 69); }},
    {"a row inserted below the header rows", [](Document& d) { table_in(d).insert_row(2, 2); }},
    {"a row appended", [](Document& d) { table_in(d).insert_row(120, 119); }},
    {"a row deleted in the middle",
     [](Document& d) {
         auto& t = table_in(d);
         t.rows.erase(t.rows.begin() + 50);
     }},
    {"the last row deleted", [](Document& d) { table_in(d).rows.pop_back(); }},
    {"a cell's text typed in", [](Document& d) { type_in_cell(d, 30, 1, "typed "); }},
    {"a line's worth typed into a cell",
     [](Document& d) { type_in_cell(d, 90, 0, "enough words typed here to wrap the cell onto another line "); }},
    {"a repeated header row's text", [](Document& d) { type_in_cell(d, 0, 1, "Head "); }},
    {"a numbered paragraph added above the list's other rows",
     [](Document& d) {
         auto& blocks = table_in(d).rows[8].cells[0].blocks;
         const auto list = d.body[kTableAt]->table()->rows[3].cells[1].blocks[1]->para()->props->numbering->num;
         blocks.push_back(doc::para_block(numbered_para("new item", list)));
     }},
    {"a list paragraph in a cell leaves its list",
     [](Document& d) {
         auto& blocks = table_in(d).rows[10].cells[1].blocks;
         doc::unshare(blocks[1]).para()->props.mut().numbering.reset();
     }},
    {"cells merged vertically", [](Document& d) { table_in(d).merge(80, 83, 1, 1); }},
    {"text typed into a vertically merged cell", [](Document& d) { type_in_cell(d, 40, 0, "merged "); }},
    {"text typed just above a vertical merge", [](Document& d) { type_in_cell(d, 39, 0, "above "); }},
    {"a row inserted inside a vertical merge", [](Document& d) { table_in(d).insert_row(41, 41); }},
    {"text typed into the nested table",
     [](Document& d) {
         (void)d.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{kTableAt, 60, 2, 1, 1, 0, 0}, 0}, "more ", {});
     }},
    {"a paragraph inserted before the table",
     [](Document& d) { (void)d.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(flat10("new"))); }},
    {"a page break before the table", [](Document& d) { (void)d.insert_text(doc::Pos::body(0, 0), "\f", {}); }},
    {"the columns' widths",
     [](Document& d) {
         table_in(d).grid = {100, 180, 140};
     }},
};

TEST(TableRowsKept, RelayoutAfterAnEditInsideATableEqualsAFreshLayout) {
    for (bool banded : {false, true})
        for (const auto& e : kTableEdits) {
            const std::string what = std::string(e.what) + (banded ? " (banded)" : "");
            Document d = kept_rows_doc(banded);
            LayoutCache cache;
            DocLayout before = layout(d, cache, {});
            ASSERT_GE(before.pages.size(), 3u);
            e.apply(d);
            expect_as_fresh(d, layout(d, cache, {}), what);
            // Another edit on top of the first one's relayout.
            table_in(d).insert_row(20, 19);
            expect_as_fresh(d, layout(d, cache, {}), what + ", then a row inserted above");
        }
}

// Edits of one row's properties or its cells' that leave its blocks those very objects, and an
// edit of its text undone by another: each is laid out, then the row is given back what it had
// and laid out again. Row 31 has a cell of two lines beside cells of one.
struct RowEdit {
    const char* what;
    std::function<void(Document&, doc::table::Row&)> apply;
    bool shows = true;  // whether the edit changes what the pages show
};

const RowEdit kRowEdits[] = {
    {"a cell's shading",
     [](Document&, doc::table::Row& r) {
         r.cells[1].props.mut().shading = doc::props::Rgb{200, 40, 40};
     }},
    {"a cell's vertical alignment",
     [](Document&, doc::table::Row& r) { r.cells[0].props.mut().valign = doc::props::VAlign::bottom; }},
    {"a cell's margins",
     [](Document&, doc::table::Row& r) {
         r.cells[2].props.mut().margins = {{6, 12, 6, 12}};
     }},
    {"the row's height",
     [](Document&, doc::table::Row& r) {
         r.props.mut().height = 60;
         r.props.mut().heightRule = doc::props::HeightRule::atLeast;
     }},
    {"text typed into a cell and taken out again",
     [](Document& d, doc::table::Row&) {
         type_in_cell(d, 31, 0, "typed ");
         const doc::Path at{kTableAt, 31, 0, 0};
         (void)d.delete_range(doc::Pos{doc::StoryRef::Body(), at, 0}, doc::Pos{doc::StoryRef::Body(), at, 6});
     },
     false},
};

TEST(TableRowsKept, ARowEditedAndGivenBackIsLaidOutAsAFreshLayout) {
    for (bool banded : {false, true})
        for (const auto& e : kRowEdits) {
            const std::string what = std::string(e.what) + (banded ? " (banded)" : "");
            Document d = kept_rows_doc(banded);
            LayoutCache cache;
            const DocLayout before = layout(d, cache, {});
            const std::string first = dump(d, before) + cells_and_paths(before);
            const doc::table::Row was = table_in(d).rows[31];
            e.apply(d, table_in(d).rows[31]);
            DocLayout edited = layout(d, cache, {});
            expect_as_fresh(d, edited, what);
            EXPECT_EQ(dump(d, edited) + cells_and_paths(edited) != first, e.shows) << what;
            table_in(d).rows[31] = was;
            DocLayout back = layout(d, cache, {});
            expect_as_fresh(d, back, what + ", given back");
            EXPECT_EQ(dump(d, back) + cells_and_paths(back), first) << what << ", given back";
        }
}

// A table without widths of its own takes its columns' widths from its cells' measures, which
// the kept rows hold cell by cell: after an edit the columns of rows taken over must come out as
// a fresh layout's, each measure in its own column (the columns' contents differ in length, and
// row 5, never edited, gives the middle column its width).
TEST(TableRowsKept, ColumnsFittedToTheirContentAfterAnEditEqualAFreshLayout) {
    Document d;
    d.body.clear();
    doc::table::Table t(40, 3, 420);
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            auto& cell = t.rows[r].cells[c];
            cell.props.mut().width.reset();
            const std::string text = c == 0   ? "r" + std::to_string(r)
                                     : c == 1 ? "a middling text " + std::to_string(r)
                                              : "the longest text of the three columns in row " + std::to_string(r);
            cell.blocks = {doc::para_block(flat10(r == 5 && c == 1 ? text + " made the widest of its column" : text))};
        }
    d.body = {doc::para_block(flat10("Before the table")), doc::SharedBlock(doc::Block(std::move(t)))};
    LayoutCache cache;
    (void)layout(d, cache, {});
    type_in_cell(d, 12, 0, "x");
    expect_as_fresh(d, layout(d, cache, {}), "a short cell typed in");
    type_in_cell(d, 20, 1, "and a few words more ");
    expect_as_fresh(d, layout(d, cache, {}), "a middling cell made longer");
}

// The relayout after a row inserted into the middle lays out the new row only: the rows before
// and after it come from the last pass, and their paragraphs count as found in the cache.
TEST(TableRowsKept, ARowInsertedLaysOutOnlyThatRow) {
    Document d = kept_rows_doc(false);
    LayoutCache cache;
    (void)layout(d, cache, {});
    const std::uint64_t misses = cache.misses, hits = cache.hits;
    table_in(d).insert_row(70, 69);
    DocLayout again = layout(d, cache, {});
    // Three new empty cells, each measured and laid out once.
    EXPECT_LE(cache.misses - misses, 6u);
    EXPECT_GT(cache.hits - hits, 2 * 3 * 120u) << "every kept row's paragraphs, measured and laid out";
    expect_as_fresh(d, again, "a row inserted");
}

// The rows a pass did not use go once the memo holds too many of them, but a few hundred a pass
// (at least as many as the pass used): a pass after one over a long document's thousands of rows
// does not let go of them all in its frame.
TEST(TableRowsKept, RowsAPassDidNotUseGoAFewHundredAPass) {
    doc::table::Table t(3000, 1, 300);
    table::RowMemo memo;
    auto kept = [&] {
        std::vector<std::uint64_t> stamps;
        memo.add_stamps(stamps);
        return stamps.size();
    };
    memo.begin_pass();
    for (const auto& row : t.rows) memo.touch(memo.put(row, {0}));
    memo.end_pass();
    ASSERT_EQ(kept(), 3000u);
    std::size_t before = kept();
    for (int pass = 0; pass < 20; ++pass) {
        memo.begin_pass();
        memo.touch(memo.put(t.rows[0], {0}));
        memo.end_pass();
        const std::size_t now = kept();
        if (before > 2 + 1024) {
            EXPECT_LT(now, before) << "pass " << pass;
            EXPECT_GE(now + 512, before) << "pass " << pass;
        } else {
            EXPECT_EQ(now, before) << "pass " << pass;
        }
        before = now;
    }
    EXPECT_LE(kept(), 2u + 1024u) << "the rows not used are let go in the end";
    EXPECT_NE(memo.find(t.rows[0], {0}), nullptr) << "the row used stays";
}

// Whether a pass lets rows go turns on the rows it used, each counted once: touched again, or
// made again in the same pass (its cell's flags changed), a row is still one. Of 3,000 rows kept,
// a pass that uses 988 keeps them all (2 × 988 + 1,024 = 3,000); one that uses 987 lets go of 987.
TEST(TableRowsKept, TheRowsAPassUsedAreCountedOnceEach) {
    struct Case {
        const char* what;
        std::size_t used;
        int touches;      // times each used row is touched
        bool made_again;  // each used row made again with other flags after its touches
        std::size_t kept;
    };
    const Case cases[] = {
        {"988 rows used", 988, 1, false, 3000},
        {"987 rows used", 987, 1, false, 2013},
        {"987 rows touched three times", 987, 3, false, 2013},
        {"987 rows made again", 987, 1, true, 2013},
    };
    for (const Case& c : cases) {
        doc::table::Table t(3000, 1, 300);
        table::RowMemo memo;
        memo.begin_pass();
        for (const auto& row : t.rows) memo.touch(memo.put(row, {0}));
        memo.end_pass();
        memo.begin_pass();
        for (std::size_t r = 0; r < c.used; ++r) {
            for (int k = 0; k < c.touches; ++k) memo.touch(memo.put(t.rows[r], {0}));
            if (c.made_again) memo.touch(memo.put(t.rows[r], {1}));
        }
        EXPECT_EQ(memo.used(), c.used) << c.what;
        memo.end_pass();
        std::vector<std::uint64_t> stamps;
        memo.add_stamps(stamps);
        EXPECT_EQ(stamps.size(), c.kept) << c.what;
        for (std::size_t r = 0; r < c.used; ++r)
            ASSERT_NE(memo.find(t.rows[r], {c.made_again ? 1u : 0u}), nullptr) << c.what << ": row " << r << " stays";
    }
}

// A cache that serves one layout (an export's) keeps no record of the flow, no table rows and no
// memo of the page lists, and lays out as any other: also when it serves another layout after
// an edit.
TEST(TableRowsKept, ACacheOfOneLayoutKeepsNothingForLaterLayouts) {
    auto kept_row_stamps = [](const LayoutCache& c) {
        std::vector<std::uint64_t> stamps;
        if (c.table_rows) c.table_rows->add_stamps(stamps);
        return stamps.size();
    };
    Document d = kept_rows_doc(true);
    LayoutCache usual;
    (void)layout(d, usual, {});
    ASSERT_TRUE(usual.flow && usual.page_memo) << "a usual cache keeps them";
    ASSERT_GT(kept_row_stamps(usual), 0u);
    LayoutCache once;
    once.one_layout = true;
    expect_as_fresh(d, layout(d, once, {}), "a cache of one layout");
    EXPECT_FALSE(once.flow);
    EXPECT_FALSE(once.page_memo);
    EXPECT_EQ(kept_row_stamps(once), 0u);
    type_in_cell(d, 30, 1, "typed ");
    expect_as_fresh(d, layout(d, once, {}), "the same cache after an edit");
    EXPECT_FALSE(once.flow);
    EXPECT_EQ(kept_row_stamps(once), 0u);
}

}  // namespace
}  // namespace quirewell::layout::test
