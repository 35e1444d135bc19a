// Paragraphs turned into a table at tabs or commas, and tables turned back into paragraphs with
// tabs, commas or paragraph marks between their cells; both ways through a DOCX save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "table_data_fixture.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;

class TableConvert : public TableDataTest {
protected:
    std::vector<std::string> body_texts() {
        std::vector<std::string> out;
        for (const auto& b : s.doc.body) out.push_back(b->para() ? b->para()->text : "<table>");
        return out;
    }
};

using Texts = std::vector<std::string>;

TEST_F(TableConvert, TextToTableAtTabs) {
    load("intro\na\tb\nc\nd\te\tf\nend");
    select(1, 0, 3, 2);
    run("table.fromText");
    EXPECT_EQ(body_texts(), (Texts{"intro", "<table>", "end"}));
    EXPECT_EQ(table().grid.size(), 3u);
    EXPECT_EQ(texts(), (Grid{{"a", "b", ""}, {"c", "", ""}, {"d", "e", "f"}}));
    EXPECT_EQ(table().props->style, "TableGrid");
    // The columns share the text width of a 612 pt page with 72 pt margins.
    for (float w : table().grid) EXPECT_NEAR(w, 156.0f, 0.01f);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}));
}

TEST_F(TableConvert, WhichParagraphsAndSeparators) {
    // A collapsed caret converts its own paragraph; commas with blanks after them.
    load("x\n1, 2,3\ny");
    caret(1, 2);
    run("table.fromText", {{"separator", "comma"}});
    EXPECT_EQ(texts(), (Grid{{"1", "2", "3"}}));
    // A selection ending at offset 0 of the next paragraph takes that one too.
    load("p\tq\nr\ts\nt");
    select(0, 1, 1, 0);
    run("table.fromText", {{"separator", "tab"}});
    EXPECT_EQ(texts(0), (Grid{{"p", "q"}, {"r", "s"}}));
    EXPECT_EQ(body_texts(), (Texts{"<table>", "t"}));
    // Any other separator is a tab; commas then stay in the text.
    load("a,b\tc");
    run("table.fromText", {{"separator", ";"}});
    EXPECT_EQ(texts(0), (Grid{{"a,b", "c"}}));
    // The last paragraph of the story: an empty one follows the new table.
    load("one\ttwo");
    run("table.fromText");
    EXPECT_EQ(body_texts(), (Texts{"<table>", ""}));
}

TEST_F(TableConvert, TextToTableRefusals) {
    const auto tabs = [](int n) { return "x" + std::string(static_cast<std::size_t>(n), '\t'); };
    load(tabs(63) + "\nrest");
    EXPECT_EQ(fails("table.fromText"), "a table can have at most 63 columns");
    load(tabs(62));
    run("table.fromText");
    EXPECT_EQ(table(0).grid.size(), 63u);
    // More paragraphs than a table has rows: refused, rather than leaving the last ones out.
    std::string many;
    for (int i = 0; i < 32'768; ++i) many += "r\n";
    load(many);
    select(0, 0, 32'767, 1);
    EXPECT_EQ(fails("table.fromText"), "a table can have at most 32,767 rows");
    EXPECT_EQ(s.doc.body.size(), 32'769u);
    select(1, 0, 32'767, 1);
    run("table.fromText");
    EXPECT_EQ(table(1).rows.size(), 32'767u);
    // From body text into a table cell; over a table among paragraphs.
    load_table(Grid{{"c"}});
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 1}};
    EXPECT_EQ(fails("table.fromText"), "select paragraphs to convert");
    select(0, 0, 2, 0);
    const auto before = s.doc.body;
    EXPECT_EQ(fails("table.fromText"), "select only paragraphs to convert");
    EXPECT_EQ(s.doc.body, before);
}

TEST_F(TableConvert, TextToNestedTableInACell) {
    load_table(Grid{{"k\tv"}});
    run("table.fromText");
    const auto& cell = table().rows[0].cells[0];
    ASSERT_GE(cell.blocks.size(), 2u);
    ASSERT_NE(cell.blocks[0]->table(), nullptr);
    EXPECT_EQ(texts_of(*cell.blocks[0]->table()), (Grid{{"k", "v"}}));
    EXPECT_EQ(s.selection.focus.path, (doc::Path{1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TableConvert, TableToTextBySeparator) {
    struct Case {
        json args;
        Texts paragraphs;
    };
    const Case cases[] = {
        {json::object(), {"before", "x\ty", "z\t", "after"}},
        {{{"separator", "tab"}}, {"before", "x\ty", "z\t", "after"}},
        {{{"separator", "comma"}}, {"before", "x,y", "z,", "after"}},
        {{{"separator", "paragraph"}}, {"before", "x", "y", "z", "", "after"}},
        {{{"separator", 1}}, {"before", "x\ty", "z\t", "after"}},
    };
    for (const auto& c : cases) {
        load_table(Grid{{"x", "y"}, {"z", ""}}, 1, 1);
        run("table.toText", c.args);
        EXPECT_EQ(body_texts(), c.paragraphs) << c.args.dump();
        EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));
    }
    caret(0);
    EXPECT_EQ(fails("table.toText"), "not available: table.toText: the cursor isn't in a table");
}

TEST_F(TableConvert, CellParagraphsNestedTablesAndFormatting) {
    auto t = table_of(Grid{{"p", "r"}});
    doc::props::CharProps bold;
    bold.bold = true;
    auto& cell = t.rows[0].cells[0].blocks;
    cell.clear();
    cell.push_back(doc::para_block(doc::para::Paragraph::with_text("p", bold)));
    cell.push_back(doc::SharedBlock(doc::Block(table_of(Grid{{"gone"}}))));
    cell.push_back(doc::para_block(doc::para::Paragraph::with_text("q", {})));
    load_table(t);
    run("table.toText");
    // "p", a line break, "q" and a tab before "r": two paragraphs, the nested table's text gone.
    EXPECT_EQ(body_texts(), (Texts{"before", "p", "q\tr", "after"}));
    const auto& first = para(1);
    ASSERT_EQ(first.runs.size(), 1u);
    EXPECT_FALSE(first.runs[0].props->bold);
    // And back: bold text in a paragraph becomes plain text in its cell.
    load("b\tc");
    ASSERT_TRUE(edit_para(0).format(0, 1, [](doc::props::CharProps& c) { c.bold = true; }));
    run("table.fromText");
    const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path{0, 0, 0, 0});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text, "b");
    EXPECT_FALSE(p->runs[0].props->bold);
}

// Text made into a table, saved and reopened: the same table for us, and the cells in order
// for python-docx; the table made back into text gives the paragraphs again.
TEST(TableConvertDocx, BothWaysThroughASave) {
    Session s{doc::Document::from_text("Fruit\tCount\tColour\npears\t3\tgreen\nplums\t5\tpurple\nclosing")};
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(2, 1)};
    ASSERT_TRUE(s.run("table.fromText", json::object()));
    const auto back = docx_round_trip(s.doc);
    const auto* t = back.table(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(texts_of(*t), (Grid{{"Fruit", "Count", "Colour"}, {"pears", "3", "green"}, {"plums", "5", "purple"}}));
    EXPECT_EQ(t->props->style, "TableGrid");
    EXPECT_EQ(*t, *s.doc.table(doc::StoryRef::Body(), doc::Path::top(0))) << "the same table read back";

    if (quirewell::testing::tool_present(quirewell::testing::python_has("docx"), "python3-docx")) {
        const std::string out = python_docx_says(s.doc,
                                                 "t=d.tables[0]\n"
                                                 "print(t.style.name)\n"
                                                 "for r in t.rows: print('|'.join(c.text for c in r.cells))\n"
                                                 "print(d.paragraphs[-1].text)\n");
        EXPECT_EQ(out, "Table Grid\nFruit|Count|Colour\npears|3|green\nplums|5|purple\nclosing\n");
    }

    Session again{doc::Document(back)};
    again.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 1, 2, 0}, 0});
    ASSERT_TRUE(again.run("table.toText", {{"separator", "comma"}}));
    std::vector<std::string> paragraphs;
    for (const auto& b : again.doc.body) paragraphs.push_back(b->para() ? b->para()->text : "<table>");
    EXPECT_EQ(paragraphs, (Texts{"Fruit,Count,Colour", "pears,3,green", "plums,5,purple", "closing"}));
}

}  // namespace
}  // namespace quirewell::engine::testing
