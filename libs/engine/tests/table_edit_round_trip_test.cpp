// The table editing commands on real tables (files other programs wrote, and one python-docx
// wrote with merged cells): each command's table is saved as DOCX, read back by our reader into
// the same table, and read by python-docx, an independent reader, into the same rows, columns,
// merges (gridSpan and vMerge), widths and texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace table_edit_round_trip_test {

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// A table fixture made for these tests (testdata/tables), else a real document (testdata/docx).
doc::Document fixture(const char* name) {
    // The tables folder wins when a name exists in both places. A name found in neither is looked
    // for under docx.
    const fs::path root = quirewell::testing::testdata_dir();
    const fs::path made = root / "tables" / name;
    auto d = docx::read::read(quirewell::testing::file_bytes(fs::exists(made) ? made : root / "docx" / name));
    EXPECT_TRUE(d) << name << ": " << (d ? "" : d.error().message());
    // A failed read is reported without stopping and gives an empty document, so a caller goes on
    // until first_table or its own ASSERT notices that there is no table.
    return d ? std::move(*d) : doc::Document{};
}

// Finding no table records a failure but still returns 0, so callers check the table they fetch at
// that index with ASSERT_TRUE before reading it.
uint32_t first_table(const doc::Document& d) {
    for (uint32_t i = 0; i < d.body.size(); ++i)
        if (d.body[i]->table()) return i;
    ADD_FAILURE() << "no table";
    return 0;
}

// Widths are compared as whole twentieths of a point, so float noise from saving and reading can't
// fail a comparison. For example 90 pt gives 1800, and 72.26 pt gives 1445.2, rounded to 1445.
long twips(float pt) { return std::lround(static_cast<double>(pt) * 20.0); }

// The top-level tables of the body as both readers see them: the grid in twips, and per cell
// its span, vertical merge, width in twips (or null) and the texts of its own paragraphs.
json tables_seen(const doc::Document& d) {
    // Starting from an explicit array makes a document without tables give [], the same as the
    // script's empty list, where a default json value would be null.
    json out = json::array();
    for (const auto& block : d.body) {
        const doc::table::Table* t = block->table();
        // Only blocks of the body itself are visited, so a table nested in a cell is not listed.
        // The script's d.tables has the same reach, which keeps the two lists in step.
        if (!t) continue;
        json grid = json::array();
        for (float w : t->grid) grid.push_back(twips(w));
        json rows = json::array();
        for (const auto& row : t->rows) {
            json cells = json::array();
            for (const auto& c : row.cells) {
                // The three words must match the script's: it says none when the vMerge element is
                // absent and continue when the element has no val, which is how the format writes
                // a continued cell.
                const char* vm = c.props->vmerge == doc::props::VMerge::restart     ? "restart"
                                 : c.props->vmerge == doc::props::VMerge::continue_ ? "continue"
                                                                                    : "none";
                // The keys and the null for a missing width mirror the script, which gives None
                // for a cell without tcW or with a width that isn't in dxa. Paragraph texts are
                // joined with a line feed on both sides.
                cells.push_back({{"span", c.props->columns()},
                                 {"vmerge", vm},
                                 {"w", c.props->width ? json(twips(*c.props->width)) : json(nullptr)},
                                 {"text", cmd::table::cell_text(c)}});
            }
            rows.push_back(cells);
        }
        out.push_back({{"grid", grid}, {"rows", rows}});
    }
    return out;
}

// The same, read by python-docx from the saved file.
json tables_read_by_python(const std::string& bytes) {
    // The process id keeps test processes that run at the same time out of each other's files.
    // Within one process the name repeats, which works because each call removes the directory
    // before it returns.
    const fs::path dir = fs::temp_directory_path() / ("qw_table_rt_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "table.docx", script = dir / "tables.py";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // python opens the file. Binary mode keeps the zip bytes unchanged on systems that translate
    // line ends.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The script walks the raw tr and tc elements instead of python-docx's row.cells, which
    // repeats a merged cell for each grid column it covers. This way a continued cell shows up
    // once with its own vMerge, as in our model.
    std::ofstream(script) << R"PY(import docx, json, sys
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
out = []
for t in d.tables:
    grid = [int(c.get(qn('w:w'))) for c in t._tbl.tblGrid.findall(qn('w:gridCol'))]
    rows = []
    for tr in t._tbl.tr_lst:
        cells = []
        for tc in tr.tc_lst:
            pr = tc.tcPr
            w = pr.find(qn('w:tcW')) if pr is not None else None
            vm = pr.find(qn('w:vMerge')) if pr is not None else None
            texts = [''.join(x.text or '' for x in p.iter(qn('w:t'))) for p in tc.findall(qn('w:p'))]
            cells.append({'span': tc.grid_span,
                          'vmerge': 'none' if vm is None else (vm.get(qn('w:val')) or 'continue'),
                          'w': int(w.get(qn('w:w'))) if w is not None and w.get(qn('w:type'), 'dxa') == 'dxa' else None,
                          'text': '\n'.join(texts)})
        rows.append(cells)
    out.append({'grid': grid, 'rows': rows})
print(json.dumps(out))
)PY";
    // Error output joins the normal output, so a python traceback ends up in the text that the
    // parse failure below prints. A mere warning on stderr would also spoil the JSON.
    const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' 2>&1";
    std::string text;
    // If the shell can't be started the text stays empty, which doesn't parse, so the failure
    // shows up at the check below.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        ::pclose(p);
    }
    fs::remove_all(dir);
    // With exceptions turned off, bad text gives a discarded value, and the test reports the text
    // it got instead of ending in a throw.
    json j = json::parse(text, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << text;
    return j;
}

// One editing command run on one file. The test loads the file afresh for each case, so cases
// don't depend on each other or on their order.
struct Case {
    const char* name;
    const char* file;
    const char* id;
    json args;
    // Sets the selection in the session whose table sits at block `t`.
    std::function<void(Session&, uint32_t t)> select;
    // What must hold of the changed table (at block `t`) before it is saved.
    std::function<void(const doc::table::Table&)> check;
};

// The path reads: block of the body, row, cell within the row, block within the cell. The third
// number counts cells, not grid columns, so after a cell of span 2 the two differ.
doc::Pos in_cell(uint32_t t, uint32_t r, uint32_t c, uint64_t off = 0) {
    return doc::Pos{doc::StoryRef::Body(), doc::Path{t, r, c, 0}, off};
}
// The row and cell are captured by value because the lambda is stored in the case and runs long
// after this function has returned.
auto caret_at(uint32_t r, uint32_t c) {
    return [r, c](Session& s, uint32_t t) { s.selection = Selection::caret(in_cell(t, r, c)); };
}
// Both ends are included: rows 1 to 1 and columns 1 to 3 select three cells. The caret is first
// placed in the table. A failing ASSERT leaves just this lambda, so the test still runs the
// command, then with the caret alone.
auto range(uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1) {
    return [=](Session& s, uint32_t t) {
        s.selection = Selection::caret(in_cell(t, r0, 0));
        ASSERT_TRUE(cmd::table::select_range(s, doc::StoryRef::Body(), doc::Path{t}, r0, r1, c0, c1));
    };
}
// Adds up the grid columns covered by the row's cells. Row 0 of merged_cells.docx has spans 1, 2
// and 1, which gives 4.
std::size_t grid_sum(const doc::table::Table& t, std::size_t r) {
    std::size_t n = 0;
    for (const auto& c : t.rows[r].cells) n += c.props->columns();
    return n;
}
// Every row covers the whole grid.
void rectangular(const doc::table::Table& t) {
    // Not called for the commands that may leave a row short, such as table.deleteCells, where a
    // row may end before the grid does.
    for (std::size_t r = 0; r < t.rows.size(); ++r) EXPECT_EQ(grid_sum(t, r), t.grid.size()) << "row " << r;
}

TEST(TableEditRoundTrip, EachCommandSurvivesOurReaderAndPythonDocx) {
    // Without python-docx the comparison with our own reader still runs, and just the python part
    // is left out.
    const bool python = quirewell::testing::tool_present(quirewell::testing::python_has("docx"), "python3-docx");
    const Case cases[] = {
        {"row above a vertical merge", "merged_cells.docx", "table.insertRowAbove", json::object(), caret_at(2, 0),
         [](const auto& t) {
             EXPECT_EQ(t.rows.size(), 5u);
             rectangular(t);
         }},
        {"row below, in the merged block", "merged_cells.docx", "table.insertRowBelow", json::object(), caret_at(2, 2),
         [](const auto& t) {
             EXPECT_EQ(t.rows.size(), 5u);
             rectangular(t);
         }},
        {"column left of the horizontal merge", "merged_cells.docx", "table.insertColumnLeft", json::object(),
         caret_at(0, 1),
         [](const auto& t) {
             // The caret cell covers grid columns 1 and 2 of four. One new column makes five, and
             // the rows below, which are divided differently, must still add up to five.
             EXPECT_EQ(t.grid.size(), 5u);
             rectangular(t);
         }},
        {"column right of the merged block", "merged_cells.docx", "table.insertColumnRight", json::object(),
         caret_at(2, 2),
         [](const auto& t) {
             EXPECT_EQ(t.grid.size(), 5u);
             rectangular(t);
         }},
        {"delete a row through the vertical merge", "merged_cells.docx", "table.deleteRow", json::object(),
         caret_at(1, 1), [](const auto& t) { EXPECT_EQ(t.rows.size(), 3u); }},
        {"delete a column under the horizontal merge", "merged_cells.docx", "table.deleteColumn", json::object(),
         caret_at(1, 2),
         [](const auto& t) {
             // The caret is on grid column 2. Row 0 has one cell over columns 1 and 2, so it loses
             // one column and keeps span 1, while rows 2 and 3 narrow their last cell over columns
             // 2 and 3.
             EXPECT_EQ(t.grid.size(), 3u);
             rectangular(t);
             EXPECT_EQ(t.rows[0].cells[1].props->columns(), 1u) << "the merge narrows";
         }},
        {"merge across a row", "merged_cells.docx", "table.merge", json::object(), range(1, 1, 1, 3),
         [](const auto& t) {
             rectangular(t);
             // Row 1 had four cells; the merge of three of them leaves one of span 1 and one of
             // span 3.
             EXPECT_EQ(t.rows[1].cells.size(), 2u);
         }},
        {"merge down a column", "merged_cells.docx", "table.merge", json::object(), range(1, 2, 1, 1),
         [](const auto& t) {
             rectangular(t);
             EXPECT_EQ(t.rows[1].cells[1].props->vmerge, doc::props::VMerge::restart);
             EXPECT_EQ(t.rows[2].cells[1].props->vmerge, doc::props::VMerge::continue_);
         }},
        {"split a merged cell", "merged_cells.docx", "table.split", json{{"columns", 2}}, caret_at(0, 1),
         [](const auto& t) {
             rectangular(t);
             // Row 0 had three cells, and its middle one becomes two.
             EXPECT_EQ(t.rows[0].cells.size(), 4u);
         }},
        {"split a plain cell in three", "TestTableColumns.docx", "table.split", json{{"columns", 3}}, caret_at(1, 0),
         [](const auto& t) { EXPECT_EQ(t.rows[1].cells.size(), 6u); }},
        {"exact column width", "TestTableColumns.docx", "table.columnWidth", json{{"width", 90}}, caret_at(0, 1),
         [](const auto& t) { EXPECT_EQ(t.grid[1], 90.0f); }},
        {"distributed columns", "TestTableColumns.docx", "table.distributeColumns", json::object(), caret_at(0, 0),
         [](const auto& t) { EXPECT_EQ(t.grid[0], t.grid[3]); }},
        {"exact row height", "bib-chernigovka_17459.docx", "table.rowHeight", json{{"height", 30}, {"rule", "exact"}},
         caret_at(5, 1), [](const auto& t) { EXPECT_EQ(t.rows[5].props->height, 30.0f); }},
        {"alignment", "bib-chernigovka_17459.docx", "table.cellAlign", json{{"value", "bottomRight"}}, caret_at(3, 1),
         [](const auto& t) { EXPECT_EQ(t.rows[3].cells[1].props->valign, doc::props::VAlign::bottom); }},
        {"properties", "TestTableColumns.docx", "table.properties",
         json{{"align", "center"}, {"rowHeight", 40}, {"cellWidth", 120}, {"headerRow", true}}, caret_at(1, 2),
         [](const auto& t) {
             EXPECT_EQ(t.props->align, doc::props::Align::center);
             EXPECT_EQ(t.rows[1].cells[2].props->width, 120.0f);
         }},
        {"split the table", "bib-chernigovka_17459.docx", "table.splitTable", json::object(), caret_at(100, 0),
         [](const auto& t) { EXPECT_EQ(t.rows.size(), 100u); }},
        {"delete cells", "merged_cells.docx", "table.deleteCells", json::object(), caret_at(3, 1),
         [](const auto& t) { EXPECT_EQ(t.rows[3].cells.size(), 2u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s{fixture(c.file)};
        const uint32_t t = first_table(s.doc);
        c.select(s, t);
        auto r = s.run(c.id, c.args);
        ASSERT_TRUE(r) << c.id << ": " << r.error().message();
        // Looked up after the command has run, since the command may have replaced or moved the
        // table's storage. The block index stays valid because these commands leave the first
        // table in its place; splitting leaves the upper part there.
        const doc::table::Table* changed = s.doc.table(doc::StoryRef::Body(), doc::Path{t});
        ASSERT_TRUE(changed);
        c.check(*changed);

        auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto back = docx::read::read(*bytes);
        ASSERT_TRUE(back) << back.error().message();
        // The edited model is the expected value for both readers, so an error in the writer can't
        // hide behind a matching error in our reader when python is present.
        const json ours = tables_seen(s.doc);
        EXPECT_EQ(tables_seen(*back), ours);
        const doc::table::Table* reread = back->table(doc::StoryRef::Body(), doc::Path{t});
        ASSERT_TRUE(reread);
        // Compares what tables_seen leaves out, such as the table's alignment, and below it the
        // height and header flag of the rows.
        EXPECT_EQ(docjson::to_value(*reread->props), docjson::to_value(*changed->props));
        // Stops here on a different row count, because the loop below uses one index for both
        // tables.
        ASSERT_EQ(reread->rows.size(), changed->rows.size());
        for (std::size_t i = 0; i < reread->rows.size(); ++i)
            EXPECT_EQ(docjson::to_value(*reread->rows[i].props), docjson::to_value(*changed->rows[i].props)) << i;
        if (python) {
            EXPECT_EQ(tables_read_by_python(*bytes), ours);
        }
    }
}

// Pins down the layout that the row and cell numbers of the merged_cells.docx cases above rely on.
// If the fixture is made anew with other merges, this test fails and points at the cause.
TEST(TableEditRoundTrip, TheMergedFixtureReadsAsPythonDocxWroteIt) {
    const doc::Document d = fixture("merged_cells.docx");
    const doc::table::Table* t = d.table(doc::StoryRef::Body(), doc::Path{first_table(d)});
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows.size(), 4u);
    EXPECT_EQ(t->grid.size(), 4u);
    std::vector<std::vector<uint32_t>> spans;
    for (const auto& row : t->rows) {
        spans.emplace_back();
        for (const auto& c : row.cells) spans.back().push_back(c.props->columns());
    }
    // Each row adds up to the 4 grid columns. Rows 2 and 3 have three cells, the last one over
    // columns 2 and 3.
    EXPECT_EQ(spans, (std::vector<std::vector<uint32_t>>{{1, 2, 1}, {1, 1, 1, 1}, {1, 1, 2}, {1, 1, 2}}));
    // Column 0 is merged over rows 1 and 2. The last check shows a second merge, over rows 2 and 3
    // in the wide last cell.
    EXPECT_EQ(t->rows[1].cells[0].props->vmerge, doc::props::VMerge::restart);
    EXPECT_EQ(t->rows[2].cells[0].props->vmerge, doc::props::VMerge::continue_);
    EXPECT_EQ(t->rows[3].cells[2].props->vmerge, doc::props::VMerge::continue_);
}

}  // namespace

}  // namespace table_edit_round_trip_test
