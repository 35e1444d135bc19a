// Table formulas: each function over the cells above, below, left of and right of the caret's
// cell, checked against the same formulas worked out by hand on a table of known numbers; the
// refused formulas; the language of numbers; the inserted field, its update and its DOCX round trip.
#include <gtest/gtest.h>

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
        {3, 0, "=SUM(ABOVE)", "12.50"},             // 1 + 4 + 7.5
        {3, 1, "=SUM(ABOVE)", "10"},                // 2 + 8: the word is no number
        {3, 1, "=COUNT(ABOVE)", "2"},               // 2, 8
        {3, 2, "=MAX(ABOVE)", "9"},                 // 3, 6, 9
        {3, 2, "=MIN(ABOVE)", "3"},                 // 3, 6, 9
        {3, 0, "=AVERAGE(ABOVE)", "4.17"},          // 12.5 / 3
        {0, 0, "=SUM(BELOW)", "11.50"},             // 4 + 7.5; the empty cell below them does not count
        {1, 1, "=SUM(BELOW)", "8"},                 // 8 only, not the 2 above
        {1, 1, "=SUM(ABOVE)", "2"},                 // 2 only, not the 8 below
        {0, 2, "=PRODUCT(BELOW)", "54"},            // 6 × 9
        {1, 3, "=SUM(LEFT)", "10"},                 // 4 + 6
        {1, 0, "=SUM(RIGHT)", "6"},                 // the word and the empty cell do not count
        {2, 0, "=PRODUCT(RIGHT)", "72"},            // 8 × 9
        {2, 3, "=AVERAGE(LEFT)", "8.17"},           // (7.5 + 8 + 9) / 3
        {0, 3, "=MAX(LEFT)", "3"},                  // 1, 2, 3
        {0, 1, "=MIN(RIGHT)", "3"},                 // 3
        {3, 2, "=SUM(ABOVE,LEFT)", "18"},           // 3 + 6 + 9, nothing to the left in row 3
        {1, 1, "=SUM(LEFT;RIGHT)", "10"},           // 4 + 6
        {1, 1, "=SUM(ABOVE, BELOW, ABOVE)", "10"},  // 2 + 8, each direction once
        {1, 1, "= sum ( left , right ) ", "10"},    // blanks and letter case do not matter
        {0, 0, "=PRODUCT(LEFT)", "1"},              // nothing to the left: the empty product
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
    // Stored upper-cased; an empty formula, or one that is no string, is the default one.
    for (const auto& [args, instr] : std::vector<std::pair<json, std::string>>{
             {{{"formula", "=average(left)"}}, "=AVERAGE(LEFT)"},
             {{{"formula", ""}}, "=SUM(ABOVE)"},
             {{{"formula", "   "}}, "=SUM(ABOVE)"},
             {{{"formula", 42}}, "=SUM(ABOVE)"},
         }) {
        result(2, 3, args);
        ASSERT_NE(field(2, 3), nullptr) << args.dump();
        EXPECT_EQ(field(2, 3)->instr, instr) << args.dump();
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
    EXPECT_EQ(texts()[3], (std::vector<std::string>{"22.50", "2", "16", ""}));
}

TEST_F(TableFormula, RefusedFormulasChangeNothing) {
    struct Case {
        const char* formula;
        const char* message;
    };
    const std::string shape = "isn't a formula: write a function of ABOVE, BELOW, LEFT or RIGHT, such as =SUM(ABOVE)";
    const Case cases[] = {
        {"=COUNTA(ABOVE)", "bad parameters: unknown function `COUNTA`"},
        {"=MAXIMUM(ABOVE)", "bad parameters: unknown function `MAXIMUM`"},
        {"=TOTAL(LEFT)", "bad parameters: unknown function `TOTAL`"},
        {"=SU(ABOVE)", "bad parameters: unknown function `SU`"},
        {"=SUM(BELOWX)", "bad parameters: unknown direction `BELOWX`"},
        {"=sum(a1:b2)", "bad parameters: unknown direction `A1:B2`"},
        {"=SUM(ABOVE,UP)", "bad parameters: unknown direction `UP`"},
        {"SUM(ABOVE)", nullptr},
        {"=SUM", nullptr},
        {"=SUM()", nullptr},
        {"=SUM(ABOVE,)", nullptr},
        {"=SUM(ABOVE", nullptr},
        {"=MAX(ABOVE) LEFT", nullptr},
    };
    load_table(kKnown, 3, 0);
    const auto before = s.doc.body;
    for (const auto& c : cases) {
        std::string upper(c.formula);
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        EXPECT_EQ(fails("table.formula", {{"formula", c.formula}}),
                  c.message ? std::string(c.message) : "bad parameters: `" + upper + "` " + shape);
        EXPECT_EQ(s.doc.body, before) << c.formula;
    }
    caret(0);
    EXPECT_EQ(fails("table.formula"), "not available: table.formula: the cursor isn't in a table");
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
