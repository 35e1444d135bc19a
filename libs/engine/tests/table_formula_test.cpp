// Table formulas: each function over the cells above or left of the caret's cell, checked against
// the same formulas worked out by hand on a table of known numbers; formulas of other shapes; the
// language of numbers; the inserted field, its update and its DOCX round trip.
#include <gtest/gtest.h>

#include <tuple>

#include <nlohmann/json.hpp>

#include "doc/model/inline_object.hpp"
#include "engine/cmd/table/data.hpp"
#include "table_data_fixture.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;

// The numbers of the table, with a word and empty cells that are no numbers:
//        0      1      2     3
//   0    1      2      3
//   1    4      abc    6
//   2    7.5    8      9
//   3
const Grid kKnown{{"1", "2", "3", ""}, {"4", "abc", "6", ""}, {"7.5", "8", "9", ""}, {"", "", "", ""}};

class TableFormula : public TableDataTest {
protected:
    // The formula's shown result with the caret at the start of cell (row, cell).
    std::string result(uint32_t row, uint32_t cell, const json& args) {
        load_table(kKnown, row, cell);
        auto r = run("table.formula", args);
        return r.is_object() && r.contains("result") ? r["result"].get<std::string>() : "(failed)";
    }
    // The field at the start of the cell's first paragraph.
    const doc::para::obj::Field* field(uint32_t row, uint32_t cell) {
        const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path{1, row, cell, 0});
        const auto* o = p ? p->object_at(0) : nullptr;
        return o ? o->as<doc::para::obj::Field>() : nullptr;
    }
};

TEST_F(TableFormula, FunctionsAndDirectionsAgainstHandWorkedResults) {
    struct Case {
        uint32_t row, cell;
        const char* formula;
        const char* by_hand;
    };
    const Case cases[] = {
        {3, 0, "=SUM(ABOVE)", "12.50"},     // 1 + 4 + 7.5
        {3, 1, "=SUM(ABOVE)", "10"},        // 2 + 8: the word is no number
        {3, 1, "=COUNT(ABOVE)", "2"},       // 2, 8
        {3, 2, "=MAX(ABOVE)", "9"},         // 3, 6, 9
        {3, 2, "=MIN(ABOVE)", "3"},         // 3, 6, 9
        {3, 0, "=AVERAGE(ABOVE)", "4.17"},  // 12.5 / 3
        {1, 1, "=SUM(ABOVE)", "2"},         // 2 only, not the 8 below
        {1, 3, "=SUM(LEFT)", "10"},         // 4 + 6; the word does not count
        {2, 3, "=AVERAGE(LEFT)", "8.17"},   // (7.5 + 8 + 9) / 3
        {0, 3, "=MAX(LEFT)", "3"},          // 1, 2, 3
        {2, 2, "=product(left)", "60"},     // 7.5 × 8
        // Only the start names the function, and only LEFT anywhere chooses the row.
        {1, 1, "=SUM(BELOW)", "2"},       // BELOW is no direction: the cells above
        {1, 0, "=SUM(RIGHT)", "1"},       // nor RIGHT
        {3, 2, "=SUM(ABOVE,LEFT)", "0"},  // LEFT wins: nothing to the left in row 3
        {1, 3, "=MAX(ABOVE) LEFT", "6"},  // 4, 6
        {3, 1, "=COUNTA(ABOVE)", "2"},    // counts: 2, 8
        {3, 2, "=MAXIMUM(ABOVE)", "9"},   // the largest
        {1, 3, "=TOTAL(LEFT)", "10"},     // sums
        {3, 0, "SUM(ABOVE)", "12.50"},    // no "=": sums
        {3, 0, "=A1*2", "12.50"},         // no function: sums
        {3, 0, " =MAX(ABOVE)", "12.50"},  // not at the start: sums
        {0, 0, "=PRODUCT(LEFT)", "1"},    // nothing to the left: the empty product
        {0, 0, "=MAX(LEFT)", "0"},
        {0, 0, "=MIN(ABOVE)", "0"},
        {0, 0, "=AVERAGE(ABOVE)", "0"},
        {0, 0, "=COUNT(LEFT)", "0"},
        {0, 3, "=SUM(ABOVE)", "0"},  // the caret in row 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(result(c.row, c.cell, {{"formula", c.formula}}), c.by_hand)
            << c.formula << " in (" << c.row << ", " << c.cell << ")";
}

TEST_F(TableFormula, TheFieldInsertedAtTheCaret) {
    EXPECT_EQ(result(3, 0, json::object()), "12.50");
    const auto* f = field(3, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->instr, "=SUM(ABOVE)");
    EXPECT_EQ(f->result, "12.50");
    EXPECT_FALSE(f->locked);
    // The caret stands just after the field.
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 3, 0, 0}, 3}));
    // Stored upper-cased as given, an empty one too; one that is no string is the default one.
    for (const auto& [args, instr, shown] : std::vector<std::tuple<json, std::string, std::string>>{
             {{{"formula", "=average(left)"}}, "=AVERAGE(LEFT)", "7.75"},  // 7.5, 8
             {{{"formula", ""}}, "", "9"},                                 // 3 + 6 above
             {{{"formula", "   "}}, "   ", "9"},
             {{{"formula", 42}}, "=SUM(ABOVE)", "9"},
         }) {
        EXPECT_EQ(result(2, 2, args), shown) << args.dump();
        ASSERT_NE(field(2, 2), nullptr) << args.dump();
        EXPECT_EQ(field(2, 2)->instr, instr) << args.dump();
        EXPECT_EQ(field(2, 2)->result, shown) << args.dump();
    }
    // A selection that is not collapsed stays: the field goes in at its focus.
    load_table(kKnown, 3, 1);
    s.selection = Selection{doc::Pos{doc::StoryRef::Body(), doc::Path::top(0), 0},
                            doc::Pos{doc::StoryRef::Body(), doc::Path{1, 3, 1, 0}, 0}};
    run("table.formula");
    EXPECT_EQ(para(0).text, "before");
    ASSERT_NE(field(3, 1), nullptr);
    EXPECT_EQ(field(3, 1)->result, "10");
}

// Update Field works the formulas out again from the cells as they read now; one this program
// cannot read keeps the result it has.
TEST_F(TableFormula, UpdateFieldWorksTheFormulasOutAgain) {
    EXPECT_EQ(result(3, 0, json::object()), "12.50");  // 1 + 4 + 7.5
    in_cell(3, 2);
    ASSERT_EQ(run("table.formula", {{"formula", "=MAX(ABOVE)"}})["result"], "9");
    doc::para::obj::Field other;
    other.instr = "=A1*2";
    other.result = "2";
    ASSERT_TRUE(s.doc.insert_object(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 3, 1, 0}, 0},
                                    doc::para::InlineObject(other), {}));
    other.instr = "=SUM(BELOW)";
    other.result = "7";
    ASSERT_TRUE(s.doc.insert_object(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 3, 0}, 0},
                                    doc::para::InlineObject(other), {}));
    // The first number becomes 11 and the 6 becomes 16.
    in_cell(0, 0);
    ASSERT_TRUE(s.run("text.insert", {{"text", "1"}}));
    in_cell(1, 2);
    ASSERT_TRUE(s.run("text.insert", {{"text", "1"}}));
    ASSERT_EQ(texts()[0][0], "11");
    ASSERT_EQ(texts()[1][2], "16");
    EXPECT_EQ(field(3, 0)->result, "12.50") << "nothing changes before the update";

    caret(0);
    run("references.updateFields");
    ASSERT_NE(field(3, 0), nullptr);
    EXPECT_EQ(field(3, 0)->result, "22.50");
    EXPECT_EQ(field(3, 0)->instr, "=SUM(ABOVE)");
    ASSERT_NE(field(3, 2), nullptr);
    EXPECT_EQ(field(3, 2)->result, "16");
    ASSERT_NE(field(3, 1), nullptr);
    EXPECT_EQ(field(3, 1)->result, "2");
    ASSERT_NE(field(0, 3), nullptr);
    EXPECT_EQ(field(0, 3)->result, "7");
    EXPECT_EQ(texts()[3], (std::vector<std::string>{"22.50", "2", "16", ""}));
}

// Outside a table the command is not available and changes nothing.
TEST_F(TableFormula, OutsideATableNothingChanges) {
    load_table(kKnown, 3, 0);
    caret(0);
    const auto before = s.doc.body;
    EXPECT_EQ(fails("table.formula"), "not available: table.formula: the cursor isn't in a table");
    EXPECT_EQ(s.doc.body, before);
}

TEST_F(TableFormula, NumbersInTheLanguageOfTheirCells) {
    // A document in German: decimal commas are read and written.
    load_table(Grid{{"1,5"}, {"2,25"}, {"x"}, {""}}, 3, 0);
    s.doc.styles.defaultChr.lang = "de-DE";
    EXPECT_EQ(run("table.formula")["result"], "3,75");
    // Sums of 10^15 or more are written with two decimals; whole smaller ones without.
    load_table(Grid{{"999999999999999"}, {"1"}, {""}}, 2, 0);
    EXPECT_EQ(run("table.formula")["result"], "1000000000000000.00");
    load_table(Grid{{"40"}, {"2"}, {""}}, 2, 0);
    EXPECT_EQ(run("table.formula")["result"], "42");
    // The caret's paragraph has text in German: the result follows it.
    doc::props::CharProps de;
    de.lang = "de-DE";
    auto t = table_of(Grid{{"0.5"}, {"0.25"}, {""}});
    t.rows[2].cells[0].blocks.clear();
    t.rows[2].cells[0].blocks.push_back(doc::para_block(doc::para::Paragraph::with_text("Summe: ", de)));
    load_table(t, 2, 0);
    in_cell(2, 0, 7);
    EXPECT_EQ(run("table.formula")["result"], "0,75");
}

// The calculation on its own: the empty product is 1 and every other function of nothing is 0.
TEST(TableFormulaCompute, EmptyAndSingleValues) {
    using Fn = cmd::table::Formula::Fn;
    for (Fn fn : {Fn::sum, Fn::average, Fn::count, Fn::max, Fn::min})
        EXPECT_EQ(cmd::table::compute(fn, {}), 0.0) << static_cast<int>(fn);
    EXPECT_EQ(cmd::table::compute(Fn::product, {}), 1.0);
    EXPECT_EQ(cmd::table::compute(Fn::min, {-2, 5, -7}), -7.0);
    EXPECT_EQ(cmd::table::compute(Fn::max, {-2, -5}), -2.0);
    EXPECT_EQ(cmd::table::compute(Fn::count, {0, 0, 0}), 3.0);
}

// A formula field in a real table: saved, read back as the same field, and seen by python-docx
// with its instruction and its shown result.
TEST(TableFormulaDocx, FieldSurvivesTheSave) {
    Session s{testdata_docx("TestTableColumns.docx")};
    const auto at = first_table(s.doc);
    ASSERT_TRUE(at);
    // Numbers in the first row, the formula under them.
    for (uint32_t c = 0; c < 3; ++c) {
        s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{*at, 0, c, 0}, 0});
        ASSERT_TRUE(s.run("text.insert", {{"text", std::to_string((c + 1) * 10)}}));
    }
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{*at, 0, 3, 0}, 0});
    auto r = s.run("table.formula", {{"formula", "=sum(left)"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["result"], "60");
    const auto back = docx_round_trip(s.doc);
    const auto* p = back.para(doc::StoryRef::Body(), doc::Path{*at, 0, 3, 0});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->plain_text(), "60");
    EXPECT_EQ(*back.table(doc::StoryRef::Body(), doc::Path::top(*at)),
              *s.doc.table(doc::StoryRef::Body(), doc::Path::top(*at)));

    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string out =
        python_docx_says(s.doc,
                         "tc=d.tables[0].rows[0].cells[3]._tc\n"
                         "ns='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                         "codes=[e.text for e in tc.iter(ns+'instrText')]+[e.get(ns+'instr') for e in "
                         "tc.iter(ns+'fldSimple')]\n"
                         "print(''.join(codes).strip())\n"
                         "print(d.tables[0].rows[0].cells[3].text)\n");
    EXPECT_EQ(out, "=SUM(LEFT)\n60\n");
}

}  // namespace
}  // namespace quirewell::engine::testing
