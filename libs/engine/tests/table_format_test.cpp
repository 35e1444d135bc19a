// The table's style, style options, cell shading, repeating header row and direction set by
// the commands of the Table Design and Table Layout tabs, on a small table and on the tables
// of a real document.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "table_data_fixture.hpp"

namespace quirewell::engine::testing {
namespace {

using doc::props::Rgb;
using nlohmann::json;

// Every test starts from a 3 by 3 table of the letters a to i, with the caret in cell (1, 1), the
// middle one. The table is block 1 of the body, so a path such as {1, 2, 0, 0} reads as block 1,
// row 2, cell 0, paragraph 0. Tests that need another caret or selection set it themselves.
class TableFormat : public TableDataTest {
protected:
    void SetUp() override { load_table(Grid{{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}}, 1, 1); }
    // The optional is empty when the cell has no shading of its own, so EXPECT_FALSE on the result
    // checks for absence and not for black.
    std::optional<Rgb> shade(std::size_t r, std::size_t c) { return table().rows[r].cells[c].props->shading; }
};

TEST_F(TableFormat, StyleByIdOrName) {
    // The stamp has to be read before the command runs, since the check below compares it with the
    // stamp the same paragraph has afterwards.
    const auto cell_stamp = s.doc.para(doc::StoryRef::Body(), doc::Path{1, 0, 0, 0})->rev;
    // A display name matches whatever its letter case, and what the table stores is the style's
    // id, GridTable1Light. The next call passes an id directly.
    run("table.style", {{"style", "grid table 1 light"}});
    EXPECT_EQ(table().props->style, "GridTable1Light");
    // Every paragraph of the table is laid out again.
    EXPECT_NE(s.doc.para(doc::StoryRef::Body(), doc::Path{1, 0, 0, 0})->rev, cell_stamp);
    run("table.style", {{"style", "PlainTable1"}});
    EXPECT_EQ(table().props->style, "PlainTable1");
    EXPECT_EQ(fails("table.style", {{"style", "Normal"}}), "bad parameters: no table style `Normal`");
    EXPECT_EQ(fails("table.style", {{"style", 3}}), "bad parameters: `style` (string) is required");
    EXPECT_EQ(fails("table.style"), "bad parameters: `style` (string) is required");
    // The three refused calls left the style of the last successful one in place.
    EXPECT_EQ(table().props->style, "PlainTable1");
    // Block 0 lies outside the table. The style given next is a valid one, so the only ground left
    // for refusal is where the cursor is.
    caret(0);
    EXPECT_EQ(fails("table.style", {{"style", "PlainTable1"}}),
              "not available: table.style: the cursor isn't in a table");
}

TEST_F(TableFormat, LookSetsOnlyTheBooleansGiven) {
    // The expected value starts as a copy of the table's current look, so a flag that the command
    // should leave alone is compared with whatever it was before.
    auto look = table().props->look;
    // The string "yes" is not a boolean, so bandedRows keeps its value, while the two real
    // booleans in the same call still take effect.
    run("table.look", {{"headerRow", false}, {"bandedRows", "yes"}, {"lastColumn", true}});
    look.headerRow = false;
    look.lastColumn = true;
    EXPECT_EQ(table().props->look, look);
    // Arguments that are an array and not an object hold no named flags, so the look stays as it
    // was.
    run("table.look", json::array({true}));
    EXPECT_EQ(table().props->look, look);
    // headerRow and lastColumn are not named here. They keep the false and true of the first call,
    // which the comparison of all six flags confirms.
    run("table.look", {{"totalRow", true}, {"firstColumn", false}, {"bandedColumns", true}, {"bandedRows", false}});
    EXPECT_EQ(table().props->look, (doc::props::TableLook{.headerRow = false,
                                                          .totalRow = true,
                                                          .bandedRows = false,
                                                          .firstColumn = false,
                                                          .lastColumn = true,
                                                          .bandedColumns = true}));
}

TEST_F(TableFormat, ShadingOfTheSelectedCells) {
    run("table.selectRow");
    // Spaces around the colour, a leading # and lower-case digits are all accepted: " #00ff80 "
    // becomes red 0, green 0xFF, blue 0x80.
    run("table.shading", {{"color", " #00ff80 "}});
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(shade(1, c), (Rgb{0, 0xFF, 0x80}));
    // The rows above and below the selected one stay unshaded.
    EXPECT_FALSE(shade(0, 1));
    EXPECT_FALSE(shade(2, 1));
    // A text selection from cell (0, 0) to cell (2, 1) covers the rectangle between them.
    s.selection = Selection{doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0},
                            doc::Pos{doc::StoryRef::Body(), doc::Path{1, 2, 1, 0}, 1}};
    // The # may be left out. The rectangle spans rows 0 to 2 and columns 0 to 1, so it repaints
    // (1, 1), which was green from the first command.
    run("table.shading", {{"color", "102030"}});
    EXPECT_EQ(shade(2, 0), (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(shade(1, 1), (Rgb{0x10, 0x20, 0x30}));
    // Column 2 is outside the rectangle, so this cell keeps its earlier green.
    EXPECT_EQ(shade(1, 2), (Rgb{0, 0xFF, 0x80}));
    // Null, a colour word, five digits or no colour at all clear the caret cell's shading.
    for (const json& args :
         {json{{"color", nullptr}}, json{{"color", "red"}}, json{{"color", "12345"}}, json::object()}) {
        // The caret goes back into a single cell on each pass, which replaces the rectangle
        // selected above.
        in_cell(1, 2);
        // The cell is shaded first, and that is asserted, because otherwise the check after the
        // clearing command would pass on a cell that never had a colour.
        run("table.shading", {{"color", "ABCDEF"}});
        ASSERT_TRUE(shade(1, 2));
        run("table.shading", args);
        EXPECT_FALSE(shade(1, 2)) << args.dump();
    }
}

TEST_F(TableFormat, HeaderRowAndDirectionToggle) {
    // Without a value the command flips the flag of the caret's row, here row 1: on with this
    // call, off with the next.
    run("table.repeatHeader");
    EXPECT_TRUE(table().rows[1].props->header);
    EXPECT_FALSE(table().rows[0].props->header);
    run("table.repeatHeader");
    EXPECT_FALSE(table().rows[1].props->header);
    // An explicit value sets the flag and does not flip it. Two calls with true leave it on, where
    // two flips would have ended at off.
    run("table.repeatHeader", {{"value", true}});
    run("table.repeatHeader", {{"value", true}});
    EXPECT_TRUE(table().rows[1].props->header);
    // A selection of other rows does not matter: only the caret's row changes.
    s.selection = Selection{doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0},
                            doc::Pos{doc::StoryRef::Body(), doc::Path{1, 2, 0, 0}, 0}};
    // "no" is not a boolean, so it counts as no value and the command flips. The caret is the
    // second end of the selection, in row 2, whose flag was off and so turns on; reading "no" as
    // false would have left it off.
    run("table.repeatHeader", {{"value", "no"}});
    EXPECT_TRUE(table().rows[2].props->header);
    EXPECT_FALSE(table().rows[0].props->header);

    run("table.rtl");
    EXPECT_TRUE(table().props->bidiVisual);
    run("table.rtl");
    EXPECT_FALSE(table().props->bidiVisual);
    // Direction follows the same rule as the header row: flip without a value, set with one, so
    // repeating true changes nothing more.
    run("table.rtl", {{"value", true}});
    run("table.rtl", {{"value", true}});
    EXPECT_TRUE(table().props->bidiVisual);
}

TEST_F(TableFormat, InnermostTableOfANestedCaret) {
    // A table nested in cell (0, 0) of the outer one; the caret in its only cell.
    auto& outer = **s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1));
    // Inserting at the front makes the nested table block 0 of the cell and moves the cell's own
    // paragraph to block 1. The caret path below relies on that index.
    outer.rows[0].cells[0].blocks.insert(outer.rows[0].cells[0].blocks.begin(),
                                         doc::SharedBlock(doc::Block(table_of(Grid{{"inner"}}))));
    // The path goes through both tables: body block 1, row 0, cell 0, then block 0 of that cell,
    // which is the inner table, and its row 0, cell 0, paragraph 0.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0, 0, 0, 0}, 0});
    run("table.rtl", {{"value", true}});
    run("table.style", {{"style", "Plain Table 1"}});
    // table() still gives the outer table, which must keep its direction and its initial style.
    EXPECT_FALSE(table().props->bidiVisual);
    EXPECT_EQ(table().props->style, "TableGrid");
    const auto& inner = *table().rows[0].cells[0].blocks[0]->table();
    EXPECT_TRUE(inner.props->bidiVisual);
    EXPECT_EQ(inner.props->style, "PlainTable1");
}

TEST_F(TableFormat, EachCommandIsOneUndoStep) {
    const auto before = s.doc;
    // The stack may already hold steps from the setup, so the test counts from its present size
    // and not from zero.
    const std::size_t steps = s.undo_stack.size();
    run("table.shading", {{"color", "FF0000"}});
    run("table.look", {{"headerRow", false}});
    ASSERT_EQ(s.undo_stack.size(), steps + 2);
    ASSERT_TRUE(s.undo());
    ASSERT_TRUE(s.undo());
    // The two undos take back the look and then the shading, after which the whole body must equal
    // the copy taken at the start.
    EXPECT_EQ(s.doc.body, before.body);
}

TEST_F(TableFormat, EachSettingCountsOneEditAndRenewsTheTablesStamps) {
    // The table's paragraphs get fresh stamps; the command is one edit of the session's count,
    // the one the session counts for every command that changes the document.
    struct Case {
        const char* id;
        json args;
    };
    // The cases run one after another on the same table with no reset between them, so each starts
    // from what the earlier ones left. A new entry has to change something in that state, or the
    // count of edits will not rise.
    const Case cases[] = {
        {"table.style", {{"style", "PlainTable1"}}},
        {"table.look", {{"headerRow", false}}},
        {"table.shading", {{"color", "FF0000"}}},
        {"table.repeatHeader", json::object()},
        {"table.rtl", json::object()},
        {"table.altText", {{"title", "Sales"}}},
        {"table.borders", {{"kind", "outside"}}},
        {"table.autofit", {{"mode", "contents"}}},
        {"table.autofit", {{"mode", "fixed"}}},
        {"table.autofit", {{"mode", "window"}}},
    };
    for (const Case& k : cases) {
        // Cell (2, 2) is not the caret's cell. Watching it shows that even a command on one cell
        // or row, such as shading, renews the stamps of paragraphs elsewhere in the table.
        const auto stamp = s.doc.para(doc::StoryRef::Body(), doc::Path{1, 2, 2, 0})->rev;
        const uint64_t edits = s.edit_generation;
        run(k.id, k.args);
        // Exactly one more: a command that counted its own edit on top of the session's count
        // would give two.
        EXPECT_EQ(s.edit_generation, edits + 1) << k.id << " " << k.args.dump();
        EXPECT_NE(s.doc.para(doc::StoryRef::Body(), doc::Path{1, 2, 2, 0})->rev, stamp) << k.id;
    }
}

// The tables of a real file take a style, shading and a header row, and keep them through a
// save: our reader and python-docx see them.
TEST(TableFormatDocx, RealTablesKeepWhatWasSet) {
    Session s{testdata_docx("TestTableColumns.docx")};
    const auto at = first_table(s.doc);
    ASSERT_TRUE(at);
    // The caret is in row 1, cell 2, so the shading and the header flag are expected there after
    // the save.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{*at, 1, 2, 0}, 0});
    // The order matters: the style must exist before table.style can find it. It is created with
    // apply set to false, so the second command is what puts it on the table, and it is found as
    // "real" though named "Real".
    for (auto [id, args] :
         std::vector<std::pair<const char*, json>>{{"table.newStyle", {{"name", "Real"}, {"apply", false}}},
                                                   {"table.style", {{"style", "real"}}},
                                                   {"table.shading", {{"color", "C00000"}}},
                                                   {"table.repeatHeader", json::object()},
                                                   {"table.rtl", {{"value", true}}}}) {
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
    }
    const auto back = docx_round_trip(s.doc);
    const auto* t = back.table(doc::StoryRef::Body(), doc::Path::top(*at));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->props->style, "Real");
    EXPECT_TRUE(t->props->bidiVisual);
    EXPECT_TRUE(t->rows[1].props->header);
    EXPECT_EQ(t->rows[1].cells[2].props->shading, (Rgb{0xC0, 0, 0}));
    // The neighbouring cell has no shading, so the colour did not spread along the row when
    // written or read.
    EXPECT_FALSE(t->rows[1].cells[1].props->shading);
    // Comparing the whole table also catches a loss in any property the checks above do not name.
    EXPECT_EQ(*t, *s.doc.table(doc::StoryRef::Body(), doc::Path::top(*at)));

    // The checks so far rely on the engine's own reader, which could share a mistake with its
    // writer. The rest asks python-docx for an independent reading.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    // Each print gives one line of the expected output: the style's name, the fill of cell (1, 2),
    // then whether the header mark and the right-to-left mark are present in the XML. Elements are
    // looked up with their full namespace.
    const std::string out = python_docx_says(s.doc,
                                             "t=d.tables[0]\n"
                                             "print(t.style.name)\n"
                                             "ns='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                                             "tc=t.rows[1].cells[2]._tc\n"
                                             "print(tc.find(ns+'tcPr').find(ns+'shd').get(ns+'fill'))\n"
                                             "print(t.rows[1]._tr.find(ns+'trPr').find(ns+'tblHeader') is not None)\n"
                                             "print(t._tbl.tblPr.find(ns+'bidiVisual') is not None)\n");
    EXPECT_EQ(out, "Real\nC00000\nTrue\nTrue\n");
}

// A real file's rows and cells of alike properties share one record of them: a command that
// changes the properties of one row or cell changes that one alone, and undoing it gives it back
// its own.
TEST(TableFormatDocx, ACommandOnOneRowOrCellChangesThatOneAlone) {
    using RowRecord = doc::Cow<doc::props::RowProps>;
    using CellRecord = doc::Cow<doc::props::CellProps>;
    struct Case {
        const char* id;
        json args;
        bool of_row;  // changes the caret's row, else the caret's cell
    };
    // Each case opens the file afresh, because a command that has run would already have split the
    // shared records the case depends on.
    for (const auto& [id, args, of_row] : {Case{"table.shading", {{"color", "C00000"}}, false},
                                           Case{"table.cellAlign", {{"value", "bottomRight"}}, false},
                                           Case{"table.textDirection", {{"value", "up"}}, false},
                                           Case{"table.properties", {{"cellWidth", 50}, {"valign", "center"}}, false},
                                           Case{"table.properties", {{"rowHeight", 30}, {"allowBreak", false}}, true},
                                           Case{"table.repeatHeader", json::object(), true}}) {
        Session s{testdata_docx("TestTableColumns.docx")};
        const auto at = first_table(s.doc);
        ASSERT_TRUE(at);
        // The table is looked up again on each call, so reads after the command and after the undo
        // see the document's current table and not a pointer kept from before.
        const auto table = [&] { return s.doc.table(doc::StoryRef::Body(), doc::Path::top(*at)); };
        // The first two rows share the one record the reader gave them, and so do their cells.
        ASSERT_TRUE(RowRecord::same(table()->rows[0].props, table()->rows[1].props));
        // These are preconditions. Cell (1, 2), which the commands change, shares its record with
        // (0, 0) in another row and with (1, 3) beside it, so a write into the shared record would
        // show up in both.
        ASSERT_TRUE(CellRecord::same(table()->rows[0].cells[0].props, table()->rows[1].cells[2].props));
        ASSERT_TRUE(CellRecord::same(table()->rows[1].cells[2].props, table()->rows[1].cells[3].props));
        // The properties are copied by value. Copies of the handles would point at the shared
        // record and follow a write made into it, which would hide the very change looked for.
        std::vector<doc::props::RowProps> rows;
        std::vector<std::vector<doc::props::CellProps>> cells;
        for (const auto& row : table()->rows) {
            rows.push_back(*row.props);
            cells.emplace_back();
            for (const auto& cell : row.cells) cells.back().push_back(*cell.props);
        }
        s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{*at, 1, 2, 0}, 0});
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& row = table()->rows[i];
            // Row 1 must differ only when the case is a row command. Under a cell command it is
            // held to its old value like the other rows.
            if (of_row && i == 1)
                EXPECT_NE(*row.props, rows[i]) << id;
            else
                EXPECT_EQ(*row.props, rows[i]) << id << " changed row " << i;
            for (std::size_t c = 0; c < cells[i].size(); ++c) {
                // With a row command this condition is false for every cell, so the loop then also
                // checks that no cell's properties changed.
                if (!of_row && i == 1 && c == 2)
                    EXPECT_NE(*row.cells[c].props, cells[i][c]) << id;
                else
                    EXPECT_EQ(*row.cells[c].props, cells[i][c]) << id << " changed cell " << i << ", " << c;
            }
        }
        // One undo is enough, as each command is a single step. Both the row and the cell are
        // compared, whichever of them the command changed.
        ASSERT_TRUE(s.undo());
        EXPECT_EQ(*table()->rows[1].props, rows[1]) << id;
        EXPECT_EQ(*table()->rows[1].cells[2].props, cells[1][2]) << id;
    }
}

// Two equal tables share their records: a command on one table changes that table alone.
TEST(TableFormatDocx, ACommandOnOneTableLeavesItsEqualAlone) {
    for (const auto& [id, args] :
         std::vector<std::pair<const char*, json>>{{"table.properties", {{"align", "center"}, {"indent", 12}}},
                                                   {"table.look", {{"bandedRows", false}, {"firstColumn", false}}},
                                                   {"table.rtl", {{"value", true}}}}) {
        Session s{testdata_docx("TestTableColumns.docx")};
        const auto at = first_table(s.doc);
        ASSERT_TRUE(at);
        const doc::table::Table copy = *s.doc.table(doc::StoryRef::Body(), doc::Path::top(*at));
        // The copy goes in right after the original, so the original keeps its index and the copy
        // is found at the next one.
        ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(*at + 1), doc::Block(copy)));
        const auto table = [&](uint32_t i) { return s.doc.table(doc::StoryRef::Body(), doc::Path::top(i)); };
        // Without this shared record the test would prove nothing, since two separate records
        // could not affect each other.
        ASSERT_TRUE(decltype(copy.props)::same(table(*at)->props, table(*at + 1)->props));
        // A copy of the values, which stays as it is whatever the command does to the record
        // itself.
        const doc::props::TableProps before = *copy.props;
        s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{*at, 1, 2, 0}, 0});
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
        // The caret is in the first table, so that one must change while its twin keeps the old
        // values.
        EXPECT_NE(*table(*at)->props, before) << id;
        EXPECT_EQ(*table(*at + 1)->props, before) << id;
    }
}

}  // namespace
}  // namespace quirewell::engine::testing
