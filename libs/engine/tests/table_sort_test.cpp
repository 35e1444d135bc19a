// Sorting table rows by one cell: numbers before texts, texts by the collation of their
// language, header rows kept, stable ties, odd columns; and a real table sorted, saved and read
// back by us and by python-docx.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/text/locale_number.hpp"

#include "table_data_fixture.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;

class TableRowSort : public TableDataTest {
protected:
    // The first cell of each row.
    std::vector<std::string> column0() {
        std::vector<std::string> out;
        for (const auto& row : texts()) out.push_back(row.empty() ? "-" : row[0]);
        return out;
    }
    // One-column table of the texts, sorted with the arguments: the texts in their new order.
    std::vector<std::string> sorted(const std::vector<std::string>& cells, const json& args) {
        Grid g;
        for (const auto& c : cells) g.push_back({c});
        load_table(g);
        run("table.sort", args);
        return column0();
    }
};

using Texts = std::vector<std::string>;

TEST_F(TableRowSort, NumbersFirstThenTextByCollation) {
    const Texts cells{"10", "9", "apple", "Banana", ""};
    EXPECT_EQ(sorted(cells, json::object()), (Texts{"9", "10", "", "apple", "Banana"}));
    EXPECT_EQ(sorted(cells, {{"descending", true}}), (Texts{"Banana", "apple", "", "10", "9"}));
    // Anything but true is ascending.
    EXPECT_EQ(sorted(cells, {{"descending", "yes"}}), (Texts{"9", "10", "", "apple", "Banana"}));
    // Equal numbers keep their order both ways; -0 comes before 0.
    EXPECT_EQ(sorted({"2", "2.0", "02"}, json::object()), (Texts{"2", "2.0", "02"}));
    EXPECT_EQ(sorted({"2", "2.0", "02"}, {{"descending", true}}), (Texts{"2", "2.0", "02"}));
    EXPECT_EQ(sorted({"0", "-0", "-1"}, json::object()), (Texts{"-1", "-0", "0"}));
    // Surrounding blanks do not count; text that reads as infinite or not a number is text.
    EXPECT_EQ(sorted({" b ", "a", " 3 ", "inf", "nan"}, json::object()), (Texts{" 3 ", "a", " b ", "inf", "nan"}));
    // Digits too many for a double read as an infinite number, which sorts as text: after 5.
    const std::string minus_huge = "-" + std::string(400, '9');
    EXPECT_EQ(sorted({minus_huge, "5"}, json::object()), (Texts{"5", minus_huge}));
}

TEST_F(TableRowSort, WholeRowsMoveWithTheirFormatting) {
    auto t = table_of(Grid{{"3", "three"}, {"1", "one"}, {"2", "two"}});
    t.rows[1].props.mut().height = 40;
    t.rows[1].cells[1].props.mut().shading = doc::props::Rgb{1, 2, 3};
    load_table(t, 2, 1);
    const auto sel = s.selection;
    run("table.sort");
    EXPECT_EQ(texts(), (Grid{{"1", "one"}, {"2", "two"}, {"3", "three"}}));
    EXPECT_EQ(table().rows[0].props->height, 40.0f);
    EXPECT_EQ(table().rows[0].cells[1].props->shading, (doc::props::Rgb{1, 2, 3}));
    // The selection keeps its paths.
    EXPECT_EQ(s.selection, sel);
    caret(0);
    EXPECT_EQ(fails("table.sort"), "not available: table.sort: the cursor isn't in a table");
}

TEST_F(TableRowSort, HeaderRows) {
    auto t = table_of(Grid{{"Name"}, {"b"}, {"a"}});
    t.rows[0].props.mut().header = true;
    load_table(t);
    run("table.sort");
    EXPECT_EQ(column0(), (Texts{"Name", "a", "b"}));
    run("table.sort", {{"header", false}});
    EXPECT_EQ(column0(), (Texts{"a", "b", "Name"}));
    // true keeps the first row even when it is not marked.
    load_table(Grid{{"Zed"}, {"y"}, {"x"}});
    run("table.sort", {{"header", true}});
    EXPECT_EQ(column0(), (Texts{"Zed", "x", "y"}));
    run("table.sort", {{"header", "yes"}});  // automatic: the first row is not marked
    EXPECT_EQ(column0(), (Texts{"x", "y", "Zed"}));
    // A table of only a header row stays as it is.
    auto lone = table_of(Grid{{"only"}});
    lone.rows[0].props.mut().header = true;
    load_table(lone);
    run("table.sort");
    EXPECT_EQ(column0(), (Texts{"only"}));
}

TEST_F(TableRowSort, ColumnsByCellIndex) {
    const Grid g{{"c", "1", "x"}, {"a", "3", "y"}, {"b", "2", "z"}};
    struct Case {
        json column;
        Texts first;
    };
    const Case cases[] = {
        {1, {"c", "b", "a"}},   {0, {"a", "b", "c"}}, {-1, {"a", "b", "c"}}, {"1", {"a", "b", "c"}},
        {1.9, {"c", "b", "a"}}, {5, {"c", "a", "b"}},  // no such cell: all empty, so the order stays
    };
    for (const auto& c : cases) {
        load_table(g);
        run("table.sort", {{"column", c.column}});
        EXPECT_EQ(column0(), c.first) << c.column.dump();
    }
    // A cell spanning two grid columns: column 1 is the row's second cell, in the third column.
    auto t = table_of(Grid{{"p", "3", "-"}, {"q", "1", "-"}, {"r", "2", "-"}});
    t.rows[1].cells.erase(t.rows[1].cells.begin() + 2);
    t.rows[1].cells[0].props.mut().span = 2;
    auto& moved = t.rows[1].cells[1].blocks;
    moved.clear();
    moved.push_back(doc::para_block(doc::para::Paragraph::with_text("0", {})));
    load_table(t);
    run("table.sort", {{"column", 1}});
    EXPECT_EQ(column0(), (Texts{"q", "r", "p"}));
}

TEST_F(TableRowSort, RowsHeldTogetherByAMergeDownAreNotSorted) {
    auto t = table_of(Grid{{"d", "4"}, {"c", "3"}, {"b", "2"}, {"a", "1"}});
    t.rows[0].cells[1].props.mut().vmerge = doc::props::VMerge::restart;
    t.rows[1].cells[1].props.mut().vmerge = doc::props::VMerge::continue_;
    load_table(t);
    const auto before = table();
    EXPECT_EQ(fails("table.sort"), "rows with cells merged down can't be sorted; split those cells first");
    EXPECT_EQ(table(), before);
    // A merge start that nothing continues does not stop a sort.
    t.rows[1].cells[1].props.mut().vmerge = doc::props::VMerge::none;
    load_table(t);
    run("table.sort");
    EXPECT_EQ(column0(), (Texts{"a", "b", "c", "d"}));
}

TEST_F(TableRowSort, LanguagesOfTheCellsAndTheDocument) {
    // "1,5" is one and a half where the comma is the decimal separator.
    doc::props::CharProps de;
    de.lang = "de-DE";
    auto t = table_of(Grid{{"2"}, {"1,5"}, {"1,25"}});
    for (auto& row : t.rows) {
        auto& blocks = row.cells[0].blocks;
        const std::string text = blocks[0]->para()->text;
        blocks.clear();
        blocks.push_back(doc::para_block(doc::para::Paragraph::with_text(text, de)));
    }
    load_table(t);
    run("table.sort");
    EXPECT_EQ(column0(), (Texts{"1,25", "1,5", "2"}));
    // Swedish puts ä after z; German sorts it with a. The document's language decides here.
    const Texts words{"zebra", "ärm", "apa"};
    s.doc.styles.defaultChr.lang = "sv-SE";
    Grid g;
    for (const auto& w : words) g.push_back({w});
    auto sv = table_of(g);
    load_table(sv);
    s.doc.styles.defaultChr.lang = "sv-SE";
    run("table.sort");
    EXPECT_EQ(column0(), (Texts{"apa", "zebra", "ärm"}));
    s.doc.styles.defaultChr.lang = "de-DE";
    run("table.sort");
    EXPECT_EQ(column0(), (Texts{"apa", "ärm", "zebra"}));
    // Without a document language the session's editing language is used.
    s.doc.styles.defaultChr.lang.reset();
    s.editing_language = "sv-SE";
    run("table.sort");
    EXPECT_EQ(column0(), (Texts{"apa", "zebra", "ärm"}));
}

// The calendar table of a Russian document sorted by its first column: day numbers first, then
// the month names in Russian alphabetical order; saved, read back and seen by python-docx.
TEST(TableSortDocx, RussianCalendarSortsByDay) {
    Session s{testdata_docx("bib-chernigovka_17459.docx")};
    const auto at = first_table(s.doc);
    ASSERT_TRUE(at);
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{*at, 1, 0, 0}, 0});
    auto r = s.run("table.sort", {{"header", false}});
    ASSERT_TRUE(r) << r.error().message();
    const auto sorted = texts_of(*s.doc.table(doc::StoryRef::Body(), doc::Path::top(*at)));
    // Numbers first, ascending (the days, and the anniversaries such as "30 лет"); then the
    // texts: empty cells, then words in Russian alphabetical order.
    std::vector<std::string> words;
    std::optional<double> last_day;
    bool in_texts = false;
    for (const auto& row : sorted) {
        const std::string first = row.empty() ? "" : std::string(base::trim_white_space(row[0]));
        // The number reader takes a short word after a number for a currency ("30 лет" is 30).
        if (const auto day = doc::locale_number::parse_number(first, "ru-RU")) {
            EXPECT_FALSE(in_texts) << first;
            if (last_day) {
                EXPECT_LE(*last_day, *day);
            }
            last_day = *day;
            continue;
        }
        in_texts = true;
        if (first.empty()) {
            EXPECT_TRUE(words.empty()) << "an empty cell after " << words.back();
        } else {
            words.push_back(first);
        }
    }
    EXPECT_EQ(words, (std::vector<std::string>{"Август", "Апрель", "В 2017 году исполнилось:", "Декабрь", "Июль",
                                               "Июнь", "КНИГИ-ЮБИЛЯРЫ", "Май", "Март", "Ноябрь", "Октябрь", "Сентябрь",
                                               "Февраль", "Январь"}));

    const auto back = docx_round_trip(s.doc);
    const auto* t = back.table(doc::StoryRef::Body(), doc::Path::top(*at));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(texts_of(*t), sorted);
    EXPECT_EQ(*t, *s.doc.table(doc::StoryRef::Body(), doc::Path::top(*at))) << "the same table read back";

    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string out = python_docx_says(s.doc,
                                             "seen=[]\n"
                                             "for tr in d.tables[0]._tbl.tr_lst:\n"
                                             "    t=docx.table._Cell(tr.tc_lst[0],None).text.strip()\n"
                                             "    if not seen or seen[-1]!=t: seen.append(t)\n"
                                             "print('|'.join(seen))\n");
    std::vector<std::string> seen;
    for (const auto& row : sorted) {
        const std::string first(base::trim_white_space(row.empty() ? "" : row[0]));
        if (seen.empty() || seen.back() != first) seen.push_back(first);
    }
    std::string ours;
    for (std::size_t i = 0; i < seen.size(); ++i) ours += (i ? "|" : "") + seen[i];
    EXPECT_EQ(out, ours + "\n");
}

}  // namespace
}  // namespace quirewell::engine::testing
